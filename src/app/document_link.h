// The application frame's few uses of the game document and the engine
// singletons, kept in one place: created by the first screen, deleted at exit.
#pragma once

// Creates the game document (loading its tables and building the weapon
// catalogue) and the engine main window when they do not exist yet.
void CreateGameSingletons();
// Deletes the document and the engine main window (exit).
void DeleteGameSingletons();
// Whether the game document exists.
bool HasGameDocument();
