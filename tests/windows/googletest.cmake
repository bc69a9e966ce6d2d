# Debian's GoogleTest libraries are built for Linux; the Windows tests build their own from
# the sources Debian ships (package googletest), so nothing is downloaded.
set(LOMVARA_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# Its targets come with the GTest:: names the Linux build finds installed.
add_subdirectory(${LOMVARA_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
