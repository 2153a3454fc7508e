# SPDX-License-Identifier: MIT
# One static library per floor of the house, built from the *.cpp and *.h of
# the floor's folder. A floor's headers are reachable only through an include
# root of its own that holds nothing but that folder (a link in the build
# tree), and a library passes its root on only to those that link it. So a
# file sees exactly the headers of its own floor and of the floors its
# library names in target_link_libraries: an include that points up or
# sideways does not compile.
function(kestrel_floor floor)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(kestrel_${floor} STATIC ${sources})
  kestrel_use_pch(kestrel_${floor} kestrel_pch)
  kestrel_include_root(kestrel_${floor} ${floor} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# Makes <folder> reachable to target and to whatever links it as
# "<name>/<header>", and nothing else beside it.
function(kestrel_include_root target name folder)
  set(root ${CMAKE_BINARY_DIR}/include-roots/${name})
  file(MAKE_DIRECTORY ${root})
  if(NOT EXISTS ${root}/${name})
    file(CREATE_LINK ${folder} ${root}/${name} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${root})
endfunction()
