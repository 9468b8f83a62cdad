// The demo movie: MPEG-1 video (moving colour bars) with an MP2 tone, muxed
// as an MPEG program stream, through FFmpeg's encoder libraries.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sndgen.h"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;
constexpr int FPS = 25;
constexpr int RATE = 44100;

struct Output
{
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    AVStream* videoStream = nullptr;
    AVStream* audioStream = nullptr;
    ~Output()
    {
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        if (format) {
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

bool Drain(Output& o, AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (ok) {
        int r = avcodec_receive_packet(codec, packet);
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            ok = false;
            break;
        }
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        ok = av_interleaved_write_frame(o.format, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

AVCodecContext* OpenEncoder(AVCodecID id, AVFormatContext* format, AVStream** stream,
                            void (*setup)(AVCodecContext*))
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec)
        return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    setup(c);
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    *stream = avformat_new_stream(format, nullptr);
    if (!*stream || avcodec_open2(c, codec, nullptr) < 0 ||
        avcodec_parameters_from_context((*stream)->codecpar, c) < 0) {
        avcodec_free_context(&c);
        return nullptr;
    }
    (*stream)->time_base = c->time_base;
    return c;
}

} // namespace

bool WriteMovie(const char* path, double seconds)
{
    // The program-stream muxer warns about its default buffer size.
    av_log_set_level(AV_LOG_ERROR);
    Output o;
    if (avformat_alloc_output_context2(&o.format, nullptr, "mpeg", path) < 0 || !o.format)
        return false;
    o.format->flags |= AVFMT_FLAG_BITEXACT;
    o.video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, o.format, &o.videoStream, [](AVCodecContext* c) {
        c->width = WIDTH;
        c->height = HEIGHT;
        c->time_base = {1, FPS};
        c->framerate = {FPS, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 12;
        c->max_b_frames = 0;
        c->bit_rate = 300000;
    });
    o.audio = OpenEncoder(AV_CODEC_ID_MP2, o.format, &o.audioStream, [](AVCodecContext* c) {
        c->sample_fmt = AV_SAMPLE_FMT_S16;
        c->sample_rate = RATE;
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = 128000;
        c->time_base = {1, RATE};
    });
    if (!o.video || !o.audio) {
        std::fprintf(stderr, "sndgen: MPEG-1 or MP2 encoder missing\n");
        return false;
    }
    if (avio_open(&o.format->pb, path, AVIO_FLAG_WRITE) < 0 || avformat_write_header(o.format, nullptr) < 0) {
        std::fprintf(stderr, "sndgen: cannot write %s\n", path);
        return false;
    }

    AVFrame* picture = av_frame_alloc();
    picture->format = AV_PIX_FMT_YUV420P;
    picture->width = WIDTH;
    picture->height = HEIGHT;
    AVFrame* sound = av_frame_alloc();
    sound->format = AV_SAMPLE_FMT_S16;
    sound->sample_rate = RATE;
    av_channel_layout_default(&sound->ch_layout, 2);
    sound->nb_samples = o.audio->frame_size;
    bool ok = av_frame_get_buffer(picture, 0) >= 0 && av_frame_get_buffer(sound, 0) >= 0;

    const int frames = static_cast<int>(seconds * FPS);
    const int64_t samples = static_cast<int64_t>(seconds * RATE);
    int64_t audioPts = 0;
    for (int f = 0; ok && f < frames; ++f) {
        ok = av_frame_make_writable(picture) >= 0;
        for (int y = 0; ok && y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x)
                picture->data[0][y * picture->linesize[0] + x] =
                    static_cast<uint8_t>(((x + f * 4) / 20) * 28 + 16);
        for (int y = 0; ok && y < HEIGHT / 2; ++y)
            for (int x = 0; x < WIDTH / 2; ++x) {
                picture->data[1][y * picture->linesize[1] + x] =
                    static_cast<uint8_t>(128 + 60 * std::sin(f * 0.3));
                picture->data[2][y * picture->linesize[2] + x] = static_cast<uint8_t>(128 + y);
            }
        picture->pts = f;
        ok = ok && Drain(o, o.video, o.videoStream, picture);
        // Audio up to the end of this video frame.
        const int64_t until = std::min<int64_t>(samples, static_cast<int64_t>(f + 1) * RATE / FPS);
        while (ok && audioPts < until) {
            ok = av_frame_make_writable(sound) >= 0;
            auto* pcm = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int i = 0; i < sound->nb_samples; ++i) {
                const double t = static_cast<double>(audioPts + i) / RATE;
                const auto v = static_cast<int16_t>(8000 * std::sin(2 * 3.14159265358979 * 440.0 * t));
                pcm[2 * i] = v;
                pcm[2 * i + 1] = v;
            }
            sound->pts = audioPts;
            audioPts += sound->nb_samples;
            ok = ok && Drain(o, o.audio, o.audioStream, sound);
        }
    }
    ok = ok && Drain(o, o.video, o.videoStream, nullptr) && Drain(o, o.audio, o.audioStream, nullptr);
    av_frame_free(&picture);
    av_frame_free(&sound);
    ok = ok && av_write_trailer(o.format) >= 0;
    if (!ok)
        std::fprintf(stderr, "sndgen: encoding %s failed\n", path);
    return ok;
}
