# Visual Studio: F5 starts the program where config.ini and Shaders are, which it reads from its
# working folder. The solution's debugger starts it in the repository (the files to edit); the
# copies beside the .exe, refreshed after each build, serve Visual Studio's folder mode, whose
# debugger starts a program in its own folder, and a double click in Explorer.
if(NOT MSVC)
    return()
endif()
# F5 in the solution starts the game, not ALL_BUILD.
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} PROPERTY VS_STARTUP_PROJECT glimmerfen)
set_property(TARGET glimmerfen PROPERTY VS_DEBUGGER_WORKING_DIRECTORY "${CMAKE_SOURCE_DIR}")
add_custom_command(TARGET glimmerfen POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${CMAKE_SOURCE_DIR}/config.ini $<TARGET_FILE_DIR:glimmerfen>
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_SOURCE_DIR}/Shaders $<TARGET_FILE_DIR:glimmerfen>/Shaders
    VERBATIM)
