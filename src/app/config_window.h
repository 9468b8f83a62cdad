// GWinConfig: the options window. Four tabs of rows, each row a choice whose
// index is written straight into GameOptions (so volumes change while the
// player browses); "設定完了" saves SYSTEM.SAV and closes, "キャンセル" puts
// back the options as they were when the window opened.
#pragma once

#include "app/footer_util.h"
#include "app/game_options.h"
#include "app/gwindow.h"
#include "app/system_data_service.h"

#include <array>
#include <cstdint>
#include <memory>

namespace ov::ui { class UIPlayer; }

namespace ov::app {

constexpr int CONFIG_TABS = 4;
constexpr int CONFIG_WINDOW_TAB = 0, CONFIG_SLG_TAB = 1, CONFIG_BATTLE_TAB = 2, CONFIG_SYSTEM_TAB = 3;
constexpr int CONFIG_VOLUME_CHOICES = 20;
constexpr int CONFIG_TAB_BAR = 4;

// The sound options into the sound front: volumes, voices on or off.
void ApplySoundOptions();
// The map-display options into the game document.
void ApplyMapDisplayOptions();

using ConfigCloseCallback = void (*)(int value, void* data);

class GWinConfig : public GWindow
{
public:
    GWinConfig() : GWindow(0, 0, 0, 0) {}
    ~GWinConfig() override;

    int ProcessPad() override;
    void FrameWork(uint32_t time) override;
    void Open(int mode) override { (void)mode, Build(); }
    void OnChildNotify(int, int) override {}
    void OnCreate() override { Reset(); }
    void OnPCFooterCallback(void* menu, int result, int action, int first, int second) override;

    void Reset();
    void Build();
    void ReleaseLayouts();
    void SetCloseCallback(ConfigCloseCallback callback, void* data)
    {
        closeCallback_ = callback, closeData_ = data;
    }

    // Tabs, rows and values, as the layouts' lists drive them.
    void SelectTab(int tab);
    int GetCurrentTab() const { return tab_; }
    void SelectRow(int row);
    int GetCurrentRow() const { return row_; }
    int RowCount(int tab) const;
    // The current row's value + delta (volumes limited, others wrapped).
    void StepItem(int delta);
    // A left click at a point of the virtual screen on a value's arrow steps it.
    void ClickArrows(float x, float y);
    // Decide on the current row: two-value rows flip; volume rows do nothing.
    void DecideRow();
    int ItemValue(int tab, int row) const;
    void StoreItems();
    void RestoreOptions();
    void StartSave();
    void CloseWindow();

    bool IsClosed() const { return closed_; }
    // Layouts 0-3 the tabs, 4 the tab bar, 5 the screen adjustment.
    ov::ui::UIPlayer* GetLayout(int i) const { return i >= 0 && i < 6 ? layouts_[static_cast<size_t>(i)] : nullptr; }
    bool IsSaving() const { return saving_; }

    // One option row (defined with the table of rows).
    struct Item;

private:
    static void OnTabListEvent(int event, int a, int b, void* data);
    static void OnRowListEvent(int event, int a, int b, void* data);
    static const Item* FindItem(int tab, int row);
    int& Value(int tab, int row);
    void LoadItems();
    void ShowValues();
    void Closed();

    std::array<ov::ui::UIPlayer*, 6> layouts_{};
    std::array<uint8_t, GAME_OPTIONS_BYTES> saved_{};
    bool closed_ = true;
    bool closing_ = false;
    bool saving_ = false;
    bool itemsLoaded_ = false;
    int tab_ = 0;
    int row_ = 0;
    std::array<std::array<int, 8>, CONFIG_TABS> values_{};
    ConfigCloseCallback closeCallback_ = nullptr;
    void* closeData_ = nullptr;
    std::unique_ptr<CFooterUtil> footer_;
    SaveDataRequest request_;
};

}  // namespace ov::app
