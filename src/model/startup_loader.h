// The start-up loader: a worker thread named "palvexload" reads the game's
// data files into the memory file cache while the main thread keeps drawing
// the loading screen, then raises the loading-finished flag. The main thread
// polls the flag each frame and touches the cache only once it is set.
#pragma once

#include <string>
#include <vector>

namespace ov::model {

// The files the loader caches, in order (names as the cache keys them).
std::vector<std::string> GetStartupFileList();

// Body of the "palvexload" thread: fills the cache, then sets the flag.
void LoadGameDataThread(void* unused);
// Clears the flag and starts the thread.
void StartGameDataLoading();
// The loading-finished flag, read under its mutex.
bool IsGameDataLoaded();
void SetGameDataLoaded(bool on);
// Per-frame check on the main thread: once the flag is set, releases the
// thread and runs `finish` (which reads the tables from the cache); then
// empties the cache. Returns true on the frame that finished the start-up.
bool WatchGameLoading(void (*finish)());

// Game-wide helpers.
// The runtime generator's value below n (n above 0; 0 otherwise).
int RandomBelow(int n);
// "/" + name when it fits in size - 1 characters; false (and nothing written) otherwise.
bool MakeRootPath(char* buffer, size_t size, const char* name);
// Inserts text before the path's last "." (appends when there is none); the
// result is cut to 259 characters.
void InsertBeforeExtension(char* path, const char* text);

} // namespace ov::model
