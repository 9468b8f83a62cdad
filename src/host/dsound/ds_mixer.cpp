// Software mixing of the playing buffers into the 44,100 Hz stereo output:
// linear resampling by the buffer's frequency, Q16 gains from the volume and
// pan in hundredths of a decibel, 32-bit accumulation clamped to 16 bits.
#include "host/dsound/ds_mixer.h"
#include "host/base/le_bytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ov::host {

// Adds the playing buffers together into one block of stereo output. StartLocked and StopLocked
// keep the list of playing buffers, and MixLocked walks it, reading frames through SampleAt,
// scaling them by the gains computed here and advancing each buffer's position, so that the next
// block continues where this one ended. Those three change shared state and expect the caller to
// hold the mixer's lock.
int32_t DsAttenuationToGain(LONG hundredthsDb)
{
    if (hundredthsDb <= DSBVOLUME_MIN)
        return 0;
    if (hundredthsDb >= 0)
        return 65536;
    // Amplitude falls tenfold per 20 dB, hence the divisor 2000: -600 gives 65536 * 10^-0.3 =
    // 32846, about half.
    return static_cast<int32_t>(std::lround(65536.0 * std::pow(10.0, hundredthsDb / 2000.0)));
}

namespace dsound_detail {

namespace {

// One channel's sample at `frame`, widened to signed 16-bit range.
int32_t SampleAt(const BufferState& s, size_t frame, int channel)
{
    const uint8_t* p = s.data->data() + frame * s.format.nBlockAlign;
    // A mono buffer answers channel 1 with its only channel, so it sounds on both sides.
    int ch = std::min<int>(channel, s.format.nChannels - 1);
    // Eight-bit samples are unsigned around 128: 0 becomes -32768 and 255 becomes 32512.
    if (s.format.wBitsPerSample == 8)
        return (static_cast<int32_t>(p[ch]) - 128) * 256;
    const uint8_t* q = p + ch * 2;
    return ov::LoadI16(q);
}

} // namespace

void Mixer::StartLocked(const std::shared_ptr<BufferState>& state)
{
    state->playing = true;
    // A second entry would mix the buffer twice and advance its position twice per block.
    if (std::find(playing.begin(), playing.end(), state) == playing.end())
        playing.push_back(state);
}

void Mixer::StopLocked(BufferState* state)
{
    state->playing = false;
    std::erase_if(playing, [state](const std::shared_ptr<BufferState>& p) { return p.get() == state; });
}

void Mixer::MixLocked(int16_t* out, size_t frames)
{
    m_accumulator.assign(frames * 2, 0);
    for (size_t b = 0; b < playing.size();) {
        BufferState& s = *playing[b];
        const size_t total = s.FrameCount();
        // Without frames there is nothing to read and `end` would be a zero divisor. After the
        // erase `b` already names the next buffer.
        if (total == 0) {
            s.playing = false;
            playing.erase(playing.begin() + static_cast<std::ptrdiff_t>(b));
            continue;
        }
        const uint64_t rate = s.frequency ? s.frequency : s.format.nSamplesPerSec;
        // Source frames per output frame in 32.32: 22,050 Hz gives 0x80000000, half a frame.
        const uint64_t step = (rate << 32) / DS_OUTPUT_RATE;
        const int64_t gain = DsAttenuationToGain(s.volume);
        int64_t left = gain, right = gain;
        // Panning only attenuates the opposite side; the near side keeps the volume's gain.
        if (s.pan > 0)
            left = (left * DsAttenuationToGain(-s.pan)) >> 16;
        else if (s.pan < 0)
            right = (right * DsAttenuationToGain(s.pan)) >> 16;

        bool ended = false;
        const uint64_t end = static_cast<uint64_t>(total) << 32;
        if (s.position >= end)
            s.position = s.looping ? s.position % end : 0;
        for (size_t i = 0; i < frames; ++i) {
            const size_t frame = static_cast<size_t>(s.position >> 32);
            const int32_t phase = static_cast<int32_t>((s.position >> 16) & 0xFFFF);
            int32_t l = SampleAt(s, frame, 0);
            int32_t r = SampleAt(s, frame, 1);
            if (phase != 0) {
                size_t next = frame + 1;
                if (next >= total)
                    next = s.looping ? 0 : frame;
                l += ((SampleAt(s, next, 0) - l) * phase) >> 16;
                r += ((SampleAt(s, next, 1) - r) * phase) >> 16;
            }
            m_accumulator[2 * i] += static_cast<int32_t>((l * left) >> 16);
            m_accumulator[2 * i + 1] += static_cast<int32_t>((r * right) >> 16);
            s.position += step;
            if (s.position >= end) {
                if (s.looping) {
                    // The remainder keeps the overshoot and its fraction, so the loop stays in
                    // pitch even when one step spans a very short buffer.
                    s.position %= end;
                } else {
                    // A buffer that plays once stops at its end and rewinds,
                    // so that a later Play starts it from the beginning.
                    s.position = 0;
                    ended = true;
                    break;
                }
            }
        }
        if (ended) {
            s.playing = false;
            playing.erase(playing.begin() + static_cast<std::ptrdiff_t>(b));
        } else {
            ++b;
        }
    }
    for (size_t i = 0; i < frames * 2; ++i)
        out[i] = static_cast<int16_t>(std::clamp(m_accumulator[i], -32768, 32767));
}

} // namespace dsound_detail

}  // namespace ov::host
