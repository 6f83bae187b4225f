# GoogleTest for the Windows builds' tests. Visual Studio takes vcpkg's (the manifest's optional
# feature "tests"). The mingw-w64 cross builds compile Debian's GoogleTest sources (package
# googletest) with their own compiler: no prebuilt library matches that toolchain and runtime.
if(TARGET GTest::gtest)
    return()
endif()
if(MSVC)
    find_package(GTest CONFIG REQUIRED)
    return()
endif()
set(GLIMMERFEN_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build for Windows")
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(${GLIMMERFEN_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
