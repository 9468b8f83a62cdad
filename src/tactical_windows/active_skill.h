// GWinActiveSkill: the state behind a commander's active skill in the battle
// forecast. A commander whose first skill entry holds skill 23 or 24 may
// switch it on for one battle (23 doubles the attacker's hit chance, 24 its
// attack value); confirming with the skill on sets the commander's use flag,
// after which the skill is shown but cannot be switched again.
//
// In the character record the first skill entry's skill number is its second
// word and the use flag the byte right after the entry.
#pragma once

#include "app/anim_counter.h"

#include <cstdint>
#include <memory>

namespace ov::model {
struct CharacterRecord;
}

namespace ov::tactical_windows {

class GWinActiveSkill
{
public:
    // Finds the commander's record by index (the document's, by default).
    using CharacterLookup = ov::model::CharacterRecord* (*)(int index);

    GWinActiveSkill(int x, int y);
    virtual ~GWinActiveSkill() = default;

    void Reset();
    void Arm(int characterIndex, int skillEntry, int skillNumber);
    void Toggle();
    void Commit();
    void Update(uint32_t frameMs);
    bool IsOn() const { return on_; }
    bool IsArmed() const { return armed_; }
    int GetSkillNumber() const { return skillNumber_; }
    int X() const { return x_; }
    int Y() const { return y_; }
    uint32_t BlinkValue() const { return blink_->GetValue(); }

    // The skill number of a commander's first entry and its use flag.
    static int SkillNumberOf(const ov::model::CharacterRecord& c);
    static bool SkillUsed(const ov::model::CharacterRecord& c);
    static void SetCharacterLookup(CharacterLookup lookup);

private:
    std::unique_ptr<ov::app::CAnimLinearCounter> blink_, toggle_;
    int x_, y_;
    int characterIndex_ = -1, skillEntry_ = -1, skillNumber_ = -1;
    bool armed_ = false, on_ = false;
    int valueA_ = 0, valueB_ = 0;
};

}  // namespace ov::tactical_windows
