#include "app/document_link.h"

#include "app/app_log.h"
#include "app/standin_main_window.h"
#include "model/game_document.h"

using ov::model::GetGameDocument;
using ov::model::KVORDocument;
using ov::model::SetGameDocument;

void CreateGameSingletons()
{
    if (!GetGameDocument()) {
        auto* doc = new KVORDocument();
        SetGameDocument(doc);
        if (!doc->initialize())
            AppLog("game document: its tables did not load completely");
        doc->buildWeaponCatalog(0, true);
        doc->sortCatalogList(0, false);
        if (!GetAppMainWin())
            SetAppMainWin(new KVORMainWindow());
    }
}

void DeleteGameSingletons()
{
    if (KVORDocument* doc = GetGameDocument()) {
        SetGameDocument(nullptr);
        delete doc;
    }
    delete GetAppMainWin();
    SetAppMainWin(nullptr);
}

bool HasGameDocument()
{
    return GetGameDocument() != nullptr;
}
