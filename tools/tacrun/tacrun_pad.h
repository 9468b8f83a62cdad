// tacrun's options for the windows over the map: --root, --story, --ui-dump,
// --pad, --corps and --real-fight, kept apart from the tool's other options.
#pragma once

#include "harness/tactics/tac_pad_script.h"

#include <string>

namespace ov::tactics { struct TacEntryRun; }

struct TacrunWindowOptions
{
    std::string root;    // the data root (empty: windowsroot next to the program)
    std::string padPath; // the pad script
    int dumpFrame = -1;  // --ui-dump F:FILE
    std::string dumpPath;
    bool corps = false; // --corps: the corps at battle start and at the end
    // --real-fight: the program's 3D battle window and the player's battle
    // display choice (the real fight unless the options say otherwise)
    bool realFight = false;
    ov::tactics::PadScript pad;
    bool padLoaded = false;
};

// Takes the option at argv[i] (and its value) when it is one of these;
// returns 1 when taken, 0 when not one of these, -1 when it is malformed.
int ParseTacrunWindowOption(int argc, char** argv, int& i, ov::tactics::TacEntryRun& run, TacrunWindowOptions& o);
// Loads the pad script and hooks the dump and the script into the run;
// false with a message on stderr.
bool InstallTacrunWindowOptions(ov::tactics::TacEntryRun& run, TacrunWindowOptions& o);
