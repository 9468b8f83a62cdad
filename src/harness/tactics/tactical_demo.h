// A tactical map made from the demo data for the tools, the picture tests
// and the benchmarks: the document with its tables, one scenario map, the
// map loader's pictures and a scene attached to them, plus the few touches
// that show the map's marks (a selected piece's move range, night, fog).
#pragma once

#include "tactics/tactical_map.h"

#include <memory>
#include <string>

namespace ov::model {
class KVORDocument;
}
namespace ov::gfx { class CDrawDevice; }

namespace ov::tactics {

class TacticalDemo
{
public:
    TacticalDemo();
    ~TacticalDemo();

    // Reads the tables under the data root and the map ("MAP2" or
    // "MAP2.JQM"); false with the reason in error().
    bool Load(const std::string& dataRoot, const std::string& mapName);
    const std::string& error() const { return error_; }
    // Night terrain and object pictures (before Attach).
    void SetNight(bool night);
    bool Attach() { return scene->Attach(); }
    // Selects the piece standing for the hex and marks the hexes it may
    // reach (distance 1-3) as its move range; false when no piece is there.
    bool Select(int col, int row);

    std::unique_ptr<ov::model::KVORDocument> doc;
    std::unique_ptr<TacticalMapScene> scene;

private:
    std::string error_;
};

// Opens the 1920x1080 draw device of the tools and benchmarks: the real
// (OpenGL) one or the recording one. False when none can be made.
bool OpenTacticalDrawDevice(bool recording, ov::gfx::CDrawDevice** out);

// The data root next to the program (bin/../windowsroot), or "windowsroot".
std::string DefaultTacticalDataRoot(const char* argv0);

}  // namespace ov::tactics
