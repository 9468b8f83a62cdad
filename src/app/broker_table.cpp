/*
 * Turns the raw bytes of the broker table into records, then tells for one record whether its
 * broker joins. The parser copies names and entry pairs out of the buffer, so the records don't
 * depend on it afterwards. BrokerJoins knows nothing of where clear flags live: the caller
 * supplies the test and its data pointer.
 */
#include "app/broker_table.h"

#include "engine/core/byte_io.h"

namespace ov::app {

bool ParseBrokerTable(const uint8_t* data, size_t size, std::vector<BrokerRecord>& records, std::string* why)
{
    records.clear();
    // Null data counts as zero records and takes the same failure path as a block that is too
    // short.
    const size_t count = data ? size / BROKER_RECORD_BYTES : 0;
    if (count == 0) {
        if (why)
            *why = "no whole " + std::to_string(BROKER_RECORD_BYTES) + "-byte record in " +
                   std::to_string(size) + " bytes";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = data + i * BROKER_RECORD_BYTES;
        BrokerRecord r;
        r.number = p[0];
        size_t length = 0;
        // The length test comes first, so a name filling all 16 bytes stops before the entries at
        // byte 17.
        while (length < BROKER_NAME_BYTES && p[1 + length] != 0)
            ++length;
        r.name.assign(reinterpret_cast<const char*>(p + 1), length);
        for (int e = 0; e < BROKER_ENTRIES; ++e) {
            // The last entry (e = 125) has its weapon at byte 517 and its stage at 519, ending
            // exactly at the record's 521 bytes.
            const uint16_t weapon = ov::LoadLE<uint16_t>(p + 17 + 4 * e);
            if (weapon == 0)
                break;
            r.entries.emplace_back(weapon, ov::LoadLE<uint16_t>(p + 19 + 4 * e));
        }
        records.push_back(std::move(r));
    }
    return true;
}

bool BrokerJoins(const BrokerRecord& record, bool (*stageCleared)(int stage, void* data), void* data)
{
    for (const auto& [weapon, stage] : record.entries) {
        (void)weapon;
        if (stage == BROKER_JOINS_AT_ONCE)
            return true;
        if (stage != 0 && stageCleared && stageCleared(stage, data))
            return true;
    }
    return false;
}

}  // namespace ov::app
