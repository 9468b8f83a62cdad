/*
 * Keeps the computer player's working state per thread and packs its think task into the troop
 * record. Memos and the order link belong to the calling thread's state, while the report sink is
 * shared by the process behind a mutex.
 */
#include "ai/think_state.h"

#include "rules/framework/screen_link.h"

#include <mutex>

namespace ov::ai {

ThinkTask GetThinkTask(const TroopRecord& t)
{
    ThinkTask k;
    k.task = t.orderKind;
    // The cast restores the sign: a -1 stored as 65535 reads back as -1.
    k.a = int16_t(t.orderValues[0]);
    k.b = int16_t(t.orderValues[1]);
    k.key = int16_t(t.orderValues[2]);
    k.d = int16_t(t.orderValues[3]);
    k.e = int16_t(t.orderValues[4]);
    return k;
}

void SetThinkTask(TroopRecord& t, int task, int a, int b, int key, int d, int e)
{
    t.orderKind = uint8_t(task);
    t.orderValues = {uint16_t(a), uint16_t(b), uint16_t(key), uint16_t(d), uint16_t(e)};
}

int GetAssignedBase(const TroopRecord& t)
{
    return t.orderLink;
}

void SetAssignedBase(TroopRecord& t, int basePlusOne)
{
    t.orderLink = uint16_t(basePlusOne);
}

ThinkThreadState& ThinkState()
{
    thread_local ThinkThreadState state;
    return state;
}

ov::rules::RouteSearchMemo* MapMemo(int side, int troop, MapKind kind)
{
    auto& memos = ThinkState().mapMemos;
    // Clearing destroys the memos behind pointers returned earlier, so don't hold one across
    // another call.
    if (memos.size() >= 512)
        memos.clear();
    // The kind takes the low two bits, the troop the next 32: side 1, troop 5, Route gives 2^34 +
    // 22.
    return &memos[uint64_t(uint32_t(side)) << 34 | uint64_t(uint32_t(troop)) << 2 | uint64_t(kind)];
}

ov::rules::ScreenLink& ThinkLink()
{
    thread_local ov::rules::RecordingScreenLink quiet;
    ThinkThreadState& s = ThinkState();
    if (s.link)
        return *s.link;
    // Nothing is kept: a long game would otherwise grow the log without end.
    quiet.log.clear();
    return quiet;
}

namespace {
std::mutex& ReportLock()
{
    static std::mutex m;
    return m;
}
std::function<void(const std::string&)>& ReportSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}
} // namespace

void SetThinkReport(std::function<void(const std::string&)> sink)
{
    std::lock_guard<std::mutex> g(ReportLock());
    ReportSink() = std::move(sink);
}

void ThinkReport(const std::string& line)
{
    // The lock is held while the sink runs, so the sink must not call these report functions.
    std::lock_guard<std::mutex> g(ReportLock());
    if (ReportSink())
        ReportSink()(line);
}

bool HasThinkReport()
{
    std::lock_guard<std::mutex> g(ReportLock());
    return bool(ReportSink());
}

} // namespace ov::ai
