#include "tactics/tac_com_manager.h"

#include "app/app_log.h"
#include "tactics/action_unit.h"
#include "tactics/tac_shared.h"

using namespace ov::app;

namespace ov::tactics {

namespace {

GTComManager* g_comManager = nullptr;

uint32_t Pack(const HexPos& p)
{
    return uint32_t(uint16_t(p.col)) | uint32_t(uint16_t(p.row)) << 16;
}

} // namespace

GTComManager* GTComManager::Instance()
{
    if (!g_comManager)
        g_comManager = new GTComManager();
    return g_comManager;
}

void GTComManager::DestroyInstance()
{
    delete g_comManager;
    g_comManager = nullptr;
}

GTComManager::GTComManager()
{
    for (GComQueue& q : queues_) {
        q.Allocate(TAC_QUEUE_CAPACITY);
        q.ReservePointLists();
    }
}

GComQueue* GTComManager::GetQueue(int index)
{
    return (index == 0 || index == 1) ? &queues_[index] : nullptr;
}

bool GTComManager::Push(int index, int kind, GOActionUnit* piece, const std::vector<HexPos>* points, int p0,
                        int p1)
{
    GComQueue* q = GetQueue(index);
    if (!q)
        return false;
    stTCommand c;
    c.kind = kind;
    c.unit = piece;
    if (points)
        c.points = *points;
    c.SetParam(0, p0);
    c.SetParam(1, p1);
    std::lock_guard<std::mutex> lock(mutex_);
    // A full ring refuses the command (logged by the ring) and keeps the
    // 119 that wait.
    return q->Push(std::move(c));
}

bool GTComManager::IsQueueEmpty(int index)
{
    GComQueue* q = GetQueue(index);
    if (!q)
        return false;
    std::lock_guard<std::mutex> lock(mutex_);
    return !q->HasItems();
}

int GTComManager::CountWaiting(int index)
{
    GComQueue* q = GetQueue(index);
    if (!q)
        return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    const uint32_t cap = q->Capacity();
    return cap ? int((q->WriteIndex() + cap - q->ReadIndex()) % cap) : 0;
}

void GTComManager::CancelUnit(GOActionUnit* piece)
{
    std::lock_guard<std::mutex> lock(mutex_);
    for (GComQueue& q : queues_)
        q.CancelUnit(piece);
}

void GTComManager::ClearQueue(int index)
{
    GComQueue* q = GetQueue(index);
    if (!q)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    q->Clear();
}

bool GTComManager::ProcessQueue(int index)
{
    GComQueue* q = GetQueue(index);
    if (!q)
        return false;
    stTCommand c;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!q->Pop(&c))
            return false;
    }
    Run(c);
    return true;
}

void GTComManager::Run(stTCommand& c)
{
    GOActionUnit* piece = static_cast<GOActionUnit*>(c.unit);
    // A command whose piece left the map is dropped.
    if (piece && !piece->IsPlacedOnMap(false))
        return;
    TacticsScreenLink* screen = GetTacticsScreen();
    switch (c.kind) {
    case 1: {
        if (!piece || !piece->IsOnMap())
            break;
        if (screen)
            screen->SelectUnitOfSide(piece);
        const int n = piece->GetMoveSteps();
        piece->SetRouteCount(n);
        bool any = false;
        for (int i = 0; i < n && i < int(c.points.size()); ++i)
            any = piece->SetRoutePoint(c.points[size_t(i)].col, c.points[size_t(i)].row, i) || any;
        if (any && n - 1 < int(c.points.size()))
            piece->SetHexPosPacked(Pack(c.points[size_t(n - 1)]), piece->GetHexPos().level);
        piece->RefreshMapView();
        break;
    }
    case 2:
    case 5:
        if (screen && piece)
            screen->ReleaseUnitOfSide(piece, c.GetParam(0));
        break;
    case 6:
        if (screen)
            screen->SetSideMarkFlag(c.GetParam(0));
        break;
    case 7: {
        // A focus without a piece or a point has nothing to show.
        const HexPos* point = c.points.empty() ? nullptr : &c.points.back();
        if (screen && (piece || point))
            screen->PostUnitCommand(piece, point, c.GetParam(0));
        break;
    }
    case 8:
        if (screen)
            screen->SetPendingValue(c.GetParam(0));
        break;
    case 10:
        if (piece)
            piece->SetAction(17);
        break;
    case 14:
        if (screen)
            screen->Hook122(c.GetParam(0));
        break;
    case 15:
        if (piece)
            c.points.push_back(piece->GetHexPos());
        if (screen && !c.points.empty() && IsValidHexPos(c.points.back()))
            screen->ScrollMapTo(c.points.back().col, c.points.back().row, c.GetParam(0));
        break;
    case 16:
    case 17:
        if (screen) {
            const int low = c.GetParam(0) & 0xFFFF, high = (c.GetParam(0) >> 16) & 0xFFFF;
            if (c.kind == 16)
                screen->DeclareVictory(low, high);
            else
                screen->DeclareDefeat(low, high);
        }
        break;
    case 18:
        if (piece)
            piece->StartDestroyShow();
        break;
    default:
        break; // 3, 4, 9, 11, 12, 13 and 19 run nothing
    }
}

bool GTComManager::PushMoveRoute(GOActionUnit* piece, const std::vector<HexPos>& route)
{
    return Push(0, 1, piece, &route, 0, 0);
}
bool GTComManager::PushPieceDone(GOActionUnit* piece, int value, bool queue1)
{
    return Push(queue1 ? 1 : 0, 2, piece, nullptr, value, 0);
}
bool GTComManager::PushPieceEnd(GOActionUnit* piece, bool flag)
{
    return Push(0, 5, piece, nullptr, flag ? 1 : 0, 0);
}
bool GTComManager::PushMarkSide(int side)
{
    return Push(0, 6, nullptr, nullptr, side, 0);
}
bool GTComManager::PushFocus(const HexPos& point, int value)
{
    std::vector<HexPos> points{point};
    return Push(0, 7, nullptr, &points, value, 0);
}
bool GTComManager::PushWait(int time)
{
    return Push(0, 8, nullptr, nullptr, time, 0);
}
bool GTComManager::PushPieceState(GOActionUnit* piece, bool queue1, bool secondForm)
{
    return Push(queue1 ? 1 : 0, secondForm ? 11 : 10, piece, nullptr, 0, 0);
}
bool GTComManager::PushKind14(int value)
{
    return Push(0, 14, nullptr, nullptr, value, 0);
}
bool GTComManager::PushScrollToPiece(GOActionUnit* piece, int mode)
{
    return Push(0, 15, piece, nullptr, mode, 0);
}
bool GTComManager::PushScrollToPoint(const HexPos& point, int mode)
{
    std::vector<HexPos> points{point};
    return Push(0, 15, nullptr, &points, mode, 0);
}
bool GTComManager::PushEndBattle(bool victory, int low, int high)
{
    return Push(0, victory ? 16 : 17, nullptr, nullptr,
                int((uint32_t(high & 0xFFFF) << 16) | uint32_t(low & 0xFFFF)), 0);
}
bool GTComManager::PushDestroyShow(GOActionUnit* piece, int time)
{
    const bool first = Push(0, 18, piece, nullptr, 0, 0);
    return PushWait(time) && first;
}

}  // namespace ov::tactics
