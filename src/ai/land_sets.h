// The two constant land sets as the computer player names them (the
// document's land flag tables): set A, the waters it watches (sea, deep sea
// and their like), and set B, the ground it counts as land for regions,
// coasts and areas.
#pragma once

namespace ov::model {
class KVORDocument;
}

namespace ov::ai {
using ov::model::KVORDocument;
}

namespace ov::ai {

bool IsLandNumberInSetA(int land);
bool IsLandNumberInSetB(int land);
bool IsLandTestA(const ov::model::KVORDocument& doc, int col, int row);
bool IsLandTestB(const ov::model::KVORDocument& doc, int col, int row);
// One of the six neighbours inside the map is in land set B.
bool IsNextToFlaggedLand(const ov::model::KVORDocument& doc, int col, int row);

} // namespace ov::ai
