// sndgen: writes the demo data's sounds and movie from synthesised tones
// and noise, so the data root needs no recorded material.
//   sndgen effect <n> <out.ogg>     effect n (1-47): a short tone or noise burst
//   sndgen music <out.ogg> <sec> [n] looping music piece n (1 the title's, the
//                                   default; 2, 3, 11, 12, 13), 44,100 Hz stereo
//   sndgen voice <out.ogg>          a short voice-like sweep, 22,050 Hz mono
//   sndgen movie <out.mpg> <sec> [<picture>...]
//                                   MPEG-1 video with an MP2 tone: the
//                                   pictures in turn, or colour bars
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "sndgen.h"
#include "tool_args.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// A small deterministic noise source (the same bytes on every build).
struct Noise
{
    uint32_t state;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>((state >> 8) & 0xFFFF) / 32768.0f - 1.0f;
    }
};

Pcm MakeEffect(int n)
{
    Pcm pcm;
    pcm.channels = (n % 2) ? 2 : 1;
    pcm.rate = (n % 2) ? 44100 : 22050;
    const double seconds = 0.08 + 0.02 * (n % 8);
    const size_t frames = static_cast<size_t>(seconds * pcm.rate);
    const double base = 220.0 * std::pow(2.0, (n % 24) / 12.0);
    Noise noise{static_cast<uint32_t>(n) * 7919u};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / pcm.rate;
        const double envelope = std::exp(-4.0 * t / seconds);
        float v;
        if (n % 5 == 0)
            v = static_cast<float>(0.5 * envelope) * noise.Next();
        else
            v = static_cast<float>(0.5 * envelope * std::sin(2 * PI * base * t * (1.0 + 0.3 * t)));
        for (int c = 0; c < pcm.channels; ++c)
            pcm.samples.push_back(c == 0 ? v : v * 0.8f);
    }
    return pcm;
}

// The demo's music: a progression of four chords a bar in each piece, on a
// tempo of its own. Piece 1 plays at the title; the others at the home base
// (2), in the story (3), over the results (11), a victory (12) and a defeat (13).
struct MusicPiece
{
    int number;
    double barSeconds;
    double chords[4][3]; // Hz
};
constexpr MusicPiece kMusic[] = {
    {1, 0.75, {{261.6, 329.6, 392.0}, {220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}}},
    {2, 1.2, {{196.0, 246.9, 293.7}, {164.8, 196.0, 246.9}, {130.8, 164.8, 196.0}, {146.8, 185.0, 220.0}}},
    {3, 1.5, {{220.0, 261.6, 329.6}, {174.6, 220.0, 261.6}, {196.0, 233.1, 293.7}, {164.8, 207.7, 246.9}}},
    {11, 1.0, {{174.6, 220.0, 261.6}, {196.0, 246.9, 293.7}, {220.0, 261.6, 329.6}, {261.6, 329.6, 392.0}}},
    {12, 0.6, {{261.6, 329.6, 392.0}, {293.7, 370.0, 440.0}, {329.6, 392.0, 493.9}, {392.0, 493.9, 587.3}}},
    {13, 1.8, {{220.0, 261.6, 329.6}, {196.0, 233.1, 293.7}, {174.6, 207.7, 261.6}, {164.8, 207.7, 246.9}}},
};

const MusicPiece* FindMusic(int number)
{
    for (const MusicPiece& m : kMusic)
        if (m.number == number)
            return &m;
    return nullptr;
}

Pcm MakeMusic(const MusicPiece& piece, double seconds)
{
    Pcm pcm{2, 44100, {}};
    const size_t frames = static_cast<size_t>(seconds * pcm.rate);
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / pcm.rate;
        const auto& chord = piece.chords[static_cast<size_t>(t / piece.barSeconds) % 4];
        double l = 0, r = 0;
        for (int k = 0; k < 3; ++k) {
            const double s = std::sin(2 * PI * chord[k] * t);
            l += s * (k == 2 ? 0.6 : 1.0);
            r += s * (k == 0 ? 0.6 : 1.0);
        }
        pcm.samples.push_back(static_cast<float>(0.15 * l));
        pcm.samples.push_back(static_cast<float>(0.15 * r));
    }
    return pcm;
}

Pcm MakeVoice()
{
    Pcm pcm{1, 22050, {}};
    const size_t frames = pcm.rate; // one second
    double phase = 0;
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / pcm.rate;
        const double pitch = 140.0 + 60.0 * std::sin(2 * PI * 3 * t);
        phase += 2 * PI * pitch / pcm.rate;
        const double syllable = 0.5 + 0.5 * std::sin(2 * PI * 4 * t);
        pcm.samples.push_back(
            static_cast<float>(0.4 * syllable * (std::sin(phase) + 0.3 * std::sin(3 * phase))));
    }
    return pcm;
}

constexpr char kToolUsage[] = "usage: sndgen effect <n> <out.ogg> | music <out.ogg> <seconds> [<piece>] | voice <out.ogg> | movie <out.mpg> <seconds> [<picture>...]\n";

int Usage()
{
    return ToolUsageError(kToolUsage);
}

} // namespace

int main(int argc, char** argv)
{
    if (ToolAsksHelp(argc, argv))
        return ToolShowHelp(kToolUsage);
    if (argc < 3)
        return Usage();
    const std::string kind = argv[1];
    if (kind == "effect" && argc == 4) {
        int n = std::atoi(argv[2]);
        if (n < 1 || n > 47)
            return Usage();
        return WriteOggVorbis(argv[3], MakeEffect(n), static_cast<uint32_t>(n)) ? 0 : 1;
    }
    if (kind == "music" && (argc == 4 || argc == 5)) {
        const int number = argc == 5 ? std::atoi(argv[4]) : 1;
        const MusicPiece* piece = FindMusic(number);
        if (!piece)
            return Usage();
        return WriteOggVorbis(argv[2], MakeMusic(*piece, std::atof(argv[3])), 1000 + uint32_t(number) - 1) ? 0 : 1;
    }
    if (kind == "voice" && argc == 3)
        return WriteOggVorbis(argv[2], MakeVoice(), 2000) ? 0 : 1;
    if (kind == "movie" && argc >= 4) {
        const double seconds = std::atof(argv[3]);
        if (!(seconds > 0))
            return Usage();
        return WriteMovie(argv[2], seconds, std::vector<std::string>(argv + 4, argv + argc)) ? 0 : 1;
    }
    return Usage();
}
