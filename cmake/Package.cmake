# `cpack -G DEB` in a build tree: one Debian package, wireplot, with both programs, their
# desktop files and the library; its run-time dependencies come from dpkg-shlibdeps.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME wireplot)
set(CPACK_PACKAGE_VENDOR "The wireplot developers")
set(CPACK_PACKAGE_CONTACT "The wireplot developers <developers@wireplot.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sphere and surface viewers drawn in wire frame")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Text in PNG and SVG pictures is set in DejaVu Sans, read at run time.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "ORBIVANT draws a cube and a wire-frame sphere in nine views, six in
perspective and three parallel; CRESTOMA draws a surface over a 41 x 41 grid
in four coloured perspective views. Both show their pictures in a window,
print them on the default CUPS printer, and export them to PNG, SVG or PDF
without a display.

The package also holds the plotting library they are built on, wireplot
(points, matrices, cameras, a clipping plotter, and PNG, SVG and PDF
canvases), as static libraries with headers, a CMake package and pkg-config
files.")

# Debian's own shape for the staged tree: manual pages compressed, the copyright and changelog
# in /usr/share/doc/wireplot/.
set(WIREPLOT_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
configure_file(${CMAKE_CURRENT_LIST_DIR}/DebianTree.cmake.in ${PROJECT_BINARY_DIR}/DebianTree.cmake
               @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/DebianTree.cmake)

include(CPack)
