# What a Windows player downloads: glimmerfen-<version>-win64.zip with one folder,
# glimmerfen-<version>\, holding glimmerfen.exe with config.ini and Shaders\ beside it (the program
# reads both from its working folder), a README for players, the project's licence and the
# notices of what is linked into the .exe. `cmake --install` lays the folder's contents out, cpack
# zips them: unzipped anywhere, the program runs from its folder.
#
# The version is the project's (CMakeLists.txt), not git's: the name then follows from the
# sources alone (a source archive without .git gives the same package), and it is the version
# the .exe's version resource carries.
include(${CMAKE_CURRENT_LIST_DIR}/Text.cmake)

install(TARGETS glimmerfen RUNTIME DESTINATION .)
glimmerfen_install_text(${CMAKE_SOURCE_DIR}/config.ini . CRLF)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Shaders DESTINATION .)

# Licences: the project's own, and those of what is linked in. A file that is not there stops the
# configure rather than producing a package without it.
glimmerfen_install_text(${CMAKE_SOURCE_DIR}/LICENSE . RENAME LICENSE.txt CRLF)
if(MSVC)
    set(GLIMMERFEN_LINKED_IN "It contains the Bullet physics library (licences\\Bullet.txt) and
CORE-MATH's correctly rounded functions (licences\\CORE-MATH.txt).")
else()
    # The mingw-w64 runtime (CRT, winpthreads) and GCC's libgcc and libstdc++ are linked statically;
    # the notices are the parts of Debian's copyright files that cover what ends up in the .exe.
    set(GLIMMERFEN_GPL3_TEXT /usr/share/common-licenses/GPL-3 CACHE FILEPATH "The GNU GPL version 3")
    set(GLIMMERFEN_LINKED_IN "It contains the Bullet physics library (licences\\Bullet.txt), CORE-MATH's
correctly rounded functions (licences\\CORE-MATH.txt) and, built with the mingw-w64 toolchain,
parts of the mingw-w64 runtime (licences\\mingw-w64-runtime.txt) and of GCC's runtime libraries
(licences\\gcc-runtime-library-exception.txt, under the GNU GPL version 3 in licences\\GPL-3.txt
with that exception, which leaves the game's own licence alone).")
    glimmerfen_install_text(${CMAKE_SOURCE_DIR}/docs/licences/mingw-w64-runtime.txt licences CRLF)
    glimmerfen_install_text(${CMAKE_SOURCE_DIR}/docs/licences/gcc-runtime-library-exception.txt licences CRLF)
    glimmerfen_install_text(${GLIMMERFEN_GPL3_TEXT} licences RENAME GPL-3.txt CRLF)
endif()
# Both are built from their vendored sources (third_party/).
glimmerfen_install_text(${CMAKE_SOURCE_DIR}/third_party/bullet/LICENSE.txt licences RENAME Bullet.txt CRLF)
glimmerfen_install_text(${CMAKE_SOURCE_DIR}/third_party/core-math/LICENSE licences RENAME CORE-MATH.txt CRLF)
configure_file(${CMAKE_SOURCE_DIR}/docs/player-readme.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY)
glimmerfen_install_text(${CMAKE_BINARY_DIR}/README.txt . CRLF)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME glimmerfen)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
# The archive is named with the platform, its one folder without it.
set(CPACK_PACKAGE_FILE_NAME "glimmerfen-${PROJECT_VERSION}-win64")
# One folder in the archive, named without the platform: the installed tree goes below it (for
# the package only; `cmake --install` keeps its prefix).
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX "/glimmerfen-${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
include(CPack)
