# SPDX-License-Identifier: MIT
# Checks of the floors as built. Each include probe is a one-line source that
# includes a header of another floor (or Qt Widgets) and is compiled as a
# target of its own that links the floor it stands for, exactly as a file of
# that floor would be; it is built only by its test. A probe that points up
# or sideways must fail because the header is not found; one that points
# down must compile, so that a probe that fails for any other reason shows.

set(KESTREL_PROBE_DIR ${CMAKE_BINARY_DIR}/floor-probes)
file(MAKE_DIRECTORY ${KESTREL_PROBE_DIR})

# kestrel_include_probe(<floor> <header> DENIED|ALLOWED)
function(kestrel_include_probe floor header verdict)
  string(MAKE_C_IDENTIFIER "${floor}_${header}" id)
  set(source ${KESTREL_PROBE_DIR}/${id}.cpp)
  file(WRITE ${source} "#include ${header}\n")
  add_library(probe_${id} OBJECT EXCLUDE_FROM_ALL ${source})
  set_target_properties(probe_${id} PROPERTIES AUTOMOC OFF)
  target_link_libraries(probe_${id} PRIVATE kestrel_${floor})
  set(test floors_${id})
  add_test(NAME ${test} COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target probe_${id})
  # The probes build in the build tree: one at a time.
  set_tests_properties(${test} PROPERTIES RESOURCE_LOCK kestrel_build_tree TIMEOUT 300)
  if(verdict STREQUAL DENIED)
    string(REGEX REPLACE "^[<\"](.*)[>\"]$" "\\1" name "${header}")
    string(REPLACE "." "\\." name "${name}")
    # (gcc says "No such file or directory", clang "file not found")
    set_tests_properties(${test} PROPERTIES PASS_REGULAR_EXPRESSION "${name}(: No such file or directory|' file not found)")
  endif()
endfunction()

# Up or sideways: refused.
kestrel_include_probe(base    "\"serial/TComPortN.h\""   DENIED)
kestrel_include_probe(base    "\"store/LineStore.h\""    DENIED)
kestrel_include_probe(base    "\"widgets/TLineView.h\""  DENIED)
kestrel_include_probe(serial  "\"store/LineStore.h\""    DENIED)
kestrel_include_probe(serial  "\"widgets/ErrorBox.h\""   DENIED)
kestrel_include_probe(store   "\"serial/TComPortN.h\""   DENIED)
kestrel_include_probe(store   "\"widgets/TLineView.h\""  DENIED)
kestrel_include_probe(widgets "\"link/RxDispatcher.h\""  DENIED)
kestrel_include_probe(wire    "\"widgets/TLineView.h\""  DENIED)
kestrel_include_probe(wire    "\"store/LineStore.h\""    DENIED)
kestrel_include_probe(wire    "\"link/SerialLink.h\""    DENIED)
kestrel_include_probe(script  "\"widgets/TLineView.h\""  DENIED)
kestrel_include_probe(script  "\"link/SerialLink.h\""    DENIED)
kestrel_include_probe(board   "\"base/Clock.h\""         DENIED)
kestrel_include_probe(base    "<QWidget>"                DENIED)
kestrel_include_probe(serial  "<QWidget>"                DENIED)
kestrel_include_probe(store   "<QWidget>"                DENIED)
kestrel_include_probe(wire    "<QWidget>"                DENIED)
kestrel_include_probe(script  "<QWidget>"                DENIED)
# Down: compiles.
kestrel_include_probe(serial  "\"base/Clock.h\""         ALLOWED)
kestrel_include_probe(store   "\"base/Clock.h\""         ALLOWED)
kestrel_include_probe(widgets "\"store/LineStore.h\""    ALLOWED)
kestrel_include_probe(widgets "\"serial/TComPortN.h\""   DENIED)
kestrel_include_probe(link    "\"serial/TComPortN.h\""   ALLOWED)
kestrel_include_probe(wire    "\"serial/TComPortN.h\""   ALLOWED)
kestrel_include_probe(link    "\"wire/SendJob.h\""       ALLOWED)
kestrel_include_probe(script  "\"wire/SendJob.h\""       ALLOWED)

# No Qt Widgets in the archives of the Qt Core floors (nor of the board).
find_program(KESTREL_NM NAMES nm llvm-nm REQUIRED)
add_test(NAME floors_core_archives_without_widgets
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-core-floors.sh ${KESTREL_NM} $<TARGET_FILE:Qt6::Widgets>
                 $<TARGET_FILE:kestrel_base> $<TARGET_FILE:kestrel_serial> $<TARGET_FILE:kestrel_store> $<TARGET_FILE:kestrel_wire>
                 $<TARGET_FILE:kestrel_script> $<TARGET_FILE:kestrel_board> -- $<TARGET_FILE:kestrel_widgets>)

# The error box's header only where the box is installed or shown: the
# ground floor's reportError() and guarded() come from base/Errors.h.
add_test(NAME floors_error_box_header_only_for_the_box
         COMMAND bash ${CMAKE_SOURCE_DIR}/scripts/check-box-includes.sh ${CMAKE_SOURCE_DIR})
