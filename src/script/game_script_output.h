// The game's script output: two pages of ten picture layers (part 0 is the
// layer's picture, parts 1-4 a character's face parts), eight character
// slots, page transitions, music, effects, voices and movies. Message and
// choice commands go to the speech window and the choice window.
//
// Operations aimed at the speech window map onto GWinMessage as follows:
//   SetMessageStyle, SetMessageOption, SetMessageFlag, SetMessageValue: stored
//     values (byte A, byte B, int A) the window keeps for this output;
//   ShowMessage -> SetMessage (and the voice of the line, see ShowMessage);
//   ClearMessage -> ClearName plus an empty text; SetNameText -> SetName;
//   PrepareMessage -> Prepare (text and voice mark); SetMessageHold -> SetHold;
//   IsAutoMode -> false (the window has no auto mode);
//   IsMessageReady -> IsAdvanceRequested; ResetMessageWindow -> ClearName and
//   Prepare; PlayVoice -> SetVoiceMark(true).
// The choice operations map onto GWinSCSelect one to one.
#pragma once

#include "script/script_output.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ov::gfx { class CDrawSurface; }
namespace ov::sound { class CMoviePlayer; }
namespace ov::app { class GImageMgrEx; }

namespace ov::script {

class GWinMessage;
class GWinSCSelect;

// The image cache of the story pictures. A cache holds a process-wide lock
// while it lives, so every output (and every test or tool) shares this one:
// the first holder makes it with its slot count, the last one deletes it.
ov::app::GImageMgrEx* AcquireStoryImageCache(int slots);
void ReleaseStoryImageCache();

// One quad of a frame: a part of a layer placed on the screen.
struct OutputQuad
{
    int page, layer, part;
    int x, y, width, height; // screen pixels, zoom applied
    int sourceX, sourceY;
    int sourceWidth, sourceHeight; // the part's own size: the texels shown
    int texture;                   // cache number + 1, 0 = coloured rectangle
    uint32_t colour;
    int alpha; // part alpha x page alpha / 255
};

struct OutputPart
{
    static constexpr size_t SIZE = 336;
    int32_t texture = 0; // cache number + 1, 0 = a coloured rectangle
    char name[256] = {};
    int32_t reserved = 0;
    uint32_t colour = 0;
    int32_t state = 0; // 0 free, 1 animating, 2 shown, 3 fading in
    int32_t x = 0, y = 0, width = 0, height = 0;
    int32_t sourceX = 0, sourceY = 0, currentX = 0, currentY = 0;
    int32_t alpha = 0, loop = 0, frame = 0, nextTime = 0, frameTime = 0, randomTime = 0;
    int32_t columns = 0, rows = 0;
};

struct OutputLayer
{
    static constexpr size_t SIZE = 1728;
    static constexpr int PARTS = 5;
    int32_t mode = 0; // 0 idle, 1 moving, 2 shaking, 3 zooming
    int32_t x = 0, y = 0, zoomX = 0, zoomY = 0;
    OutputPart parts[PARTS];
    int32_t startA = 0, startB = 0, deltaA = 0, deltaB = 0, step = 0, steps = 0;
    int32_t character = 0; // slot + 1
};

struct OutputPage
{
    // Ten layers and four trailing bytes, written as zero.
    static constexpr size_t SIZE = 17284;
    static constexpr int LAYERS = 10;
    OutputLayer layers[LAYERS];
};

// A character file (10,984 bytes): base picture, part values, and the
// pictures of ten expressions for parts 1-4.
struct CharacterFile
{
    static constexpr size_t SIZE = 10984;
    static constexpr size_t PART_VALUES = 264;
    static constexpr size_t EXPRESSIONS = 424;
    static constexpr size_t EXPRESSION_ENTRY = 264;
    uint8_t bytes[SIZE] = {};

    std::string BaseName() const;
    int32_t BaseWidth() const;
    int32_t BaseHeight() const;
    // value 0-9 of part 1-4: x, y, source x, source y, -, columns, rows, frame time, random time, loop.
    int32_t PartValue(int part, int value) const;
    std::string ExpressionName(int expression, int part) const;
    int32_t ExpressionWidth(int expression, int part) const;
    int32_t ExpressionHeight(int expression, int part) const;
};

struct CharacterSlot
{
    static constexpr size_t SIZE = 11248;
    char name[256] = {};
    CharacterFile file;
    uint16_t useCount = 0;
    uint16_t stamp = 0;
    uint8_t locked = 0;
};

constexpr size_t DISPLAY_STATE_SIZE = 4 + 2 * OutputPage::SIZE + 8 * CharacterSlot::SIZE;
static_assert(DISPLAY_STATE_SIZE == 124556);

// "IMAGE/%s.PNG" for a bare name, else the extension becomes ".PNG".
std::string ScriptPicturePath(const char* name);
// "/MOVIE/%s" with the last four characters of a dotted name made ".MP4".
std::string ScriptMoviePath(const char* name);

class GScriptOutput : public AScriptOutput
{
public:
    static constexpr int SLOTS = 8;
    static constexpr int SCREEN_W = 1920;
    static constexpr int SCREEN_H = 1080;

    // Outside services, replaceable for tests: picture lookup in the image
    // cache (cache number or -1), its release, and reading a file of the data root.
    struct Services
    {
        std::function<int(const std::string& path)> findTexture;
        std::function<void(int number)> releaseTexture;
        std::function<bool(const std::string& name, std::vector<uint8_t>& out)> readFile;
        std::function<void(int number)> playBgm;
        std::function<void()> stopBgm;
        std::function<void(int number)> playSe;
        std::function<void(const std::string& path)> playMovie;
        std::function<uint32_t()> random;
        // The texture of a cache number (null: nothing to draw).
        std::function<ov::gfx::CDrawSurface*(int number)> texture;
    };

    GScriptOutput();
    ~GScriptOutput() override;

    void SetServices(Services s) { services_ = std::move(s); }
    // The services in use (the image cache and the platform's fronts by default).
    const Services& GetServices() const { return services_; }
    void SetWindows(GWinMessage* message, GWinSCSelect* choice)
    {
        message_ = message;
        choice_ = choice;
    }

    // Message and choice windows (see the map above).
    void SetMessageStyle(int v) override;
    void ShowMessage(const ScriptMessageRecord& r, bool alreadyRead) override;
    void ClearMessage() override;
    void SetNameText(const char* text) override;
    void PrepareMessage() override;
    void SetMessageHold(bool on) override;
    bool IsAutoMode() override { return false; }
    bool ShouldSkipVoice(bool alreadyRead) override;
    bool GetMessageOption() override;
    void SetMessageOption(bool on) override;
    void ResetMessageWindow() override;
    void AddChoice(int i, const char* text) override;
    void SetChoiceOption(int, int) override {}
    void ClearChoices() override;
    void OpenChoices() override;
    bool IsMessageReady() override;
    void SetMessageFlag(bool on) override;
    void SetMessageValue(int v) override;

    // Pages and layers.
    void FlipPage() override;
    void FlashPages(int frames) override;
    void CopyPageToBack() override;
    void ClearShownPage() override;
    void SetLayerRect(bool shown, int layer, int x, int y, int w, int h, int rgb) override;
    void SetLayerPicture(bool shown, int layer, const char* name, int x, int y, int w, int h, int columns,
                         int rows) override;
    void ClearLayer(bool shown, int layer) override;
    void SetPartPicture(bool shown, int layer, int part, const char* name, const int (&v)[8]) override;
    void SetPartAnimation(bool shown, int layer, int part, int frameTime, int randomTime, int loop) override;
    void StartPart(bool shown, int layer, int part) override;
    void ShowCharacter(bool shown, int layer, const char* name, int expression) override;
    void SetExpression(bool shown, int layer, int expression) override;
    void MoveLayer(bool shown, int layer, int x, int y, int frames) override;
    void ShakeLayer(int layer, int dx, int dy, int frames) override;
    void SetLayerColor(bool shown, int layer, int r, int g, int b) override;
    void ZoomLayer(bool shown, int layer, int zoom, int frames) override;
    void FadePage(int frames) override;
    void SlidePage(int direction, bool flag, int frames) override;
    void MaskFade(const char* name, int value, int ms) override;
    void SetLayerValue(bool shown, int layer, const char* key, int a, int b) override;

    // Sound and movies.
    void PlayBgm(const char* name, bool loop) override;
    void StopBgm() override;
    void PlaySe(int channel, const char* name, bool loop) override;
    void StopSe(int) override {}
    void PlayVoice(int value, const char* name) override;
    void StopVoice(int value) override;
    void PlayMovie(const char* name) override;
    bool IsBusy() override { return movieRunning_ || busy_; }
    bool UpdateMovie() override;

    void SaveDisplayState() override;

    void Reset();
    void Init();
    // Refuses (false, nothing changed) a state whose values are out of range.
    bool RestoreDisplayState(const uint8_t* saved, size_t size);
    void CopyDisplayState(uint8_t* out) const;
    void SetPartAlpha(bool shown, int layer, int part, int alpha);
    // The quads of the frame in drawing order. Outside a transition only the
    // shown page is drawn; during a fade the incoming page goes over it with
    // its alpha, during a slide both pages with their offsets.
    std::vector<OutputQuad> CollectQuads() const;
    // Makes the two page render targets when absent (main thread).
    void CreatePageTargets();
    // Draws the frame on the draw device (the layer callback of the story
    // window; main thread). During a transition each page is drawn into its
    // target and the targets are laid over each other; otherwise the shown
    // page's quads go straight to the screen. True when anything was drawn.
    bool Draw();
    bool HasPageTargets() const { return targets_[0] && targets_[1]; }
    // The cache size code: 1 or 2 choose 64 slots with the large-texture
    // flag, else 24; other codes 8.
    void SetCacheCode(int code, bool largeTextures)
    {
        cacheCode_ = code;
        largeTextures_ = largeTextures;
    }
    // One frame; true while a transition keeps the script waiting.
    bool Update(uint32_t now);
    // Completes the character loads asked for since the last frame.
    void CompletePendingLoads();

    void SetAttached(bool on) { attached_ = on; }
    void SetStageValue(int v) { stage_ = v; }
    int StageValue() const { return stage_; }

    // State for drawing and tests.
    int ShownPage() const { return shownPage_; }
    const OutputPage& Page(int index) const { return pages_[index]; }
    const OutputLayer& Layer(bool shown, int layer) const { return pages_[PageIndex(shown)].layers[layer]; }
    const CharacterSlot& Slot(int i) const { return slots_[i]; }
    int TransitionKind() const { return transition_.kind; }
    int PageAlpha(int index) const { return pageRecords_[index].alpha; }
    int PageOffsetX(int index) const { return pageRecords_[index].offsetX; }
    int PageOffsetY(int index) const { return pageRecords_[index].offsetY; }
    const std::string& LastError() const { return lastError_; }

    // Serialises a page / a character slot in their stored layouts.
    // Whether a saved display state may be restored; the reason when not.
    static bool CheckDisplayState(const uint8_t* saved, size_t size, std::string* error);
    static void WritePage(const OutputPage& page, uint8_t* out);
    static bool ReadPage(const uint8_t* in, OutputPage& page, std::string* error);
    static void WriteSlot(const CharacterSlot& slot, uint8_t* out);
    static void ReadSlot(const uint8_t* in, CharacterSlot& slot);

private:
    struct PageRecord
    {
        int alpha = 255, offsetX = 0, offsetY = 0, stepX = 0, stepY = 0;
        bool usesTarget = false;
    };
    struct Transition
    {
        int kind = 0, frame = 0, frames = 0, direction = 0;
        bool flag = false;
    };
    struct LoadRequest
    {
        bool resident;
        int page, layer, expression;
        std::string name;
    };

    int PageIndex(bool shown) const { return shown ? shownPage_ : 1 - shownPage_; }
    OutputLayer* CheckedLayer(bool shown, int layer);
    OutputPart* CheckedPart(bool shown, int layer, int part);
    void Refuse(const char* text, int value);
    void ReleaseLayer(OutputLayer& layer);
    void ReleasePart(OutputPart& part);
    void ClearPageLayers(int page);
    void MakePicturePart(OutputPart& part, const char* name, int x, int y, int w, int h, int columns,
                         int rows);
    int LookUp(const std::string& picture);
    void ApplyExpression(OutputLayer& layer, const CharacterSlot& slot, int expression);
    void LoadCharacter(const LoadRequest& request);
    void ReleaseSlot(int slot);
    void StepLayers(uint32_t now);
    uint32_t Random();
    void CollectPage(int page, int alpha, int ox, int oy, std::vector<OutputQuad>& quads) const;
    void DrawQuads(const std::vector<OutputQuad>& quads) const;
    void LookUpAgain();
    void ReleaseTargets();
    void UseImageCache();
    void DropImageCache();

    Services services_;
    GWinMessage* message_ = nullptr;
    GWinSCSelect* choice_ = nullptr;
    bool attached_ = false;
    bool busy_ = false;
    bool movieRunning_ = false;
    int shownPage_ = 0;
    OutputPage pages_[2];
    PageRecord pageRecords_[2];
    Transition transition_;
    int flash_ = 0;
    std::vector<uint8_t> savedState_;
    CharacterSlot slots_[SLOTS];
    uint16_t useCounter_ = 0;
    int stage_ = 0;
    uint32_t randomState_ = 12345;
    std::vector<LoadRequest> requests_;
    std::string lastError_;
    ov::gfx::CDrawSurface* targets_[2] = {nullptr, nullptr};
    ov::app::GImageMgrEx* images_ = nullptr; // the shared cache while this output holds it
    int cacheCode_ = 4;
    bool largeTextures_ = false;
    bool lookUpPending_ = false;          // restored parts get their textures on the main thread
    std::unique_ptr<ov::sound::CMoviePlayer> movie_; // made on the first movie, deleted when it has ended
};

} // namespace ov::script
