# Runs the examples built in DIR and checks their pictures. The torus: the SVG holds its 12
# parallels (blue) and 24 meridians (red) of 48 segments each, starting where the kernel puts
# them, and the PNG is 480 x 360. The surface: the SVG holds the title and the axes' values and
# names as text, and the PNG is 640 x 480. With MAKEFILE, the examples are first built in DIR
# through pkg-config against the library installed in PREFIX.
#   cmake -DDIR=<folder> [-DMAKE=make -DMAKEFILE=examples/Makefile -DPKG_CONFIG=pkg-config
#         -DPREFIX=<prefix> -DLIBDIR=lib] -P check_example.cmake
set(environment)
if(MAKEFILE)
  file(REMOVE_RECURSE ${DIR})
  file(MAKE_DIRECTORY ${DIR})
  set(environment PKG_CONFIG_PATH=${PREFIX}/${LIBDIR}/pkgconfig
                  LD_LIBRARY_PATH=${PREFIX}/${LIBDIR})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env ${environment} "CXXFLAGS=-O2 -Wall -Wextra -Werror"
            ${MAKE} -s -f ${MAKEFILE} PKG_CONFIG=${PKG_CONFIG}
    WORKING_DIRECTORY ${DIR} RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the example does not build through pkg-config: ${status}")
  endif()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ./torus WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DIR}/torus failed: ${status}")
endif()

# Each colour's lines: the relative steps of its paths, two numbers a line.
file(READ ${DIR}/torus.svg svg)
foreach(colour blue red)
  if(colour STREQUAL "blue")
    set(hex "0000ff")
  else()
    set(hex "ff0000")
  endif()
  string(REGEX MATCHALL "<g stroke=\"#${hex}\">\n(<path d=\"[^\"]*\"/>\n)*</g>" groups "${svg}")
  string(REGEX MATCHALL "l[-0-9 ]*" steps "${groups}")
  string(REGEX MATCHALL "-?[0-9]+" numbers "${steps}")
  list(LENGTH numbers count)
  math(EXPR ${colour}_count "${count} / 2")
endforeach()
if(NOT blue_count EQUAL 576 OR NOT red_count EQUAL 1152)
  message(FATAL_ERROR "torus.svg: ${blue_count} blue lines (not 576), ${red_count} red (not 1152)")
endif()
string(FIND "${svg}" "<g stroke=\"#0000ff\">\n<path d=\"M396 237l5-14" at)
if(at EQUAL -1)
  message(FATAL_ERROR "torus.svg: the outer equator does not start at (396, 237) - (401, 223)")
endif()

# The PNG's header chunk: width and height as 32-bit big-endian numbers from byte 16.
file(READ ${DIR}/torus.png header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "000001e000000168")
  message(FATAL_ERROR "torus.png is no 480 x 360 PNG (header ${header})")
endif()

# The surface picture through the picture API: its title and axes are text.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ./surface WORKING_DIRECTORY ${DIR}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${DIR}/surface failed: ${status}")
endif()
file(READ ${DIR}/surface.svg svg)
# Minus signs are the typographic minus, U+2212.
string(ASCII 226 136 146 minus)
foreach(text "Ripples: z = sin(x) cos(y)" "x" "y" "z" "${minus}2" "2")
  string(FIND "${svg}" ">${text}</text>" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "surface.svg: no text \"${text}\"")
  endif()
endforeach()
string(REGEX MATCHALL "<text " texts "${svg}")
list(LENGTH texts count)
if(count LESS 20)
  message(FATAL_ERROR "surface.svg: ${count} texts, too few for a title and three axes")
endif()
file(READ ${DIR}/surface.png header LIMIT 24 HEX)
string(SUBSTRING "${header}" 0 16 signature)
string(SUBSTRING "${header}" 32 16 size)
if(NOT signature STREQUAL "89504e470d0a1a0a" OR NOT size STREQUAL "00000280000001e0")
  message(FATAL_ERROR "surface.png is no 640 x 480 PNG (header ${header})")
endif()
