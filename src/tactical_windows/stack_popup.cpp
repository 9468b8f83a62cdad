// GWinStackPopup: the unit stack popup (see stack_popup.h).
#include "tactical_windows/stack_popup.h"

#include "app/footer_util.h"
#include "app/layout_link.h"
#include "app/window_maker.h"
#include "engine/core/name_hash.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "host/base/text_code.h"
#include "model/document_event.h"
#include "model/document_parts.h"
#include "model/game_document.h"
#include "model/troop_record.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "tactical_windows/hud_support.h"
#include "tactical_windows/map_window.h"
#include "tactics/map_unit.h"
#include "tactics/player_base.h"
#include "tactics/screen/gplayer.h"
#include "tactics/screen/tac_requests.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_ids.h"
#include "tactics/tac_accessors.h"
#include "tactics/tac_document.h"
#include "tactics/unit_group.h"
#include "host/base/log.h"

#include <cstdio>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;
using namespace ov::core;
using namespace ov::tactics;

using ov::model::zqCEvent;

namespace ov::tactical_windows {

namespace {

constexpr const char* POPUP_LAYOUT = "UI/502_SLG_WIN_UNITSELECT_LIST.MNU";
constexpr int POPUP_LAYER = 6;
constexpr uint32_t SP_DECIDE = 0x4, SP_CANCEL = 0x2, SP_SUB = 0x1, SP_TRIANGLE = 0x8;
constexpr uint32_t SP_UP = 0x800, SP_DOWN = 0x200, SP_LEFT = 0x100, SP_RIGHT = 0x400;
constexpr int HEX_KEY_CODE = 250, SKIPPED_FIRST_CODE = 32768;
constexpr int SELECTING_CHILD = 65; // the selection panel
// Both words are packed like a unit answer, high half times 65536 plus low half, and still fit 32
// unsigned bits. Cast to int they become -65528 and -131064, which keeps them apart from the -1
// that Close treats as no result.
constexpr uint32_t HEX_DECIDE_WORD = 65535u * 65536u + 8u;
constexpr uint32_t SPECIAL_DECIDE_WORD = 65534u * 65536u + 8u;

// Both tables are indexed by level, 0 being the top units. Their first keys are equal, so at level
// 0 the panel that is shown or hidden is the list itself.
constexpr uint32_t LEVEL_LISTS[4] = {0xE4F9A7B4, 0x09787F85, 0x90712E3F, 0xE7761EA9};
constexpr uint32_t LEVEL_PANELS[4] = {0xE4F9A7B4, 0x7DF0F60E, 0x0AF7C698, 0x9493533B};
constexpr uint32_t PART_ICON = 0xA3646335, PART_NAME = 0xF2EFD94A, PART_ACTED = 0xE025A5C3,
                   PART_CARRIES = 0xB9742304, PART_HEADER_ONLY = 0x4DA09655, PART_MORE = 0x35CE3622;
constexpr uint32_t HEADER_ITEMS[3] = {0x50D49D41, 0xC9DDCCFB, 0xBEDAFC6D};
constexpr uint32_t MARK_OPEN = 0x680BE432, MARK_HOUSED = 0x8605851E, MARK_LOWER = 0x186110BD,
                   MARK_NEVER = 0xF102B588;
// The arrow column beside the rows: a descend arrow per listed carrier, and
// the depth arrows, one per level above the shown one.
constexpr const char* ARROW_LIST = "LIST_SLG_ICN_STACK_ARW_R";
constexpr const char* DEPTH_ARROW_LIST = "LIST_SLG_ICN_STACK_ARW_R2";
constexpr int MAX_ARROW_ROWS = 100;

// A failed lookup may yield the shared null object instead of a null pointer. Turning it into
// nullptr here lets the callers make do with a plain null test.
UIBaseObject* Found(UIBaseObject* o)
{
    return o && o != GetNullUIObject() ? o : nullptr;
}

UIBaseObject* Part(UIBaseObject* parent, uint32_t key)
{
    UIBaseObject* first = parent ? parent->FirstChildObject() : nullptr;
    return first ? Found(first->FindById(key, false)) : nullptr;
}

void Show(UIBaseObject* o, bool on)
{
    if (o)
        o->SetVisible(on);
}

// The footer texts are handed over in code page 932; a text that cannot be converted becomes empty
// rather than half converted.
std::string Sjis(const char* utf8)
{
    std::string out;
    if (!ov::Utf8ToCp932(utf8, out))
        out.clear();
    return out;
}

// The list hands back the window pointer given to SetListEventFn, which is how a plain function
// reaches the popup.
void OnLevelListEvent(int event, int a, int, void* data)
{
    static_cast<GWinStackPopup*>(data)->OnListEvent(event, a);
}

void OnArrowEvent(int event, int a, int, void* data)
{
    static_cast<GWinStackPopup*>(data)->OnArrowListEvent(event, a);
}

const ov::model::TroopRecord* TroopOf(const GOUnit* piece)
{
    return piece ? piece->GetTroop() : nullptr;
}

// Bit 8 of the unit's snapshot flags splits the top level into two categories, of which one is
// listed at a time; toggle_ picks it.
bool Housed(const StackEntry& e)
{
    return e.piece && (e.piece->GetSnapshot().flags & 0x8) != 0;
}

} // namespace

GWinStackPopup::GWinStackPopup() : GWindow(0, 0, 0, 0)
{
    handedBack_ = true; // nothing to hand back before the first opening
    layout_ = CreateLayoutOnLayer(POPUP_LAYOUT, POPUP_LAYER);
    if (layout_)
        for (uint32_t key : LEVEL_LISTS)
            if (auto* list = dynamic_cast<UIListObject*>(Found(layout_->FindObject(key)))) {
                list->SetListEventFn(OnLevelListEvent, this);
                list->SetPointerInput(1);
            }
    if (auto* arrows = ArrowList()) {
        arrows->SetListEventFn(OnArrowEvent, this);
        arrows->SetInputOff(1); // the pointer alone: the pad's decide and cancel belong to the rows
    }
    footer_ = std::make_unique<CFooterUtil>();
    // Menu 0 offers the stack switch alone and menu 1 the switch and the detail; SelectFooterMenu
    // relies on these indices. The bar stays disabled and paused until Open wakes it.
    const int ids[2] = {1, 2}, layers[2] = {3, 3};
    footer_->Init(2, ids, this, 2, FOOTER_OWNER_WINDOW, layers);
    FooterEntry sw, detail;
    sw.command = 4;
    std::snprintf(sw.text, sizeof sw.text, "%s", Sjis("スタック切替").c_str());
    detail.command = 3;
    std::snprintf(detail.text, sizeof detail.text, "%s", Sjis("詳細表示").c_str());
    footer_->SetMenuEntries(0, 1, 1, &sw);
    const FooterEntry both[2] = {sw, detail};
    footer_->SetMenuEntries(1, 2, 2, both);
    footer_->DisableCurrentInput();
    footer_->PauseCurrent();
}

GWinStackPopup::~GWinStackPopup()
{
    footer_.reset();
    DeleteLayout(layout_);
}

StackEntry& StackEntry::Clear()
{
    flags = 0;
    depth = 0;
    sibling = 0;
    piece = nullptr;
    parent = nullptr;
    children.clear();
    return *this;
}

// Drops the entry's own subtree and also the siblings after it, while the entry itself stays. For
// the root, which has no parent, it just empties the tree.
void StackEntry::DeleteChildren()
{
    children.clear();
    if (!parent)
        return;
    auto& siblings = parent->children;
    for (auto it = siblings.begin(); it != siblings.end(); ++it)
        if (it->get() == this) {
            siblings.erase(it + 1, siblings.end());
            return;
        }
}

StackListNode& StackListNode::Reset()
{
    value = 0;
    DeleteNext();
    return *this;
}

// The chain is taken apart in a loop because letting each node's destructor free its follower
// would recurse once per node and use stack in step with the list's length.
void StackListNode::DeleteNext()
{
    std::unique_ptr<StackListNode> rest = std::move(next);
    while (rest)
        rest = std::move(rest->next); // each node goes after its follower was taken from it
}

// The event is dropped here without a signal, so the closing paths call Close, which answers it,
// before Reset. Pointers into the tree, current_ among them, are void once this has run.
void GWinStackPopup::Reset()
{
    if (root_)
        root_->DeleteChildren();
    root_.reset();
    current_ = nullptr;
    receiver_ = nullptr;
    event_ = nullptr;
    col_ = row_ = -1;
    shownSide_ = shownTroop_ = -1;
    callerFlag_ = 0;
    requestCode_ = 27;
    mode_ = 6;
    depth_ = 0;
    pending_ = 0;
}

void GWinStackPopup::SetMode(int mode)
{
    mode_ = mode;
    SelectFooterMenu();
}

void GWinStackPopup::SelectFooterMenu()
{
    if (footer_)
        footer_->Select(mode_ == 0 || mode_ == 1 || mode_ == 5 ? 1 : 0);
}

// Builds the tree from packed keys, the low half being the side and the high half the troop index:
// 0x00050002 is troop 5 of side 2. The first usable key sets the hex and the mode for the whole
// popup, and a key whose troop is not on the map is passed over.
void GWinStackPopup::TakeChoice(const TacChoiceRequest& request, const TacStackChoice&, GPlayerBase* receiver,
                                zqCEvent* ev)
{
    Reset();
    if (!group_)
        if (auto* screen = dynamic_cast<GMainWinTactics*>(GetParent()))
            group_ = screen->UnitGroup();
    int code = request.kind;
    bool placed = false;
    for (int i = 0; request.entries && i < request.count; ++i) {
        const uint32_t key = request.entries[i];
        const int side = int(key & 0xFFFF), high = int(key >> 16);
        // A hex key names a place instead of a unit, with the column in the low byte of the high
        // half and the row above it: 0x0A0C00FA gives column 12, row 10. It also turns the request
        // code into 2.
        if (side == HEX_KEY_CODE) {
            code = 2;
            if (!placed) {
                SetHex(high & 0xFF, (high >> 8) & 0xFF);
                SetMode(request.value);
                placed = true;
            }
            continue;
        }
        if (i == 0 && side == SKIPPED_FIRST_CODE)
            continue;
        GOUnit* piece = group_ ? group_->FindByTroop(side, high) : nullptr;
        if (!piece)
            continue;
        // The mode comes first: the entries' flags and cargo depend on it.
        if (!placed) {
            SetHex(piece->GetColumn(), piece->GetRow());
            SetMode(request.value);
            placed = true;
        }
        AddEntry(piece);
    }
    SetCallerFlag(code != 27 ? 1 : 0);
    SetRequestCode(code);
    SetAnswerReceiver(receiver);
    SetAnswerEvent(ev);
}

// Flags are worked out once, from the mode at this moment; a later SetMode does not revise them.
// HandleInput reads them to refuse a decision.
StackEntry* GWinStackPopup::MakeEntry(StackEntry& parent, GOUnit* piece, bool top)
{
    auto e = std::make_unique<StackEntry>();
    const UnitSnapshot& s = piece->GetSnapshot();
    // SPECIAL needs all of it together: a unit with snapshot bit 1 set, at the top level, in mode
    // 1, with weapon 4998 or 4999. It lifts the refusal that ACTED would cause in that mode.
    if (s.flags & 0x1) {
        e->flags |= StackEntry::ACTED;
        if (top && mode_ == 1 && (s.weaponNo == 4998 || s.weaponNo == 4999))
            e->flags |= StackEntry::SPECIAL;
    }
    if (s.memberCount == 0)
        e->flags |= StackEntry::NO_COUNT;
    // In mode 2 the listed unit is the would-be carrier and the acting troop the passenger. A
    // missing troop record or document counts as no boarding.
    if (mode_ == 2) {
        int side = -1, index = -1;
        tacdoc::getActingTroop(&side, &index);
        const ov::model::TroopRecord* carrier = TroopOf(piece);
        ov::model::KVORDocument* doc = tacdoc::Doc();
        if (!carrier || !doc ||
            !carrier->CanLoadTroop(*doc, side, index, piece->GetSide(), piece->GetTroopIndex(), -1, -1,
                                   false))
            e->flags |= StackEntry::NO_BOARDING;
    }
    e->piece = piece;
    e->parent = &parent;
    e->depth = uint8_t(parent.depth + 1);
    // The number has to be read before the push, while back() is still the previous sibling.
    e->sibling = parent.children.empty() ? 0 : uint8_t(parent.children.back()->sibling + 1);
    parent.children.push_back(std::move(e));
    // The pointer stays good when the vector grows, because growth moves the owning pointers and
    // not the entries.
    return parent.children.back().get();
}

// The root stands for the stack as a whole and carries no unit, so the units added here are its
// direct children. In mode 3 they are listed without their cargo.
void GWinStackPopup::AddEntry(GOUnit* piece)
{
    if (!piece)
        return;
    if (!root_)
        root_ = std::make_unique<StackEntry>();
    StackEntry* e = MakeEntry(*root_, piece, true);
    if (mode_ != 3)
        ExpandCargo(*e);
}

// Walks the eight cargo slots and recurses into each unit found, so the order of the children is
// the order of the slots. Empty slots leave no gap in the list.
void GWinStackPopup::ExpandCargo(StackEntry& entry)
{
    // The cargo is followed as deep as the popup shows it: a cargo loop of a
    // damaged save ends there.
    if (!group_ || entry.depth >= MAX_DEPTH)
        return;
    for (int slot = 0; slot < 8; ++slot)
        if (GOUnit* piece = group_->FindCargo(entry.piece, slot))
            ExpandCargo(*MakeEntry(entry, piece, false));
}

// The category filter applies to the root's children alone. Cargo further down is listed whatever
// its housed flag says.
bool GWinStackPopup::Shown(const StackEntry& e) const
{
    if (!e.piece)
        return false;
    if (!e.parent || e.parent != root_.get())
        return true;
    return toggle_ == 1 ? !Housed(e) : Housed(e);
}

// Turns a list row into an entry by counting the shown siblings of current_, or the top units when
// there is no current one. With open, housed, open and toggle_ 1, row 1 is the third child. The
// counter drops on shown entries alone because Shown is tested first.
StackEntry* GWinStackPopup::EntryAt(int n) const
{
    const StackEntry* parent = current_ ? current_->parent : (root_ ? root_.get() : nullptr);
    if (!parent || n < 0)
        return nullptr;
    for (const auto& c : parent->children)
        if (Shown(*c) && n-- == 0)
            return c.get();
    return nullptr;
}

// The inverse of EntryAt: the number of shown siblings before current_. Both must skip the same
// entries, or the cursor and the chosen unit drift apart.
int GWinStackPopup::CursorRow() const
{
    if (!current_ || !current_->parent)
        return -1;
    int row = 0;
    for (const auto& c : current_->parent->children) {
        if (c.get() == current_)
            return row;
        if (Shown(*c))
            ++row;
    }
    return -1;
}

void GWinStackPopup::CountCategories()
{
    openCount_ = housedCount_ = 0;
    if (!root_)
        return;
    for (const auto& c : root_->children)
        if (c->piece)
            ++(Housed(*c) ? housedCount_ : openCount_);
}

// Expects TakeChoice to have built the tree. It saves the focus and takes it; HideForClose is the
// counterpart that gives it back, since Close does not.
void GWinStackPopup::Open(int mode)
{
    GWindow::Open(mode);
    SetVisible(true);
    if (layout_) {
        layout_->SetInputBlocked(false);
        layout_->Resume();
        layout_->SetShown(true);
        layout_->SetAnimState(0);
    }
    GMainWinTactics* screen = dynamic_cast<GMainWinTactics*>(GetParent());
    if (screen) {
        screen->SuspendFooter();
        screen->SaveFocus();
        screen->SetFocusChild(this);
    }
    depth_ = 0;
    pending_ = 0;
    handedBack_ = false;
    current_ = root_ && !root_->children.empty() ? root_->children.front().get() : nullptr;
    if (auto* map = screen ? dynamic_cast<GWinMap*>(screen->FindChild(tacchild::MAP)) : nullptr)
        map->SetOverlayCallback([](void*) {}, this);
    hidden_ = false;
    if (!current_) {
        Close(0); // an empty stack: answered at once
        return;
    }
    CountCategories();
    // Starts on the category that has units, so the first page is not empty: with no open units
    // the housed ones come up.
    toggle_ = openCount_ > 0 ? 1 : 0;
    UpdateHeaderMarks();
    p_se_play(se::OPEN, 0);
    SelectFooterMenu();
    if (footer_) {
        footer_->EnableCurrentInput();
        footer_->ResumeCurrent();
    }
    // The first child may belong to the hidden category, so the cursor moves to the first shown
    // one, for instance the second child when the first is housed and toggle_ is 1.
    current_ = EntryAt(0);
    Refresh();
    SetupLists();
}

void GWinStackPopup::Close(int mode)
{
    GWindow::Close(mode);
    SetVisible(false);
    hidden_ = true;
    GMainWinTactics* screen = dynamic_cast<GMainWinTactics*>(GetParent());
    if (screen) {
        screen->ResumeFooter();
        screen->IgnoreMapPointer();
    }
    if (layout_)
        layout_->SetAnimState(4, true);
    if (footer_)
        footer_->Withdraw(); // leaves with the popup: a paused bar still draws
    if (auto* map = screen ? dynamic_cast<GWinMap*>(screen->FindChild(tacchild::MAP)) : nullptr)
        map->SetOverlayCallback(nullptr, nullptr);
    // The answer is stored before the signal because the waiting side may run as soon as it is
    // signalled. Clearing event_ first keeps a repeated Close from answering twice. A result of
    // -1, as after a cancel, is reported as 8.
    if (zqCEvent* ev = event_) {
        event_ = nullptr;
        ev->setAnswer(result_ == -1 ? 8 : result_);
        result_ = -1;
        ev->signal();
    }
    result_ = -1;
}

void GWinStackPopup::HideForClose()
{
    hidden_ = true;
    if (AWindow* screen = GetParent())
        screen->RestoreFocus();
    handedBack_ = true;
}

// Must run before Close, which passes result_ on to the event. The receiver is forgotten here, so
// a caller that still needs it keeps a copy.
void GWinStackPopup::Answer(const TacInputRecord& record, int result)
{
    if (auto* p = dynamic_cast<GPlayer*>(receiver_))
        p->Input(record);
    receiver_ = nullptr;
    result_ = result;
}

int GWinStackPopup::ProcessPad()
{
    if (!current_)
        return -1;
    PadRecord* pad = p_pad_get_state(0);
    if (!pad)
        return -1;
    // Below the top level cancel means one level up, so the bit is exchanged for left before
    // HandleInput sees it. The change is made in the pad record itself.
    if ((pad->triggered & SP_CANCEL) && depth_ > 0)
        pad->triggered = (pad->triggered & ~SP_CANCEL) | SP_LEFT; // ascend instead of closing
    pad->triggered &= ~SP_DECIDE;                                 // deciding comes from the lists' own event
    return HandleInput(pad->triggered);
}

// Works in two passes: a decide, cancel or detail press is noted in pending_, and the next call
// carries it out, even with nothing pressed. Returns the window's id when a pending request has
// been completed and -1 otherwise.
int GWinStackPopup::HandleInput(uint32_t pressed)
{
    if (pending_) {
        if (pending_ == SP_DECIDE) {
            HideForClose();
            // The hex itself is answered when there is no unit on the row or the entry is SPECIAL.
            // Otherwise the unit is packed as index times 65536 plus side: troop 5 of side 2 gives
            // 327682.
            StackEntry* e = EntryAt(CursorRow());
            const bool special = current_ && (current_->flags & StackEntry::SPECIAL);
            if (!e || !e->piece || special) {
                Answer({4, col_, row_, 0}, int(special ? SPECIAL_DECIDE_WORD : HEX_DECIDE_WORD));
            } else {
                if (auto* screen = dynamic_cast<GMainWinTactics*>(GetParent()))
                    screen->IgnoreMapPointer();
                const int side = e->piece->GetSide(), index = e->piece->GetTroopIndex();
                Answer({30, side, index, 0}, index * 65536 + side);
            }
            Close(0);
            Reset();
            return GetId();
        }
        if (pending_ == SP_CANCEL) {
            HideForClose();
            // With a unit still selected the player gets record 4 for this hex, its last field 1
            // where a decision has 0; with none selected it gets record 3.
            if (receiver_ && receiver_->GetSelectedUnit())
                Answer({4, col_, row_, 1}, -1);
            else
                Answer({3, 0, 0, 0}, -1);
            Close(0);
            Reset();
            return GetId();
        }
        if (pending_ == SP_TRIANGLE && current_ && current_->piece) {
            HideForClose();
            const int side = current_->piece->GetSide(), index = current_->piece->GetTroopIndex();
            // Answer clears receiver_ and Reset destroys the entries, so the receiver and the side
            // and index pairs are copied out before either is gone.
            GPlayerBase* receiver = receiver_;
            Answer({31, side, index, 0}, -1);
            // The detail of the listed units, hostile ones left out.
            std::vector<std::pair<int, int>> shown;
            for (const auto& c : current_->parent->children)
                if (c->piece && !tacdoc::IsEnemy(0, c->piece->GetSide()))
                    shown.emplace_back(c->piece->GetSide(), c->piece->GetTroopIndex());
            lastDetailList_ = shown;
            Close(0);
            Reset();
            // The detail window opens once the popup has given the focus back.
            if (receiver && !shown.empty()) {
                std::vector<uint32_t> pairs;
                for (const auto& [code, index] : shown)
                    pairs.insert(pairs.end(), {uint32_t(code), uint32_t(index)});
                receiver->ShowInfoWindow(pairs);
            }
            return GetId();
        }
        if (pressed & SP_SUB) {
            StackSwitch();
            UpdateHeaderMarks();
        }
        return -1;
    }
    if ((pressed & SP_DOWN) && !(pressed & SP_UP))
        return -1; // the level list moves its own cursor
    // Descends into the cargo of the current unit. current_ and depth_ have to change together,
    // since the lists and arrows go by depth_ and the drawing by the entry's own depth.
    if (pressed & SP_RIGHT) {
        if (current_ && !current_->children.empty()) {
            current_ = current_->children.front().get();
            ++depth_;
            Refresh();
            p_se_play(se::DECIDE, 0);
        }
        return -1;
    }
    if (pressed & SP_DECIDE) {
        // A refused unit leaves the popup open without a sound. The tests cover the top level;
        // cargo units further down pass without them.
        if (depth_ == 0 && current_) {
            const uint16_t f = current_->flags;
            if (mode_ == 1 && !(f & StackEntry::SPECIAL) && (f & (StackEntry::ACTED | StackEntry::NO_COUNT)))
                return -1;
            if (mode_ == 2 && (f & StackEntry::NO_BOARDING))
                return -1;
        }
        pending_ = SP_DECIDE;
        SetVisible(false);
        return -1;
    }
    if (pressed & SP_CANCEL) {
        pending_ = SP_CANCEL;
        SetVisible(false);
        p_se_play(se::CANCEL, 0);
    }
    if (pressed & SP_LEFT) {
        // The root is not a listed unit, so the climb stops at its children.
        if (current_ && current_->parent && current_->parent != root_.get()) {
            current_ = current_->parent;
            --depth_;
            Refresh();
        }
        return -1;
    }
    if (pressed & SP_TRIANGLE) {
        pending_ = SP_TRIANGLE;
        return -1;
    }
    if (pressed & SP_SUB) {
        StackSwitch();
        UpdateHeaderMarks();
    }
    return -1;
}

// Runs at most once per guard period: a switch sets the guard to 3, and FrameWork and further
// calls count it down, so a held or doubled press does not flip the list back at once.
void GWinStackPopup::StackSwitch()
{
    if (switchGuard_ > 0) {
        --switchGuard_;
        return;
    }
    switchGuard_ = 3;
    // A category without units is not entered. With open units alone toggle_ stays 1, with housed
    // units alone it stays 0.
    if (toggle_ == 1 && housedCount_ > 0)
        toggle_ = 0;
    else if (openCount_ > 0)
        toggle_ = 1;
    p_se_play(se::SWITCH, 0);
    // The old current_ may sit deep in some cargo, where EntryAt would count the wrong siblings.
    // Starting from the root's first child makes row 0 a top unit, and depth_ goes to 0 to match.
    current_ = nullptr; // the top level's first unit of the shown category
    if (root_) {
        current_ = root_->children.empty() ? nullptr : root_->children.front().get();
        current_ = EntryAt(0);
    }
    depth_ = 0;
    Refresh();
}

void GWinStackPopup::OnPCFooterCallback(void*, int menu, int button, int p0, int p1)
{
    OV_LOG_DEBUG("tactics", "callback footer command menu=%d ret=%d action=%d p0=%d p1=%d", menu, button, 0, p0,
                 p1);
    const uint32_t mask = FooterButtonMask(button);
    if (menu == 0 && button == 4) {
        // The guard is lowered to 1 so that this call spends it and the call below can switch at
        // once, even if an earlier switch had left more on it.
        switchGuard_ = 1;
        HandleInput(mask); // uses the guard up
    }
    if (button == 3 || button == 4)
        HandleInput(mask);
}

void GWinStackPopup::OnListEvent(int event, int row)
{
    if (event == 1) {
        if (StackEntry* e = EntryAt(row))
            current_ = e;
    } else if (event == 2) {
        // The row is taken over before deciding, because HandleInput acts on current_. The
        // decision is fed in directly, as ProcessPad strips that bit from the pad.
        if (StackEntry* e = EntryAt(row))
            current_ = e;
        HandleInput(SP_DECIDE);
    }
}

void GWinStackPopup::OnArrowListEvent(int event, int row)
{
    if (event == 1) {
        // The first depth_ cells belong to the headers: at depth 2, arrow row 3 is the list's row
        // 1. A header row gives a negative number, for which EntryAt finds nothing, and current_
        // stays.
        if (StackEntry* e = EntryAt(row - depth_))
            current_ = e;
    } else if (event == 2) {
        if (StackEntry* e = EntryAt(row - depth_))
            current_ = e;
        HandleInput(SP_RIGHT);
    }
}

void GWinStackPopup::FrameWork(uint32_t time)
{
    GWindow::FrameWork(time);
    if (switchGuard_ > 0)
        --switchGuard_;
    auto* screen = dynamic_cast<GMainWinTactics*>(GetParent());
    // Suspends the screen's footer again on each frame while the popup is visible, not just at
    // Open.
    if (IsVisible() && !hidden_ && screen)
        screen->SuspendFooter();
    // Open with no units closes without giving the focus back. With the mode still at its reset
    // value 6, the focus is returned here, once, as HideForClose sets handedBack_.
    if (!current_ && mode_ == 6 && !handedBack_) {
        HideForClose();
        Close(0);
    }
}

UIListObject* GWinStackPopup::ArrowList() const
{
    return layout_ ? dynamic_cast<UIListObject*>(Found(layout_->FindObject(CalcNameHash(ARROW_LIST)))) : nullptr;
}

UIListObject* GWinStackPopup::DepthArrowList() const
{
    return layout_ ? dynamic_cast<UIListObject*>(Found(layout_->FindObject(CalcNameHash(DEPTH_ARROW_LIST))))
                   : nullptr;
}

void GWinStackPopup::Refresh()
{
    UpdateArrowColumn();
    SetupLists();
    if (UIListObject* depth = DepthArrowList()) {
        depth->SetVisible(depth_ > 0);
        if (depth_ > 0) {
            depth->SetItemCount(0, depth_, 0, false);
            // Shows one depth arrow per level above and hides the cells left over from a deeper
            // level.
            for (int j = 0; j < depth->GetRowCount(); ++j)
                Show(depth->GetCell(j), j < depth_);
        }
    }
}

std::vector<bool> GWinStackPopup::ArrowColumn() const
{
    std::vector<bool> carries;
    if (!current_ || !current_->parent)
        return carries;
    for (const auto& c : current_->parent->children)
        if (Shown(*c) && int(carries.size()) < MAX_ARROW_ROWS)
            carries.push_back(!c->children.empty());
    return carries;
}

void GWinStackPopup::UpdateArrowColumn()
{
    UIListObject* arrows = ArrowList();
    if (!arrows)
        return;
    // The column's first cells stand beside the headers of the levels above.
    const std::vector<bool> carries = ArrowColumn();
    // At depth 1 with two units of which the first carries cargo, the column has three items: cell
    // 0 stays hidden beside the header, cell 1 shows its arrow and cell 2 does not.
    arrows->SetItemCount(0, depth_ + int(carries.size()), 0, false);
    for (int j = 0; j < arrows->GetRowCount(); ++j) {
        const int n = j - depth_;
        Show(arrows->GetCell(j), n >= 0 && n < int(carries.size()) && carries[size_t(n)]);
    }
}

void GWinStackPopup::SetupLists()
{
    if (!layout_)
        return;
    // The list of the current depth is the one left unsilenced, so the lists of the other levels
    // do not react along with it.
    for (int level = 0; level < 4; ++level)
        if (UIBaseObject* list = Found(layout_->FindObject(LEVEL_LISTS[level]))) {
            list->SetSilent(level != depth_);
            list->SetPointerInput(1);
        }
    if (UIListObject* arrows = ArrowList())
        arrows->SetSilent(false);
}

void GWinStackPopup::UpdateHeaderMarks()
{
    if (!layout_)
        return;
    Show(Found(layout_->FindObject(MARK_NEVER)), false);
    const bool top = depth_ == 0;
    Show(Found(layout_->FindObject(MARK_OPEN)), top && toggle_ == 1);
    Show(Found(layout_->FindObject(MARK_HOUSED)), top && toggle_ == 0);
    Show(Found(layout_->FindObject(MARK_LOWER)), !top);
}

// Fills the visible level anew on each draw from the tree, so a change of current_ or toggle_
// needs no further call to reach the rows.
void GWinStackPopup::DrawContents(uint32_t)
{
    if (hidden_ || !layout_)
        return;
    UpdateHeaderMarks();
    // Depth 1 is level 0. The range is checked first because the level indexes the key tables.
    if (!current_ || current_->depth > MAX_DEPTH || current_->depth < 1)
        return;
    const int level = current_->depth - 1;
    for (int l = 0; l < 4; ++l)
        Show(Found(layout_->FindObject(LEVEL_PANELS[l])), l == level);
    UIBaseObject* list = Found(layout_->FindObject(LEVEL_LISTS[level]));
    // Without a list rows is 0, and the n < rows test below then keeps the missing list from being
    // used. Hiding the cells first clears rows left from a longer list.
    const int rows = list ? list->GetRowCount() : 0;
    for (int i = 0; i < rows; ++i)
        Show(list->GetCell(i), false);
    auto fill = [](UIBaseObject* item, const StackEntry& e, bool header) {
        if (!item)
            return;
        item->SetVisible(true);
        const ov::model::TroopRecord* t = TroopOf(e.piece);
        if (UIBaseObject* name = Part(item, PART_NAME))
            name->SetText(t ? (t->displayName ? t->displayName : t->name.data()) : "");
        // The unit's map icon by its weapon, in its side's row.
        if (t && e.piece)
            hud::SetWeaponIcon(Part(item, PART_ICON), e.piece->GetSide() % 100, t->weaponNo);
        Show(Part(item, PART_ICON), true);
        Show(Part(item, PART_ACTED), (e.flags & StackEntry::ACTED) != 0);
        Show(Part(item, PART_CARRIES), !header && !e.children.empty());
        Show(Part(item, PART_HEADER_ONLY), header);
    };
    // The ancestors of the current level head it.
    for (uint32_t key : HEADER_ITEMS)
        Show(Found(layout_->FindObject(key)), false);
    // The nearest ancestor takes the lowest header: at level 2 the parent goes to item 1 and its
    // own carrier to item 0. The walk ends at the root, which has no unit.
    const StackEntry* a = current_->parent;
    for (int k = level - 1; k >= 0 && a && a->piece; --k, a = a->parent)
        fill(Found(layout_->FindObject(HEADER_ITEMS[k])), *a, true);
    int n = 0;
    // n counts the shown units past the last cell as well, since the item count and the cursor
    // need the full number, while filling stops at the cells there are.
    for (const auto& c : current_->parent->children) {
        if (!Shown(*c))
            continue;
        if (n < rows)
            fill(list->GetCell(n), *c, false);
        if (c.get() == current_) {
            if (list)
                list->SetCursor(0, 0, 0, n, false);
            ShowOnSelectionPanel(*c);
        }
        ++n;
    }
    if (list) {
        list->SetItemCount(0, n, 2, true);
        if (n < rows)
            Show(Part(list, PART_MORE), false);
    }
}

// Called from each draw. The remembered unit changes only after the panel was found, so a panel
// that is absent now is tried again on the next draw.
void GWinStackPopup::ShowOnSelectionPanel(const StackEntry& e)
{
    if (!e.piece)
        return;
    const int side = e.piece->GetSide(), index = e.piece->GetTroopIndex();
    // The panel is filled again only when the highlight has moved.
    if (side == shownSide_ && index == shownTroop_)
        return;
    AWindow* parent = GetParent();
    auto* panel = dynamic_cast<SelectingTroopPort*>(parent ? parent->FindChild(SELECTING_CHILD) : nullptr);
    if (!panel)
        return;
    shownSide_ = side;
    shownTroop_ = index;
    panel->ShowTroop(side, index);
}

void RegisterStackPopupKind()
{
    GWindowMaker::Register(KIND_STACK_POPUP,
                           [](int, int, int, int, int) -> GWindow* { return new GWinStackPopup; });
}

}  // namespace ov::tactical_windows
