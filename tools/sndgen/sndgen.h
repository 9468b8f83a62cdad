// Encoders of the sound generator.
#pragma once

#include <cstdint>
#include <string>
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
// A short MPEG-1 movie with a tone in MP2: the pictures (QVA or image files)
// in turn, or moving colour bars without any.
bool WriteMovie(const char* path, double seconds, const std::vector<std::string>& pictures);
