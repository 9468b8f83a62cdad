// Renders the demo's SVG art sources (data/art/) into straight RGBA pixels
// with librsvg, for the tools that build the picture files and image lists
// of the data root. Pictures are drawn at the size the source's width and
// height give (in pixels), or at a size asked for; the same source and the
// same library give the same pixels, so the written files are byte for byte
// the same from one build to the next. Sources use no text: fonts would make
// the pictures depend on the machine.
#pragma once

#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct SvgPicture
{
    int w = 0, h = 0;
    std::vector<uint8_t> rgba; // w * h * 4, straight (not premultiplied) alpha
};

// The source's own size in pixels; false (with a reason) when the file cannot
// be read or names no width and height.
inline bool SvgIntrinsicSize(const std::string& path, int& w, int& h, std::string& error)
{
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!handle) {
        error = path + ": " + (err ? err->message : "unreadable SVG");
        if (err)
            g_error_free(err);
        return false;
    }
    double dw = 0, dh = 0;
    const bool sized = rsvg_handle_get_intrinsic_size_in_pixels(handle, &dw, &dh);
    g_object_unref(handle);
    if (!sized || dw < 1 || dh < 1 || dw > 8192 || dh > 8192) {
        error = path + ": the SVG needs a width and height in pixels (1-8192)";
        return false;
    }
    w = int(std::lround(dw));
    h = int(std::lround(dh));
    return true;
}

// Renders the source into out, w x h pixels (0, 0: its own size); the whole
// document is scaled into that size.
inline bool RenderSvgFile(const std::string& path, SvgPicture& out, std::string& error, int w = 0, int h = 0)
{
    if ((w <= 0 || h <= 0) && !SvgIntrinsicSize(path, w, h, error))
        return false;
    GError* err = nullptr;
    RsvgHandle* handle = rsvg_handle_new_from_file(path.c_str(), &err);
    if (!handle) {
        error = path + ": " + (err ? err->message : "unreadable SVG");
        if (err)
            g_error_free(err);
        return false;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    const RsvgRectangle viewport{0, 0, double(w), double(h)};
    const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &err);
    cairo_destroy(cr);
    g_object_unref(handle);
    if (!drawn || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        error = path + ": " + (err ? err->message : "the SVG could not be drawn");
        if (err)
            g_error_free(err);
        cairo_surface_destroy(surface);
        return false;
    }
    cairo_surface_flush(surface);
    out.w = w;
    out.h = h;
    out.rgba.assign(size_t(w) * size_t(h) * 4, 0);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x) {
            const uint32_t p = row[x]; // premultiplied ARGB in a native word
            const uint32_t a = p >> 24;
            uint8_t* o = &out.rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            if (a == 0)
                continue;
            auto straight = [a](uint32_t c) { return uint8_t(std::min<uint32_t>(255, (c * 255 + a / 2) / a)); };
            o[0] = straight((p >> 16) & 0xff);
            o[1] = straight((p >> 8) & 0xff);
            o[2] = straight(p & 0xff);
            o[3] = uint8_t(a);
        }
    }
    cairo_surface_destroy(surface);
    return true;
}
