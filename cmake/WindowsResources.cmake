# The Windows program's resources: icon, version information and application manifest, from
# packaging/windows/. Included after platform/win32 has defined the target glimmerfen.
#
# mingw-w64's linker has no manifest step, so there the manifest goes in through the resource
# script; the Visual Studio linker writes a manifest of its own and merges a .manifest source into
# it, which two manifest resources would break.
enable_language(RC)

set(GLIMMERFEN_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(GLIMMERFEN_DESCRIPTION "${PROJECT_DESCRIPTION}")
set(GLIMMERFEN_ICON "${CMAKE_SOURCE_DIR}/packaging/glimmerfen.ico")
set(GLIMMERFEN_MANIFEST "${CMAKE_BINARY_DIR}/glimmerfen.manifest")
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/glimmerfen.manifest.in ${GLIMMERFEN_MANIFEST} @ONLY)
configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/glimmerfen.rc.in ${CMAKE_BINARY_DIR}/glimmerfen.rc @ONLY)

target_sources(glimmerfen PRIVATE ${CMAKE_BINARY_DIR}/glimmerfen.rc)
# The script names the icon and the manifest, which its compiler does not track on its own. (The
# properties of a source belong to the folder of the target that builds it, platform/win32.)
set_property(SOURCE ${CMAKE_BINARY_DIR}/glimmerfen.rc TARGET_DIRECTORY glimmerfen APPEND PROPERTY OBJECT_DEPENDS
    ${GLIMMERFEN_ICON} ${GLIMMERFEN_MANIFEST})
if(MSVC)
    target_sources(glimmerfen PRIVATE ${GLIMMERFEN_MANIFEST})
else()
    set_property(SOURCE ${CMAKE_BINARY_DIR}/glimmerfen.rc TARGET_DIRECTORY glimmerfen
        APPEND PROPERTY COMPILE_DEFINITIONS GLIMMERFEN_EMBED_MANIFEST)
endif()
