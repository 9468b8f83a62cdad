/*
 * Fills the briefing's layouts from the game document and steers the window from its opening to
 * its release. Open only sets the opening state; the next FrameWork builds the pages and shows
 * them, HandleInput starts the closing fade, and later frames release the contents. The layouts
 * live from OnCreate to the destructor, while the wrapped lines and the mini-map belong to one
 * showing. Text rows are windows onto lines_, so RefreshPages has to run after a build, after a
 * page change and after a list moves. The side table leaves lastSideRow_ behind, which the cursor
 * and the row check read.
 */
#include "script/briefing_window.h"

#include "app/document_link.h"
#include "app/layout_link.h"
#include "app/window_maker.h"
#include "engine/core/name_hash.h"
#include "engine/gfx/draw_device.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_object.h"
#include "engine/ui/ui_player.h"
#include "host/base/log.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/game_variables.h"
#include "model/home_entry.h"
#include "model/map_loader.h"
#include "model/training_number.h"
#include "platform/draw/texture_front.h"
#include "platform/p_fade.h"
#include "platform/p_pad.h"

#include <cstdio>
#include <iterator>
#include <cstring>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::script {

namespace {

// Indexed by GWinTacData::Slot, so the order must match that enum. The null entry is the footer's:
// OnCreate skips it and layouts_ stays null there.
constexpr const char* BRIEF_LAYOUTS[GWinTacData::SLOTS] = {
    "UI/111_BRIEFING_OUTLINE.MNU", "UI/111_BRIEFING_OPERA.MNU", "UI/111_BRIEFING_VOD.MNU",
    "UI/112_BRIEFING_TRAINING.MNU", "UI/101_KYOTEN_BG.MNU", nullptr};
constexpr int BRIEF_PAGE_LAYER = 16, BRIEF_BG_LAYER = 5;
// Both the rows of the side table and the bits of a side's friendMask that are tested.
constexpr int BRIEF_SIDES = 8;
// The text page that shows each line list: list 0 on page 0, list 1 on page
// 1, list 2 on page 2.
constexpr int BRIEF_LIST_PAGE[3] = {GWinTacData::SLOT_OUTLINE, GWinTacData::SLOT_OPERATION,
                                    GWinTacData::SLOT_CONDITIONS};

// Objects are looked up by the hash of their name, so the hashes are worked out once here instead
// of at each lookup.
const uint32_t BRI_TITLE = CalcNameHash("BRI_TITLE");
const uint32_t BRI_AREA = CalcNameHash("BRI_AREA");
const uint32_t BRI_MINIMAP = CalcNameHash("BRI_MINIMAP");
const uint32_t BRI_TEXT_LIST = CalcNameHash("LIST_BRI_TEXT");
const uint32_t BRI_LINE = CalcNameHash("BRI_LINE");
const uint32_t BRI_MAP_TITLE = CalcNameHash("BRI_MAP_TITLE");
const uint32_t BRI_LEVEL = CalcNameHash("BRI_LEVEL");
const uint32_t BRI_WIDTH = CalcNameHash("BRI_WIDTH");
const uint32_t BRI_HEIGHT = CalcNameHash("BRI_HEIGHT");
const uint32_t BRI_TURNS = CalcNameHash("BRI_TURNS");
const uint32_t BRI_FLAG_TEXT = CalcNameHash("BRI_FLAG_TEXT");
const uint32_t BRI_DAY_A = CalcNameHash("BRI_DAY_A");
const uint32_t BRI_DAY_B = CalcNameHash("BRI_DAY_B");
const uint32_t BRI_NO_DAY = CalcNameHash("BRI_NO_DAY");
const uint32_t BRI_BASES[3] = {CalcNameHash("BRI_BASE_A"), CalcNameHash("BRI_BASE_B"), CalcNameHash("BRI_BASE_C")};
const uint32_t BRI_FUNDS = CalcNameHash("BRI_FUNDS");
const uint32_t BRI_CAPACITY = CalcNameHash("BRI_CAPACITY");
const uint32_t BRI_CORPS = CalcNameHash("BRI_CORPS");
const uint32_t BRI_CONFIRM = CalcNameHash("BRI_CONFIRM");
const uint32_t BRI_SIDE_LIST = CalcNameHash("LIST_BRI_SIDES");
const uint32_t SIDE_FUNDS = CalcNameHash("SIDE_FUNDS");
const uint32_t SIDE_CAP = CalcNameHash("SIDE_CAP");
const uint32_t SIDE_NAME = CalcNameHash("SIDE_NAME");
const uint32_t SIDE_TYPE = CalcNameHash("SIDE_TYPE");
const uint32_t SIDE_ABSENT = CalcNameHash("SIDE_ABSENT");

// The help texts of the background layout.
const uint32_t BG_HELP[3] = {CalcNameHash("BG_HELP_0"), CalcNameHash("BG_HELP_1"), CalcNameHash("BG_HELP_2")};
constexpr const char* BG_HELP_KEYS[3] = {"ID_BRI_HELP_00", "ID_BRI_HELP_01", "ID_BRI_HELP_02"};

// Lookups may answer with the shared null object instead of nullptr. Folding both into nullptr
// lets the helpers below get by with a plain pointer test.
UIBaseObject* BriefLive(UIBaseObject* o)
{
    return o && o != GetNullUIObject() ? o : nullptr;
}

UIBaseObject* BriefFind(UIPlayer* layout, uint32_t key)
{
    return layout ? BriefLive(layout->FindObject(key)) : nullptr;
}

UIBaseObject* BriefBelow(UIBaseObject* parent, uint32_t key)
{
    return parent ? BriefLive(parent->FindById(key, true)) : nullptr;
}

// Joins stem and number before hashing: "SIDE_ALLY" with 3 looks for "SIDE_ALLY_3" below the
// parent.
UIBaseObject* BriefIndexedBelow(UIBaseObject* parent, const char* stem, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s_%d", stem, i);
    return BriefBelow(parent, CalcNameHash(name));
}

UIBaseObject* BriefIndexed(UIPlayer* layout, const char* stem, int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s_%d", stem, i);
    return BriefFind(layout, CalcNameHash(name));
}

// Takes a missing object or a null text, so callers can pass the result of a lookup straight on; a
// null text clears the object.
void BriefSetText(UIBaseObject* o, const char* text)
{
    if (o)
        o->SetText(text ? text : "");
}

void BriefSetNumber(UIBaseObject* o, long long v)
{
    // The longest long long takes 20 characters with its sign, so 24 leaves room for the
    // terminator.
    char s[24];
    std::snprintf(s, sizeof s, "%lld", v);
    BriefSetText(o, s);
}

void BriefShow(UIBaseObject* o, bool on)
{
    if (o)
        SetUITreeVisible(o, on, true);
}

// Null both when the object is missing and when it is not a list, since dynamic_cast passes a null
// pointer through.
UIListObject* BriefListOf(UIPlayer* layout, uint32_t key)
{
    return dynamic_cast<UIListObject*>(BriefFind(layout, key));
}

// A text of at most n bytes that need not end in a zero.
std::string BriefBounded(const char* text, size_t n)
{
    return text ? std::string(text, strnlen(text, n)) : std::string();
}

// Shows a layout from animation state 0 after waking it, or hides it and puts it to sleep. Showing
// a layout again therefore restarts its animation, which is why RefreshPages can be told to leave
// the layouts alone.
void BriefShowLayout(UIPlayer* p, bool on)
{
    if (!p)
        return;
    if (on) {
        SetLayoutAsleep(p, false);
        p->SetAnimState(0);
    } else {
        p->SetShown(false);
        SetLayoutAsleep(p, true);
    }
}

int BriefReadVariable(const char* name, int unset)
{
    // The fallback is returned by name when the lookup reports failure, whatever the call may have
    // left in v.
    int v = unset;
    return model::GetGameVariable(name, v) ? v : unset;
}

// Loads a picture file onto a picture object; false when it cannot be loaded.
bool BriefLoadPicture(UIBaseObject* o, const char* path)
{
    if (!o || !g_pDrawDevice)
        return false;
    CDrawSurface* t = nullptr;
    const int r = g_pDrawDevice->LoadTexture(path, &t, 1, 0, 0);
    ov::Log(ov::LogLevel::Debug, "script", "load:%s:return:%d", path, r);
    // The texture pointer decides success; the return code only goes to the log.
    if (!t)
        return false;
    // A refused texture has no owner yet, so it is released here. An accepted one is left to the
    // object.
    if (!o->SetTexture(t, true)) {
        g_pDrawDevice->ReleaseTexture(t);
        return false;
    }
    return true;
}

} // namespace

std::string BriefingText(const std::vector<uint8_t>& block, int k)
{
    // The block must be longer than the offset, which keeps the size subtraction below at 1 or
    // more. For k = 1 a block of 4934 bytes gives an empty text, one of 4935 bytes at most one
    // character.
    if (k < 0 || k >= int(kBriefingTextOffsets.size()) || block.size() <= kBriefingTextOffsets[size_t(k)])
        return {};
    const size_t at = kBriefingTextOffsets[size_t(k)];
    return BriefBounded(reinterpret_cast<const char*>(block.data() + at), block.size() - at);
}

void RegisterBriefingWindowKind()
{
    // The maker passes width and height before the position, the same order the constructor takes;
    // the first argument is not needed.
    GWindowMaker::Register(GWinTacData::KIND, [](int, int w, int h, int x, int y) -> GWindow* {
        return new GWinTacData(w, h, x, y);
    });
}

GWinTacData::~GWinTacData()
{
    // Must come before the layouts are deleted, because it still hides them.
    ReleasePages();
    for (UIPlayer*& p : layouts_)
        DeleteLayout(p);
}

// Creates the layouts once and leaves them hidden and asleep until BuildPages. A layout that
// cannot be created stays null in its slot, which the lookup helpers accept, so the remaining
// pages still work.
void GWinTacData::OnCreate()
{
    GWindow::OnCreate();
    for (int i = 0; i < SLOTS; ++i) {
        if (!BRIEF_LAYOUTS[i])
            continue;
        UIPlayer* p = CreateLayoutOnLayer(BRIEF_LAYOUTS[i], i == SLOT_BACKGROUND ? BRIEF_BG_LAYER : BRIEF_PAGE_LAYER);
        layouts_[size_t(i)] = p;
        if (!p)
            continue;
        p->SetAnimState(0);
        BriefShowLayout(p, false);
    }
    // The training list takes no input until a training mission opens it.
    if (UIPlayer* t = layouts_[SLOT_TRAINING]; t && t->GetObjectCount() > 0)
        if (UIBaseObject* first = BriefLive(t->GetObject(0))) {
            first->CloseInputGateA();
            first->SetState(0, true);
        }
}

// Clears what the last showing left, so IsCancelled and GetChosenTraining do not report an old
// answer. The pages are built later, in FrameWork, and until then HandleInput ignores the pad.
void GWinTacData::Open(int mode)
{
    GWindow::Open(mode);
    page_ = 0;
    cancelled_ = 0;
    chosenTraining_ = 0;
    state_ = STATE_OPENING;
}

void GWinTacData::Close(int mode)
{
    GWindow::Close(mode);
}

// Strips the confirm bit from a copy, so other readers of the pad record still see it. With 0x6
// triggered, HandleInput gets 0x2, the cancel alone.
int GWinTacData::ProcessPad()
{
    PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return -1;
    // The confirm comes only through the footer.
    PadRecord own = *pad;
    own.triggered &= ~BRIEF_PAD_CONFIRM;
    own.held &= ~BRIEF_PAD_CONFIRM;
    own.repeat &= ~BRIEF_PAD_CONFIRM;
    HandleInput(own);
    return -1;
}

// Runs one step of the window's life a frame: opening, showing, closing, release, closed. The
// build and the release each take a frame of their own.
void GWinTacData::FrameWork(uint32_t time)
{
    FrameWorkChildren(time);
    switch (state_) {
    case STATE_OPENING:
        BuildPages();
        state_ = STATE_SHOWING;
        break;
    case STATE_SHOWING:
        ShowTrainingCursor();
        break;
    case STATE_CLOSING:
        // The window stays in the closing state while this answers anything but 0, so the pages
        // remain up during the fade.
        if (GetScreenFadeState(FADE_OUT_DONE) == 0)
            state_ = STATE_RELEASE;
        break;
    case STATE_RELEASE:
        // The same path serves a confirm and a cancel; cancelled_ and chosenTraining_ outlive it
        // and tell the two apart for the caller.
        Close(0);
        ReleasePages();
        state_ = STATE_CLOSED;
        model::SetHomeEntryReason(model::HOME_ENTRY_BRIEFING, 0);
        break;
    default:
        break;
    }
}

// The list hands back the window pointer given in BuildPages. Rows are refilled without the
// animation, as a scroll must not restart the page layouts.
void GWinTacData::OnTextListEvent(int event, int, int, void* data)
{
    if (event == UI_LIST_EVENT_ROW_MOVED)
        static_cast<GWinTacData*>(data)->RefreshPages(false);
}

// Fills every page before the first one is shown. The mission kind has to be read before
// RefreshPages, which hides the training confirm by it, and the texts must be wrapped before it,
// since it copies them into the rows. Without a game document the texts come out empty and the
// map, base and side parts are skipped.
void GWinTacData::BuildPages()
{
    if (UIPlayer* bg = layouts_[SLOT_BACKGROUND]) {
        BriefShowLayout(bg, false);
        BriefShowLayout(bg, true);
        for (int i = 0; i < 3; ++i)
            BriefSetText(BriefFind(bg, BG_HELP[i]), TextForKeyName(BG_HELP_KEYS[i]));
    }
    for (int page : BRIEF_LIST_PAGE)
        if (UIListObject* list = BriefListOf(layouts_[size_t(page)], BRI_TEXT_LIST))
            list->SetListEventFn(OnTextListEvent, this);

    missionKind_ = BriefReadVariable("COMMAND_ID", 0);
    // Unset reads as -1, which blanks the operation title and hides the area pictures; 0 would
    // pass for a real number in the title test.
    const int stage = BriefReadVariable("Select_Stage_ID", -1);
    model::KVORDocument* doc = model::GetGameDocument();

    if (doc)
        BuildMiniMap(*doc);
    // The title need not end in a zero, so its length is bounded by the header's size.
    const std::string mapTitle =
        doc ? BriefBounded(doc->map().mapHeader().GetTitle(), model::MapHeader::kSize - 538) : std::string();
    BriefSetText(BriefFind(layouts_[SLOT_OPERATION], BRI_TITLE), stage < 0 ? " " : mapTitle.c_str());
    BuildAreaPictures(stage);
    BuildTexts(doc);
    BuildStageTexts(doc, stage);
    if (doc) {
        BuildBases(*doc);
        BuildSideTable(*doc);
    }
    RefreshPages(true);
    // Undoes the closed input gate from OnCreate, for a training mission only.
    if (missionKind_ == TRAINING_MISSION) {
        if (UIListObject* list = BriefListOf(layouts_[SLOT_TRAINING], BRI_SIDE_LIST))
            list->OpenInputGateA();
        if (UIPlayer* t = layouts_[SLOT_TRAINING]; t && t->GetObjectCount() > 0)
            if (UIBaseObject* first = BriefLive(t->GetObject(0)))
                first->OpenInputGateA();
    }
    // Started last, when the pages already hold their contents.
    StartScreenFade(1, 20, 0);
    built_ = true;
}

void GWinTacData::BuildMiniMap(model::KVORDocument& doc)
{
    const model::MapHeader& h = doc.map().mapHeader();
    const int w = h.GetWidth(), ht = h.GetHeight();
    if (w < 1 || ht < 1)
        return;
    model::GetMapDataLoader().BuildMiniMapImage(doc, miniMap_);
    // A short image would make the texture read past the buffer. A map of 64 by 64 needs 54 + 64 *
    // 64 * 4 = 16438 bytes.
    if (miniMap_.size() < 54 + size_t(w) * size_t(ht) * 4)
        return;
    UIBaseObject* mini = BriefFind(layouts_[SLOT_OPERATION], BRI_MINIMAP);
    // Without a picture object no texture is made, so there is none to release. One that the
    // object refuses is given back below.
    CDrawSurface* texture = mini ? p_texture_create(w, ht, miniMap_.data(), 0) : nullptr;
    if (texture && !mini->ReplaceTexture(texture, true))
        p_texture_release(texture, 0);
}

// Three cases by stage number: 100 and above leaves the layout's pictures untouched, 1 to 99 loads
// one by number (7 gives KYOTEN_PIC_AREA007), and anything lower, including the unset -1, hides
// both objects.
void GWinTacData::BuildAreaPictures(int stage)
{
    UIBaseObject* pictures[2] = {BriefFind(layouts_[SLOT_OUTLINE], BRI_AREA), BriefFind(layouts_[SLOT_OPERATION], BRI_AREA)};
    if (stage >= 100)
        return; // the layout's own pictures stay
    for (UIBaseObject* o : pictures) {
        bool shown = false;
        if (stage >= 1) {
            char path[64];
            std::snprintf(path, sizeof path, "UI/KYOTEN/AREA/KYOTEN_PIC_AREA%03d.QVA", stage);
            shown = BriefLoadPicture(o, path);
        }
        // A failed load hides the picture too, so no wrong area is shown.
        BriefShow(o, shown);
    }
}

// Wraps the three texts into lines_ and tells each list how many lines it can scroll over. The
// rows themselves are filled by RefreshPages. The lines are kept even where a page has no list.
void GWinTacData::BuildTexts(const model::KVORDocument* doc)
{
    for (int k = 0; k < 3; ++k) {
        const std::string text = doc ? BriefingText(doc->scenario().scenarioBlock, k) : std::string();
        WrapTextToLines(&lines_[size_t(k)], text.c_str(), kBriefingLineChars);
        if (UIListObject* list = BriefListOf(layouts_[size_t(BRIEF_LIST_PAGE[k])], BRI_TEXT_LIST))
            list->SetItemCount(0, int(lines_[size_t(k)].size()), 0, false);
    }
}

void GWinTacData::BuildStageTexts(const model::KVORDocument* doc, int stage)
{
    std::string stageName;
    if (doc) {
        const model::DocumentTables& t = doc->tables();
        // Looks at no more than the first 300 entries and takes the first with the stage's number;
        // without a match the titles are set empty.
        for (int i = 0; i < t.getScenarioInfoCount() && i < 300; ++i)
            if (t.getScenarioInfo(i).Number() == stage) {
                stageName = BriefBounded(t.getScenarioInfo(i).Title(), 64);
                break;
            }
    }
    UIPlayer* training = layouts_[SLOT_TRAINING];
    BriefSetText(BriefFind(layouts_[SLOT_OUTLINE], BRI_TITLE), stageName.c_str());
    BriefSetText(BriefFind(training, BRI_TITLE), stageName.c_str());
    if (!doc || !training)
        return;
    const model::MapHeader& h = doc->map().mapHeader();
    BriefSetText(BriefFind(training, BRI_MAP_TITLE), BriefBounded(h.GetTitle(), model::MapHeader::kSize - 538).c_str());
    char key[32];
    // The level byte picks the text by its two-digit number: 3 gives ID_BRI_LEVELSTAR_03.
    std::snprintf(key, sizeof key, "ID_BRI_LEVELSTAR_%02d", h.bytes[535]);
    BriefSetText(BriefFind(training, BRI_LEVEL), TextForKeyName(key));
    BriefSetNumber(BriefFind(training, BRI_WIDTH), h.GetWidth());
    BriefSetNumber(BriefFind(training, BRI_HEIGHT), h.GetHeight());
    BriefSetNumber(BriefFind(training, BRI_TURNS), h.GetTurnLimit());
    BriefSetText(BriefFind(training, BRI_FLAG_TEXT), TextForKeyName(h.bytes[534] ? "ID_BRI_FLAG_01" : "ID_BRI_FLAG_00"));
    // A day length that reaches the turn limit counts as no day change. With 5 and 20 the two day
    // figures show; with 20 and 20 BRI_NO_DAY shows instead.
    const bool days = h.GetDayLength() < h.GetTurnLimit();
    BriefSetNumber(BriefFind(training, BRI_DAY_A), h.GetDayLength());
    BriefSetNumber(BriefFind(training, BRI_DAY_B), h.GetDayLength());
    BriefShow(BriefFind(training, BRI_DAY_A), days);
    BriefShow(BriefFind(training, BRI_DAY_B), days);
    BriefShow(BriefFind(training, BRI_NO_DAY), !days);
}

// Counts bases by the flags of the land they stand on. The groups are not exclusive: flags 0x18
// add one to the second and the third count, while 0x05 adds just one to the first, however many
// of its bits are set.
void GWinTacData::BuildBases(const model::KVORDocument& doc)
{
    // Cleared first, since the window can be built again for another map.
    baseCounts_ = {};
    const model::BaseTable& bases = doc.bases();
    for (int i = 0; i < bases.getBaseCount(); ++i) {
        const int flags = doc.tables().getLandInfo(bases.getBase(i).land).flags;
        baseCounts_[0] += (flags & 7) != 0;
        baseCounts_[1] += (flags & 8) != 0;
        baseCounts_[2] += (flags & 0x10) != 0;
    }
    for (int k = 0; k < 3; ++k)
        BriefSetNumber(BriefFind(layouts_[SLOT_TRAINING], BRI_BASES[k]), baseCounts_[size_t(k)]);
}

const char* SideKindTextKey(uint8_t play)
{
    // A value past the last key falls back to index 0, so 7 gives ID_BRI_SIDE_TYPE_00 instead of
    // reading beyond the array.
    static constexpr const char* KEYS[] = {"ID_BRI_SIDE_TYPE_00", "ID_BRI_SIDE_TYPE_01", "ID_BRI_SIDE_TYPE_02"};
    return KEYS[play < std::size(KEYS) ? play : 0];
}

// Fills the training page's corps figures and the table with one row a side, row number equal to
// side number. Absent sides keep their row, so a row can be turned into a side without a lookup.
void GWinTacData::BuildSideTable(model::KVORDocument& doc)
{
    UIPlayer* training = layouts_[SLOT_TRAINING];
    lastSideRow_ = -1;
    const model::MyCorpsInfo_t& corps = doc.corps().getCorpsInfo();
    model::SideRecord& own = doc.sides().getSide(0);
    BriefSetNumber(BriefFind(training, BRI_FUNDS), corps.funds);
    BriefSetNumber(BriefFind(training, BRI_CAPACITY), own.unitCapacity);
    BriefSetText(BriefFind(training, BRI_CORPS), DocumentCorpsName().c_str());
    for (int s = 0; s < BRIEF_SIDES; ++s) {
        // Side 0 needs no bit of its own in the mask. With a friendMask of 0x0A, the marks of
        // sides 1 and 3 show as well, provided those sides are in play.
        const bool shown = doc.sides().getSide(s).IsInPlay() && (s == 0 || (own.friendMask & (1u << s)));
        BriefShow(BriefIndexed(training, "BRI_ALLY", s), shown);
    }
    UIListObject* list = BriefListOf(training, BRI_SIDE_LIST);
    const char* none = TextForKeyName("ID_BRI_NONE");
    for (int s = 0; s < BRIEF_SIDES; ++s) {
        UIBaseObject* row = list ? list->GetRowCell(s) : nullptr;
        if (!row)
            continue;
        const model::SideRecord& side = doc.sides().getSide(s);
        const bool inPlay = side.IsInPlayAndType1();
        BriefShow(BriefBelow(row, SIDE_ABSENT), !inPlay);
        if (!inPlay) {
            // Absent rows are overwritten in full, because the cells may still hold a side from an
            // earlier build.
            for (uint32_t key : {SIDE_FUNDS, SIDE_CAP, SIDE_NAME, SIDE_TYPE})
                BriefSetText(BriefBelow(row, key), none);
            for (int k = 0; k < BRIEF_SIDES; ++k)
                BriefShow(BriefIndexedBelow(row, "SIDE_ALLY", k), false);
            continue;
        }
        BriefSetNumber(BriefBelow(row, SIDE_FUNDS), side.startingFunds);
        BriefSetNumber(BriefBelow(row, SIDE_CAP), side.unitCapacity);
        BriefSetText(BriefBelow(row, SIDE_NAME), BriefBounded(side.name.data(), side.name.size()).c_str());
        for (int k = 0; k < BRIEF_SIDES; ++k)
            BriefShow(BriefIndexedBelow(row, "SIDE_ALLY", k), k == s || (side.friendMask & (1u << k)));
        BriefSetText(BriefBelow(row, SIDE_TYPE), TextForKeyName(SideKindTextKey(side.inPlay)));
        // Ends as the highest row with a side taking part, or stays -1 when there is none.
        lastSideRow_ = s;
    }
    if (list) {
        list->SetItemCount(0, BRIEF_SIDES, 0, false);
        // Cuts the table after the last side taking part: with sides 0 and 2 the limit is 3, and
        // row 1 stays visible as absent.
        list->SetVisibleLimit(lastSideRow_ + 1, 1);
    }
}

// Copies the lines at each list's scroll position into its rows and, when animate is set, shows
// the current page and hides the other three. The background is not among the pages and is left as
// it is.
void GWinTacData::RefreshPages(bool animate)
{
    for (int k = 0; k < 3; ++k) {
        UIListObject* list = BriefListOf(layouts_[size_t(BRIEF_LIST_PAGE[k])], BRI_TEXT_LIST);
        if (!list)
            continue;
        const StringList& lines = lines_[size_t(k)];
        const int scroll = list->GetScrollRow();
        for (int i = 0; i < list->GetRowCount(); ++i) {
            const size_t at = size_t(scroll + i);
            BriefSetText(BriefBelow(list->GetRowCell(i), BRI_LINE), scroll + i >= 0 && at < lines.size() ? lines[at].c_str() : "");
        }
    }
    if (animate)
        for (int p = 0; p < PAGES; ++p)
            BriefShowLayout(layouts_[size_t(p)], p == page_);
    if (missionKind_ != TRAINING_MISSION)
        BriefShow(BriefFind(layouts_[SLOT_TRAINING], BRI_CONFIRM), false);
}

bool GWinTacData::TrainingRowPlayable(int row) const
{
    // Rows past the last side are not shown, so the cursor never rests there.
    if (row < 0 || row > lastSideRow_)
        return true;
    // Without a document there is no side to test, so the row is let through.
    model::KVORDocument* doc = model::GetGameDocument();
    return !doc || doc->sides().getSide(row).IsInPlayAndType1();
}

// Called in every showing frame, so the mark follows the list's cursor without an event of its
// own.
void GWinTacData::ShowTrainingCursor()
{
    UIListObject* list = BriefListOf(layouts_[SLOT_TRAINING], BRI_SIDE_LIST);
    if (!list)
        return;
    const bool training = missionKind_ == TRAINING_MISSION;
    for (int i = 0; i < list->GetRowCount(); ++i)
        BriefShow(list->GetCursorPart(i), training && i == list->GetCursorRow() && i <= lastSideRow_);
}

// Hides the layouts but keeps them, so the window can be opened again; the lines and the mini-map
// are dropped. The destructor calls it too, whatever state the window is in.
void GWinTacData::ReleasePages()
{
    for (int p = 0; p < PAGES; ++p)
        BriefShowLayout(layouts_[size_t(p)], false);
    BriefShowLayout(layouts_[SLOT_BACKGROUND], false);
    for (StringList& l : lines_)
        FreeStringList(&l);
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint8_t>().swap(miniMap_);
    built_ = false;
}

// Acts on one key a call, in a fixed order: confirm, cancel, next, previous, up or down, cycle.
// Confirm and cancel move to the closing state, so the guard below drops a second press during the
// fade.
void GWinTacData::HandleInput(const PadRecord& pad)
{
    if (state_ != STATE_SHOWING)
        return;
    const uint32_t bits = pad.triggered;
    const int was = page_;
    if (bits & BRIEF_PAD_CONFIRM) {
        if (missionKind_ == TRAINING_MISSION) {
            UIListObject* list = BriefListOf(layouts_[SLOT_TRAINING], BRI_SIDE_LIST);
            const int row = list ? list->GetCursorRow() : 0;
            // A row marked absent has no side to play: the map load would
            // hand the player's slot to a side that is not in the battle.
            if (!TrainingRowPlayable(row))
                return;
            // Stored as row + 1, so that 0 can mean no training: row 2 gives 3.
            chosenTraining_ = row + 1;
        }
        state_ = STATE_CLOSING;
        StartScreenFade(3, 20, 0);
        // The battle's set-up and its results read the choice from the phase
        // record; any other mission clears what an earlier training left.
        if (model::KVORDocument* doc = model::GetGameDocument())
            model::SetTrainingNumber(doc->turn().phase(), chosenTraining_);
        return;
    }
    if (bits & BRIEF_PAD_CANCEL) {
        if (BriefReadVariable("tutorial_status", 0) != 0)
            return; // no way back during the tutorial
        cancelled_ = 1;
        state_ = STATE_CLOSING;
        StartScreenFade(3, 20, 0);
        return;
    }
    if (bits & BRIEF_PAD_NEXT) {
        // Next and previous stop at the ends, while the cycle key below wraps from page 3 to page
        // 0.
        if (page_ < PAGES - 1)
            ++page_;
    } else if (bits & BRIEF_PAD_PREVIOUS) {
        if (page_ > 0)
            --page_;
    } else if (bits & (BRIEF_PAD_UP | BRIEF_PAD_DOWN)) {
        // the list scrolls by itself
    } else if (bits & BRIEF_PAD_CYCLE) {
        page_ = (page_ + 1) % PAGES;
    } else {
        inputIdle_ = 1;
        return;
    }
    inputIdle_ = 0;
    // At the first or last page nothing changes, and the layout's animation is not restarted.
    if (page_ != was)
        RefreshPages(true);
}

} // namespace ov::script
