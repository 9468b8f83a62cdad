// The corps slots of the campaign progress record: the corps is copied whole
// between the document and one of four slots (and the slots go into every
// saved game).
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/game_document.h"

#include <memory>

namespace ov::model {

namespace {
constexpr int kCorpsSlots = 4;

bool ValidSlot(int n)
{
    return n >= 0 && n < kCorpsSlots;
}
} // namespace

CampaignProgress& GetCampaignProgress()
{
    // Five corps of several hundred kilobytes each: on the heap, made once.
    static const std::unique_ptr<CampaignProgress> progress = std::make_unique<CampaignProgress>();
    return *progress;
}

bool MyCorpsInfo_t::StoreSlot(int n) const
{
    if (!ValidSlot(n))
        return false;
    CopyTo(GetCampaignProgress().slots[n]);
    return true;
}

bool MyCorpsInfo_t::StoreSlotIfOther(const KVORDocument& doc, int n) const
{
    return n != doc.corps().getCorpsSlot() && StoreSlot(n);
}

bool MyCorpsInfo_t::LoadSlot(KVORDocument& doc, int n)
{
    if (!ValidSlot(n))
        return false;
    CampaignProgress& progress = GetCampaignProgress();
    if (&progress.slots[n] != this)
        progress.slots[n].CopyTo(*this);
    doc.corps().setCorpsSlot(n);
    progress.currentSlot = n;
    return true;
}

bool MyCorpsInfo_t::StoreCharacterToSlot(const KVORDocument& doc, int n, int c) const
{
    if (!ValidSlot(n) || n == doc.corps().getCorpsSlot() || c < 0 || c >= kCharacterCapacity)
        return false;
    CharacterRecord& target = GetCampaignProgress().slots[n].characters[c];
    target = characters[c];
    target.flags &= uint8_t(~(CHARACTER_ABOARD | CHARACTER_IN_SORTIE));
    return true;
}

} // namespace ov::model
