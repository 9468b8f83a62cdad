// BaseTable: the scenario's bases (512 records and the count).
#pragma once

#include "model/base_record.h"

#include <array>
#include <cstdint>

namespace ov::model {

class BaseTable
{
public:
    BaseTable() = default;
    BaseTable(const BaseTable&) = delete;
    BaseTable& operator=(const BaseTable&) = delete;

    // Out of 0-511: a zeroed record private to the calling thread.
    BaseRecord& getBase(int n);
    const BaseRecord& getBase(int n) const { return const_cast<BaseTable*>(this)->getBase(n); }
    // Null (and one log line) unless 0 <= n < the base count.
    BaseRecord* getBaseChecked(int n);
    int getBaseCount() const { return int(baseCount_ & 0xFFFF); }
    void setBaseCount(int n) { baseCount_ = n < 0 ? 0 : (n > kBaseCapacity ? kBaseCapacity : n); }
    int countBasesOfSide(int side);

private:
    friend class KVORDocument;

    std::array<BaseRecord, kBaseCapacity> bases_{};
    int64_t baseCount_ = 0;
    int lastSelectedBase_ = -1;
};

} // namespace ov::model
