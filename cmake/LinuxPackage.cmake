# The native game installed the usual way (`cmake --install`, and the tarball of make dist-linux):
#   bin/glimmerfen                       a launcher that starts the program in the player's folder
#   libexec/glimmerfen/glimmerfen-native the program
#   share/glimmerfen/                    config.ini and Shaders/, read from the working folder
#   share/applications/, share/icons/    the desktop entry and its icons (hicolor, 16 to 256)
#   share/metainfo/                      what software centres show of it (AppStream)
#   share/doc/glimmerfen/                README, the licence and the notices of what is linked in
# The tarball holds one folder, glimmerfen-<version>/, with that tree and a README.txt in it; it
# runs from there. The Debian package (cmake/DebianPackage.cmake) lays the same program out as
# Debian lays out games; both packages come from this one build (`cpack -G TGZ`, `cpack -G DEB`).
include(GNUInstallDirs)

set(GLIMMERFEN_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/glimmerfen)
# The project has no public address yet: a release sets these to where the screenshot
# (docs/glimmerfen.png) and the project's pages are published.
set(GLIMMERFEN_URL "https://example.org/glimmerfen" CACHE STRING "The project's home page")
set(GLIMMERFEN_SCREENSHOT_URL "${GLIMMERFEN_URL}/glimmerfen.png" CACHE STRING
    "Where docs/glimmerfen.png is published, for software centres")
set(GLIMMERFEN_APPSTREAM_ID org.example.glimmerfen)

# The release history is packaging/linux/changelog (Debian's format); its newest entry has to be
# this version, and gives the release date the metainfo and the manual page carry.
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/linux/changelog GLIMMERFEN_CHANGELOG_HEAD LIMIT_COUNT 1)
if(NOT GLIMMERFEN_CHANGELOG_HEAD MATCHES "^glimmerfen \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/linux/changelog does not begin with version ${PROJECT_VERSION}: ${GLIMMERFEN_CHANGELOG_HEAD}")
endif()
file(STRINGS ${CMAKE_SOURCE_DIR}/packaging/linux/changelog GLIMMERFEN_CHANGELOG_SIGNED REGEX "^ -- " LIMIT_COUNT 1)
if(NOT GLIMMERFEN_CHANGELOG_SIGNED MATCHES ", ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "packaging/linux/changelog: no date in its newest entry's last line")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months "${CMAKE_MATCH_2}" month)
if(month EQUAL -1)
    message(FATAL_ERROR "packaging/linux/changelog: no month ${CMAKE_MATCH_2}")
endif()
math(EXPR month "${month} + 1" OUTPUT_FORMAT DECIMAL)
if(month LESS 10)
    set(month 0${month})
endif()
set(GLIMMERFEN_RELEASE_DATE ${year}-${month}-${day})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/packaging/linux/changelog)

# glimmerfen_linux_tree(NAME BIN dir PROGRAM dir DATA dir EXEC command [SHARED] [COMPONENT name])
# The game, its data, the launcher, the desktop entry, the icons and the metainfo, in the folders
# given (relative to the prefix). SHARED: the data folder is the system's, never the player's,
# whoever starts the game. A COMPONENT is only installed by the package that asks for it.
function(glimmerfen_linux_tree name)
    cmake_parse_arguments(PARSE_ARGV 1 arg "SHARED" "BIN;PROGRAM;DATA;EXEC;COMPONENT" "")
    set(only)
    if(arg_COMPONENT)
        set(only COMPONENT ${arg_COMPONENT} EXCLUDE_FROM_ALL)
    endif()
    install(TARGETS glimmerfen-native RUNTIME DESTINATION ${arg_PROGRAM} ${only})
    install(FILES ${CMAKE_SOURCE_DIR}/config.ini DESTINATION ${arg_DATA} ${only})
    install(DIRECTORY ${CMAKE_SOURCE_DIR}/Shaders DESTINATION ${arg_DATA} ${only})

    file(RELATIVE_PATH GLIMMERFEN_BIN_TO_DATA /${arg_BIN} /${arg_DATA})
    file(RELATIVE_PATH GLIMMERFEN_BIN_TO_PROGRAM /${arg_BIN} /${arg_PROGRAM}/glimmerfen-native)
    set(GLIMMERFEN_SHARED_DATA no)
    if(arg_SHARED)
        set(GLIMMERFEN_SHARED_DATA yes)
    endif()
    set(GLIMMERFEN_EXEC "${arg_EXEC}")
    set(staged ${CMAKE_BINARY_DIR}/${name})
    configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/glimmerfen.in ${staged}/glimmerfen @ONLY)
    install(PROGRAMS ${staged}/glimmerfen DESTINATION ${arg_BIN} ${only})
    configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/glimmerfen.desktop.in ${staged}/glimmerfen.desktop @ONLY)
    install(FILES ${staged}/glimmerfen.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications ${only})
    foreach(size 16 32 48 64 128 256)
        install(FILES ${CMAKE_SOURCE_DIR}/packaging/icons/glimmerfen-${size}.png
                DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME glimmerfen.png ${only})
    endforeach()
    configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/glimmerfen.metainfo.xml.in
                   ${staged}/${GLIMMERFEN_APPSTREAM_ID}.metainfo.xml @ONLY)
    install(FILES ${staged}/${GLIMMERFEN_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo ${only})
endfunction()

# The tarball's tree, which is also what `cmake --install` lays out: its folders are the player's.
glimmerfen_linux_tree(tarball BIN ${CMAKE_INSTALL_BINDIR} PROGRAM ${CMAKE_INSTALL_LIBEXECDIR}/glimmerfen
                      DATA ${CMAKE_INSTALL_DATADIR}/glimmerfen EXEC glimmerfen)
# The tarball's top: how to start, put in the menu and remove what it holds.
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/README-tarball.txt.in ${CMAKE_BINARY_DIR}/tarball/README.txt @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/tarball/README.txt DESTINATION . COMPONENT tarball EXCLUDE_FROM_ALL)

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

include(${CMAKE_CURRENT_LIST_DIR}/DebianPackage.cmake)

set(CPACK_GENERATOR TGZ)
set(CPACK_PACKAGE_NAME glimmerfen)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_FILE_NAME "glimmerfen-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR}")
set(CPACK_STRIP_FILES ON)
# What differs between the tarball and the Debian package (their components, prefix, name) is set
# for each generator when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/LinuxCPack.cmake)
include(CPack)
