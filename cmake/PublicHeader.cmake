# Copies one header of the library into the installed layout: its includes of the library's
# own folders gain the library's name, so that they resolve under include/wireplot/.
#   cmake -DSOURCE=kernel/x.h -DTARGET=<dir>/wireplot/kernel/x.h -P PublicHeader.cmake
file(READ "${SOURCE}" Text)
string(REGEX REPLACE "#include \"(kernel|output)/" "#include \"wireplot/\\1/" Text "${Text}")
file(WRITE "${TARGET}.new" "${Text}")
file(COPY_FILE "${TARGET}.new" "${TARGET}" ONLY_IF_DIFFERENT)
file(REMOVE "${TARGET}.new")
