// The document's small operations that span parts.
#include "model/document_parts.h"

namespace ov::model {

const LoadProblems& KVORDocument::loadProblems() const
{
    return core_->problems_;
}

const std::vector<std::string>& KVORDocument::missingFiles() const
{
    return core_->missing_;
}

DocumentServices& KVORDocument::services()
{
    return core_->services_;
}

bool KVORDocument::hexLandHasFlagA(int col, int row) const
{
    // The flag belongs to the land type, so the hex's land number is fetched first and looked up
    // in the tables.
    return tables().landHasFlagA(getHexLandId(col, row));
}

bool KVORDocument::hexLandHasFlagB(int col, int row) const
{
    return tables().landHasFlagB(getHexLandId(col, row));
}

bool KVORDocument::hasHexTroop(int col, int row, int layer)
{
    // getHexTroop needs a place for the troop it finds; only its yes or no is passed on.
    TroopRef r;
    return getHexTroop(col, row, layer, r);
}

bool KVORDocument::hasHexTroopAlt(int col, int row, int layer)
{
    TroopRef r;
    return getHexTroopAlt(col, row, layer, r);
}

bool KVORDocument::alwaysFalse()
{
    return false;
}

int KVORDocument::getFixedValue216()
{
    return 216;
}

int KVORDocument::passValue(int, int, int c)
{
    // The first two arguments have no influence on the result.
    return c;
}

// The body is empty, so a call changes neither the troop nor the document.
void KVORDocument::onTroopActed(const TroopRecord&) {}

} // namespace ov::model
