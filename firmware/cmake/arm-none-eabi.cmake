# SPDX-License-Identifier: MIT
# Cross compiling for the STM32F405 (Cortex-M4 with its single-precision FPU)
# with Debian's gcc-arm-none-eabi, newlib-nano and the C++ library's headers
# (gcc-arm-none-eabi, libnewlib-arm-none-eabi, libstdc++-arm-none-eabi-dev).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-none-eabi-gcc)
set(CMAKE_CXX_COMPILER arm-none-eabi-g++)
set(CMAKE_ASM_COMPILER arm-none-eabi-gcc)
set(CMAKE_OBJCOPY arm-none-eabi-objcopy CACHE FILEPATH "objcopy for the target")
set(CMAKE_SIZE arm-none-eabi-size CACHE FILEPATH "size for the target")
# No operating system to link a test program against.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(KESTREL_CPU_FLAGS "-mcpu=cortex-m4 -mthumb -mfloat-abi=hard -mfpu=fpv4-sp-d16")
set(CMAKE_C_FLAGS_INIT "${KESTREL_CPU_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${KESTREL_CPU_FLAGS}")
set(CMAKE_ASM_FLAGS_INIT "${KESTREL_CPU_FLAGS}")
# The C library is newlib's small variant (libc_nano), named here in place of
# the default libc; the start-up code is our own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "${KESTREL_CPU_FLAGS} -nostartfiles -nodefaultlibs")
set(CMAKE_C_STANDARD_LIBRARIES "-Wl,--start-group -lc_nano -lgcc -Wl,--end-group")
set(CMAKE_CXX_STANDARD_LIBRARIES "${CMAKE_C_STANDARD_LIBRARIES}")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
