# The folders include one another one way only, as docs/architecture.md draws them. Fails naming
# each include that points the wrong way:
# - python/ and the installed headers of the picture API include only installed headers;
# - input/ reads and includes nothing that draws (scenes/, plot/, output/);
# - the core (kernel, input, scenes, output, plot, cli) includes no Qt header;
# - no two units of platform/ include each other.
#   cmake -DROOT=<source folder> -P check_includes.cmake
cmake_minimum_required(VERSION 3.25)
set(faults)

# Quoted includes of the files under FOLDER whose target starts with one of the PREFIXES.
function(refuse folder why)
  file(GLOB_RECURSE files ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^#include [\"<]")
    foreach(line ${lines})
      foreach(prefix ${ARGN})
        if(line MATCHES "^#include [\"<]${prefix}")
          file(RELATIVE_PATH name ${ROOT} ${file})
          list(APPEND faults "${name}: ${line} (${why})")
        endif()
      endforeach()
    endforeach()
  endforeach()
  set(faults ${faults} PARENT_SCOPE)
endfunction()

refuse(python "the module binds the installed library alone"
  "crestoma/" "orbivant/" "app/" "cli/" "platform/" "scenes/" "input/" "plot/")
refuse(include/wireplot/plot "installed headers include installed headers alone"
  "scenes/" "input/" "plot/" "cli/")
refuse(input "input/ reads and draws nothing" "scenes/" "plot/" "wireplot/output/")
foreach(core kernel input scenes output plot cli include/wireplot)
  refuse(${core} "the core builds without Qt" "Q[A-Za-z]*>" "Qt[A-Za-z]*/")
endforeach()

# platform/: which units (x.h with x.cpp) each unit includes.
file(GLOB files ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
set(units)
foreach(file ${files})
  get_filename_component(unit ${file} NAME_WE)
  list(APPEND units ${unit})
  file(STRINGS ${file} lines REGEX "^#include \"platform/")
  foreach(line ${lines})
    string(REGEX REPLACE "^#include \"platform/([a-z_]+)\\.h\".*" "\\1" other "${line}")
    if(NOT other STREQUAL unit)
      list(APPEND includes_${unit} ${other})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES units)
foreach(unit ${units})
  foreach(other ${includes_${unit}})
    if(unit STRLESS other AND unit IN_LIST includes_${other})
      list(APPEND faults "platform/${unit} and platform/${other} include each other")
    endif()
  endforeach()
endforeach()

if(faults)
  list(REMOVE_DUPLICATES faults)
  list(JOIN faults "\n  " text)
  message(FATAL_ERROR "includes against the folders' order:\n  ${text}")
endif()
