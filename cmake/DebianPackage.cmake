# The Debian package of make dist-deb, dist/glimmerfen_<version>_amd64.deb, laid out as Debian's
# policy lays out games (the FHS's /usr/games, /usr/lib/games and /usr/share/games):
#   /usr/games/glimmerfen                        the launcher (the menu entry starts it by path,
#                                                since /usr/games is not on every PATH)
#   /usr/lib/games/glimmerfen/glimmerfen-native  the program
#   /usr/share/games/glimmerfen/                 config.ini and Shaders/, static: the launcher
#                                                starts the game in the player's own folder
#   /usr/share/man/man6/glimmerfen.6.gz          the manual page
#   /usr/share/doc/glimmerfen/                   copyright (every licence, machine-readable),
#                                                changelog.gz, the players' README
# plus the desktop entry, the icons and the metainfo where the desktop looks for them.
# Included by LinuxPackage.cmake: it is the component `debian`, which only `cpack -G DEB` installs.
set(GLIMMERFEN_DEBIAN_DATA_DIR share/games/glimmerfen)
glimmerfen_linux_tree(debian BIN games PROGRAM lib/games/glimmerfen DATA ${GLIMMERFEN_DEBIAN_DATA_DIR}
                      EXEC /usr/games/glimmerfen SHARED COMPONENT debian)
set(GLIMMERFEN_DATA_PATH /usr/${GLIMMERFEN_DEBIAN_DATA_DIR})

# Compressed as Debian's policy asks of manual pages and changelogs (-n: no name or time inside,
# so the package only changes when the text does).
function(glimmerfen_debian_gzip source destination)
    get_filename_component(name "${source}" NAME)
    set(packed ${CMAKE_BINARY_DIR}/debian/${name}.gz)
    add_custom_command(OUTPUT ${packed} COMMAND gzip -9nc ${source} > ${packed} DEPENDS ${source} VERBATIM)
    add_custom_target(glimmerfen_debian_${name} ALL DEPENDS ${packed})
    install(FILES ${packed} DESTINATION ${destination} COMPONENT debian EXCLUDE_FROM_ALL)
endfunction()
configure_file(${CMAKE_SOURCE_DIR}/packaging/linux/glimmerfen.6.in ${CMAKE_BINARY_DIR}/debian/glimmerfen.6 @ONLY)
glimmerfen_debian_gzip(${CMAKE_BINARY_DIR}/debian/glimmerfen.6 share/man/man6)
glimmerfen_debian_gzip(${CMAKE_SOURCE_DIR}/packaging/linux/changelog share/doc/glimmerfen)
install(FILES ${CMAKE_BINARY_DIR}/README-linux.txt DESTINATION share/doc/glimmerfen RENAME README.txt
        COMPONENT debian EXCLUDE_FROM_ALL)

# The copyright file (Debian's machine-readable format): the game's own licence, Bullet's and
# CORE-MATH's, and the paragraphs of Debian's copyright files for glslang and SPIRV-Tools (linked
# in), their Files patterns put below a folder named for each, their standalone licences kept
# once each. Their pointers to /usr/share/common-licenses hold on the Debian systems this package
# is for. glslang's Bison-made parser is GPL-3 or later with the Bison exception, as its own header
# says (Debian's file lists it as GPL-3 alone).

# The text as a licence paragraph's body: each line indented, blank lines written " .".
function(glimmerfen_dep5_body text out)
    string(STRIP "${text}" text)
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
    string(REGEX REPLACE "\n[ \t]*\n" "\n.\n" text "${text}")
    string(REPLACE "\n" "\n " text "${text}")
    set(${out} " ${text}" PARENT_SCOPE)
endfunction()

# Appends the paragraphs of a Debian copyright file to the Files paragraphs (GLIMMERFEN_DEP5_FILES)
# and the standalone licences (GLIMMERFEN_DEP5_LICENCES, their names in GLIMMERFEN_DEP5_NAMES).
# Texts are walked by position: they hold characters (;, [) that CMake's lists would split on.
macro(glimmerfen_dep5_import folder source)
    if(NOT EXISTS "${source}")
        message(FATAL_ERROR "${source} is missing: the Debian package would be made without ${folder}'s notice")
    endif()
    file(READ "${source}" _text)
    string(REPLACE "\r\n" "\n" _text "${_text}")
    string(REGEX REPLACE "\n([ \t]*\n)+" "\n\n" _text "${_text}")
    string(STRIP "${_text}" _text)
    string(APPEND _text "\n\n")
    while(NOT _text STREQUAL "")
        string(FIND "${_text}" "\n\n" _end)
        string(SUBSTRING "${_text}" 0 ${_end} _paragraph)
        math(EXPR _end "${_end} + 2")
        string(SUBSTRING "${_text}" ${_end} -1 _text)
        if(_paragraph MATCHES "^Files:[ \t]*debian/")
            # The Debian packaging of the library, not part of the program.
        elseif(_paragraph MATCHES "^Files:")
            # Every pattern of the Files field (its first line and the indented ones after it).
            string(REGEX MATCH "^Files:[^\n]*(\n[ \t][^\n]*)*" _files "${_paragraph}")
            string(LENGTH "${_files}" _length)
            string(SUBSTRING "${_paragraph}" ${_length} -1 _rest)
            string(REGEX REPLACE "^Files:" "" _files "${_files}")
            string(REGEX REPLACE "[ \t\n]+" " " _files "${_files}")
            string(STRIP "${_files}" _files)
            string(REPLACE " " "\n       ${folder}/" _files "${_files}")
            if("${folder}" STREQUAL "glslang" AND _paragraph MATCHES "glslang_tab\\.cpp")
                string(REGEX REPLACE "\nLicense: GPL-3(\n|$)" "\nLicense: GPL-3+ with Bison-2.2 exception\\1" _rest "${_rest}")
            endif()
            string(APPEND GLIMMERFEN_DEP5_FILES "Files: ${folder}/${_files}${_rest}\n\n")
        elseif(_paragraph MATCHES "^License: ([^\n]*)")
            set(_name "${CMAKE_MATCH_1}")
            list(FIND GLIMMERFEN_DEP5_NAMES "${_name}" _known)
            if(_known EQUAL -1)
                list(APPEND GLIMMERFEN_DEP5_NAMES "${_name}")
                string(APPEND GLIMMERFEN_DEP5_LICENCES "${_paragraph}\n\n")
            endif()
        endif()
    endwhile()
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
endmacro()

file(READ ${CMAKE_SOURCE_DIR}/LICENSE zlib)
string(REGEX REPLACE "^Copyright[^\n]*\n" "" zlib "${zlib}")
glimmerfen_dep5_body("${zlib}" zlib)
file(READ ${CMAKE_SOURCE_DIR}/third_party/core-math/LICENSE expat)
string(REGEX REPLACE "^.*\nPermission is hereby granted" "Permission is hereby granted" expat "${expat}")
glimmerfen_dep5_body("${expat}" expat)
glimmerfen_dep5_body("${parser}" bison)
set(GLIMMERFEN_DEP5_NAMES Zlib Expat "GPL-3+ with Bison-2.2 exception")
set(GLIMMERFEN_DEP5_FILES "Files: *
Copyright: 2026 the Glimmerfen authors
License: Zlib

Files: third_party/bullet/*
Copyright: 2003-2018 Erwin Coumans
           2001-2002 Russell L. Smith
           2003-2006 Gino van den Bergen
           2003-2008 Stan Melax
           2006-2007 Erin Catto
           2006-2007 Sony Computer Entertainment Inc.
           2007 Starbreeze Studios
           2011 Ole Kniemeyer, MAXON
           2011-2012 Advanced Micro Devices, Inc.
           2011 Apple Inc.
           2019 Google Inc.
           and the other authors each file names
License: Zlib

Files: third_party/core-math/*
Copyright: 2022-2024 Alexei Sibidanov
           2022-2024 Paul Zimmermann
License: Expat

Files: third_party/core-math/binary64/*
Copyright: 2022-2023 CERN and Inria
Comment: Authors: Tom Hubrecht and Paul Zimmermann
License: Expat

")
set(GLIMMERFEN_DEP5_LICENCES "License: Zlib
${zlib}

License: Expat
${expat}

License: GPL-3+ with Bison-2.2 exception
${bison}
 .
 On Debian systems, the complete text of the GNU General Public License version 3
 can be found in \"/usr/share/common-licenses/GPL-3\".

")
glimmerfen_dep5_import(glslang "${GLIMMERFEN_GLSLANG_NOTICE}")
glimmerfen_dep5_import(spirv-tools "${GLIMMERFEN_SPIRV_TOOLS_NOTICE}")
# Only the licences some Files paragraph names (Debian's GPL-3 paragraph for glslang served its
# packaging and the parser, which now name others).
string(REGEX MATCHALL "\nLicense: [^\n]+" used "\n${GLIMMERFEN_DEP5_FILES}")
string(REGEX REPLACE "\nLicense: " ";" used "${used}")
string(REPLACE " or " ";" used "${used}")
string(REPLACE " and " ";" used "${used}")
set(licences "${GLIMMERFEN_DEP5_LICENCES}")
set(GLIMMERFEN_DEP5_LICENCES "")
while(NOT licences STREQUAL "")
    string(FIND "${licences}" "\n\n" end)
    string(SUBSTRING "${licences}" 0 ${end} paragraph)
    math(EXPR end "${end} + 2")
    string(SUBSTRING "${licences}" ${end} -1 licences)
    string(REGEX MATCH "^License: ([^\n]*)" name "${paragraph}")
    list(FIND used "${CMAKE_MATCH_1}" named)
    if(NOT named EQUAL -1)
        string(APPEND GLIMMERFEN_DEP5_LICENCES "${paragraph}\n\n")
    endif()
endwhile()
file(WRITE ${CMAKE_BINARY_DIR}/debian/copyright.new "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Glimmerfen
Upstream-Contact: Glimmerfen developers <glimmerfen@example.org>
Comment: glslang and SPIRV-Tools are linked into the program from Debian's
 packages glslang-dev and spirv-tools: their paragraphs are those of Debian's
 copyright files for them, with the files named as in their own sources below
 the folders glslang/ and spirv-tools/.

${GLIMMERFEN_DEP5_FILES}${GLIMMERFEN_DEP5_LICENCES}")
file(READ ${CMAKE_BINARY_DIR}/debian/copyright.new copyright)
string(STRIP "${copyright}" copyright)
file(WRITE ${CMAKE_BINARY_DIR}/debian/copyright.new "${copyright}\n")
file(COPY_FILE ${CMAKE_BINARY_DIR}/debian/copyright.new ${CMAKE_BINARY_DIR}/debian/copyright ONLY_IF_DIFFERENT)
file(REMOVE ${CMAKE_BINARY_DIR}/debian/copyright.new)
install(FILES ${CMAKE_BINARY_DIR}/debian/copyright DESTINATION share/doc/glimmerfen COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_PACKAGE_CONTACT "Glimmerfen developers <glimmerfen@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "first-person 3-D physics playground")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Your body, a green box, walks, sprints and jumps over the ground, along a
wall and onto two moving platforms, among three cubes that drop from the
sky and can be pushed about, all moved by the Bullet physics library.
Over the scene, a display shows which keys, mouse buttons and controller
buttons are in use, and a panel shows the frame rate, processor and memory
use. A session can be recorded and replayed frame by frame.")
set(CPACK_DEBIAN_PACKAGE_NAME glimmerfen)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${GLIMMERFEN_URL}")
# The libraries the program asks for, from dpkg-shlibdeps; beside them what it opens by name: the
# fonts it draws its text with, and Mesa's drivers behind libGL.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation, libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
