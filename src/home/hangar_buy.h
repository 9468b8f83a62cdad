// The hangar's purchase page: six arms brokers in two rows of three, the
// weapons the chosen broker lists (those not offered yet under a placeholder
// text), the quantity panel that orders full units per armament set, and
// the confirmation that adds the units to the hangar and takes the price
// from the funds. Which weapons a broker offers comes from the broker file
// and the stages' clear flags; prices from the weapon's unit value and the
// broker's rate.
#pragma once

#include "home/home_page.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::app { struct BrokerRecord; }
namespace ov::app { class CFooterUtil; }

namespace ov::model {
class KVORDocument;
struct WeaponInfo_t;
} // namespace ov::model

namespace ov::home {

inline constexpr int kBrokerEntries = 6;

struct BrokerOffer
{
    int weapon = 0;
    bool offered = false;
};

struct BrokerEntry
{
    int number = 0; // 0 while no record named this broker
    std::string name;
    int airCount = 0, groundCount = 0, seaCount = 0;
    std::vector<BrokerOffer> offers;
    int CountOffered() const { return airCount + groundCount + seaCount; }
};

// A weapon's price at a broker's rate (a rate below 1 counts as 1), for a
// full unit or one member.
int GetUnitPrice(const ov::model::WeaponInfo_t& weapon, int rate, bool fullUnit);
// How many more units one set may take: the hangar room, and what the funds
// pay beyond the order without that set (total0) at total1 - total0 a unit;
// with a unit price of 0 the room alone limits. Never below 0.
int MaxQuantityFor(int room, long long funds, long long total0, long long total1);
// Fills the six entries from the broker records: a record's broker byte
// 1-6 picks its entry (other records are skipped and logged), a later record
// of the same broker adds its offers and replaces the name. An offer is
// offered at stage 999, or once the stage's "m%03d_clear_flag" is above 0;
// offered weapons count by hangar class.
void FillBrokerEntries(ov::model::KVORDocument& doc, const std::vector<ov::app::BrokerRecord>& records,
                       bool (*stageCleared)(int stage, void* data), void* data,
                       std::array<BrokerEntry, kBrokerEntries>& entries);

class GHomeHangarBuy : public GHomeBase
{
public:
    // Where the page stands.
    enum Step
    {
        STEP_BROKERS = 0,
        STEP_WEAPONS,
        STEP_QUANTITY,
        STEP_CONFIRM,
    };
    static constexpr const char* kBrokerFile = "UI/180_KYOTEN_WEAPON_BROKER.MNU";
    static constexpr const char* kWeaponFile = "UI/181_KYOTEN_WEAPON_BUY_INF.MNU";
    static constexpr const char* kQuantityFile = "UI/182_KYOTEN_WEAPONPURCHASE.MNU";
    static constexpr const char* kConfirmFile = "UI/183_KYOTEN_WEAPONPURCHASE_DIALOG.MNU";

    explicit GHomeHangarBuy(GMainWinHome* home);
    ~GHomeHangarBuy() override;

    void Open() override;
    void Close() override;
    bool IsFinished() override { return finished_; }
    void OnPCFooterCallback(int menu, int ret, int action, int p0, int p1) override;

    // Reads the broker file into the six entries and shows the panels.
    void LoadBrokers();
    // The same from the file's bytes (tests).
    void LoadBrokersFrom(const uint8_t* data, size_t size);

    // --- Input, as the layouts hand it over (pressed and repeat pad masks) ---
    void OnBrokerKey(uint32_t pressed);
    void MoveBrokerCursor(uint32_t pressed);
    void OnBrokerClosed();
    void OnWeaponListEvent(int event, int row);
    void OnWeaponKey(uint32_t pressed);
    void AdjustQuantity(uint32_t pressed, uint32_t repeat, int wheel, uint32_t eventMask);
    void OnSetListEvent(int event, int row);
    void OnConfirmKey(uint32_t pressed, uint32_t repeat);

    // --- Prices ---
    int BrokerRate() const;
    int GetUnitPrice(bool fullUnit) const;
    long long GetOrderTotal() const;
    int GetMaxQuantity() const;
    // A click at (x, y) on the quantity panel's arrows: 2i for row i's left
    // arrow, 2i + 1 for its right arrow or its cursor; -1 for none.
    int HitTestArrows(float x, float y) const;

    // --- What tools and tests read ---
    Step CurrentStep() const { return step_; }
    int BrokerCursor() const { return brokerCursor_; }
    void SetBrokerCursor(int at) { brokerCursor_ = at; }
    int WeaponCursor() const { return weaponCursor_; }
    int SetCursor() const { return setCursor_; }
    int Quantity(int set) const { return set >= 0 && set < 4 ? quantity_[size_t(set)] : 0; }
    void SetQuantity(int set, int q) { quantity_[size_t(set & 3)] = uint16_t(q); }
    bool ShowsAlternative() const { return showAlternative_; }
    const BrokerEntry& Entry(int i) const { return entries_[size_t(i)]; }
    // The weapon under the weapon cursor (0 none).
    int SelectedWeapon() const;
    ov::ui::UIPlayer* Layout(int step) const { return layouts_[size_t(step)]; }

private:
    void BuildUI();
    void ShowBrokerPanels();
    void ShowBrokerInfo();
    void ShowWeaponList();
    void ShowWeaponDetail();
    void ShowPurchase();
    void OpenConfirm();
    void ExecutePurchase();
    void CloseQuantity();
    const BrokerEntry* CursorEntry() const;
    const BrokerOffer* CursorOffer() const;
    static void OnBrokerLayout(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void OnWeaponLayout(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void OnWeaponList(int event, int a, int b, void* data);
    static void OnQuantityLayout(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);
    static void OnSetList(int event, int a, int b, void* data);
    static void OnConfirmLayout(int event, ov::ui::UIPlayer* player, uint32_t bits, void* data);

    std::array<BrokerEntry, kBrokerEntries> entries_{};
    // By step: broker selection, weapon list, quantity panel, confirmation.
    std::array<ov::ui::UIPlayer*, 4> layouts_{};
    std::unique_ptr<ov::app::CFooterUtil> footer_;
    Step step_ = STEP_BROKERS;
    bool finished_ = false;
    bool showAlternative_ = false;
    bool quantityHeld_ = false;
    std::array<uint16_t, 4> quantity_{};
    int brokerCursor_ = 0;
    int weaponCursor_ = 0;
    int setCursor_ = 0;
};

} // namespace ov::home
