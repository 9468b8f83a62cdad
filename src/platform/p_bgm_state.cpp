/*
 * Polls the music stream for the scripts: each p_bgm_is_ question calls the registered query
 * afresh through State, so two questions in a row may see two different states.
 */
#include "platform/p_bgm_state.h"

#include <atomic>

namespace ov::platform {

namespace {
std::atomic<BgmStreamQuery> g_query{nullptr};

int State()
{
    // Loaded once, so the null test and the call use the same pointer even if another thread
    // stores a new query in between.
    BgmStreamQuery q = g_query.load();
    return q ? q() : BGM_STREAM_STOPPED;
}
} // namespace

void SetBgmStreamQuery(BgmStreamQuery query)
{
    g_query.store(query);
}

int p_bgm_is_playing()
{
    return State() == BGM_STREAM_PLAYING ? 1 : 0;
}

int p_bgm_is_starting()
{
    return State() == BGM_STREAM_STARTING ? 1 : 0;
}

int p_bgm_is_stopped()
{
    return State() == BGM_STREAM_STOPPED ? 1 : 0;
}

int p_stream_play(int, int, StreamEndCallback)
{
    return -1;
}

}  // namespace ov::platform
