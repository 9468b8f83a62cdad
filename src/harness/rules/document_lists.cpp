// The lists object's reservations and the record helpers.
#include "harness/rules/document_lists.h"

#include "model/corps_record.h"

namespace ov::rules {

// Small rules helpers: two pass their work on to document and record calls, three turn a number
// into a code or column, with a fixed answer for input out of range.
void reserveDocumentLists(KVORDocument& doc)
{
    ReserveDocumentLists(doc);
}

void setCharacterExperience(KVORDocument& doc, ov::model::CharacterRecord& c, int64_t value)
{
    if (c.SetExperience(value))
        UnlockAchievement(doc, 8);
}

int SkillKindCode(int kind)
{
    // Kinds 7-12 repeat the codes of kinds 0-5, so 2 and 9 both give 3.
    static constexpr int kCodes[13] = {1, 2, 3, 6, 4, 5, 0, 1, 2, 3, 6, 4, 5};
    if (kind < 0 || kind > 12)
        return -1;
    return kCodes[kind];
}

int SkillStepColumn(int n)
{
    return (n >= 2 && n <= 5) ? n - 1 : 0;
}

int EntryRowColumn(int i)
{
    static constexpr int kColumns[9] = {0, 1, 2, 3, 4, 4, 4, 4, 4};
    return (i >= 0 && i < 9) ? kColumns[i] : 4;
}

} // namespace ov::rules
