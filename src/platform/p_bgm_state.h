// The state of the music stream as the story scripts wait on it, and the
// stream slots of the sound front.
//
// The music stream reports its state through a registered query (the sound
// link registers one when there is a device); without one there is no
// stream, so nothing is starting or playing and the music counts as stopped.
#pragma once

namespace ov::platform {

// 0 stopped, 1 starting, 2 playing.
enum BgmStreamState
{
    BGM_STREAM_STOPPED = 0,
    BGM_STREAM_STARTING = 1,
    BGM_STREAM_PLAYING = 2,
};
using BgmStreamQuery = int (*)();
void SetBgmStreamQuery(BgmStreamQuery query);

int p_bgm_is_playing();
int p_bgm_is_starting();
int p_bgm_is_stopped();

// Plays entry `entry` on stream slot `slot` and calls `done` at its end; 0
// when the slot is active. No stream slot exists on this platform: every
// request is refused with -1 and no callback comes.
using StreamEndCallback = void (*)();
int p_stream_play(int slot, int entry, StreamEndCallback done);

}  // namespace ov::platform
