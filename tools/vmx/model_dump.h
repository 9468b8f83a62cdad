// Loading a model file for the tool, and the dump of a loaded model.
#pragma once

#include <string>
#include <vector>

namespace ov::gfx { class CVModel; }

struct PackEntryInfo
{
    std::string name;
    unsigned size;
};

// Loads FILE as the model manager would (by extension), with FILE's folder
// as the data root. Null, after one line on stderr, when no reader applies
// or the reader refuses the file. Pack entries are listed into `entries`.
ov::gfx::CVModel* LoadForTool(const std::string& file, std::vector<PackEntryInfo>* entries);
int Dump(const std::string& file, bool geometry);
