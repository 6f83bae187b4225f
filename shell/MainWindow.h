#pragma once
struct App;
struct WindowEvent;

// Creates the one window of the program ("Glimmerfen") at the configured place and size.
void CreateGameWindow(App& app);

// The window procedure: destruction ends the loop; R, F7, comma and period act on the game;
// losing the focus lets go of every key and mouse button.
// Returns true when default processing should follow.
bool GameWindowProcedure(void* context, const WindowEvent& event);
