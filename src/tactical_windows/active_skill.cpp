/*
 * Tracks whether one character's skill can be switched on, is on, and has been used. Arm picks the
 * character and reads the use flag from its record; Toggle and Commit do nothing until that
 * succeeds, and only Commit writes to the record. The record is looked up again by index each
 * time, so no pointer to it is held. Update only advances the two animation counters.
 */
#include "tactical_windows/active_skill.h"

#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/game_document.h"
#include "tactics/tac_document.h"

using namespace ov::app;
using namespace ov::tactics;

namespace ov::tactical_windows {

namespace {

ov::model::CharacterRecord* DocumentCharacter(int index)
{
    ov::model::KVORDocument* doc = tacdoc::Doc();
    if (!doc || index < 0 || index >= ov::model::CorpsState::getCharacterCapacity())
        return nullptr;
    return &doc->corps().getCharacterRecord(index);
}

GWinActiveSkill::CharacterLookup g_lookup = DocumentCharacter;

} // namespace

// The lookup is shared by all instances; null restores the document lookup.
void GWinActiveSkill::SetCharacterLookup(CharacterLookup lookup)
{
    g_lookup = lookup ? lookup : DocumentCharacter;
}

int GWinActiveSkill::SkillNumberOf(const ov::model::CharacterRecord& c)
{
    return c.skillEntry[1];
}

bool GWinActiveSkill::SkillUsed(const ov::model::CharacterRecord& c)
{
    return c.skillUsed != 0;
}

GWinActiveSkill::GWinActiveSkill(int x, int y)
    : blink_(std::make_unique<CAnimLinearCounter>(50, 100, 500, 1, 1)),
      toggle_(std::make_unique<CAnimLinearCounter>(2, 3, 250, 0, 0)), x_(x), y_(y)
{
    Reset();
}

void GWinActiveSkill::Reset()
{
    characterIndex_ = skillEntry_ = skillNumber_ = -1;
    armed_ = on_ = false;
}

void GWinActiveSkill::Arm(int characterIndex, int skillEntry, int skillNumber)
{
    if (skillNumber != 23 && skillNumber != 24) {
        Reset();
        return;
    }
    characterIndex_ = characterIndex;
    skillEntry_ = skillEntry;
    skillNumber_ = skillNumber;
    const ov::model::CharacterRecord* c = g_lookup(characterIndex);
    // A missing record or a used skill leaves the object unarmed, yet the skill number stays set
    // and can still be shown.
    armed_ = c && !SkillUsed(*c);
    valueA_ = skillNumber == 23 ? 2 : 1;
    valueB_ = skillNumber == 23 ? 5 : 4;
}

void GWinActiveSkill::Toggle()
{
    if (!armed_)
        return;
    on_ = !on_;
    toggle_->Start(on_ ? 1 : 0);
}

void GWinActiveSkill::Commit()
{
    if (!armed_)
        return;
    // The record may have gone since Arm, so it is checked again; with the skill off, 0 is
    // written.
    if (ov::model::CharacterRecord* c = g_lookup(characterIndex_))
        c->skillUsed = on_ ? 1 : 0;
}

void GWinActiveSkill::Update(uint32_t frameMs)
{
    blink_->Update(frameMs);
    toggle_->Update(frameMs);
}

}  // namespace ov::tactical_windows
