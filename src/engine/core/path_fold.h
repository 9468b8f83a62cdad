// Mapping of game data names onto the host file system: '\' folds to '/',
// names are matched case-insensitively one component at a time, and no name
// may leave the folder it is resolved under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// True when `name` (leading separators already dropped) stays inside its root:
// not empty, no drive letter, no ".." component.
bool IsContainedDataName(std::string_view name);

// Resolves `name` under `root` (which ends with '/'). Exact spelling is tried
// first, then each component is matched against its folder case-insensitively
// (ASCII letters only; the trail byte of a Shift-JIS pair compares exactly).
// On success `out` is the host path; on failure `out` is root + the folded name.
bool ResolveUnderRoot(const std::string& root, std::string_view name, std::string& out);

// Case-insensitive comparison of one name component, as ResolveUnderRoot uses.
bool DataNameEquals(std::string_view a, std::string_view b);

// Reads exactly `length` bytes at `offset` of an open host file (retrying
// short and interrupted reads); false when the file ends first or fails.
bool ReadHostRange(int fd, void* buffer, size_t length, uint64_t offset);
