// The rules' command-line tools load a scenario map the way a game start sets
// it up for the rules: the data root from the map's folder, the rule options
// given on the command line, the rules' services and the turn-start layers.
#pragma once

#include "rules/framework/doc_adapter.h"
#include "rules/framework/rules_random.h" // FillRulesRandom, the tools' --seed

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ov::rules {

// Parses a whole decimal argument within [lo, hi].
bool ParseToolInt(const char* text, long long lo, long long hi, long long& out);
// Parses "N=V" of an --option argument (option 0-76).
bool ParseRuleOptionArg(const std::string& text, std::pair<int, int>& out);
// Loads mapFile (…/Map/NAME) into doc and sets it up; false with the
// loader's message in error.
bool SetUpToolMap(KVORDocument& doc, const std::string& mapFile,
                  const std::vector<std::pair<int, int>>& options, std::string& error);

// FNV-1a over the document's save game: the tools' and tests' fingerprint of a game.
uint64_t DocumentHash(KVORDocument& doc);

} // namespace ov::rules
