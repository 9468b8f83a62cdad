// The growable record lists of the document's lists object (bridges and
// pillboxes) with their growth rules, the reservations the document makes
// when it sets up its lists, and small record helpers with their fixed tables.
#pragma once

#include "rules/framework/doc_adapter.h"

#include <cstring>
#include <memory>

namespace ov::rules {

// A list of fixed-size records growing 8 at a time (or to n + 8 when a
// capacity is ensured); storage beyond the records is zero-filled. A new list
// has capacity 8. Free releases everything; the next append grows to 8 again.
template <typename T> class RecordList
{
public:
    static constexpr int kStep = 8;
    RecordList() { Grow(); }

    bool Grow() { return Reallocate(capacity_ + kStep); }
    bool Append(const T& r)
    {
        if (count_ >= capacity_ && !Grow())
            return false;
        data_[count_++] = r;
        return true;
    }
    bool EnsureCapacity(int n)
    {
        if (n < capacity_)
            return true;
        return Reallocate(n + kStep);
    }
    void Free()
    {
        data_.reset();
        count_ = capacity_ = 0;
    }
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    T& At(int i) { return data_[i]; }

private:
    bool Reallocate(int capacity)
    {
        std::unique_ptr<T[]> grown(new (std::nothrow) T[size_t(capacity)]());
        if (!grown)
            return false;
        for (int i = 0; i < count_; ++i)
            grown[i] = data_[i];
        data_ = std::move(grown);
        capacity_ = capacity;
        return true;
    }
    std::unique_ptr<T[]> data_;
    int count_ = 0;
    int capacity_ = 0;
};

// The reservations of the lists object when the document sets up its lists.
void reserveDocumentLists(KVORDocument& doc);

// Stores the character's experience (capped at 121500); reaching the cap
// unlocks achievement 8 through the document's hook.
void setCharacterExperience(KVORDocument& doc, ov::model::CharacterRecord& c, int64_t value);

// Skill kind codes of skill kinds 0-12 (0xFFFF none: -1).
int SkillKindCode(int kind);
// The column of a skill record's step rows for n (0 and 1: column 0; 2-5: 1-4; 6 and above: 0).
int SkillStepColumn(int n);
// The column of a 364-byte entry's rows for index 0-8.
int EntryRowColumn(int i);

// Order tests of (key, score) pairs: scores compared unsigned.
struct ScorePair
{
    uint16_t key = 0;
    uint32_t score = 0;
};
inline bool ScorePairLess(const ScorePair& a, const ScorePair& b)
{
    return a.score < b.score;
}
inline bool ScorePairGreater(const ScorePair& a, const ScorePair& b)
{
    return a.score > b.score;
}

} // namespace ov::rules
