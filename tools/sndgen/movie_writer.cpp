// The demo movie: MPEG-1 video with an MP2 tone, muxed as an MPEG program
// stream, through FFmpeg's encoder libraries. The video shows the given
// pictures (QVA or plain image files) in turn, each slowly drawing closer and
// blending into the next; without pictures it shows moving colour bars.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/qva.h"
#include "host/base/image_codec.h"
#include "sndgen.h"

#include <fstream>
#include <iterator>

namespace {

// Encodes a movie by drawing each video frame, converting it to planar YUV and feeding it to one
// encoder while a 440 Hz tone feeds a second. Both encoders pass their packets through the same
// drain step into one interleaved output. Pictures are decoded before the output is opened, then
// the encoders are set up, the header written, the frames sent, both encoders flushed and the
// trailer written, and that order must hold. Video sets the pace: after each picture, sound is
// added until it reaches that picture's end.
constexpr int WIDTH = 320;
constexpr int HEIGHT = 240;
constexpr int FPS = 25;
constexpr int RATE = 44100;

// Owns the muxer and both encoders, so every early return in WriteMovie releases whatever was
// opened by then. The two stream pointers are borrowed: the format context owns the streams and
// frees them with itself.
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
            // The file handle hangs off the format context, so it has to be closed before that
            // context is freed.
            if (format->pb)
                avio_closep(&format->pb);
            avformat_free_context(format);
        }
    }
};

// Sends one frame, then writes every packet the encoder has ready. A null frame starts the flush,
// after which the encoder accepts no more input. Emptying the encoder on each call keeps its
// output from filling up and blocking the next send.
bool Drain(Output& o, AVCodecContext* codec, AVStream* stream, const AVFrame* frame)
{
    if (avcodec_send_frame(codec, frame) < 0)
        return false;
    AVPacket* packet = av_packet_alloc();
    bool ok = true;
    while (ok) {
        int r = avcodec_receive_packet(codec, packet);
        // EAGAIN means the encoder wants another frame, EOF that a flush is complete; both are
        // normal ends of the loop.
        if (r == AVERROR(EAGAIN) || r == AVERROR_EOF)
            break;
        if (r < 0) {
            ok = false;
            break;
        }
        // The encoder counts in its own units and the muxer may choose others when it writes the
        // header, so the stream's time base is read here. With 1/25 against 1/90000, frame 1
        // becomes tick 3600.
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        // The interleaving writer takes over the packet's data and leaves the packet blank, so one
        // packet serves the whole loop.
        ok = av_interleaved_write_frame(o.format, packet) >= 0;
    }
    av_packet_free(&packet);
    return ok;
}

// Finds, configures and opens one encoder and adds its stream to the container. The caller owns
// the returned context; null means failure, with the context already freed. The setup callback
// runs before the open because size, rate and format must be fixed by then.
AVCodecContext* OpenEncoder(AVCodecID id, AVFormatContext* format, AVStream** stream,
                            void (*setup)(AVCodecContext*))
{
    const AVCodec* codec = avcodec_find_encoder(id);
    if (!codec)
        return nullptr;
    AVCodecContext* c = avcodec_alloc_context3(codec);
    setup(c);
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    // Some containers want codec headers stored once up front instead of in the stream; the
    // encoder has to know this before it is opened.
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

// A picture file's pixels (bytes B, G, R, A), the QVA header skipped.
bool LoadPicture(const std::string& path, ov::host::HostImage* out)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A file that cannot be opened also yields no bytes, so this test covers both cases.
    if (data.empty())
        return false;
    const ov::core::QvaImage qva = ov::core::FindQvaImage(data.data(), data.size());
    // Sample relies on the positive size: with a zero dimension its clamps would have an upper
    // bound below the lower one.
    return ov::host::HostImageDecode(data.data() + qva.offset, data.size() - qva.offset, out) && out->width > 0 &&
           out->height > 0;
}

struct Rgb
{
    float r, g, b;
};

// The picture's colour at the frame's (x, y) when it fills the frame scaled by
// `zoom` about its centre (bilinear, over black where it is transparent).
Rgb Sample(const ov::host::HostImage& img, int x, int y, float zoom)
{
    // Pixel centres are mapped, hence the halves. At zoom 1 and x = 0, a 640-pixel-wide picture
    // gives u = 0.5/320 and fx = 0.5, an even mix of columns 0 and 1.
    const float u = ((float(x) + 0.5f) / WIDTH - 0.5f) / zoom + 0.5f;
    const float v = ((float(y) + 0.5f) / HEIGHT - 0.5f) / zoom + 0.5f;
    // The clamp repeats edge pixels where the position falls outside the picture, as happens when
    // zoom is below 1.
    const float fx = std::clamp(u * float(img.width) - 0.5f, 0.0f, float(img.width - 1));
    const float fy = std::clamp(v * float(img.height) - 0.5f, 0.0f, float(img.height - 1));
    const int x0 = int(fx), y0 = int(fy);
    const int x1 = std::min(x0 + 1, img.width - 1), y1 = std::min(y0 + 1, img.height - 1);
    const float ax = fx - float(x0), ay = fy - float(y0);
    Rgb c{0, 0, 0};
    const int xs[2] = {x0, x1}, ys[2] = {y0, y1};
    const float wx[2] = {1 - ax, ax}, wy[2] = {1 - ay, ay};
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const uint8_t* p = &img.bgra[(size_t(ys[j]) * size_t(img.width) + size_t(xs[i])) * 4];
            // Alpha scales the weight and the sum is not divided back, which is what darkens
            // transparent areas towards black.
            const float w = wx[i] * wy[j] * float(p[3]) / 255.0f;
            c.r += w * p[2];
            c.g += w * p[1];
            c.b += w * p[0];
        }
    return c;
}

// Frame f of the slide show: picture k for its share of the frames, the last
// quarter of each share blending into the next picture.
void DrawSlides(AVFrame* picture, const std::vector<ov::host::HostImage>& slides, int f, int frames)
{
    const int n = int(slides.size());
    const float share = float(frames) / float(n);
    // The cap keeps float rounding from giving an index past the last picture.
    const int k = std::min(n - 1, int(float(f) / share));
    const float t = (float(f) - float(k) * share) / share; // 0..1 within the share
    // With 100 frames and 4 pictures a share is 25 frames: frame 20 has t = 0.8 and blend 0.2,
    // frame 24 has t = 0.96 and blend 0.84. The last picture has no successor and stays unblended.
    const float blend = k + 1 < n ? std::clamp((t - 0.75f) * 4.0f, 0.0f, 1.0f) : 0.0f;
    std::vector<Rgb> rgb(size_t(WIDTH) * HEIGHT);
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            Rgb c = Sample(slides[size_t(k)], x, y, 1.0f + 0.12f * t);
            if (blend > 0) {
                // The incoming picture uses t - 1, so its zoom climbs from 0.97 to 1.0 during the
                // blend and carries on from 1.0 when its own share starts, without a jump.
                const Rgb d = Sample(slides[size_t(k + 1)], x, y, 1.0f + 0.12f * (t - 1.0f));
                c = {c.r + (d.r - c.r) * blend, c.g + (d.g - c.g) * blend, c.b + (d.b - c.b) * blend};
            }
            rgb[size_t(y) * WIDTH + size_t(x)] = c;
        }
    // BT.601 studio range; chroma from the mean of each 2 x 2 block.
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            const Rgb& c = rgb[size_t(y) * WIDTH + size_t(x)];
            // Rows are stepped by linesize because FFmpeg may pad them beyond the width. White
            // gives 16 + 0.859 * 255, about 235, the top of the range.
            picture->data[0][y * picture->linesize[0] + x] =
                static_cast<uint8_t>(std::clamp(16.0f + 0.257f * c.r + 0.504f * c.g + 0.098f * c.b, 16.0f, 235.0f));
        }
    for (int y = 0; y < HEIGHT / 2; ++y)
        for (int x = 0; x < WIDTH / 2; ++x) {
            Rgb m{0, 0, 0};
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    const Rgb& c = rgb[size_t(2 * y + j) * WIDTH + size_t(2 * x + i)];
                    m = {m.r + c.r / 4, m.g + c.g / 4, m.b + c.b / 4};
                }
            picture->data[1][y * picture->linesize[1] + x] =
                static_cast<uint8_t>(std::clamp(128.0f - 0.148f * m.r - 0.291f * m.g + 0.439f * m.b, 16.0f, 240.0f));
            picture->data[2][y * picture->linesize[2] + x] =
                static_cast<uint8_t>(std::clamp(128.0f + 0.439f * m.r - 0.368f * m.g - 0.071f * m.b, 16.0f, 240.0f));
        }
}

// Bands are 40 pixels wide and move left 4 pixels a frame. Frame 0 runs from 16 to 212 in steps of
// 28; as f grows, the cast keeps the low 8 bits, so brightness wraps round.
void DrawBars(AVFrame* picture, int f)
{
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            picture->data[0][y * picture->linesize[0] + x] = static_cast<uint8_t>(((x + f * 4) / 40) * 28 + 16);
    for (int y = 0; y < HEIGHT / 2; ++y)
        for (int x = 0; x < WIDTH / 2; ++x) {
            picture->data[1][y * picture->linesize[1] + x] = static_cast<uint8_t>(128 + 60 * std::sin(f * 0.3));
            picture->data[2][y * picture->linesize[2] + x] = static_cast<uint8_t>(128 + y / 2);
        }
}

} // namespace

bool WriteMovie(const char* path, double seconds, const std::vector<std::string>& pictures)
{
    std::vector<ov::host::HostImage> slides(pictures.size());
    for (size_t i = 0; i < pictures.size(); ++i)
        if (!LoadPicture(pictures[i], &slides[i])) {
            std::fprintf(stderr, "sndgen: cannot read the picture %s\n", pictures[i].c_str());
            return false;
        }
    // The program-stream muxer warns about its default buffer size.
    av_log_set_level(AV_LOG_ERROR);
    Output o;
    if (avformat_alloc_output_context2(&o.format, nullptr, "mpeg", path) < 0 || !o.format)
        return false;
    o.format->flags |= AVFMT_FLAG_BITEXACT;
    // The lambdas capture nothing, as they must to convert to the plain function pointer that
    // OpenEncoder takes.
    o.video = OpenEncoder(AV_CODEC_ID_MPEG1VIDEO, o.format, &o.videoStream, [](AVCodecContext* c) {
        c->width = WIDTH;
        c->height = HEIGHT;
        c->time_base = {1, FPS};
        c->framerate = {FPS, 1};
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->gop_size = 12;
        // Without B-frames, packets leave the encoder in display order.
        c->max_b_frames = 0;
        c->bit_rate = 1200000;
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
    // The encoder sets its frame size on opening and expects that many samples per channel in each
    // frame, 1152 for MP2.
    sound->nb_samples = o.audio->frame_size;
    bool ok = av_frame_get_buffer(picture, 0) >= 0 && av_frame_get_buffer(sound, 0) >= 0;

    const int frames = static_cast<int>(seconds * FPS);
    const int64_t samples = static_cast<int64_t>(seconds * RATE);
    int64_t audioPts = 0;
    for (int f = 0; ok && f < frames; ++f) {
        // The encoder may still hold a reference to the last frame's buffer; this gives a private
        // one before drawing over it.
        ok = av_frame_make_writable(picture) >= 0;
        if (ok && slides.empty())
            DrawBars(picture, f);
        else if (ok)
            DrawSlides(picture, slides, f, frames);
        picture->pts = f;
        ok = ok && Drain(o, o.video, o.videoStream, picture);
        // Audio up to the end of this video frame.
        const int64_t until = std::min<int64_t>(samples, static_cast<int64_t>(f + 1) * RATE / FPS);
        // Frame 0 ends at sample 1764, so two 1152-sample frames go out, reaching 2304; frame 2
        // ends at 5292 and needs just one more after 4608. Sound may overrun the picture by less
        // than one audio frame.
        while (ok && audioPts < until) {
            ok = av_frame_make_writable(sound) >= 0;
            auto* pcm = reinterpret_cast<int16_t*>(sound->data[0]);
            for (int i = 0; i < sound->nb_samples; ++i) {
                // Time comes from the running sample count, so the sine continues unbroken across
                // audio frames.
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
    // Both encoders must give up their delayed packets before the trailer closes the stream.
    ok = ok && Drain(o, o.video, o.videoStream, nullptr) && Drain(o, o.audio, o.audioStream, nullptr);
    av_frame_free(&picture);
    av_frame_free(&sound);
    ok = ok && av_write_trailer(o.format) >= 0;
    if (!ok)
        std::fprintf(stderr, "sndgen: encoding %s failed\n", path);
    return ok;
}
