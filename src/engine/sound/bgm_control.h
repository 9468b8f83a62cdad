// A stream controller: the music controller (source index 0, streams loop)
// or the voice controller (source index 1, streams play once). Each holds
// two Ogg sources; music plays from the first, voices from the second.
#pragma once

#include <memory>
#include <string>

#include "engine/sound/ogg_decoder.h"
#include "host/dsound/dsound.h"

namespace ov::sound {

class CBGMControl
{
public:
    CBGMControl(HWND window, IDirectSound8* device, int sourceIndex);
    virtual ~CBGMControl();
    CBGMControl(const CBGMControl&) = delete;
    CBGMControl& operator=(const CBGMControl&) = delete;

    // False without a device or when the file cannot be read; otherwise
    // true, also when the stream fails to start (then it is logged and the
    // controller is left not playing).
    bool Play(const std::string& path, int level, bool secondSource);
    bool Stop();
    // Volume of the stream on the first source; false when there is none,
    // and before any music stream was ever started in the process.
    bool SetVolume(int level);

    bool IsPlaying() const { return m_playing; }
    // The stream of the controller's own source, null when none runs.
    StreamContext* GetStream() const;

private:
    HWND m_window;
    IDirectSound8* m_device;
    int m_sourceIndex;
    std::unique_ptr<COggData> m_sources[2];
    bool m_playing = false;
};

}  // namespace ov::sound
