/*
 * Converts side records and side log entries between their stored bytes and structs. Each format
 * has one layout template listing byte positions and members, and the same template runs with a
 * reader or a writer, so both directions share the same offsets.
 */
#include "model/side_record.h"

#include "engine/core/byte_io.h"

#include <algorithm>

using namespace ov::core;

namespace ov::model {

namespace {
// S is deduced as const when writing. A position changed here moves for reading and writing alike,
// so existing stored records would no longer match.
template <class IO, class S> void SideLayout(IO& io, S& s)
{
    io.num(0, s.name);
    io.num(42, s.setupByte42);
    io.num(43, s.inPlay);
    io.num(44, s.friendMask);
    io.num(45, s.weaponTableNo);
    io.num(46, s.profileNo1);
    io.num(47, s.unused47);
    io.num(48, s.unitCapacity);
    io.num(50, s.bytes50);
    io.num(52, s.funds);
    io.num(56, s.state);
    io.num(58, s.result);
    io.num(62, s.resultReason);
    io.num(66, s.costPercent);
    io.num(68, s.values68);
    io.num(100, s.troopsLost);
    io.num(104, s.enemyTroopsDestroyed);
    io.num(108, s.basesTakenFromNobody);
    io.num(112, s.targetSide);
    io.num(114, s.unused114);
    io.num(116, s.bytes116);
    io.num(120, s.productionCount);
    io.num(122, s.productionLimit);
    io.num(124, s.unused124);
    io.num(128, s.bytes128);
    io.num(133, s.bytes133);
    io.num(136, s.unused136);
    io.num(140, s.turnSpending);
    io.num(144, s.spentTotal);
    io.num(152, s.unused152);
    io.num(156, s.memberTotal);
    io.num(160, s.startingFunds);
    io.num(164, s.treatyMask);
    io.num(168, s.maxFunds);
    io.num(172, s.productionShares);
}

template <class IO, class E> void LogLayout(IO& io, E& e)
{
    io.num(0, e.turn);
    io.num(1, e.unitDefNo1);
    // Bytes 2 to 5 are tied to no member of e; the next field starts at 6.
    io.pointer(2);
    io.num(6, e.weaponNo);
    io.num(8, e.characterIndex);
    io.num(10, e.col);
    io.num(11, e.row);
    io.num(12, e.visibleMask);
    io.num(13, e.kind1);
}
} // namespace

void ReadSideRecord(const uint8_t* bytes, SideRecord& s)
{
    s = SideRecord();
    LayoutReader r{bytes};
    SideLayout(r, s);
    // Ends the name even when the stored bytes fill it without a zero.
    s.name[41] = 0;
}

void WriteSideRecord(const SideRecord& s, uint8_t* bytes)
{
    // Positions the layout leaves out are thus written as 0.
    std::fill(bytes, bytes + kSideRecordSize, uint8_t(0));
    LayoutWriter w{bytes};
    SideLayout(w, s);
}

void ReadSideLogEntry(const uint8_t* bytes, SideLogEntry& e)
{
    LayoutReader r{bytes};
    LogLayout(r, e);
}

void WriteSideLogEntry(const SideLogEntry& e, uint8_t* bytes)
{
    // The buffer is not cleared first, unlike in WriteSideRecord.
    LayoutWriter w{bytes};
    LogLayout(w, e);
}

} // namespace ov::model
