// DirectShow as the movie player uses it: one filter graph that renders a
// movie file, runs, reports completion, and shows its video in the main
// window. Ours decodes with FFmpeg on the calling thread: each wait for
// completion decodes ahead, hands the frames that are due to a frame sink
// (the draw device), and writes the sound into a DirectSound buffer of the
// mixer, so the picture and the sound follow one clock started by Run.
#pragma once

#include <cstdint>
#include <memory>

#include "host/dsound/dsound.h"
#include "host/win32_types.h"

constexpr long EC_COMPLETE = 0x01;
constexpr long WS_CHILD = 0x40000000L;
constexpr long WS_CLIPSIBLINGS = 0x04000000L;
constexpr long WS_CLIPCHILDREN = 0x02000000L;
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT VFW_E_NOT_FOUND = static_cast<HRESULT>(0x80040216u);
constexpr HRESULT VFW_E_CANNOT_RENDER = static_cast<HRESULT>(0x80040218u);

namespace ov::host {

// One decoded picture: 32-bit BGRA pixels (byte order B, G, R, A), the part
// of it to show (the source position) and where (the window position).
struct MovieFrame
{
    const uint8_t* pixels;
    int width;
    int height;
    int stride;
    RECT source;
    RECT target;
    int64_t index;
    double seconds;
};

// Receives the movie's pictures on the thread that waits for completion.
class IMovieFrameSink
{
public:
    virtual ~IMovieFrameSink() = default;
    virtual void OnMovieFrame(const MovieFrame& frame) = 0;
};

namespace dshow_detail {
struct Graph;
}  // namespace dshow_detail

}  // namespace ov::host

// The graph with its control, event, video window, basic video and basic
// audio faces in one object.
class IGraphBuilder
{
public:
    ULONG AddRef();
    ULONG Release();

    // Opens and probes the file; fails for a missing or undecodable file
    // or one without a picture.
    HRESULT RenderFile(const char* path, const void* playList);
    HRESULT Run();
    HRESULT Stop();
    // EC_COMPLETE once the movie has ended; E_ABORT when no event waits.
    HRESULT GetEvent(long* code, intptr_t* param1, intptr_t* param2, long timeoutMs);
    HRESULT FreeEventParams(long code, intptr_t param1, intptr_t param2);
    // Decodes and shows what is due for up to `timeoutMs`; S_OK with
    // EC_COMPLETE when the movie has ended, E_ABORT on time-out.
    HRESULT WaitForCompletion(long timeoutMs, long* code);
    HRESULT put_Owner(HWND owner);
    HRESULT put_WindowStyle(long style);
    HRESULT put_Visible(long visible);
    HRESULT SetWindowPosition(long left, long top, long width, long height);
    HRESULT GetVideoSize(long* width, long* height);
    HRESULT SetSourcePosition(long left, long top, long width, long height);
    HRESULT put_Volume(long hundredthsDb);

    // Not DirectShow: where the pictures go and which device plays the sound
    // (null: the movie is silent).
    void SetFrameSink(ov::host::IMovieFrameSink* sink);
    void SetAudioDevice(IDirectSound8* device);

private:
    friend HRESULT CreateFilterGraph(IGraphBuilder** out);
    IGraphBuilder();
    ~IGraphBuilder();
    std::unique_ptr<ov::host::dshow_detail::Graph> m_graph;
    ULONG m_refs = 1;
};
using IMediaControl = IGraphBuilder;
using IMediaEventEx = IGraphBuilder;
using IVideoWindow = IGraphBuilder;
using IBasicVideo = IGraphBuilder;
using IBasicAudio = IGraphBuilder;

HRESULT CreateFilterGraph(IGraphBuilder** out);
// Whether FFmpeg's libraries stay loaded once a graph opened them (the leak
// checker's build) instead of closing with the last graph.
bool MovieLibrariesStayLoaded();
