// Fuzz target: a movie file as the movie player opens it: probed and opened
// through the filter graph, then run for a few steps, with its pictures handed
// to a sink that reads every byte of each and checks its shape.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

extern "C" {
#include <libavutil/log.h>
}

#include "fuzz_temp.h"
#include "host/dshow/dshow.h"

using namespace ov::host;

namespace {

class CheckingSink : public IMovieFrameSink
{
public:
    void OnMovieFrame(const MovieFrame& f) override
    {
        if (!f.pixels || f.width <= 0 || f.height <= 0 || f.stride < f.width * 4)
            __builtin_trap();
        if (f.source.left < 0 || f.source.top < 0 || f.source.right > f.width || f.source.bottom > f.height)
            __builtin_trap();
        const size_t bytes = static_cast<size_t>(f.stride) * static_cast<size_t>(f.height);
        unsigned sum = 0;
        for (size_t i = 0; i < bytes; i += 61)
            sum += f.pixels[i];
        sum += f.pixels[bytes - 1];
        sink_ += sum;
    }
    unsigned sink_ = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::string path = [] {
        av_log_set_level(AV_LOG_QUIET); // a damaged file is the rule here
        return FuzzTempFolder() + "fuzz.mpg";
    }();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    IGraphBuilder* graph = nullptr;
    if (FAILED(CreateFilterGraph(&graph)))
        return 0;
    CheckingSink sink;
    graph->SetFrameSink(&sink);
    if (SUCCEEDED(graph->RenderFile(path.c_str(), nullptr))) {
        long w = 0, h = 0;
        graph->GetVideoSize(&w, &h);
        graph->SetSourcePosition(0, 0, w, h);
        graph->SetWindowPosition(0, 0, 640, 360);
        if (SUCCEEDED(graph->Run())) {
            // Pictures are due on the movie's clock: a few short waits show
            // those due at once and decode what follows.
            long code = 0;
            for (int i = 0; i < 4 && code != EC_COMPLETE; ++i)
                graph->WaitForCompletion(1, &code);
        }
        graph->Stop();
    }
    graph->Release();
    return 0;
}
