// Mapping of game data names onto the host file system: '\' folds to '/',
// names are matched case-insensitively one component at a time, and no name
// may leave the folder it is resolved under.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ov::core {

// True when `name` (leading separators already dropped) stays inside its root:
// not empty, no drive letter, no ".." component.
bool IsContainedDataName(std::string_view name);

// Resolves `name` under `root` (which ends with '/'). Exact spelling is tried
// first, then each component is matched against its folder case-insensitively
// (ASCII letters only; the trail byte of a Shift-JIS pair compares exactly).
// Game names are Shift-JIS bytes (packs key them so); on disk a component
// with non-ASCII bytes is spelled in UTF-8, which is looked for first, its
// Shift-JIS spelling after it.
// On success `out` is the host path; on failure `out` is root + the folded name.
bool ResolveUnderRoot(const std::string& root, std::string_view name, std::string& out);
// Where a file of that name is to be written: the file's resolved path when
// it exists, else its resolved folder with the last component's disk spelling.
// False when the folder cannot be found or the name leaves the root.
bool ResolveForWrite(const std::string& root, std::string_view name, std::string& out);
// The disk spelling of one Shift-JIS name component: its UTF-8 form when it
// has non-ASCII bytes that convert, else the component unchanged.
std::string DiskSpelling(std::string_view component);

// Case-insensitive comparison of one name component, as ResolveUnderRoot uses.
bool DataNameEquals(std::string_view a, std::string_view b);

// Reads exactly `length` bytes at `offset` of an open host file (retrying
// short and interrupted reads); false when the file ends first or fails.
bool ReadHostRange(int fd, void* buffer, size_t length, uint64_t offset);

} // namespace ov::core
