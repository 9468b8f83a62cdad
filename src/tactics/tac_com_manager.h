// GTComManager: the queues of presentation commands of the tactical screen
// (move a piece along its route, scroll to a hex, wait, mark a side), played
// one command per busy test of the side controller. Pushes come from the
// main thread and from the map command thread; one mutex guards every push,
// pop, cancel and empty test, and is never held while a command runs.
#pragma once

#include "tactics/com_queue.h"
#include "tactics/hex_geometry.h"

#include <mutex>
#include <vector>

namespace ov::tactics {

class GOActionUnit;

constexpr int TAC_QUEUE_CAPACITY = 120; // at most 119 commands wait

class GTComManager
{
public:
    static GTComManager* Instance();
    static void DestroyInstance();

    GTComManager();
    virtual ~GTComManager() = default;

    GComQueue* GetQueue(int index);
    // Appends one command; false (and a log line) for a bad index or a full queue.
    bool Push(int index, int kind, GOActionUnit* piece, const std::vector<HexPos>* points, int p0, int p1);
    // Takes and runs one command of the queue; false when none waited.
    bool ProcessQueue(int index);
    bool IsQueueEmpty(int index);
    int CountWaiting(int index);
    // Clears the piece from every waiting command of both queues.
    void CancelUnit(GOActionUnit* piece);
    void ClearQueue(int index);

    bool PushMoveRoute(GOActionUnit* piece, const std::vector<HexPos>& route);
    bool PushPieceDone(GOActionUnit* piece, int value, bool queue1);
    bool PushPieceEnd(GOActionUnit* piece, bool flag);
    bool PushMarkSide(int side);
    bool PushFocus(const HexPos& point, int value);
    bool PushWait(int time);
    bool PushPieceState(GOActionUnit* piece, bool queue1, bool secondForm);
    bool PushKind14(int value);
    bool PushScrollToPiece(GOActionUnit* piece, int mode);
    bool PushScrollToPoint(const HexPos& point, int mode);
    bool PushEndBattle(bool victory, int low, int high);
    bool PushDestroyShow(GOActionUnit* piece, int time);

private:
    void Run(stTCommand& command);

    std::mutex mutex_;
    GComQueue queues_[2];
};

}  // namespace ov::tactics
