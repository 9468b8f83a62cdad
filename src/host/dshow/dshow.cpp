// The movie graph over FFmpeg (libavformat, libavcodec, libswscale,
// libswresample). Decoding runs on the thread that waits for completion,
// which is the main thread during a movie: pictures reach the draw device
// there, and no decoder state is shared with another thread.
//
// The FFmpeg libraries are opened with a graph's file and closed with the
// last graph, not kept by the program: with the codec, network and font
// libraries they bring they are about 26 MB resident, which the program
// needs only while a movie plays (the opening movie plays before the title).
// A library that cannot be opened fails the movie like an undecodable file.
#include "host/dshow/dshow.h"
#include "host/base/log.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace ov::host {

namespace dshow_detail {

// The FFmpeg functions the graph calls, by library.
#define OV_FFMPEG_CALLS(X)                                                                                    \
    X(avutil, av_frame_alloc)                                                                                  \
    X(avutil, av_frame_free)                                                                                   \
    X(avutil, av_frame_unref)                                                                                  \
    X(avutil, av_channel_layout_default)                                                                       \
    X(avcodec, avcodec_find_decoder)                                                                           \
    X(avcodec, avcodec_alloc_context3)                                                                         \
    X(avcodec, avcodec_parameters_to_context)                                                                  \
    X(avcodec, avcodec_open2)                                                                                  \
    X(avcodec, avcodec_free_context)                                                                           \
    X(avcodec, avcodec_send_packet)                                                                            \
    X(avcodec, avcodec_receive_frame)                                                                          \
    X(avcodec, av_packet_alloc)                                                                                \
    X(avcodec, av_packet_free)                                                                                 \
    X(avcodec, av_packet_unref)                                                                                \
    X(avformat, avformat_open_input)                                                                           \
    X(avformat, avformat_find_stream_info)                                                                     \
    X(avformat, av_find_best_stream)                                                                           \
    X(avformat, av_read_frame)                                                                                 \
    X(avformat, avformat_close_input)                                                                          \
    X(swresample, swr_alloc_set_opts2)                                                                         \
    X(swresample, swr_init)                                                                                    \
    X(swresample, swr_free)                                                                                    \
    X(swresample, swr_get_out_samples)                                                                         \
    X(swresample, swr_convert)                                                                                 \
    X(swscale, sws_getCachedContext)                                                                           \
    X(swscale, sws_scale)                                                                                      \
    X(swscale, sws_freeContext)

// One pointer per function in the list above, named after the function, so a call reads
// ff->av_frame_alloc(). Adding a function to the list both declares and resolves it.
struct FFmpeg
{
// The type comes from the header's declaration, so a call with wrong arguments fails to compile.
// The leading :: names the global function rather than the member being declared.
#define OV_FFMPEG_POINTER(lib, name) decltype(&::name) name = nullptr;
    OV_FFMPEG_CALLS(OV_FFMPEG_POINTER)
#undef OV_FFMPEG_POINTER
};

// The library name is quoted as written, while AV_STRINGIFY expands the version macro first:
// avutil with a major version of 58 gives "libavutil.so.58".
#define OV_SONAME(lib, major) "lib" #lib ".so." AV_STRINGIFY(major)

// Under the leak checker the libraries stay loaded once opened: what their
// initialisers allocate and keep would be reported as leaked from an
// unloaded module.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kKeepLoaded = RTLD_NODELETE;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Non-zero also makes MovieLibrariesStayLoaded() return true.
constexpr int kKeepLoaded = RTLD_NODELETE;
#else
constexpr int kKeepLoaded = 0;
#endif
#else
constexpr int kKeepLoaded = 0;
#endif

// The libraries, open while a graph holds them.
struct FFmpegLibraries
{
    // Guards users, calls and handles while libraries are opened or closed. Calls through the
    // table take no lock; a graph's own hold keeps the table filled.
    std::mutex lock;
    // Graphs holding the libraries. It becomes 1 only after every function is resolved, so a
    // failed attempt leaves it at 0 and the next graph tries afresh.
    int users = 0;
    FFmpeg calls;
    void* handles[5] = {};

    // Also used to undo a partial open, so empty handles are skipped. The caller must hold lock.
    void Close()
    {
        for (void*& h : handles) {
            if (h)
                dlclose(h);
            h = nullptr;
        }
        // Clears the pointers, which may now lead into unmapped code.
        calls = FFmpeg{};
    }
};

FFmpegLibraries g_ffmpeg;

// Opens the libraries the headers were built against (by their major
// version) for one more graph; null, with the reason logged, when one is
// missing or lacks a function.
const FFmpeg* AcquireFFmpeg()
{
    std::lock_guard<std::mutex> hold(g_ffmpeg.lock);
    // Later graphs share the table already filled, so only the first pays for loading.
    if (g_ffmpeg.users > 0) {
        g_ffmpeg.users++;
        return &g_ffmpeg.calls;
    }
    // handle refers to a slot in g_ffmpeg.handles, so each library is recorded as soon as it opens
    // and Close() can find it if a later one fails.
    struct Library
    {
        const char* soname;
        void*& handle;
    };
    Library avutil{OV_SONAME(avutil, LIBAVUTIL_VERSION_MAJOR), g_ffmpeg.handles[0]};
    Library swresample{OV_SONAME(swresample, LIBSWRESAMPLE_VERSION_MAJOR), g_ffmpeg.handles[1]};
    Library swscale{OV_SONAME(swscale, LIBSWSCALE_VERSION_MAJOR), g_ffmpeg.handles[2]};
    Library avcodec{OV_SONAME(avcodec, LIBAVCODEC_VERSION_MAJOR), g_ffmpeg.handles[3]};
    Library avformat{OV_SONAME(avformat, LIBAVFORMAT_VERSION_MAJOR), g_ffmpeg.handles[4]};
    // Libraries come before those that depend on them, so a missing one is reported under its own
    // name and not as a failed dependency of avformat.
    for (Library* lib : {&avutil, &swresample, &swscale, &avcodec, &avformat}) {
        // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a movie.
        // RTLD_LOCAL keeps the libraries' names out of the lookup for other modules.
        lib->handle = dlopen(lib->soname, RTLD_NOW | RTLD_LOCAL | kKeepLoaded);
        if (!lib->handle) {
            // dlerror clears its message when called and may return null, so it is called once and
            // the result kept.
            const char* why = dlerror();
            ov::Log(ov::LogLevel::Error, "movie", "cannot load %s: %s", lib->soname, why ? why : "");
            g_ffmpeg.Close();
            return nullptr;
        }
    }
    FFmpeg& calls = g_ffmpeg.calls;
// Expanded once per function. The return inside leaves AcquireFFmpeg itself at the first function
// not found, after everything opened so far is closed.
#define OV_FFMPEG_RESOLVE(lib, name)                                                                           \
    calls.name = reinterpret_cast<decltype(&::name)>(dlsym(lib.handle, #name));                               \
    if (!calls.name) {                                                                                         \
        ov::Log(ov::LogLevel::Error, "movie", "%s lacks %s", lib.soname, #name);                               \
        g_ffmpeg.Close();                                                                                      \
        return nullptr;                                                                                        \
    }
    OV_FFMPEG_CALLS(OV_FFMPEG_RESOLVE)
#undef OV_FFMPEG_RESOLVE
    g_ffmpeg.users = 1;
    return &calls;
}

// Closes the libraries with the last graph that holds them.
void ReleaseFFmpeg()
{
    std::lock_guard<std::mutex> hold(g_ffmpeg.lock);
    // Call once for each successful AcquireFFmpeg, after the last use of its table.
    if (--g_ffmpeg.users == 0)
        g_ffmpeg.Close();
}

#undef OV_SONAME

using Clock = std::chrono::steady_clock;

// Two seconds of 44,100 Hz stereo 16-bit sound, played as a ring.
constexpr DWORD AUDIO_RING_BYTES = 44100 * 4 * 2;

// The state of one movie. RenderFile fills the decoders, Run starts the clock, and repeated Step
// calls from WaitForCompletion decode and show pictures until complete is set. Nothing here is
// locked, so a graph must be used from one thread at a time.
struct Graph
{
    // Null until a file is opened.
    const FFmpeg* ff = nullptr;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // Stream numbers within the file; negative means no such stream.
    int videoIndex = -1;
    int audioIndex = -1;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;

    // sink and device are borrowed: the destructor releases neither, so they must outlive their
    // use by the graph. sound is created in Run and released by the graph.
    IMovieFrameSink* sink = nullptr;
    IDirectSound8* device = nullptr;
    IDirectSoundBuffer8* sound = nullptr;
    // In hundredths of a decibel. Kept here so that a volume set before Run reaches the buffer
    // once it exists.
    LONG volume = 0;
    RECT source{};
    RECT target{};
    bool sourceSet = false;

    bool running = false;
    // The end comes in order: no more packets, no more pictures, playing time over, and last the
    // event handed out by GetEvent.
    bool inputDone = false;
    bool videoDone = false;
    bool complete = false;
    bool completeReported = false;
    Clock::time_point start;
    // Time of the video stream's first picture in seconds, subtracted from timestamps so that the
    // movie begins at 0.
    double videoStart = 0;
    // When the latest decoded picture stops being due for display. It also serves as the time of a
    // picture that carries no timestamp.
    double videoEnd = 0;
    int64_t framesShown = 0;
    // Converted sound so far, in bytes. Its remainder gives the write place in the ring and its
    // total gives the length of the sound.
    uint64_t audioBytes = 0;

    // The next decoded picture, waiting for its time.
    bool pending = false;
    // pixels and the picture size belong to this picture, and decoding another would overwrite
    // them. DecodeAhead therefore stops while pending is set.
    double pendingSeconds = 0;
    std::vector<uint8_t> pixels;
    int pictureWidth = 0;
    int pictureHeight = 0;

    ~Graph()
    {
        if (sound)
            sound->Release();
        // Without a table no FFmpeg object can exist, and there is no hold to give back.
        if (!ff)
            return;
        // The free functions accept null, so a graph whose RenderFile failed halfway is cleaned up
        // the same way. ReleaseFFmpeg must come last, as it may unload the code these calls run.
        ff->sws_freeContext(scaler);
        ff->swr_free(&resampler);
        ff->av_frame_free(&frame);
        ff->av_packet_free(&packet);
        ff->avcodec_free_context(&video);
        ff->avcodec_free_context(&audio);
        ff->avformat_close_input(&format);
        ReleaseFFmpeg();
    }

    double Elapsed() const { return std::chrono::duration<double>(Clock::now() - start).count(); }

    // Returns an opened decoder for a stream, or null if there is no codec or it will not open.
    // The graph stores the result and frees it in its destructor.
    AVCodecContext* OpenDecoder(int index)
    {
        const AVCodecParameters* par = format->streams[index]->codecpar;
        const AVCodec* codec = ff->avcodec_find_decoder(par->codec_id);
        if (!codec)
            return nullptr;
        AVCodecContext* c = ff->avcodec_alloc_context3(codec);
        if (!c || ff->avcodec_parameters_to_context(c, par) < 0 || ff->avcodec_open2(c, codec, nullptr) < 0) {
            ff->avcodec_free_context(&c);
            return nullptr;
        }
        return c;
    }

    // Writes sound at its place in the ring (the count of bytes decoded).
    void WriteSound(const uint8_t* data, DWORD bytes)
    {
        // A null data pointer writes silence and leaves audioBytes where it is, so the next sound
        // lands on the same place.
        if (sound && bytes) {
            void *p1 = nullptr, *p2 = nullptr;
            DWORD n1 = 0, n2 = 0;
            // The ring holds 352800 bytes. With audioBytes at 352000, a block of 4096 is locked as
            // two parts: 800 bytes up to the end and 3296 from the start.
            const DWORD at = static_cast<DWORD>(audioBytes % AUDIO_RING_BYTES);
            bytes = std::min(bytes, AUDIO_RING_BYTES);
            if (SUCCEEDED(sound->Lock(at, bytes, &p1, &n1, &p2, &n2, 0))) {
                if (data) {
                    std::memcpy(p1, data, n1);
                    if (p2)
                        std::memcpy(p2, data + n1, n2);
                } else {
                    std::memset(p1, 0, n1);
                    if (p2)
                        std::memset(p2, 0, n2);
                }
                sound->Unlock(p1, n1, p2, n2);
            }
        }
        // Counted even when there is no buffer or the lock fails, so the movie lasts as long
        // without a sound device as with one.
        if (data)
            audioBytes += bytes;
    }

    // Takes every frame the audio decoder has ready, converts it to 44,100 Hz stereo 16-bit and
    // passes it to WriteSound. It shares frame with the video path, so it must run only when no
    // picture is held there.
    void TakeAudioFrames()
    {
        while (ff->avcodec_receive_frame(audio, frame) == 0) {
            // Built from the first frame rather than in RenderFile, since the frame's arrival
            // means the decoder knows its real format.
            if (!resampler) {
                AVChannelLayout stereo;
                ff->av_channel_layout_default(&stereo, 2);
                if (ff->swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, 44100, &audio->ch_layout,
                                        audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
                    ff->swr_init(resampler) < 0) {
                    // Freeing sets the pointer back to null, so this frame's sound is dropped and
                    // the next frame tries again.
                    ff->swr_free(&resampler);
                    ff->av_frame_unref(frame);
                    continue;
                }
            }
            // An upper bound that includes samples still held in the resampler. Each output sample
            // takes 4 bytes: two channels of two bytes.
            const int room = ff->swr_get_out_samples(resampler, frame->nb_samples);
            std::vector<uint8_t> out(static_cast<size_t>(std::max(room, 0)) * 4);
            uint8_t* planes[1] = {out.data()};
            int n = ff->swr_convert(resampler, planes, room, const_cast<const uint8_t**>(frame->extended_data),
                                frame->nb_samples);
            if (n > 0)
                WriteSound(out.data(), static_cast<DWORD>(n) * 4);
            ff->av_frame_unref(frame);
        }
    }

    // Converts frame into pixels and works out when to show it. On failure pending stays false,
    // and DecodeAhead simply goes on to the next picture.
    bool ConvertPicture()
    {
        const int w = frame->width, h = frame->height;
        // Source and target sizes are equal, so only the pixel format changes. The cached context
        // is reused until the size or format differs.
        scaler = ff->sws_getCachedContext(scaler, w, h, static_cast<AVPixelFormat>(frame->format), w, h,
                                      AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler)
            return false;
        pixels.resize(static_cast<size_t>(w) * h * 4);
        pictureWidth = w;
        pictureHeight = h;
        uint8_t* planes[4] = {pixels.data(), nullptr, nullptr, nullptr};
        int strides[4] = {w * 4, 0, 0, 0};
        ff->sws_scale(scaler, frame->data, frame->linesize, 0, h, planes, strides);
        const AVRational base = format->streams[videoIndex]->time_base;
        const int64_t ts = frame->best_effort_timestamp;
        // With a time base of 1/90000, a timestamp of 99000 is 1.1 s; if videoStart is 1.0 the
        // picture is due at 0.1 s.
        double seconds = ts == AV_NOPTS_VALUE ? videoEnd : ts * av_q2d(base) - videoStart;
        // One frame's duration: 1/30 s at a rate of 30, or 0.04 s when the stream states no rate.
        double step = video->framerate.num ? av_q2d(av_inv_q(video->framerate)) : 1.0 / 25;
        pendingSeconds = std::max(0.0, seconds);
        // Taking the larger value keeps the end from moving back when a picture's time is earlier
        // than the one before.
        videoEnd = std::max(videoEnd, pendingSeconds + step);
        pending = true;
        return true;
    }

    // Reads and decodes until a picture waits or the input is used up.
    void DecodeAhead()
    {
        while (!pending && !videoDone) {
            // Pictures already inside the decoder are taken before more input is read, so the send
            // below finds it ready for a packet.
            int r = ff->avcodec_receive_frame(video, frame);
            if (r == 0) {
                ConvertPicture();
                ff->av_frame_unref(frame);
                continue;
            }
            // After the flush a decoder normally reports the end; asking for more input when none
            // is left is treated the same, or the loop would not finish.
            if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && inputDone)) {
                videoDone = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                videoDone = true; // a broken stream ends the movie
                break;
            }
            // Any read failure counts as the end of input, so a cut-off file still plays what was
            // decoded.
            if (ff->av_read_frame(format, packet) < 0) {
                inputDone = true;
                // A null packet puts the decoder in draining mode, which releases pictures it was
                // holding back for reordering. The loop continues to collect them.
                ff->avcodec_send_packet(video, nullptr);
                if (audio) {
                    ff->avcodec_send_packet(audio, nullptr);
                    TakeAudioFrames();
                }
                continue;
            }
            if (packet->stream_index == videoIndex) {
                ff->avcodec_send_packet(video, packet);
            } else if (audio && packet->stream_index == audioIndex) {
                if (ff->avcodec_send_packet(audio, packet) == 0)
                    TakeAudioFrames();
            }
            // av_read_frame hands over a reference each time. This drops it for all streams,
            // including those that are not played.
            ff->av_packet_unref(packet);
        }
    }

    // Hands the waiting picture to the sink. f.pixels points into the graph's own buffer, which
    // the next decoded picture overwrites, so the sink must use or copy it before returning.
    void Show()
    {
        // Raised before the sink test, so pictures count even when nobody receives them; the index
        // passed on starts at 0.
        framesShown++;
        if (!sink)
            return;
        MovieFrame f{};
        f.pixels = pixels.data();
        f.width = pictureWidth;
        f.height = pictureHeight;
        f.stride = pictureWidth * 4;
        f.source = sourceSet ? source : RECT{0, 0, pictureWidth, pictureHeight};
        // SetSourcePosition does not check the far edges against the picture, so they are limited
        // here.
        f.source.right = std::min<LONG>(f.source.right, pictureWidth);
        f.source.bottom = std::min<LONG>(f.source.bottom, pictureHeight);
        f.target = target;
        f.index = framesShown - 1;
        f.seconds = pendingSeconds;
        sink->OnMovieFrame(f);
    }

    // One step: decode ahead, show the picture that is due, note the end.
    void Step()
    {
        DecodeAhead();
        // At most one picture is shown per step. Late pictures are not dropped: each following
        // step shows one more until the clock is caught up.
        if (pending && pendingSeconds <= Elapsed()) {
            Show();
            // Must be cleared before decoding on, because DecodeAhead does nothing while a picture
            // waits.
            pending = false;
            DecodeAhead();
        }
        if (!pending && videoDone && !complete) {
            // The longer of picture and sound decides. Video ending at 10.0 s with 1,940,400 bytes
            // of sound, at 176,400 a second, finishes at 11.0 s.
            const double end = std::max(videoEnd, audioBytes / (44100.0 * 4));
            if (Elapsed() >= end) {
                complete = true;
                // The ring plays in a loop, so without this its last contents would repeat.
                if (sound)
                    sound->Stop();
            }
        }
    }

    // Seconds until something is due.
    double NextDue() const
    {
        // Negative when the picture is already late; WaitForCompletion turns that into its
        // shortest sleep.
        if (pending)
            return pendingSeconds - Elapsed();
        return std::max(videoEnd, audioBytes / (44100.0 * 4)) - Elapsed();
    }
};

} // namespace dshow_detail

}  // namespace ov::host

using namespace ov::host;

using dshow_detail::Graph;

IGraphBuilder::IGraphBuilder() : m_graph(std::make_unique<Graph>()) {}
// Defined here, where Graph is a complete type, as deleting it through a unique_ptr requires.
IGraphBuilder::~IGraphBuilder() = default;

ULONG IGraphBuilder::AddRef()
{
    return ++m_refs;
}

ULONG IGraphBuilder::Release()
{
    // The count is copied first, since the members are gone after the delete.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

bool MovieLibrariesStayLoaded()
{
    return dshow_detail::kKeepLoaded != 0;
}

HRESULT CreateFilterGraph(IGraphBuilder** out)
{
    if (!out)
        return E_INVALIDARG;
    *out = new IGraphBuilder();
    return S_OK;
}

HRESULT IGraphBuilder::RenderFile(const char* path, const void*)
{
    Graph& g = *m_graph;
    // A graph takes one file. A set format means one is already open, even if a later step of that
    // call failed.
    if (!path || g.format)
        return E_INVALIDARG;
    // The hold stays with the graph when opening fails, and its destructor gives it back.
    if (!g.ff && !(g.ff = dshow_detail::AcquireFFmpeg()))
        return VFW_E_CANNOT_RENDER;
    const dshow_detail::FFmpeg* ff = g.ff;
    // On failure FFmpeg leaves g.format null, so RenderFile may be called again with another path.
    if (ff->avformat_open_input(&g.format, path, nullptr, nullptr) < 0) {
        ov::Log(ov::LogLevel::Error, "movie", "cannot open %s", path);
        return VFW_E_NOT_FOUND;
    }
    if (ff->avformat_find_stream_info(g.format, nullptr) < 0) {
        ov::Log(ov::LogLevel::Error, "movie", "cannot read %s", path);
        return VFW_E_CANNOT_RENDER;
    }
    g.videoIndex = ff->av_find_best_stream(g.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    // A picture stream is required, and its size must be known because the default target
    // rectangle is made from it.
    if (g.videoIndex < 0 || !(g.video = g.OpenDecoder(g.videoIndex)) || g.video->width <= 0 ||
        g.video->height <= 0) {
        ov::Log(ov::LogLevel::Error, "movie", "no picture to show in %s", path);
        return VFW_E_CANNOT_RENDER;
    }
    // Asks for the sound that belongs with the chosen video stream. Sound is optional: with no
    // stream or no decoder, audio stays null and the movie plays silently.
    g.audioIndex = ff->av_find_best_stream(g.format, AVMEDIA_TYPE_AUDIO, -1, g.videoIndex, nullptr, 0);
    if (g.audioIndex >= 0)
        g.audio = g.OpenDecoder(g.audioIndex);
    g.frame = ff->av_frame_alloc();
    g.packet = ff->av_packet_alloc();
    const AVStream* vs = g.format->streams[g.videoIndex];
    g.videoStart = vs->start_time == AV_NOPTS_VALUE ? 0 : vs->start_time * av_q2d(vs->time_base);
    g.target = RECT{0, 0, g.video->width, g.video->height};
    return (g.frame && g.packet) ? S_OK : E_OUTOFMEMORY;
}

HRESULT IGraphBuilder::Run()
{
    Graph& g = *m_graph;
    if (!g.video)
        return VFW_E_CANNOT_RENDER;
    if (g.running)
        return S_OK;
    // The buffer is made on the first Run that has both a device and a sound stream, and kept for
    // later runs. It has to exist before DecodeAhead below, or the first sound would be counted
    // but not written.
    if (g.device && g.audio && !g.sound) {
        // 4 bytes per sample pair times 44,100 gives the 176,400 bytes a second, matching what
        // TakeAudioFrames produces.
        WAVEFORMATEX format{WAVE_FORMAT_PCM, 2, 44100, 176400, 4, 16, 0};
        DSBUFFERDESC desc{};
        desc.dwSize = sizeof desc;
        // Global focus keeps the sound playing while another window is active.
        desc.dwFlags = DSBCAPS_CTRLVOLUME | DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
        desc.dwBufferBytes = dshow_detail::AUDIO_RING_BYTES;
        desc.lpwfxFormat = &format;
        // A failed buffer does not fail the movie; it runs without sound.
        if (FAILED(g.device->CreateSoundBuffer(&desc, &g.sound, nullptr)))
            g.sound = nullptr;
        if (g.sound)
            g.sound->SetVolume(g.volume);
    }
    g.running = true;
    g.start = dshow_detail::Clock::now();
    // Sound decoded before the first picture is due is in the ring before
    // the ring starts playing.
    g.DecodeAhead();
    if (g.sound)
        g.sound->Play(0, 0, DSBPLAY_LOOPING);
    return S_OK;
}

// Keeps the decoders and the sound buffer. WaitForCompletion returns E_ABORT at once while running
// is false.
HRESULT IGraphBuilder::Stop()
{
    Graph& g = *m_graph;
    g.running = false;
    if (g.sound)
        g.sound->Stop();
    return S_OK;
}

// Reports completion once and otherwise returns E_ABORT for no event. It never waits, and it does
// no decoding, so completion appears only after WaitForCompletion has run the movie to its end.
HRESULT IGraphBuilder::GetEvent(long* code, intptr_t* param1, intptr_t* param2, long)
{
    Graph& g = *m_graph;
    if (!code)
        return E_INVALIDARG;
    if (param1)
        *param1 = 0;
    if (param2)
        *param2 = 0;
    if (g.complete && !g.completeReported) {
        g.completeReported = true;
        *code = EC_COMPLETE;
        return S_OK;
    }
    *code = 0;
    return E_ABORT;
}

// GetEvent hands out zero for both parameters, so there is nothing to free.
HRESULT IGraphBuilder::FreeEventParams(long, intptr_t, intptr_t)
{
    return S_OK;
}

// Plays the movie on the calling thread until it ends or the timeout passes. After E_ABORT from a
// timeout the caller can simply call again, and playback goes on from the same state.
HRESULT IGraphBuilder::WaitForCompletion(long timeoutMs, long* code)
{
    Graph& g = *m_graph;
    if (!code)
        return E_INVALIDARG;
    *code = 0;
    if (!g.running)
        return E_ABORT;
    // A negative timeout counts as zero, which makes one step and returns.
    const auto deadline = dshow_detail::Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0L));
    while (true) {
        g.Step();
        // completeReported is left alone, so GetEvent can still deliver the event afterwards.
        if (g.complete) {
            *code = EC_COMPLETE;
            return S_OK;
        }
        const auto now = dshow_detail::Clock::now();
        if (now >= deadline)
            return E_ABORT;
        // At least half a millisecond, so a late picture does not turn the loop into a busy wait.
        auto wait = std::chrono::duration_cast<dshow_detail::Clock::duration>(
            std::chrono::duration<double>(std::max(g.NextDue(), 0.0005)));
        // The sleep ends at whichever comes first: with a picture due in 40 ms and 10 ms left, it
        // lasts 10 ms.
        std::this_thread::sleep_for(std::min<dshow_detail::Clock::duration>(wait, deadline - now));
    }
}

// The window calls are accepted and have no effect, since pictures go to the frame sink and not to
// a window.
HRESULT IGraphBuilder::put_Owner(HWND)
{
    return S_OK;
}
HRESULT IGraphBuilder::put_WindowStyle(long)
{
    return S_OK;
}
HRESULT IGraphBuilder::put_Visible(long)
{
    return S_OK;
}

HRESULT IGraphBuilder::SetWindowPosition(long left, long top, long width, long height)
{
    if (width <= 0 || height <= 0)
        return E_INVALIDARG;
    // Stored as edges: left 10 and width 640 give a right edge of 650. RenderFile resets the
    // target to the video's size, so call this after it.
    m_graph->target = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                           static_cast<LONG>(top + height)};
    return S_OK;
}

HRESULT IGraphBuilder::GetVideoSize(long* width, long* height)
{
    Graph& g = *m_graph;
    // The size is known only once RenderFile has opened a video decoder.
    if (!g.video || !width || !height)
        return VFW_E_NOT_FOUND;
    *width = g.video->width;
    *height = g.video->height;
    return S_OK;
}

HRESULT IGraphBuilder::SetSourcePosition(long left, long top, long width, long height)
{
    Graph& g = *m_graph;
    if (!g.video || left < 0 || top < 0 || width <= 0 || height <= 0)
        return E_INVALIDARG;
    g.source = RECT{static_cast<LONG>(left), static_cast<LONG>(top), static_cast<LONG>(left + width),
                    static_cast<LONG>(top + height)};
    // From now on Show uses this rectangle instead of the whole picture.
    g.sourceSet = true;
    return S_OK;
}

HRESULT IGraphBuilder::put_Volume(long hundredthsDb)
{
    Graph& g = *m_graph;
    // Limited to DirectSound's range, where the maximum is 0, the unchanged level; positive values
    // therefore do not amplify.
    g.volume = static_cast<LONG>(std::clamp<long>(hundredthsDb, DSBVOLUME_MIN, DSBVOLUME_MAX));
    if (g.sound)
        g.sound->SetVolume(g.volume);
    return S_OK;
}

// Null is allowed: the movie then runs on its clock without showing anything.
void IGraphBuilder::SetFrameSink(IMovieFrameSink* sink)
{
    m_graph->sink = sink;
}
// Set this before Run, which is where the sound buffer is created; a later device has no effect on
// a buffer already made.
void IGraphBuilder::SetAudioDevice(IDirectSound8* device)
{
    m_graph->device = device;
}
