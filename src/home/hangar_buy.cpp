/*
 * Sells units to the corps in four steps: choosing a broker, a weapon, a quantity for each
 * armament set, and confirming. Input reaches the page through layout, list and footer callbacks,
 * and the current step decides whether a handler acts on it or drops it. The broker table is read
 * once while the page is built and turned into one entry per panel, and three cursors then pick
 * the broker, the weapon and the set out of that data. Prices, totals and limits are computed anew
 * from the cursors and the quantities whenever they are needed. Only the confirmation changes the
 * document, through the corps rules, after which the page returns to the weapon list.
 */
#include "home/hangar_buy.h"

#include "app/broker_table.h"
#include "app/footer_util.h"
#include "app/layout_link.h"
#include "engine/ui/list_object.h"
#include "engine/ui/ui_player.h"
#include "home/hangar_units.h"
#include "home/home_figures.h"
#include "home/home_screen.h"
#include "home/page_services.h"
#include "home/weapon_catalogue.h"
#include "host/base/log.h"
#include "model/corps_record.h"
#include "model/corps_state.h"
#include "model/document_parts.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/script_variables.h"
#include "model/skilled_weapon.h"
#include "platform/p_pad.h"
#include "platform/p_sound_front.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "rules/corps/corps_funds.h"
#include "script/voice_play.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

using namespace ov::platform;
using namespace ov::ui;
using namespace ov::app;

namespace ov::home {

using ov::model::KVORDocument;
using ov::model::WeaponInfo_t;

namespace {

constexpr const char* kBuyLog = "home";
// Indexed by step. The two lists share one layer, the quantity and confirmation panels another, so
// the order of creation in BuildUI matters within each pair.
constexpr int kBuyLayers[4] = {13, 13, 19, 19};
constexpr uint32_t kPadDecide = 0x0004, kPadCancel = 0x0002, kPadDetailA = 0x0010, kPadDetailB = 0x0020;
constexpr uint32_t kPadUp = 0x0800, kPadDown = 0x0200, kPadLeft = 0x0100, kPadRight = 0x0400;
constexpr int kBuyVoiceLine = 9;
constexpr int kBrokerAchievement = 6;
constexpr int kPurchaseAchievement = 23;
constexpr int kThirtyUnitsAchievement = 11;
// Compared with "greater than", so the achievement comes with the thirtieth unit.
constexpr int kThirtyUnits = 29;
// The placeholder of a weapon the broker lists but does not offer yet.
constexpr uint32_t kNotOfferedText = 0xC3A1B8C3u;

// Can be null. The callers ask again each time and test the result instead of keeping the pointer.
KVORDocument* BuyDoc()
{
    return ov::model::GetGameDocument();
}

// Stage 7 reads the campaign variable "m007_clear_flag". A variable that does not exist counts as
// not cleared, just like a value of 0. The unused pointer is there to fit the callback type of
// FillBrokerEntries.
bool BuyStageCleared(int stage, void*)
{
    char name[32];
    std::snprintf(name, sizeof name, "m%03d_clear_flag", stage);
    int32_t v = 0;
    return ov::model::GetCampaignVariables().GetByName(name, &v) && v > 0;
}

// Accepts a null object, so callers can pass the result of a search straight in even if a layout
// lacks the object.
void SetText(UIBaseObject* o, const std::string& text)
{
    if (o)
        o->SetText(text.c_str());
}

void Show(UIBaseObject* o, bool shown)
{
    if (o)
        SetUITreeVisible(o, shown, true);
}

std::string Number(long long v)
{
    return std::to_string(v);
}

// The pattern must hold exactly one integer conversion; "KKN_SET_%d" with 2 finds "KKN_SET_2".
UIBaseObject* Indexed(UIPlayer* layout, const char* pattern, int i)
{
    char name[48];
    std::snprintf(name, sizeof name, pattern, i);
    return FindPageObject(layout, name);
}

// The width in the pattern pads the number: "WEAPON_%05d" with 12 gives "WEAPON_00012".
std::string PictPath(const char* pattern, int v)
{
    char path[96];
    std::snprintf(path, sizeof path, pattern, v);
    return path;
}

const PadRecord* Pad()
{
    return p_pad_get_state(0);
}

} // namespace

// A rate below 1 counts as 1, so it cannot bring the price to zero or below. fullUnit chooses
// between the price of the whole unit and that of one member.
int GetUnitPrice(const WeaponInfo_t& weapon, int rate, bool fullUnit)
{
    return weapon.CalcPrice(rate < 1 ? 1 : rate, fullUnit);
}

// The totals are the cost of the whole order with none and with one unit of the set in question,
// so the rule can take both the unit price and the money bound by other sets from them.
int MaxQuantityFor(int room, long long funds, long long total0, long long total1)
{
    return ov::rules::MaxPurchaseQuantity(room, funds, total0, total1);
}

void FillBrokerEntries(KVORDocument& doc, const std::vector<BrokerRecord>& records,
                       bool (*stageCleared)(int stage, void* data), void* data,
                       std::array<BrokerEntry, kBrokerEntries>& entries)
{
    // Clearing first leaves a broker without a record with no offers, which the panels show as
    // covered.
    for (BrokerEntry& e : entries)
        e = BrokerEntry();
    for (const BrokerRecord& r : records) {
        // A broker number outside 1-6 names no panel.
        if (r.number < 1 || r.number > kBrokerEntries) {
            Log(LogLevel::Warning, kBuyLog, "%s: broker number %d outside 1-%d, record skipped", BROKER_TABLE_PATH,
                r.number, kBrokerEntries);
            continue;
        }
        // Broker 1 fills entry 0. Should a number occur twice, the later record replaces the name
        // and adds its weapons to those already there.
        BrokerEntry& e = entries[size_t(r.number - 1)];
        e.number = r.number;
        e.name = r.name;
        for (const auto& [weapon, stage] : r.entries) {
            // A weapon is on offer at once, or when its stage has been cleared. Stage 0 is ruled
            // out before the callback is asked, and without a callback no stage counts as cleared.
            const bool offered =
                stage == BROKER_JOINS_AT_ONCE || (stage != 0 && stageCleared && stageCleared(stage, data));
            if (offered) {
                // Only weapons on offer enter the counts, so these can be smaller than the number
                // of rows in the list.
                switch (GetHangarClass(doc.tables().getWeaponInfo(weapon))) {
                case HANGAR_CLASS_AIR:
                    ++e.airCount;
                    break;
                case HANGAR_CLASS_GROUND:
                    ++e.groundCount;
                    break;
                case HANGAR_CLASS_SEA:
                    ++e.seaCount;
                    break;
                default:
                    break;
                }
            }
            // Weapons not yet on offer are kept too, as the list shows a placeholder row for them.
            e.offers.push_back({weapon, offered});
        }
    }
}

// ------------------------------------------------------------ page

GHomeHangarBuy::GHomeHangarBuy(GMainWinHome* home) : GHomeBase(home)
{
    footer_.reset(MakePageDecideFooter(this));
}

GHomeHangarBuy::~GHomeHangarBuy()
{
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
}

void GHomeHangarBuy::Open()
{
    BuildUI();
    if (home_) {
        home_->SetPageHeader(HomeButtonKey(HOME_GROUP_HANGAR, 0).c_str());
        home_->SetHelpText("ID_KYOTEN_HELP_BUY");
    }
    if (footer_)
        footer_->Select(0);
}

void GHomeHangarBuy::BuildUI()
{
    const char* files[4] = {kBrokerFile, kWeaponFile, kQuantityFile, kConfirmFile};
    // A layer draws its newest layout first, underneath: the confirmation is
    // made before the quantity panel so that it shows in front of it.
    for (int i : {int(STEP_BROKERS), int(STEP_WEAPONS), int(STEP_CONFIRM), int(STEP_QUANTITY)}) {
        // The step number selects file, layer and slot together, so these three arrays have to
        // keep the same order.
        layouts_[size_t(i)] = CreateLayoutOnLayer(files[i], kBuyLayers[i]);
        if (layouts_[size_t(i)])
            layouts_[size_t(i)]->SetShown(false);
    }
    if (UIPlayer* l = layouts_[STEP_BROKERS])
        l->SetCallback(OnBrokerLayout, this);
    if (UIPlayer* l = layouts_[STEP_WEAPONS]) {
        l->SetCallback(OnWeaponLayout, this);
        if (UIListObject* list = PageList(l)) {
            list->SetListEventFn(OnWeaponList, this);
            list->SetPointerInput(1);
        }
    }
    if (UIPlayer* l = layouts_[STEP_QUANTITY]) {
        l->SetCallback(OnQuantityLayout, this);
        for (const char* key : {"ICN_KEY_ACKNOW_TXT", "ICN_KEY_CANCELL_TXT"})
            if (UIBaseObject* o = FindPageObject(l, key))
                o->SetText("");
    }
    if (UIPlayer* l = layouts_[STEP_CONFIRM])
        l->SetCallback(OnConfirmLayout, this);
    // One list of names serves all four layouts; a name that a layout does not have is skipped.
    for (UIPlayer* l : layouts_)
        for (const char* key : {"WEP_PRICE_MEMBER", "WEP_PRICE_UNIT", "KKN_PRICE_MEMBER", "KKN_PRICE_UNIT",
                                "KKN_PRICE_TOTAL", "KKN_CONF_FUNDS", "KKN_CONF_TOTAL", "KKN_CONF_REST"})
            if (UIBaseObject* o = FindPageObject(l, key))
                o->SetAutoFormat(1);
    // The footer belongs to the quantity step and stays paused until a weapon is chosen.
    if (footer_)
        footer_->PauseCurrent();
    // Loaded before the broker layout opens, so the panels are already filled when it appears.
    LoadBrokers();
    OpenPageLayout(layouts_[STEP_BROKERS]);
    step_ = STEP_BROKERS;
    if (KVORDocument* doc = BuyDoc())
        script::PlayOfficerVoice(GetAdjutantNumber(doc->corps().getCorpsInfo(), 0), kBuyVoiceLine);
    // Set after the layouts, the broker data and the first step are in place.
    ready_ = 1;
}

void GHomeHangarBuy::Close()
{
    // The layouts go first, while the page that their callbacks point to is still complete.
    for (UIPlayer*& l : layouts_)
        DeleteLayout(l);
    for (BrokerEntry& e : entries_)
        e.offers.clear();
    home_ = nullptr;
    footer_.reset();
    finished_ = true;
}

// A click on the footer is turned into the pad record of the matching key, so mouse and pad take
// the same path. In the other steps it has no effect.
void GHomeHangarBuy::OnPCFooterCallback(int, int ret, int, int, int)
{
    // Footer button 1 is the quantity panel's decide key.
    const PadRecord* pad = FooterButtonToPadInput(ret);
    if (pad && step_ == STEP_QUANTITY)
        AdjustQuantity(pad->triggered, pad->repeat, 0, 0);
}

// ------------------------------------------------------------ brokers

void GHomeHangarBuy::LoadBrokers()
{
    void* data = nullptr;
    const long size = PSystem::LoadFile(BROKER_TABLE_PATH, &data);
    if (size <= 0 || !data)
        Log(LogLevel::Warning, kBuyLog, "%s: missing; no broker offers anything", BROKER_TABLE_PATH);
    // Also called when the file is missing, with size 0, because the panels still have to be
    // drawn.
    LoadBrokersFrom(static_cast<const uint8_t*>(data), size > 0 ? size_t(size) : 0);
    // LoadFile handed over a buffer that this function has to free, and not before parsing has
    // finished.
    if (data)
        ShellFree(data);
}

void GHomeHangarBuy::LoadBrokersFrom(const uint8_t* data, size_t size)
{
    std::vector<BrokerRecord> records;
    std::string why;
    // A failed parse is only logged. Whatever records were read by then are still used.
    if (!ParseBrokerTable(data, size, records, &why))
        Log(LogLevel::Warning, kBuyLog, "%s: %s", BROKER_TABLE_PATH, why.c_str());
    // Without a document the weapons cannot be classed, and the entries stay as they were.
    if (KVORDocument* doc = BuyDoc())
        FillBrokerEntries(*doc, records, BuyStageCleared, nullptr, entries_);
    ShowBrokerPanels();
}

void GHomeHangarBuy::ShowBrokerPanels()
{
    UIPlayer* l = layouts_[STEP_BROKERS];
    for (int i = 0; i < kBrokerEntries; ++i) {
        const BrokerEntry& e = entries_[size_t(i)];
        UIBaseObject* panel = Indexed(l, "BROKER_PANEL_%d", i);
        UIBaseObject* portrait = FindRowObject(panel, "BROKER_PIC");
        UIBaseObject* cover = FindRowObject(panel, "BROKER_COVER");
        UIBaseObject* name = FindRowObject(panel, "BROKER_NAME");
        // One weapon on offer is enough to uncover a broker. Otherwise the cover hides the
        // portrait and the name is blanked, so the player does not learn who is missing.
        if (e.CountOffered() >= 1) {
            if (portrait)
                LoadPicture(portrait, PictPath("/UI/CHARA_BROKER/BROKER_%03d.QVA", e.number).c_str());
            Show(portrait, true);
            Show(cover, false);
            SetText(name, e.name);
            // Ties the achievement to panel index 3, broker number 4, being uncovered.
            if (i == 3)
                UnlockHomeAchievement(home_, kBrokerAchievement);
        } else {
            Show(portrait, false);
            Show(cover, true);
            SetText(name, "");
        }
    }
    ShowBrokerInfo();
}

void GHomeHangarBuy::ShowBrokerInfo()
{
    UIPlayer* l = layouts_[STEP_BROKERS];
    const char* keys[5] = {"BROKER_INF_NAME", "BROKER_INF_RATE", "BROKER_INF_AIR", "BROKER_INF_LAND",
                           "BROKER_INF_SEA"};
    // Everything is hidden first and shown again only for a broker with something on offer, so
    // moving onto a covered panel leaves no figures of the previous one.
    for (const char* k : keys)
        Show(FindPageObject(l, k), false);
    for (int i = 0; i < kBrokerEntries; ++i)
        Show(FindRowObject(Indexed(l, "BROKER_PANEL_%d", i), "BROKER_CSR"), i == brokerCursor_);
    const BrokerEntry* e = CursorEntry();
    if (!e || e->CountOffered() < 1)
        return;
    // The order must match keys above, as both are walked with the same index.
    const std::string values[5] = {e->name, Number(BrokerRate()), Number(e->airCount), Number(e->groundCount),
                                   Number(e->seaCount)};
    for (int k = 0; k < 5; ++k) {
        UIBaseObject* o = FindPageObject(l, keys[k]);
        Show(o, true);
        SetText(o, values[k]);
    }
}

// Returns null for a cursor outside the panels. The pointer leads into entries_, so it must not be
// kept across a reload of the brokers.
const BrokerEntry* GHomeHangarBuy::CursorEntry() const
{
    return brokerCursor_ >= 0 && brokerCursor_ < kBrokerEntries ? &entries_[size_t(brokerCursor_)] : nullptr;
}

int GHomeHangarBuy::BrokerRate() const
{
    const BrokerEntry* e = CursorEntry();
    KVORDocument* doc = BuyDoc();
    // 1 stands in when there is no entry or document, which is also the lowest rate that the price
    // calculation uses.
    return e && doc ? GetBrokerRate(*doc, e->number) : 1;
}

// The panels form two rows of three, 0-2 above 3-5, and each direction wraps within its row or
// column. With two rows, up and down are the same move: 1 goes to 4 and 4 back to 1. Left from 3
// gives 5, right from 5 gives 3. A vertical key wins over a horizontal one pressed with it.
void GHomeHangarBuy::MoveBrokerCursor(uint32_t pressed)
{
    int at = brokerCursor_;
    if (pressed & (kPadUp | kPadDown))
        at = at > 2 ? at - 3 : at + 3;
    else if (pressed & kPadLeft)
        at = at % 3 != 0 ? at - 1 : at + 2;
    else if (pressed & kPadRight)
        at = (at + 1) % 3 != 0 ? at + 1 : at - 2;
    else
        return;
    brokerCursor_ = at;
    ShowBrokerInfo();
}

void GHomeHangarBuy::OnBrokerKey(uint32_t pressed)
{
    if (step_ != STEP_BROKERS)
        return;
    if (pressed & kPadDecide) {
        const BrokerEntry* e = CursorEntry();
        // A covered broker cannot be entered; the key is ignored without a sound.
        if (!e || e->CountOffered() < 1)
            return;
        if (home_)
            home_->SetHelpText("ID_KYOTEN_HELP_BUY");
        OpenPageLayout(layouts_[STEP_WEAPONS]);
        // The list's own cursor and weaponCursor_ are reset together, otherwise the highlighted
        // row and the details would disagree.
        if (UIListObject* list = PageList(layouts_[STEP_WEAPONS]))
            list->SetCursor(0, 0, 0, 0, false);
        weaponCursor_ = 0;
        showAlternative_ = false;
        ClosePageLayout(layouts_[STEP_BROKERS]);
        p_se_play(se::DECIDE, 0);
        // Has to be set by the time the broker layout's closed event arrives. With the step still
        // at the brokers, OnBrokerLayout would take that event for leaving the page.
        step_ = STEP_WEAPONS;
        ShowWeaponList();
    } else if (pressed & kPadCancel) {
        // The step stays at the brokers here, which is how the closed event is recognised as the
        // end of the page.
        p_se_play(se::CANCEL, 0);
        // The end of the closing gives the menu back; without the layout, now.
        if (!ClosePageLayout(layouts_[STEP_BROKERS]))
            OnBrokerClosed();
    } else {
        MoveBrokerCursor(pressed);
    }
}

void GHomeHangarBuy::OnBrokerClosed()
{
    // The finished_ test makes sure the main menu is restored once, whichever path leads here.
    if (step_ != STEP_BROKERS || finished_)
        return;
    if (home_)
        home_->RestoreMainMenu();
    finished_ = true;
}

// ------------------------------------------------------------ weapons

const BrokerOffer* GHomeHangarBuy::CursorOffer() const
{
    const BrokerEntry* e = CursorEntry();
    // The test also covers an empty offer list, where every cursor is out of range.
    if (!e || weaponCursor_ < 0 || weaponCursor_ >= int(e->offers.size()))
        return nullptr;
    return &e->offers[size_t(weaponCursor_)];
}

// 0 means that nothing is selected, and the price and quantity functions return 0 for it. A weapon
// that is not on offer still gives its number, so the offered flag has to be checked separately.
int GHomeHangarBuy::SelectedWeapon() const
{
    const BrokerOffer* o = CursorOffer();
    return o ? o->weapon : 0;
}

void GHomeHangarBuy::ShowWeaponList()
{
    const BrokerEntry* e = CursorEntry();
    KVORDocument* doc = BuyDoc();
    if (UIListObject* list = PageList(layouts_[STEP_WEAPONS]); list && e && doc) {
        list->SetItemCount(0, int(e->offers.size()), 0, true);
        const int scroll = list->GetScrollRow();
        for (int row = 0; row < list->GetRowCount(); ++row) {
            // Cells are reused while scrolling: with the list scrolled by 5, cell 3 shows offer 8.
            // Cells past the last offer are blanked, or they would keep their old names.
            const int at = scroll + row;
            UIBaseObject* text = FindRowObject(list->GetRowCell(row), "WEP_ROW_NAME");
            if (!text)
                continue;
            if (at >= int(e->offers.size())) {
                text->SetText("");
                continue;
            }
            const BrokerOffer& o = e->offers[size_t(at)];
            const char* name = doc->tables().getWeaponInfo(o.weapon).name;
            // A weapon not yet on offer gets the placeholder, so its name stays hidden while its
            // row can still be reached.
            text->SetText(o.offered ? (name ? name : "") : HangarText(kNotOfferedText));
        }
    }
    ShowWeaponDetail();
}

void GHomeHangarBuy::ShowWeaponDetail()
{
    UIPlayer* l = layouts_[STEP_WEAPONS];
    KVORDocument* doc = BuyDoc();
    const BrokerEntry* e = CursorEntry();
    if (!l || !doc || !e)
        return;
    SetText(FindPageObject(l, "WEP_BROKER_NAME"), e->name);
    SetText(FindPageObject(l, "WEP_BROKER_RATE"), Number(BrokerRate()));
    const BrokerOffer* offer = CursorOffer();
    UIBaseObject* detail = FindPageObject(l, "WEP_DETAIL");
    Show(detail, offer && offer->offered);
    // Nothing below is updated for a weapon that is not on offer. The detail group has just been
    // hidden, so the old values do not show.
    if (!offer || !offer->offered)
        return;
    const WeaponInfo_t* w = &doc->tables().getWeaponInfo(offer->weapon);
    // Declared outside the branch because w may point to it until the end of the function.
    ov::model::WeaponInfoAddSkill_t alternative;
    if (showAlternative_ && w->upgradeTarget != 0) {
        // upgradeTarget counts from 1, with 0 for none: a target of 12 builds weapon 11. Only this
        // display changes, prices included; the order itself still uses the weapon of the offer.
        doc->buildSkilledWeapon(alternative, w->upgradeTarget - 1, true);
        w = &alternative;
    }
    auto at = [&](const char* name) { return FindPageObject(l, name); };
    SetText(at("WEP_NAME"), w->name ? w->name : "");
    LoadPicture(at("WEP_PIC"), PictPath("/UI/WEAPON/WEAPON_%05d.QVA", w->number).c_str());
    LoadPicture(at("WEP_ICN_TYPE"), PictPath("/UI/ICN/TYPE/ICN_TYPE_ARM_%02d.QVA", w->unitType).c_str());
    // -1 means that the flags call for no board icon. The object is then hidden and no picture
    // path is made from it.
    const int board = WeaponBoardIconIndex(w->flags);
    Show(at("WEP_ICN_BOARD"), board != -1);
    if (board != -1)
        LoadPicture(at("WEP_ICN_BOARD"), PictPath("/UI/ICN/TYPE/ICN_TYPE_BOARD_%02d.QVA", board).c_str());
    LoadPicture(at("WEP_ICN_MOVE"), PictPath("/UI/ICN/TYPE/ICN_TYPE_MOVE_%02d.QVA", w->moveType).c_str());
    const int rate = BrokerRate();
    SetText(at("WEP_PRICE_MEMBER"), Number(ov::home::GetUnitPrice(*w, rate, false)));
    SetText(at("WEP_PRICE_UNIT"), Number(ov::home::GetUnitPrice(*w, rate, true)));
    SetText(at("WEP_STRENGTH"), Number(w->strengthPerMember));
    SetText(at("WEP_FUEL"), Number(ResearchedFuel(*doc, *w, 0)));
    SetText(at("WEP_MEMBERS"), Number(w->GetMemberCount()));
    SetText(at("WEP_MOVE"), Number(w->GetArmsParam0(0)));
    SetText(at("WEP_LAYER_VALUE"), Number(ResearchedLayerValue(*doc, *w, -1)));
    SetText(at("WEP_VALUE"), Number(w->weaponValue1));
    SetText(at("WEP_SET_VALUE"), Number(ResearchedSetValue(*doc, *w, 0)));
    ShowPropertyIcons(l, "WEP_PROP_%d", *doc, *w);
    // Sets count from 0 and their icons from 1, so set 0 switches "ICN_PACK_01_ON".
    for (int set = 0; set < ov::model::kArmamentSets; ++set)
        Show(Indexed(l, "ICN_PACK_%02d_ON", set + 1), IsArmamentSetUsable(*w, set));
    for (int c = 0; c < ov::model::kCargoCompartments; ++c) {
        const int board2 = WeaponBoardIconIndex(w->cargoMask[c]);
        UIBaseObject* icon = Indexed(l, "WEP_MOUNT_%d", c);
        UIBaseObject* count = Indexed(l, "WEP_MOUNT_NUM_%d", c);
        Show(icon, board2 != -1);
        Show(count, board2 != -1);
        // A compartment without a matching icon has both icon and number hidden, so its capacity
        // is not written.
        if (board2 == -1)
            continue;
        LoadPicture(icon, PictPath("/UI/ICN/WEP_MOUNT/ICN_WEP_MOUNT_%03d.QVA", board2).c_str());
        SetText(count, Number(w->cargoCapacity[c]));
    }
}

void GHomeHangarBuy::OnWeaponListEvent(int event, int row)
{
    if (step_ != STEP_WEAPONS)
        return;
    const BrokerEntry* e = CursorEntry();
    // If the list exists, its own selection replaces the row that came with the event.
    if (UIListObject* list = PageList(layouts_[STEP_WEAPONS]))
        row = list->GetSelectedIndexOnAxis(1);
    switch (event) {
    case UI_LIST_EVENT_ROW_MOVED:
    case UI_LIST_EVENT_ROW_HOVER:
        // A row outside the offers, as in an empty list, leaves the cursor where it was.
        if (e && row >= 0 && row < int(e->offers.size()))
            weaponCursor_ = row;
        // Moving to another row goes back to the plain weapon.
        showAlternative_ = false;
        ShowWeaponList();
        break;
    case UI_LIST_EVENT_DECIDE: {
        if (e && row >= 0 && row < int(e->offers.size()))
            weaponCursor_ = row;
        const BrokerOffer* o = CursorOffer();
        // Placeholder rows can be highlighted but not bought.
        if (!o || !o->offered)
            break;
        // Each order starts from zero. This is also where quantities left over from a cancelled
        // order are dropped.
        quantity_.fill(0);
        setCursor_ = 0;
        OpenPageLayout(layouts_[STEP_QUANTITY]);
        quantityHeld_ = false;
        p_se_play(se::DECIDE, 0);
        step_ = STEP_QUANTITY;
        ShowPurchase();
        // The weapon list lies beneath the quantity panel and would otherwise run on.
        // CloseQuantity and ExecutePurchase resume it.
        if (UIPlayer* w = layouts_[STEP_WEAPONS])
            w->Pause();
        if (footer_) {
            footer_->ResumeCurrent();
            footer_->EnableCurrentInput();
        }
        break;
    }
    case UI_LIST_EVENT_CANCEL:
        // The way back mirrors OnBrokerKey: the brokers open before the weapon list closes, and
        // brokerCursor_ still marks the broker just visited.
        OpenPageLayout(layouts_[STEP_BROKERS]);
        ClosePageLayout(layouts_[STEP_WEAPONS]);
        if (home_)
            home_->SetHelpText("ID_KYOTEN_HELP_BUY");
        p_se_play(se::CANCEL, 0);
        step_ = STEP_BROKERS;
        ShowBrokerInfo();
        break;
    default:
        break;
    }
}

// Either detail key switches between the weapon and its upgrade. If there is no upgrade target,
// the display stays the same.
void GHomeHangarBuy::OnWeaponKey(uint32_t pressed)
{
    if (step_ != STEP_WEAPONS || !(pressed & (kPadDetailA | kPadDetailB)))
        return;
    showAlternative_ = !showAlternative_;
    ShowWeaponList();
}

// ------------------------------------------------------------ quantity

int GHomeHangarBuy::GetUnitPrice(bool fullUnit) const
{
    KVORDocument* doc = BuyDoc();
    const int weapon = SelectedWeapon();
    if (!doc || weapon == 0)
        return 0;
    // The qualified name is needed because this member function hides the free function of the
    // same name.
    return ov::home::GetUnitPrice(doc->tables().getWeaponInfo(weapon), BrokerRate(), fullUnit);
}

long long GHomeHangarBuy::GetOrderTotal() const
{
    long long n = 0;
    for (uint16_t q : quantity_)
        n += q;
    // All sets cost the same per unit, so the sum is enough: 2 of one set and 1 of another at 5000
    // make 15000. The price is widened before multiplying, so a large order does not overflow an
    // int.
    return static_cast<long long>(GetUnitPrice(true)) * n;
}

int GHomeHangarBuy::GetMaxQuantity() const
{
    KVORDocument* doc = BuyDoc();
    const int weapon = SelectedWeapon();
    if (!doc || weapon == 0)
        return 0;
    const WeaponInfo_t& w = doc->tables().getWeaponInfo(weapon);
    if (!IsArmamentSetUsable(w, setCursor_))
        return 0;
    const int room = HangarRoom(*doc, GetHangarClass(w));
    // The current set's quantity is changed for a moment so that GetOrderTotal can price the order
    // with one and with none of it. At 500 a unit and 2 units in another set, total1 is 1500 and
    // total0 is 1000. The old value has to be put back before returning, so no early exit may be
    // added in between.
    auto* self = const_cast<GHomeHangarBuy*>(this);
    const uint16_t kept = quantity_[size_t(setCursor_)];
    self->quantity_[size_t(setCursor_)] = 1;
    const long long total1 = GetOrderTotal();
    self->quantity_[size_t(setCursor_)] = 0;
    const long long total0 = GetOrderTotal();
    self->quantity_[size_t(setCursor_)] = kept;
    return MaxQuantityFor(room, doc->corps().getCorpsInfo().funds, total0, total1);
}

void GHomeHangarBuy::AdjustQuantity(uint32_t pressed, uint32_t repeat, int wheel, uint32_t eventMask)
{
    // quantityHeld_ freezes the quantities while the confirmation is open, so the total shown
    // there stays the total bought.
    if (step_ != STEP_QUANTITY || quantityHeld_)
        return;
    if (eventMask & kPadCancel)
        if (UIPlayer* w = layouts_[STEP_WEAPONS])
            w->Resume();
    KVORDocument* doc = BuyDoc();
    const bool left = (repeat & kPadLeft) || wheel < 0;
    const bool right = (repeat & kPadRight) || wheel > 0;
    // A reference, so the steps below change the order directly. It is unsigned and 16 bits wide,
    // which the wrap below 0 relies on.
    uint16_t& q = quantity_[size_t(setCursor_)];
    if (left || right) {
        const int max = GetMaxQuantity();
        if (left) {
            q = uint16_t(q - 1); // 0 wraps to 65535, then to the maximum
            // With a maximum of 12, a step down from 0 becomes 65535 and then 12. With a maximum
            // of 0 the quantity stays 0 in both directions.
            if (q > max)
                q = uint16_t(max);
        } else {
            q = uint16_t(q + 1);
            // One step past the maximum starts over: 12 becomes 13 and then 0.
            if (q > max)
                q = 0;
        }
        p_se_play(se::SWITCH, 0);
        ShowPurchase();
        // A change of quantity uses up the event; a decide key pressed with it is not looked at.
        return;
    }
    if (pressed & kPadDecide) {
        const long long total = GetOrderTotal();
        // An empty order or one the corps cannot pay does not reach the confirmation.
        if (doc && ov::rules::CanPay(doc->corps().getCorpsInfo().funds, total) && total != 0)
            OpenConfirm();
        return;
    }
    if ((pressed & (kPadUp | kPadDown)) && doc) {
        const WeaponInfo_t& w = doc->tables().getWeaponInfo(SelectedWeapon());
        const int step = (pressed & kPadUp) ? -1 : 1;
        int at = setCursor_;
        for (int tries = 0; tries < ov::model::kArmamentSets; ++tries) {
            // Adding the number of sets keeps the remainder from going negative: up from set 0
            // gives the last set. Sets without a loadout are passed over, and if no other has one,
            // the loop ends where it started.
            at = (at + step + ov::model::kArmamentSets) % ov::model::kArmamentSets;
            if (w.HasLoadoutSet(at))
                break;
        }
        setCursor_ = at;
        ShowPurchase();
    }
}

void GHomeHangarBuy::OnSetListEvent(int event, int row)
{
    if (step_ != STEP_QUANTITY)
        return;
    KVORDocument* doc = BuyDoc();
    if (event == UI_LIST_EVENT_ROW_HOVER && doc && row != setCursor_) {
        const WeaponInfo_t& w = doc->tables().getWeaponInfo(SelectedWeapon());
        if (w.HasLoadoutSet(setCursor_) && row >= 0 && row < ov::model::kArmamentSets)
            setCursor_ = row;
        ShowPurchase();
    } else if (event == UI_LIST_EVENT_CANCEL) {
        // The cancel key of the quantity panel arrives here too, sent on by OnQuantityLayout as a
        // list event.
        CloseQuantity();
        p_se_play(se::CANCEL, 0);
    }
}

// Leaves the quantities as they are, since the next choice of a weapon clears them. The footer is
// switched off because the weapon list has no use for it.
void GHomeHangarBuy::CloseQuantity()
{
    ClosePageLayout(layouts_[STEP_QUANTITY]);
    if (footer_) {
        footer_->PauseCurrent();
        footer_->DisableCurrentInput();
    }
    if (UIPlayer* w = layouts_[STEP_WEAPONS])
        w->Resume();
    step_ = STEP_WEAPONS;
}

// Redraws the whole panel from quantity_ and setCursor_, so it has to be called after any change
// to either.
void GHomeHangarBuy::ShowPurchase()
{
    UIPlayer* l = layouts_[STEP_QUANTITY];
    KVORDocument* doc = BuyDoc();
    if (!l || !doc || SelectedWeapon() == 0)
        return;
    const WeaponInfo_t& w = doc->tables().getWeaponInfo(SelectedWeapon());
    SetText(FindPageObject(l, "KKN_PRICE_MEMBER"), Number(GetUnitPrice(false)));
    SetText(FindPageObject(l, "KKN_PRICE_UNIT"), Number(GetUnitPrice(true)));
    SetText(FindPageObject(l, "KKN_PRICE_TOTAL"), Number(GetOrderTotal()));
    SetText(FindPageObject(l, "KKN_WEAPON_NAME"), w.name ? w.name : "");
    // The icons are hidden first, and the loop below shows only those of usable sets, set 0 as
    // "ICN_PACK1".
    for (int i = 1; i <= 5; ++i) {
        Show(Indexed(l, "ICN_PACK%d", i), false);
        Show(Indexed(l, "ICN_PACK%d_NO", i), false);
    }
    for (int set = 0; set < ov::model::kArmamentSets; ++set) {
        UIBaseObject* row = Indexed(l, "KKN_SET_%d", set);
        const bool usable = IsArmamentSetUsable(w, set);
        Show(row, usable);
        if (!row || !usable)
            continue;
        Show(FindRowObject(row, "KKN_SET_CSR"), set == setCursor_);
        Show(Indexed(l, "ICN_PACK%d", set + 1), true);
        SetText(FindRowObject(row, "KKN_SET_QTY"), Number(quantity_[size_t(set)]));
        SetText(FindRowObject(row, "KKN_SET_FUEL"), Number(w.GetArmsFuel(set)));
        SetText(FindRowObject(row, "KKN_SET_VALUE"), Number(w.GetArmsParam3(set)));
        SetText(FindRowObject(row, "KKN_SET_MOVE"), Number(w.GetArmsParam0(set)));
        long long cost = 0;
        for (int slot = 0; slot < ov::model::kWeaponSlots; ++slot) {
            char name[24];
            std::snprintf(name, sizeof name, "KKN_SET_AMMO_%d", slot);
            SetText(FindRowObject(row, name), Number(w.GetSetAmmo(set, slot)));
        }
        // Adds ammunition times armsValue5 over the slots, stopping at the first unused one: 4
        // rounds at 30 and 2 at 100 make 320. The figure is informative and does not enter the
        // order total.
        for (int slot = 0; slot < ov::model::kWeaponSlots && w.IsSlotUsed(slot); ++slot)
            if (const ov::model::ArmamentRecord* a = w.GetSlotArmament(*doc, slot))
                cost += static_cast<long long>(w.GetSetAmmo(set, slot)) * a->armsValue5;
        SetText(FindRowObject(row, "KKN_SET_COST"), Number(cost));
    }
    for (int slot = 0; slot < ov::model::kWeaponSlots; ++slot) {
        UIBaseObject* row = Indexed(l, "KKN_SLOT_%d", slot);
        const ov::model::ArmamentRecord* a = w.IsSlotUsed(slot) ? w.GetSlotArmament(*doc, slot) : nullptr;
        Show(row, a != nullptr);
        if (!row || !a)
            continue;
        LoadPicture(FindRowObject(row, "KKN_SLOT_ICN"), PictPath("/UI/ICN/ARM/ICN_ARM_%03d.QVA", a->kind + 1).c_str());
        SetText(FindRowObject(row, "KKN_SLOT_NAME"), a->name ? a->name : "");
        // The slot rows follow the set under the cursor, which is why moving the cursor redraws
        // the panel as well.
        SetText(FindRowObject(row, "KKN_SLOT_AMMO"), Number(w.GetSetAmmo(setCursor_, slot)));
        ShowArmamentRowTexts(row, "KKN_SLOT", *a);
    }
}

// ------------------------------------------------------------ confirmation

void GHomeHangarBuy::OpenConfirm()
{
    KVORDocument* doc = BuyDoc();
    // Keeps the quantity panel beneath from reacting to the keys meant for this dialog.
    quantityHeld_ = true;
    OpenPageLayout(layouts_[STEP_CONFIRM]);
    const long long funds = doc ? doc->corps().getCorpsInfo().funds : 0;
    const long long total = GetOrderTotal();
    UIPlayer* l = layouts_[STEP_CONFIRM];
    SetText(FindPageObject(l, "KKN_CONF_FUNDS"), Number(funds));
    SetText(FindPageObject(l, "KKN_CONF_TOTAL"), Number(total));
    // AdjustQuantity has already checked that the order is not empty and can be paid. Nothing is
    // deducted yet; this is a preview.
    SetText(FindPageObject(l, "KKN_CONF_REST"), Number(funds - total));
    p_se_play(se::DECIDE, 0);
    if (footer_) {
        footer_->PauseCurrent();
        footer_->DisableCurrentInput();
    }
    step_ = STEP_CONFIRM;
}

void GHomeHangarBuy::OnConfirmKey(uint32_t pressed, uint32_t /*repeat: a held cancel closes once*/)
{
    if (step_ != STEP_CONFIRM)
        return;
    if (pressed & kPadCancel) {
        // Cancelling thaws the quantity panel with its numbers intact, so the order can be
        // corrected instead of entered again.
        quantityHeld_ = false;
        ClosePageLayout(layouts_[STEP_CONFIRM]);
        if (footer_) {
            footer_->ResumeCurrent();
            footer_->EnableCurrentInput();
        }
        p_se_play(se::CANCEL, 0);
        step_ = STEP_QUANTITY;
        return;
    }
    if (pressed & kPadDecide)
        ExecutePurchase();
}

void GHomeHangarBuy::ExecutePurchase()
{
    KVORDocument* doc = BuyDoc();
    int n = 0;
    for (uint16_t q : quantity_)
        n += q;
    // An empty order is stopped here as well, before the rules are asked.
    if (!doc || n == 0)
        return;
    // A reference, so CountUnits further down sees the units that have just been bought.
    ov::model::MyCorpsInfo_t& corps = doc->corps().getCorpsInfo();
    // Refused for the funds or the room: the dialog stays and nothing changes.
    if (!ov::rules::BuyUnits(*doc, SelectedWeapon(), quantity_, GetUnitPrice(true)).Done())
        return;
    // From here the purchase is done. Both panels close together, and the page goes back to the
    // weapon list instead of the quantities.
    quantityHeld_ = false;
    ClosePageLayout(layouts_[STEP_QUANTITY]);
    ClosePageLayout(layouts_[STEP_CONFIRM]);
    if (footer_) {
        footer_->PauseCurrent();
        footer_->DisableCurrentInput();
    }
    p_se_play(se::DECIDE, 0);
    if (home_)
        home_->RefreshInfoPanel();
    UnlockHomeAchievement(home_, kPurchaseAchievement);
    if (corps.CountUnits() > kThirtyUnits)
        UnlockHomeAchievement(home_, kThirtyUnitsAchievement);
    if (UIPlayer* wl = layouts_[STEP_WEAPONS])
        wl->Resume();
    // Cleared only now, as BuyUnits needed the quantities above.
    quantity_.fill(0);
    step_ = STEP_WEAPONS;
}

// ------------------------------------------------------------ callbacks

void GHomeHangarBuy::OnBrokerLayout(int event, UIPlayer*, uint32_t, void* data)
{
    auto* page = static_cast<GHomeHangarBuy*>(data);
    if (event == UI_EVENT_INPUT) {
        // The keys come from the pad record and not from the bits of the event.
        if (const PadRecord* pad = Pad())
            page->OnBrokerKey(pad->triggered);
    } else if (event == UI_EVENT_CLOSED) {
        // Closed towards the weapon list, or to leave the page.
        if (page->step_ == STEP_BROKERS)
            page->OnBrokerClosed();
    }
}

void GHomeHangarBuy::OnWeaponLayout(int event, UIPlayer*, uint32_t, void* data)
{
    auto* page = static_cast<GHomeHangarBuy*>(data);
    if (event == UI_EVENT_INPUT)
        if (const PadRecord* pad = Pad())
            page->OnWeaponKey(pad->triggered);
}

void GHomeHangarBuy::OnWeaponList(int event, int a, int, void* data)
{
    static_cast<GHomeHangarBuy*>(data)->OnWeaponListEvent(event, a);
}

void GHomeHangarBuy::OnQuantityLayout(int event, UIPlayer*, uint32_t bits, void* data)
{
    auto* page = static_cast<GHomeHangarBuy*>(data);
    if (event != UI_EVENT_INPUT)
        return;
    const PadRecord* pad = Pad();
    if (!pad)
        return;
    // Cancel is handled before everything else, so no quantity changes in the same event. While
    // the confirmation is open it is left to that dialog.
    if ((pad->triggered & kPadCancel) && !page->quantityHeld_) {
        page->OnSetListEvent(UI_LIST_EVENT_CANCEL, page->setCursor_);
        return;
    }
    uint32_t pressed = pad->triggered, repeat = pad->repeat;
    if (p_pad_left_click()) {
        const int hit = page->HitTestArrows(float(pad->pointerX), float(pad->pointerY));
        if (hit >= 0) {
            // Odd results are right arrows and even ones left arrows, so a click becomes the
            // matching direction. The decide bit is removed, so that the same press cannot also
            // open the confirmation.
            repeat |= (hit & 1) ? kPadRight : kPadLeft;
            pressed &= ~kPadDecide;
        }
    }
    page->AdjustQuantity(pressed, repeat, pad->wheel, bits);
}

// Returns 2 * set for a left arrow and 2 * set + 1 for a right one, so 5 means right in set 2, and
// -1 for a miss. Rows of unusable sets are hidden and therefore skipped.
int GHomeHangarBuy::HitTestArrows(float x, float y) const
{
    UIPlayer* l = layouts_[STEP_QUANTITY];
    if (!l)
        return -1;
    for (int set = 0; set < ov::model::kArmamentSets; ++set) {
        UIBaseObject* row = Indexed(l, "KKN_SET_%d", set);
        if (!row || !row->IsVisible())
            continue;
        const struct
        {
            const char* name;
            // The left arrow is tested first and the cursor object last. A hit on the cursor
            // object alone counts as a step up.
            int hit;
        } parts[] = {{"CMN_ARW06_L", 2 * set}, {"CMN_ARW06_R", 2 * set + 1}, {"KYO_KKN_REPA_DLOG_CSR", 2 * set + 1}};
        for (const auto& p : parts)
            if (UIBaseObject* o = FindRowObject(row, p.name); o && o->HitTest(x, y, true, nullptr))
                return p.hit;
    }
    return -1;
}

void GHomeHangarBuy::OnSetList(int event, int a, int, void* data)
{
    static_cast<GHomeHangarBuy*>(data)->OnSetListEvent(event, a);
}

void GHomeHangarBuy::OnConfirmLayout(int event, UIPlayer*, uint32_t, void* data)
{
    auto* page = static_cast<GHomeHangarBuy*>(data);
    // Only input events matter here; the steps that open and close this dialog set step_
    // themselves.
    if (event == UI_EVENT_INPUT)
        if (const PadRecord* pad = Pad())
            page->OnConfirmKey(pad->triggered, pad->repeat);
}

} // namespace ov::home
