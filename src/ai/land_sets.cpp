/*
 * Answers yes-or-no questions about two land flags, A and B, by land number or by map hex, and
 * passes each one on to the document and its tables.
 */
#include "ai/land_sets.h"

#include "model/game_document.h"
#include "rules/framework/doc_adapter.h"

namespace ov::ai {

using ov::model::DocumentTables;

bool IsLandNumberInSetA(int land)
{
    return DocumentTables::landHasFlagA(land);
}

bool IsLandNumberInSetB(int land)
{
    return DocumentTables::landHasFlagB(land);
}

bool IsLandTestA(const KVORDocument& doc, int col, int row)
{
    // The bounds test comes first, so a hex off the map gives false without a lookup.
    return ov::rules::IsInsideMap(doc, col, row) && doc.hexLandHasFlagA(col, row);
}

bool IsLandTestB(const KVORDocument& doc, int col, int row)
{
    return ov::rules::IsInsideMap(doc, col, row) && doc.hexLandHasFlagB(col, row);
}

bool IsNextToFlaggedLand(const KVORDocument& doc, int col, int row)
{
    return doc.hasFlagBNeighbour(col, row);
}

} // namespace ov::ai
