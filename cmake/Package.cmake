# `cpack -G DEB` in a build tree: three Debian packages, split as Debian splits a library with
# programs and a Python module:
#   wireplot           the programs, their desktop files, icons and manual pages (Runtime)
#   libwireplot-dev    the headers, libraries, .pc files and CMake package (Development)
#   python3-wireplot   the Python module (Python), when it is built
# Run-time dependencies come from dpkg-shlibdeps; the rest are named here.
if(NOT PROJECT_IS_TOP_LEVEL)
  return()
endif()

set(CPACK_PACKAGE_NAME wireplot)
set(CPACK_PACKAGE_VENDOR "The wireplot developers")
set(CPACK_PACKAGE_CONTACT "The wireplot developers <developers@wireplot.org>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
if(TARGET wireplot_python)
  list(APPEND CPACK_COMPONENTS_ALL Python)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME wireplot)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION graphics)
# Text in PNG and SVG pictures is set in DejaVu Sans, read at run time; what it lacks in faces
# that fontconfig finds, such as these small ones.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS fonts-dejavu-core)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "fonts-droid-fallback, fonts-lohit-deva, fonts-symbola")
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION "surface and sphere viewers
CRESTOMA draws a surface, given as a formula or as heights in a file (a
matrix, or x y z columns), in a perspective view that turns with the mouse:
filled, coloured by height, lit and smoothed, with hidden lines, axes in the
data's own units, a colour bar, a title and contour lines. ORBIVANT draws a
cube and a wire-frame sphere in nine views. Both show their pictures in a
window, print them on the default CUPS printer, and export them to PNG, SVG
or PDF without a display.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libwireplot-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
# A static libwireplot-output needs libpng, zlib, FreeType, HarfBuzz, FriBidi and fontconfig at every link, as
# wireplot.pc says, a static libwireplot-plot muparser, as wireplot-plot.pc says, and the font
# at run time.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
    "libpng-dev, zlib1g-dev, libfreetype-dev, libharfbuzz-dev, libfribidi-dev, libfontconfig-dev, libmuparser-dev, fonts-dejavu-core")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION "library for pictures of surfaces - development files
The wireplot library draws three-dimensional pictures: points, matrices,
cameras and a clipping plotter (wireplot::kernel), PNG, SVG and PDF canvases
with a file that is never half-written (wireplot::output), and pictures of
surfaces from heights or formulas, filled, lit and smoothed, with hidden
lines, axes, a colour bar, a title and contour lines (wireplot::plot).
.
This package holds the headers, the static libraries, the CMake package
and the pkg-config files.")

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-wireplot)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
if(TARGET wireplot_python)
  # As dh_python3 would say it for an extension built for one Python version; NumPy is
  # loaded at run time, through its ABI.
  set(py ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
  math(EXPR py_next "${Python3_VERSION_MINOR} + 1")
  set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
      "python3 (>= ${py}~), python3 (<< ${Python3_VERSION_MAJOR}.${py_next}), python3-numpy, fonts-dejavu-core")
endif()
set(CPACK_COMPONENT_PYTHON_DESCRIPTION "pictures of surfaces from Python and NumPy
The Python module wireplot draws a NumPy array of heights or a formula
z = f(x, y) in perspective, filled, coloured by height and lit, with axes, a
colour bar and contour lines (or the sphere scene), and gives the picture as
PNG, SVG or PDF bytes or writes it to a file; in Jupyter it shows itself.")

# Debian's own shape for each staged tree: manual pages compressed, the copyright and changelog
# in /usr/share/doc/<package>/.
set(WIREPLOT_DEBIAN_DIR ${CMAKE_CURRENT_LIST_DIR}/debian)
set(WIREPLOT_DEBIAN_PACKAGES "Runtime=wireplot;Development=libwireplot-dev;Python=python3-wireplot")
configure_file(${CMAKE_CURRENT_LIST_DIR}/DebianTree.cmake.in ${PROJECT_BINARY_DIR}/DebianTree.cmake
               @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_BINARY_DIR}/DebianTree.cmake)

include(CPack)
