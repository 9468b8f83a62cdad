// Music and voice controllers over the stream workers.
#include "engine/sound/bgm_control.h"

#include <atomic>
#include <cstdio>

#include "engine/sound/sound_stream.h"
#include "host/base/log.h"

namespace ov::sound {

namespace {

// Set once any stream of a first source has started in the process.
std::atomic<bool> g_firstSourceStarted{false};

bool StreamOpenNop(void*)
{
    return true;
}
void StreamCloseNop(void*) {}

} // namespace

CBGMControl::CBGMControl(HWND window, IDirectSound8* device, int sourceIndex)
    : m_window(window), m_device(device), m_sourceIndex(sourceIndex)
{
    m_sources[0] = std::make_unique<COggData>();
    m_sources[1] = std::make_unique<COggData>();
}

CBGMControl::~CBGMControl()
{
    if (m_playing)
        Stop();
    // A source still holding a stream stops it when deleted.
    m_sources[0].reset();
    m_sources[1].reset();
}

StreamContext* CBGMControl::GetStream() const
{
    return m_sources[m_sourceIndex]->GetStream();
}

bool CBGMControl::Play(const std::string& path, int level, bool secondSource)
{
    if (!m_device)
        return false;
    if (m_playing)
        Stop();
    COggData* source = m_sources[secondSource ? 1 : 0].get();
    // A stream of this source that ended by itself is let go before the
    // source is reloaded.
    if (source->GetStream()) {
        StopStream(source->GetStream());
        source->ForgetStream();
    }
    if (!source->LoadFile(path)) {
        ov::Log(ov::LogLevel::Error, "sound", "cannot read %s", path.c_str());
        return false;
    }
    StreamContext* context = nullptr;
    if (!StartStream(StreamOpenNop, StreamCloseNop, COggData::ReadCallback, COggData::RewindCallback, source,
                     m_window, m_device, &context, level, secondSource)) {
        ov::Log(ov::LogLevel::Error, "sound", "%s did not start; nothing plays", path.c_str());
        return true;
    }
    source->SetStream(context);
    if (!secondSource)
        g_firstSourceStarted = true;
    m_playing = true;
    SetVolume(level);
    return true;
}

bool CBGMControl::Stop()
{
    COggData* source = m_sources[m_sourceIndex].get();
    if (StreamContext* context = source->GetStream()) {
        StopStream(context);
        source->ForgetStream();
    }
    m_playing = false;
    return true;
}

bool CBGMControl::SetVolume(int level)
{
    if (!g_firstSourceStarted)
        return false;
    StreamContext* context = m_sources[0]->GetStream();
    if (!context)
        return false;
    return SetStreamVolume(context, level);
}

}  // namespace ov::sound
