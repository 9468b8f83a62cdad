// Ogg Vorbis encoding of synthesised sound.
#include <vorbis/vorbisenc.h>

#include <cstdio>

#include "sndgen.h"

// Encodes interleaved float samples as an Ogg Vorbis file in a single pass. The libvorbis analysis
// state cuts the samples into blocks, the blocks become packets, and the Ogg stream gathers
// packets into pages that are written as they fill. The three header packets go in before any
// audio, and the main loop ends on the page marked as end of stream, not when the samples run out.
bool WriteOggVorbis(const char* path, const Pcm& pcm, uint32_t serial)
{
    FILE* out = std::fopen(path, "wb");
    if (!out) {
        std::fprintf(stderr, "sndgen: cannot write %s\n", path);
        return false;
    }
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, pcm.channels, pcm.rate, 0.2f) != 0) {
        std::fprintf(stderr, "sndgen: vorbis encoder refused %d channels at %ld Hz\n", pcm.channels,
                     pcm.rate);
        vorbis_info_clear(&vi);
        std::fclose(out);
        return false;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "ostrevan sndgen");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, static_cast<int>(serial));

    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page page;
    // Flushing forces the headers out even though their page is not full, so that audio starts on
    // a fresh page, as the Vorbis mapping for Ogg requires.
    while (ogg_stream_flush(&os, &page)) {
        std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
        std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
    }

    const size_t frames = pcm.samples.size() / static_cast<size_t>(pcm.channels);
    size_t done = 0;
    bool eos = false;
    while (!eos) {
        // With 2500 frames the steps are 1024, 1024, 452 and then 0.
        const size_t step = frames - done < 1024 ? frames - done : 1024;
        if (step == 0) {
            // A count of zero declares the end of input; without it the last packet would not
            // carry the end mark the loop waits for.
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(step));
            for (size_t i = 0; i < step; ++i)
                for (int c = 0; c < pcm.channels; ++c)
                    buffer[c][i] = pcm.samples[(done + i) * static_cast<size_t>(pcm.channels) + c];
            vorbis_analysis_wrote(&vd, static_cast<int>(step));
            done += step;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&vd, &packet)) {
                ogg_stream_packetin(&os, &packet);
                while (!eos && ogg_stream_pageout(&os, &page)) {
                    std::fwrite(page.header, 1, static_cast<size_t>(page.header_len), out);
                    std::fwrite(page.body, 1, static_cast<size_t>(page.body_len), out);
                    if (ogg_page_eos(&page))
                        eos = true;
                }
            }
        }
    }
    // The info is cleared last because the analysis state points to it.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return std::fclose(out) == 0;
}
