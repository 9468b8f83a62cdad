// "/DATA/INTER/BROKER.DAT": one 521-byte record per arms broker: its number
// (byte 0), its name (bytes 1-16, Shift-JIS, ended by a zero byte or by the
// field's end) and, from byte 17, 126 entries of a weapon number and the
// stage whose clearing lets the broker join and offers the weapon (999: at
// once, 0: never), ended by weapon 0. The story's join check and the
// hangar's purchase page read it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::app {

constexpr size_t BROKER_RECORD_BYTES = 521;
constexpr int BROKER_ENTRIES = 126;
constexpr int BROKER_JOINS_AT_ONCE = 999;
constexpr size_t BROKER_NAME_BYTES = 16;

constexpr const char* BROKER_TABLE_PATH = "/DATA/INTER/BROKER.DAT";

struct BrokerRecord
{
    int number = 0;
    std::string name; // Shift-JIS, at most 16 bytes
    std::vector<std::pair<uint16_t, uint16_t>> entries; // (weapon, stage) before the first weapon 0
};

// False (with the reason) when the data holds no whole record; a trailing
// part record is ignored.
bool ParseBrokerTable(const uint8_t* data, size_t size, std::vector<BrokerRecord>& records, std::string* why);
// Whether the broker joins, given a test of a stage's clear flag.
bool BrokerJoins(const BrokerRecord& record, bool (*stageCleared)(int stage, void* data), void* data);

}  // namespace ov::app
