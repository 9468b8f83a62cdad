// Multi-image files of the tactical map ("/Image/UNIT.BIN", "/Image/EFFECT.BIN",
// the static object sets): a table of 32-bit offsets closed by one more word
// and a 0, then PNG images. Each image becomes a GImage; its size comes from
// the PNG header, so the images answer their cell geometry even where no draw
// device makes textures (tools, tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace ov::app { class GImage; }
namespace ov::gfx { class CDrawSurface; }

namespace ov::tactics {

class TacImageList
{
public:
    TacImageList() = default;
    ~TacImageList();
    TacImageList(const TacImageList&) = delete;
    TacImageList& operator=(const TacImageList&) = delete;

    // Reads the file through the data-file layer; false (with one log line)
    // for a missing or malformed file, which leaves the list empty.
    bool Load(const char* path);
    // The same from bytes in memory.
    bool LoadBytes(const uint8_t* data, size_t size, const char* name);
    void Release();

    int Count() const { return int(images_.size()); }
    // Null for an index outside the list or an empty entry.
    ov::app::GImage* Image(int i) const;
    bool IsLoaded() const { return loaded_; }

private:
    std::vector<std::unique_ptr<ov::app::GImage>> images_;
    bool loaded_ = false;
};

// Width and height of a PNG image from its header; false when it is not one.
bool PngSize(const uint8_t* data, size_t size, int* width, int* height);

}  // namespace ov::tactics
