#include "tactics/tac_accessors.h"

#include "model/document_parts.h"
#include "model/game_document.h"
#include "tactics/tac_shared.h"

#include <cstring>

using ov::model::KVORDocument;

namespace ov::tactics {

namespace tacdoc {

namespace {

KVORDocument* D()
{
    return ov::model::GetGameDocument();
}

} // namespace

bool isWaitingForUi()
{
    return D() && D()->turn().handOver().waitingForUi != 0;
}
int getEndRequest()
{
    return D() ? D()->turn().handOver().endRequest.load() : 0;
}
void setEndRequest(int v)
{
    if (D())
        D()->turn().handOver().endRequest = uint8_t(v);
}
void setEndRequestB(int v)
{
    if (D())
        D()->turn().handOver().endRequest2 = uint8_t(v);
}
bool isMapCommandBusy()
{
    return D() && D()->turn().handOver().mapCommandBusy != 0;
}
void setMapCommandBusy(bool v)
{
    if (D())
        D()->turn().handOver().mapCommandBusy = v;
}
int getListSwitch()
{
    return D() ? D()->turn().handOver().listMode.load() : 0;
}
void setViewToggle(bool v)
{
    if (D())
        D()->map().displaySettings().viewToggle = v;
}
bool getViewToggle()
{
    return D() && D()->map().displaySettings().viewToggle != 0;
}
int getShowOwnerColours()
{
    return D() ? D()->map().displaySettings().ownerColours : 0;
}
int getShowMines()
{
    return GetTacDisplayState().showMines;
}
void getActingTroop(int* side, int* troop)
{
    if (side)
        *side = GetTacDisplayState().actingSide;
    if (troop)
        *troop = GetTacDisplayState().actingTroop;
}
void setActingTroop(int side, int troop)
{
    GetTacDisplayState().actingSide = side;
    GetTacDisplayState().actingTroop = troop;
}
bool isTroopCountShown()
{
    return GetTacDisplayState().troopCountHidden == 0;
}
bool IsByteAt36Set(const unsigned char* entry)
{
    return entry && entry[36] != 0;
}
const char* GetDummyProductName()
{
    return "DummyProductType";
}

} // namespace tacdoc

void SetScenarioPath(ScenarioPaths& record, const char* text)
{
    std::memset(record.path, 0, sizeof record.path);
    std::memset(record.path2, 0, sizeof record.path2);
    if (!text)
        return;
    const size_t n = strnlen(text, sizeof record.path - 1);
    std::memcpy(record.path, text, n);
    std::memcpy(record.path2, text, n);
}

}  // namespace ov::tactics
