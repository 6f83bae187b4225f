# What a player downloads: glimmerfen.exe with config.ini and Shaders\ beside it (the program reads
# both from its working folder), a README for players, and the licence texts of what is linked
# into the .exe. `cmake --install` lays it out, cpack zips it flat: unzipped into any empty folder,
# the program runs from there.
#
#   GLIMMERFEN_VERSION   goes into the file name; empty: `git describe` at configure time

set(GLIMMERFEN_VERSION "" CACHE STRING "Version in the package name (empty: git describe)")
set(_glimmerfen_version "${GLIMMERFEN_VERSION}")
if(NOT _glimmerfen_version)
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} describe --tags --always --dirty
            WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE _glimmerfen_version
            OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    endif()
    string(REGEX REPLACE "^v" "" _glimmerfen_version "${_glimmerfen_version}")
    if(NOT _glimmerfen_version)
        set(_glimmerfen_version "unversioned")
    endif()
endif()

install(TARGETS glimmerfen RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/config.ini DESTINATION .)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Shaders DESTINATION .)

# Licences of what is linked in. A file that is not there stops the install (and so cpack) rather
# than producing a package without it.
if(MSVC)
    set(GLIMMERFEN_LINKED_IN "Glimmerfen contains the Bullet physics library.")
    # vcpkg keeps each port's licence as share/<port>/copyright.
    set(GLIMMERFEN_BULLET_LICENCE "${VCPKG_INSTALLED_DIR}/${VCPKG_TARGET_TRIPLET}/share/bullet3/copyright"
        CACHE FILEPATH "Bullet's licence text")
else()
    # Copied from Debian's Bullet source by scripts/setup-deps.sh.
    set(GLIMMERFEN_BULLET_LICENCE "${BULLET_ROOT}/LICENSE.txt" CACHE FILEPATH "Bullet's licence text")
    # The mingw-w64 runtime (CRT, winpthreads) and GCC's libgcc and libstdc++ are linked statically;
    # the latter come under the GCC Runtime Library Exception, which refers to the GPL version 3.
    set(GLIMMERFEN_MINGW_NOTICE /usr/share/doc/mingw-w64-x86-64-dev/copyright
        CACHE FILEPATH "Copyright and licence notices of the mingw-w64 runtime")
    set(GLIMMERFEN_GCC_RUNTIME_NOTICE /usr/share/doc/gcc-mingw-w64-base/copyright
        CACHE FILEPATH "Copyright notice of GCC with the GCC Runtime Library Exception")
    set(GLIMMERFEN_GPL3_TEXT /usr/share/common-licenses/GPL-3 CACHE FILEPATH "The GNU GPL version 3")
    set(GLIMMERFEN_LINKED_IN "Glimmerfen contains the Bullet physics library and, built with the mingw-w64
toolchain, parts of the mingw-w64 runtime and of GCC's runtime libraries.")
    install(FILES ${GLIMMERFEN_MINGW_NOTICE} DESTINATION licences RENAME mingw-w64-runtime.txt)
    install(FILES ${GLIMMERFEN_GCC_RUNTIME_NOTICE} DESTINATION licences RENAME gcc-runtime-libraries.txt)
    install(FILES ${GLIMMERFEN_GPL3_TEXT} DESTINATION licences RENAME GPL-3.txt)
endif()
install(FILES ${GLIMMERFEN_BULLET_LICENCE} DESTINATION licences RENAME Bullet.txt)
configure_file(${CMAKE_SOURCE_DIR}/docs/player-readme.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)

set(CPACK_GENERATOR ZIP)
set(CPACK_PACKAGE_NAME glimmerfen)
set(CPACK_PACKAGE_VERSION "${_glimmerfen_version}")
set(CPACK_PACKAGE_FILE_NAME "glimmerfen-${_glimmerfen_version}-win64")
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
# Players need no symbols; the .exe in the build folder keeps them.
set(CPACK_STRIP_FILES ON)
include(CPack)
