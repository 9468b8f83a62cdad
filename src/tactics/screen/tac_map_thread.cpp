// The battle's engine window and map command thread.
#include "tactics/screen/tac_map_thread.h"

#include "app/win_app.h"
#include "model/corps_deploy.h"
#include "model/troop_supply_notice.h"
#include "rules/framework/engine_window.h"
#include "rules/mapwin/map_win.h"
#include "rules/turn/turn_game.h"
#include "tactics/screen/tac_human_port.h"

using namespace ov::app;


using ov::rules::App;
using ov::rules::KVORMainWindow;
using ov::rules::KVORMapWin;

namespace ov::tactics {

TacMapThread::TacMapThread(ov::model::KVORDocument& doc)
{
    if (GetAppWindow() == 0 || App.m_mainwin)
        return;
    screen_ = std::make_unique<ov::rules::MapWinScreen>();
    // The thread's notes to the screen stand-in are not kept.
    screen_->sink = [](const std::string&) {};
    // The command letter has no first value: the move's.
    screen_->code = 100;
    engine_ = new KVORMainWindow();
    previousAppWindow_ = App.appWindow;
    App.appWindow = GetAppWindow();
    App.m_mainwin = engine_;
    engine_->setSubWindow(new KVORMapWin(doc, *screen_));
    KVORMapWin::handlerLock = &MapCommandHandlerLock();
    // The corps' app commands (a lost character's sound and voice line, a
    // sortie's notices) go to the main window like the rules' own messages,
    // and from there to this screen.
    KVORMainWindow* engine = engine_;
    ov::model::SetCorpsAppCommandSender([engine](int command, uintptr_t first, uintptr_t second) {
        engine->sendMessage(uint32_t(command), WPARAM(first), LPARAM(second));
    });
    // A troop its side cannot pay to resupply: the rules' threads ask the
    // application window for the notice (system message 24) and wait for
    // this screen's warning to close. Named on the main thread, so a notice
    // asked there is shown and never waited for.
    ov::model::SetSupplyNoticeWindow(App.appWindow);
}

TacMapThread::~TacMapThread()
{
    if (!engine_)
        return;
    // No notice is answered from here on: a thread still waiting for one gives up.
    ov::model::SetSupplyNoticeWindow(0);
    Stop();
    ov::model::SetCorpsAppCommandSender(nullptr);
    KVORMapWin::handlerLock = nullptr;
    KVORMapWin::startEventSlot = nullptr;
    if (App.m_mainwin == engine_)
        App.m_mainwin = nullptr;
    App.appWindow = previousAppWindow_;
    delete engine_;
    engine_ = nullptr;
}

void TacMapThread::Attach(ov::model::KVORDocument& doc, ov::rules::TurnGame& game)
{
    if (!engine_)
        return;
    engine_->attachGame(&doc, &game);
    KVORMainWindow* engine = engine_;
    game.setThreadSetup([engine](ov::rules::KVORGameMainThread& t) {
        t.setMapThreadStart([engine](ov::model::zqCEvent& ready) {
            KVORMapWin::startEventSlot = &ready;
            return engine->startMapThread();
        });
    });
}

void TacMapThread::SetEventHooks(std::function<void(int, int, int, int, int)> trigger,
                                 std::function<void()> tutorialStep)
{
    if (!screen_)
        return;
    screen_->trigger = std::move(trigger);
    screen_->tutorialStep = std::move(tutorialStep);
}

void TacMapThread::SetCommandLetter(int letter)
{
    if (screen_)
        screen_->code.store(letter);
}

int TacMapThread::CommandLetter() const
{
    return screen_ ? screen_->code.load() : 100;
}

void TacMapThread::SetHexCommandHooks(std::function<void(int, int, int, int, int)> show,
                                      std::function<void(int, int)> remember)
{
    if (!screen_)
        return;
    screen_->hexCommand = std::move(show);
    screen_->rememberLand = std::move(remember);
}

void TacMapThread::Stop()
{
    if (!engine_)
        return;
    // The thread may sit in a send to this thread: the shutdown runs those.
    engine_->shutdownMapThread(1);
    engine_->attachGame(nullptr, nullptr);
}

}  // namespace ov::tactics
