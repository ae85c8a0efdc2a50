# What `cmake --install` puts where, the wireplot CMake package and pkg-config files, and the
# Debian package built from the same tree by `cpack -G DEB`.
#
# Layout under the prefix:
#   bin/orbivant, bin/crestoma                        the launchers (no Qt)
#   libexec/<program>/<program>-window                the window programs they start
#   include/wireplot/{kernel,output,plot}/*.h         #include <wireplot/plot/picture.h>
#   lib/libwireplot-{kernel,output,plot}.{a,so}       static unless BUILD_SHARED_LIBS
#   lib/cmake/wireplot/, lib/pkgconfig/wireplot*.pc   find_package(wireplot), pkg-config
#   share/{applications,metainfo,icons/hicolor,man/man1}
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(WIREPLOT_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/wireplot)
set(WIREPLOT_PKGCONFIGDIR ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The launchers look for their window programs in ../libexec/<program>/ (cli/launcher.cpp).
file(RELATIVE_PATH wireplot_bin_to_libexec ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_FULL_LIBEXECDIR})
if(PLOT_GUI AND NOT wireplot_bin_to_libexec STREQUAL "../libexec")
  message(FATAL_ERROR "orbivant and crestoma find their window programs in ../libexec/ beside "
                      "their own folder; CMAKE_INSTALL_LIBEXECDIR must be <bindir>/../libexec")
endif()

# --- The library: wireplot::kernel, wireplot::output and wireplot::plot ---------------------
foreach(library kernel output plot)
  set_target_properties(wireplot_${library} PROPERTIES
    OUTPUT_NAME wireplot-${library}
    EXPORT_NAME ${library}
    VERSION ${PROJECT_VERSION}
    SOVERSION ${PROJECT_VERSION_MAJOR}
    # A static archive that can also go into another program's shared library.
    POSITION_INDEPENDENT_CODE ON)
  # The headers as they are in the tree, and the export macros generated beside them.
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/wireplot/${library}
                    ${PROJECT_BINARY_DIR}/include/wireplot/${library}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/wireplot COMPONENT Development
          FILES_MATCHING PATTERN "*.h")
endforeach()
install(TARGETS wireplot_kernel wireplot_output wireplot_plot EXPORT wireplotTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Development
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
    NAMELINK_COMPONENT Development)

if(BUILD_SHARED_LIBS)
  set(WIREPLOT_STATIC FALSE)
else()
  set(WIREPLOT_STATIC TRUE)
endif()
install(EXPORT wireplotTargets NAMESPACE wireplot:: DESTINATION ${WIREPLOT_CMAKEDIR}
        COMPONENT Development)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/wireplotConfig.cmake.in
  ${PROJECT_BINARY_DIR}/wireplotConfig.cmake INSTALL_DESTINATION ${WIREPLOT_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/wireplotConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/wireplotConfig.cmake
              ${PROJECT_BINARY_DIR}/wireplotConfigVersion.cmake
        DESTINATION ${WIREPLOT_CMAKEDIR} COMPONENT Development)

# pkg-config files that find the prefix from their own place, so the tree can move.
set(WIREPLOT_PC_PREFIX ${CMAKE_INSTALL_PREFIX})
if(NOT IS_ABSOLUTE ${WIREPLOT_PKGCONFIGDIR})
  file(RELATIVE_PATH wireplot_up ${CMAKE_INSTALL_PREFIX}/${WIREPLOT_PKGCONFIGDIR}
       ${CMAKE_INSTALL_PREFIX})
  string(REGEX REPLACE "/$" "" WIREPLOT_PC_PREFIX "\${pcfiledir}/${wireplot_up}")
endif()
foreach(dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE ${CMAKE_INSTALL_${dir}})
    set(WIREPLOT_PC_${dir} ${CMAKE_INSTALL_${dir}})
  else()
    set(WIREPLOT_PC_${dir} "\${prefix}/${CMAKE_INSTALL_${dir}}")
  endif()
endforeach()
# A static libwireplot-output needs libpng, zlib, FreeType, HarfBuzz, FriBidi and fontconfig at every link, and a
# static libwireplot-plot muparser and the threads library; shared ones only themselves.
if(WIREPLOT_STATIC)
  set(WIREPLOT_PC_REQUIRES
      "Requires: wireplot-kernel = ${PROJECT_VERSION}, libpng, zlib, freetype2, harfbuzz, harfbuzz-subset, fribidi, fontconfig")
  set(WIREPLOT_PLOT_PC_REQUIRES "Requires: wireplot = ${PROJECT_VERSION}, muparser")
  set(WIREPLOT_PLOT_PC_LIBS "-pthread")
else()
  set(WIREPLOT_PC_REQUIRES "Requires: wireplot-kernel = ${PROJECT_VERSION}
Requires.private: libpng, zlib, freetype2, harfbuzz, harfbuzz-subset, fribidi, fontconfig")
  set(WIREPLOT_PLOT_PC_REQUIRES "Requires: wireplot = ${PROJECT_VERSION}
Requires.private: muparser")
  set(WIREPLOT_PLOT_PC_LIBS "")
endif()
foreach(pc wireplot wireplot-kernel wireplot-plot)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${WIREPLOT_PKGCONFIGDIR}
          COMPONENT Development)
endforeach()

# --- The programs ---------------------------------------------------------------------------
set(wireplot_programs orbivant crestoma)
foreach(program ${wireplot_programs})
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT Runtime)
  if(PLOT_GUI)
    install(TARGETS ${program}-window
            RUNTIME DESTINATION ${CMAKE_INSTALL_LIBEXECDIR}/${program} COMPONENT Runtime)
  endif()
endforeach()

# Shared libraries outside the system's folders are found relative to each program, and to
# each library that needs another: a program of a user's that links wireplot::plot alone finds
# the kernel and the outputs beside it.
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES ${CMAKE_INSTALL_FULL_LIBDIR} wireplot_system_lib)
if(BUILD_SHARED_LIBS AND wireplot_system_lib EQUAL -1)
  set_target_properties(wireplot_output wireplot_plot PROPERTIES INSTALL_RPATH "$ORIGIN")
  foreach(program ${wireplot_programs})
    file(RELATIVE_PATH up ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${up}")
    if(PLOT_GUI)
      file(RELATIVE_PATH up ${CMAKE_INSTALL_FULL_LIBEXECDIR}/${program}
           ${CMAKE_INSTALL_FULL_LIBDIR})
      set_target_properties(${program}-window PROPERTIES INSTALL_RPATH "$ORIGIN/${up}")
    endif()
  endforeach()
endif()

# --- What a desktop needs (data/) -------------------------------------------------------------
foreach(program ${wireplot_programs})
  set(id org.wireplot.${program})
  install(FILES ${PROJECT_SOURCE_DIR}/data/applications/${id}.desktop
          DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/data/metainfo/${id}.metainfo.xml
          DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT Runtime)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${program}.svg
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${id}.svg
          COMPONENT Runtime)
  # The surface viewer's page lists the style options' table, written at build time.
  set(page ${PROJECT_SOURCE_DIR}/data/man/${program}.1)
  if(EXISTS ${page}.in)
    set(page ${PROJECT_BINARY_DIR}/data/man/${program}.1)
  endif()
  install(FILES ${page}
          DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT Runtime)
endforeach()
install(DIRECTORY ${PROJECT_SOURCE_DIR}/data/icons/hicolor
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons COMPONENT Runtime
        FILES_MATCHING PATTERN "*.png")
