// A tactical screen on the demo map, set up as far as the running battle
// (load state 3) without its turn thread, and a worker that sends it
// messages through the message emulation the way the rules' threads do.
// Its map window, stack popup and forecast are the test-local fakes unless
// BeforeScreen registers real ones.
#pragma once

#include "app/document_link.h"
#include "app/window_maker.h"
#include "engine/core/data_file.h"
#include "model/data_access.h"
#include "model/document_event.h"
#include "model/game_document.h"
#include "system/p_message.h"
#include "tactics/screen/tactics_screen.h"
#include "tactics/standin/tac_child_windows.h"

#include "support/tac_fake_children.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace tactest {

inline ov::tactics::GMainWinTactics* g_screen = nullptr;
inline std::atomic<int> g_lastResult{-9};

inline LRESULT ScreenProc(int window, UINT message, WPARAM a, LPARAM b)
{
    const int r = g_screen ? g_screen->OnMessage(window, message, a, b) : 0;
    g_lastResult = r;
    return r;
}

inline std::string DataRoot()
{
    return std::string(OSTREVAN_BINARY_DIR) + "/windowsroot";
}

struct TacScreenFixture : ::testing::Test
{
    // Ids made missing before the screen builds its children.
    virtual std::vector<int> MissingChildren() const { return {}; }
    // Runs after the document exists and before the screen is made.
    virtual void BeforeScreen() {}

    void SetUp() override
    {
        ov::core::SetDataRoot(DataRoot().c_str());
        ov::model::SetModelDataRoot(DataRoot());
        ov::tactics::ResetTacticsChildCreators();
        RegisterFakeTacticsChildren();
        for (int id : MissingChildren())
            ov::tactics::SetTacticsChildMissing(id, true);
        ov::tactics::GMainWinTacticsBase::SetScenarioName("MAP2.JQM");
        ov::app::CreateGameSingletons();
        BeforeScreen();
        ov::system::p_message_init();
        window = ov::system::p_create_window(ScreenProc);
        screen = std::make_unique<ov::tactics::GMainWinTactics>(1920, 1080);
        g_screen = screen.get();
        screen->OnCreate();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (screen->GetLoadState() < ov::tactics::TAC_LOAD_SET_UP && std::chrono::steady_clock::now() < until) {
            screen->FrameWork(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_EQ(screen->GetLoadState(), ov::tactics::TAC_LOAD_SET_UP);
    }
    void TearDown() override
    {
        g_screen = nullptr;
        screen.reset();
        ov::system::p_destroy_window(window);
        ov::app::DeleteGameSingletons();
        ov::tactics::ResetTacticsChildCreators();
        ov::tactics::GMainWinTacticsBase::SetScenarioName(nullptr);
    }

    // Runs body on a worker thread while this thread dispatches what it sends.
    void OnWorker(const std::function<void()>& body)
    {
        std::atomic<bool> done{false};
        std::thread t([&] {
            body();
            done = true;
        });
        while (!done) {
            ov::system::PMessage m{};
            while (ov::system::p_peek_message(&m, window, 0, 0, 1))
                ov::system::p_dispatch_message(&m);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        t.join();
    }

    // A send from the worker: returns once the screen has run the message,
    // with the screen's result.
    int Send(uint32_t message, uintptr_t a, intptr_t b)
    {
        g_lastResult = -9;
        ov::system::p_send_message(window, message, a, b);
        return g_lastResult.load();
    }

    template <class T> T* Child(int id) { return dynamic_cast<T*>(screen->FindChild(id)); }

    std::unique_ptr<ov::tactics::GMainWinTactics> screen;
    int window = 0;
};

} // namespace tactest
