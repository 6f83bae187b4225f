# Read by cpack for each generator of the Linux build (CPACK_PROJECT_CONFIG_FILE).
# Each package is the installed components it names, in one package.
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
if(CPACK_GENERATOR STREQUAL "TGZ")
    # What `cmake --install` lays out, and the README of the archive's top; in one folder named
    # without the platform (the installed tree goes below it).
    set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL Unspecified tarball)
    set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
    set(CPACK_PACKAGING_INSTALL_PREFIX "/glimmerfen-${CPACK_PACKAGE_VERSION}")
elseif(CPACK_GENERATOR STREQUAL "DEB")
    set(CPACK_DEB_COMPONENT_INSTALL ON)
    set(CPACK_COMPONENTS_ALL debian)
    set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
endif()
