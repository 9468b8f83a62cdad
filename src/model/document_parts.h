// Every part of the game document, for the code that works on them, and the
// document's own state (services, load problems, the event state).
#pragma once

#include "model/base_table.h"
#include "model/corps_deploy.h"
#include "model/corps_state.h"
#include "model/document_services.h"
#include "model/document_tables.h"
#include "model/game_document.h"
#include "model/game_events.h"
#include "model/hex_map.h"
#include "model/model_log.h"
#include "model/scenario_state.h"
#include "model/sides_troops.h"
#include "model/turn_state.h"

#include <memory>
#include <string>
#include <vector>

namespace ov::model {

// The state the document keeps itself.
struct DocumentCore
{
    DocumentServices services_;
    LoadProblems problems_;
    std::vector<std::string> missing_;
    int mapLoaderValue_ = -1;
    uint8_t ready_ = 0;
};

} // namespace ov::model
