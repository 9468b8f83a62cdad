// The candidate hangar units of the unit-arrangement window: an ordered list
// of unit records with one shown flag per position.
#pragma once

#include <cstddef>
#include <vector>

namespace ov::model {
struct CorpsUnitRecord;
class KVORDocument;
} // namespace ov::model

namespace ov::home {

inline constexpr int kTroopGroupCapacity = 300;

class CMyTroopGroup
{
public:
    CMyTroopGroup() { Clear(); }
    virtual ~CMyTroopGroup() = default;

    // Empties the list and sets every shown flag.
    void Clear();
    bool Add(model::CorpsUnitRecord* unit);
    model::CorpsUnitRecord* At(int n) const;
    model::CorpsUnitRecord* ShownAt(int n) const;
    int Count() const { return int(units_.size()); }
    int ShownCount() const;
    int IndexOfShown(int n) const;
    bool RemoveAt(int n);
    bool IsShown(int n) const { return n >= 0 && n < kTroopGroupCapacity && shown_[std::size_t(n)]; }
    void SetShown(int n, bool on)
    {
        if (n >= 0 && n < kTroopGroupCapacity)
            shown_[std::size_t(n)] = on;
    }
    // By the unit type of each unit's weapon; by member index (none last).
    void SortByType(const model::KVORDocument& doc);
    void SortByMember();

private:
    std::vector<model::CorpsUnitRecord*> units_;
    std::vector<bool> shown_ = std::vector<bool>(kTroopGroupCapacity, true);
};

} // namespace ov::home
