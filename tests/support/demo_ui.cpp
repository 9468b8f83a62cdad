/*
 * Readies the demo UI for screen tests: the data root is set before the texts are loaded, and
 * texts already present are not read again.
 */
#include "demo_ui.h"

#include "engine/core/data_file.h"
#include "engine/ui/font_registry.h"
#include "engine/ui/text_table.h"
#include "engine/ui/ui_player_mgr.h"

using namespace ov::ui;
using namespace ov::core;

void LoadDemoSystemTexts()
{
    if (!GetTextDataMgr())
        CreateTextDataMgr();
    if (!GetTextDataMgr()->GetHead())
        LoadTextTableFile("/MES/SYS.DAT", "MES/SYS.DAT");
}

void PrepareDemoScreen()
{
    SetDataRoot(OSTREVAN_BINARY_DIR "/windowsroot");
    CreateUIPlayerMgr();
    LoadDemoSystemTexts();
    RegisterUIFonts();
}
