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
# glslang and SPIRV-Tools are linked in statically, and Bullet and CORE-MATH built in (their notices
# at the end); the other libraries are the system's own.
# Their notices are Debian's copyright files, whose pointers to /usr/share/common-licenses (a
# folder a player on another system does not have) are turned into the licence texts shipped
# beside them. Debian's file for glslang lists its Bison-made parser as GPL-3 without the Bison
# exception that lets it be part of the game; the parser's own header, installed with glslang,
# carries that exception, and goes into the notice as it is written there.
include(${CMAKE_CURRENT_LIST_DIR}/Text.cmake)
set(GLIMMERFEN_GLSLANG_NOTICE /usr/share/doc/glslang-dev/copyright CACHE FILEPATH "glslang's copyright and licences")
set(GLIMMERFEN_SPIRV_TOOLS_NOTICE /usr/share/doc/spirv-tools/copyright CACHE FILEPATH "SPIRV-Tools' copyright and licences")
set(GLIMMERFEN_GLSLANG_PARSER_HEADER /usr/include/glslang/MachineIndependent/glslang_tab.cpp.h
    CACHE FILEPATH "glslang's Bison-made parser header, whose comment holds the Bison exception")
set(GLIMMERFEN_COMMON_LICENCES /usr/share/common-licenses CACHE PATH "Debian's full licence texts")

# glimmerfen_linux_notice(NAME SOURCE [TEXT]): licences/NAME.txt, Debian's SOURCE with TEXT after it.
function(glimmerfen_linux_notice name source)
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "${source} is missing: the Linux package would be made without ${name}'s notice")
    endif()
    file(READ "${source}" text)
    string(REPLACE "On Debian systems, the complete text" "The complete text" text "${text}")
    string(REGEX REPLACE "\"?/usr/share/common-licenses/([A-Za-z0-9.-]+)\"?" "\\1.txt beside this file" text "${text}")
    if(ARGC GREATER 2)
        string(APPEND text "\n${ARGV2}")
    endif()
    # Written only when it changed, as glimmerfen_install_text does.
    file(WRITE "${CMAKE_BINARY_DIR}/licences/${name}.txt.new" "${text}")
    file(COPY_FILE "${CMAKE_BINARY_DIR}/licences/${name}.txt.new" "${CMAKE_BINARY_DIR}/licences/${name}.txt" ONLY_IF_DIFFERENT)
    file(REMOVE "${CMAKE_BINARY_DIR}/licences/${name}.txt.new")
    glimmerfen_install_text("${CMAKE_BINARY_DIR}/licences/${name}.txt" ${GLIMMERFEN_DOC_DIR}/licences)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endfunction()

if(NOT EXISTS "${GLIMMERFEN_GLSLANG_PARSER_HEADER}")
    message(FATAL_ERROR "${GLIMMERFEN_GLSLANG_PARSER_HEADER} is missing: glslang's notice would lack the Bison exception")
endif()
file(READ "${GLIMMERFEN_GLSLANG_PARSER_HEADER}" parser)
string(REGEX MATCH "^.*version 2\\.2 of Bison\\.  \\*/" parser "${parser}")
if(NOT parser MATCHES "As a special exception")
    message(FATAL_ERROR "${GLIMMERFEN_GLSLANG_PARSER_HEADER} does not carry the Bison exception")
endif()
glimmerfen_linux_notice(glslang "${GLIMMERFEN_GLSLANG_NOTICE}" "
Files: glslang/MachineIndependent/glslang_tab.cpp
       glslang/MachineIndependent/glslang_tab.cpp.h
The notice at the top of these files, as glslang ships them (GPL-3 with the Bison exception,
under which they are part of this game on the game's own terms):

${parser}
")
glimmerfen_linux_notice(spirv-tools "${GLIMMERFEN_SPIRV_TOOLS_NOTICE}")
foreach(licence Apache-2.0 GPL-3)
    glimmerfen_install_text("${GLIMMERFEN_COMMON_LICENCES}/${licence}" ${GLIMMERFEN_DOC_DIR}/licences RENAME ${licence}.txt)
endforeach()

# Bullet and CORE-MATH are built into the program from their vendored sources (third_party/).
install(FILES ${CMAKE_SOURCE_DIR}/third_party/bullet/LICENSE.txt DESTINATION ${GLIMMERFEN_DOC_DIR}/licences RENAME bullet.txt)
install(FILES ${CMAKE_SOURCE_DIR}/third_party/core-math/LICENSE DESTINATION ${GLIMMERFEN_DOC_DIR}/licences RENAME core-math.txt)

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
