// The console port's platform calls, one header per service. Most mirror a
// console or window-system service, do nothing here and return the fixed value
// their callers rely on. This header gathers them for code that uses several;
// the message calls are in system/p_message.h.
#pragma once

#include "platform/p_battle_view_calls.h"
#include "platform/p_gl_calls.h"
#include "platform/p_random.h"
#include "platform/p_savedata_status.h"
#include "platform/p_text_calls.h"
#include "platform/p_text_engine.h"
#include "system/p_sync.h"
#include "system/p_system_queries.h"
#include "system/p_window_calls.h"

namespace ov::platform {


}  // namespace ov::platform
