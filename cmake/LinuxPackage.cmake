# The native game installed the usual way (`cmake --install`, and the tarball of make dist-linux):
#   bin/glimmerfen                       a launcher that starts the program in its data folder
#   libexec/glimmerfen/glimmerfen-native the program
#   share/glimmerfen/                    config.ini and Shaders/, read from the working folder
#   share/applications/, share/icons/    the desktop entry and its icon
#   share/doc/glimmerfen/                README, the licence and the notices of what is linked in
# The tarball holds one folder, glimmerfen-<version>/, with that tree in it; it runs from there.
include(GNUInstallDirs)

set(GLIMMERFEN_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/glimmerfen)
set(GLIMMERFEN_DATA_DIR ${CMAKE_INSTALL_DATADIR}/glimmerfen)
set(GLIMMERFEN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/glimmerfen)

install(TARGETS glimmerfen-native RUNTIME DESTINATION ${GLIMMERFEN_PROGRAM_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/config.ini DESTINATION ${GLIMMERFEN_DATA_DIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/Shaders DESTINATION ${GLIMMERFEN_DATA_DIR})

file(RELATIVE_PATH GLIMMERFEN_BIN_TO_DATA /${CMAKE_INSTALL_BINDIR} /${GLIMMERFEN_DATA_DIR})
file(RELATIVE_PATH GLIMMERFEN_BIN_TO_PROGRAM /${CMAKE_INSTALL_BINDIR} /${GLIMMERFEN_PROGRAM_DIR}/glimmerfen-native)
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/glimmerfen.in ${CMAKE_BINARY_DIR}/launcher/glimmerfen @ONLY)
install(PROGRAMS ${CMAKE_BINARY_DIR}/launcher/glimmerfen DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/linux/glimmerfen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/glimmerfen.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION ${GLIMMERFEN_DOC_DIR})
configure_file(${CMAKE_SOURCE_DIR}/docs/player-readme-linux.txt.in ${CMAKE_BINARY_DIR}/README-linux.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/README-linux.txt DESTINATION ${GLIMMERFEN_DOC_DIR} RENAME README.txt)
# glslang and SPIRV-Tools are linked in statically; the other libraries are the system's own.
set(GLIMMERFEN_GLSLANG_NOTICE /usr/share/doc/glslang-dev/copyright CACHE FILEPATH "glslang's copyright and licences")
set(GLIMMERFEN_SPIRV_TOOLS_NOTICE /usr/share/doc/spirv-tools/copyright CACHE FILEPATH "SPIRV-Tools' copyright and licences")
foreach(notice GLSLANG SPIRV_TOOLS)
    if(EXISTS "${GLIMMERFEN_${notice}_NOTICE}")
        string(TOLOWER "${notice}" name)
        string(REPLACE "_" "-" name "${name}")
        install(FILES ${GLIMMERFEN_${notice}_NOTICE} DESTINATION ${GLIMMERFEN_DOC_DIR}/licences RENAME ${name}.txt)
    else()
        message(WARNING "${GLIMMERFEN_${notice}_NOTICE} is missing: the Linux package will lack that notice")
    endif()
endforeach()

# Bullet and CORE-MATH are built into the program from their vendored sources (third_party/).
install(FILES ${CMAKE_SOURCE_DIR}/third_party/bullet/LICENSE.txt DESTINATION ${GLIMMERFEN_DOC_DIR}/licences RENAME Bullet.txt)
install(FILES ${CMAKE_SOURCE_DIR}/third_party/core-math/LICENSE DESTINATION ${GLIMMERFEN_DOC_DIR}/licences RENAME CORE-MATH.txt)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME glimmerfen)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "glimmerfen-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
# One folder in the archive, named without the platform: the installed tree goes below it (for
# the package only; `cmake --install` keeps its prefix).
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
set(CPACK_PACKAGING_INSTALL_PREFIX "/glimmerfen-${PROJECT_VERSION}")
set(CPACK_STRIP_FILES ON)
include(CPack)
