// Encoders of the sound generator.
#pragma once

#include <cstdint>
#include <vector>

// Interleaved float samples in -1..1.
struct Pcm
{
    int channels;
    long rate;
    std::vector<float> samples;
};

// Ogg Vorbis through libvorbisenc; `serial` fixes the stream's serial number
// so that the output is the same on every build.
bool WriteOggVorbis(const char* path, const Pcm& pcm, uint32_t serial);
// A short MPEG-1 movie: moving colour bars and a tone in MP2.
bool WriteMovie(const char* path, double seconds);
