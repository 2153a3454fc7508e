# SPDX-License-Identifier: MIT
# One static library per floor of the house, built from the *.cpp and *.h of
# the floor's folder. A floor's headers are reachable only through an include
# root of its own that holds nothing but that folder (a link in the build
# tree), and a library passes its root on only to those that link it. So a
# file sees exactly the headers of its own floor and of the floors its
# library names in target_link_libraries: an include that points up or
# sideways does not compile.
#
# kestrel_floor(<floor> [PCH <host>]): the floor's files take the precompiled
# Qt headers of that host, the widgets' (kestrel_pch) unless another is named.
function(kestrel_floor floor)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "PCH" "")
  if(NOT arg_PCH)
    set(arg_PCH kestrel_pch)
  endif()
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(kestrel_${floor} STATIC ${sources})
  kestrel_use_pch(kestrel_${floor} ${arg_PCH})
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
