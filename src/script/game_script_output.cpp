/*
 * Builds and animates the picture side of scripts: two pages of layers, each layer made of parts,
 * plus character files, messages, choices, sound and movies. Script commands change a page at
 * once, start a motion on a layer or queue a character load; Update then finishes the loads and
 * advances flashes, page transitions, layer motions and part animations frame by frame. Pictures
 * are counted references: a part stores its cache number plus one, and replacing or clearing it
 * gives the reference back. Layers count their use of character slots in the same way. The display
 * can be written to a byte block, which is checked completely before a restore changes anything.
 */
#include "script/game_script_output.h"

#include "app/gimage.h"
#include "engine/core/path_fold.h"
#include "engine/sound/movie_player.h"
#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "platform/p_sound_front.h"
#include "platform/p_system.h"
#include "platform/shell_services.h"
#include "script/choice_window.h"
#include "script/message_window.h"
#include "script/voice_play.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

using namespace ov::platform;
using namespace ov::sound;
using namespace ov::app;
using namespace ov::core;
using namespace ov::gfx;

namespace ov::script {

namespace {

// Frames of 1/30 s to milliseconds, in 64 bits and held to the 32-bit range of
// a part's times: the frame counts come from character files and scripts.
int32_t FramesToMs(int32_t frames)
{
    // Integer division drops the fraction: 30 frames give 1000 ms, 10 frames give 333 ms.
    // Multiplying in 64 bits keeps large counts from overflowing before the clamp.
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{frames} * 1000 / 30, INT32_MIN, INT32_MAX));
}

constexpr const char* kOutArea = "script";

// Fills the whole field with zeros first, so the terminator is there even for a name that is cut,
// and no old bytes remain behind a short name when the field is later saved in full.
void OutCopyName(char* dst, size_t size, const char* src)
{
    std::memset(dst, 0, size);
    if (src)
        std::strncpy(dst, src, size - 1);
}

std::string OutUpperSlashed(std::string s)
{
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes of multi-byte names can have where char is signed.
    for (char& c : s) {
        if (c == '\\')
            c = '/';
        else
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return s;
}

// Field order of a part as stored.
void OutWritePart(const OutputPart& p, uint8_t* o)
{
    // A stored part takes 4 + 256 + 19 * 4 = 336 bytes: the picture number, the name field and 19
    // integers. OutReadPart lists the same fields in the same order; a change to one must be made
    // in both or older blocks are misread.
    StoreI32(o + 0, p.texture);
    std::memcpy(o + 4, p.name, 256);
    const int32_t rest[] = {p.reserved,   static_cast<int32_t>(p.colour),
                            p.state,      p.x,
                            p.y,          p.width,
                            p.height,     p.sourceX,
                            p.sourceY,    p.currentX,
                            p.currentY,   p.alpha,
                            p.loop,       p.frame,
                            p.nextTime,   p.frameTime,
                            p.randomTime, p.columns,
                            p.rows};
    for (size_t i = 0; i < std::size(rest); ++i)
        StoreI32(o + 260 + 4 * i, rest[i]);
}

void OutReadPart(const uint8_t* in, OutputPart& p)
{
    p.texture = LoadI32(in);
    std::memcpy(p.name, in + 4, 256);
    // The name comes from stored bytes that may lack a terminator; forcing one keeps later string
    // calls inside the field.
    p.name[255] = 0;
    int32_t* rest[] = {&p.reserved,   reinterpret_cast<int32_t*>(&p.colour),
                       &p.state,      &p.x,
                       &p.y,          &p.width,
                       &p.height,     &p.sourceX,
                       &p.sourceY,    &p.currentX,
                       &p.currentY,   &p.alpha,
                       &p.loop,       &p.frame,
                       &p.nextTime,   &p.frameTime,
                       &p.randomTime, &p.columns,
                       &p.rows};
    for (size_t i = 0; i < std::size(rest); ++i)
        *rest[i] = LoadI32(in + 260 + 4 * i);
}

// start + delta * step / steps without overflow, ending exactly on start + delta.
int32_t OutLerp(int32_t start, int32_t delta, int32_t step, int32_t steps)
{
    // The division rounds towards zero: start 10, delta -7 and 3 steps give 8, 6 and 3. At step ==
    // steps it cancels exactly, so no rounding error is left at the end. steps must not be zero.
    return static_cast<int32_t>(int64_t{start} + int64_t{delta} * step / steps);
}

// start moved by a random amount within +-amplitude.
int32_t OutShake(int32_t start, int32_t amplitude, uint32_t random)
{
    if (amplitude <= 0)
        return start;
    // The span counts both ends and zero. An amplitude of 3 gives 7 values: random % 7 is 0 to 6,
    // and taking 3 off yields -3 to +3.
    int64_t span = 2 * int64_t{amplitude} + 1;
    return static_cast<int32_t>(start + static_cast<int64_t>(random % span) - amplitude);
}

// Starts a layer's move, shake or zoom; the change is held to 32 bits.
void OutStartMotion(OutputLayer& l, int mode, int32_t a, int32_t b, int64_t da, int64_t db, int frames)
{
    // Modes as StepLayers reads them: 1 moves from A/B by the deltas, 2 shakes around A/B with the
    // deltas as amplitudes, 3 zooms. A layer has one set of motion fields, so a new motion
    // replaces one still running.
    l.mode = mode;
    l.startA = a;
    l.startB = b;
    l.deltaA = static_cast<int32_t>(std::clamp<int64_t>(da, INT32_MIN, INT32_MAX));
    l.deltaB = static_cast<int32_t>(std::clamp<int64_t>(db, INT32_MIN, INT32_MAX));
    l.step = 0;
    l.steps = frames;
}

} // namespace

std::string CharacterFile::BaseName() const
{
    // The field may be filled to its last byte, so the length is bounded by strnlen rather than
    // trusting a terminator.
    return std::string(reinterpret_cast<const char*>(bytes),
                       strnlen(reinterpret_cast<const char*>(bytes), 256));
}
int32_t CharacterFile::BaseWidth() const
{
    return LoadI32(bytes + 256);
}
int32_t CharacterFile::BaseHeight() const
{
    return LoadI32(bytes + 260);
}
// Parts count from 1 here, as part 0 of a layer is the base picture. Each part has ten 4-byte
// values, so part 2, value 1 lies at PART_VALUES + 40 + 4. ApplyExpression uses 0 and 1 as
// position, 2 and 3 as source, 5 and 6 as columns and rows, 7 and 8 as times and 9 as loop.
int32_t CharacterFile::PartValue(int part, int value) const
{
    return LoadI32(bytes + PART_VALUES + 40 * (part - 1) + 4 * value);
}
// The table holds four entries per expression: expression 2, part 3 is entry 2 * 4 + 3 - 1 = 10.
// Nothing is checked here; callers must keep expression within 0 to 9 and part within 1 to 4,
// which makes 40 entries.
std::string CharacterFile::ExpressionName(int expression, int part) const
{
    const char* p =
        reinterpret_cast<const char*>(bytes + EXPRESSIONS + EXPRESSION_ENTRY * (expression * 4 + part - 1));
    return std::string(p, strnlen(p, 256));
}
int32_t CharacterFile::ExpressionWidth(int expression, int part) const
{
    return LoadI32(bytes + EXPRESSIONS + EXPRESSION_ENTRY * (expression * 4 + part - 1) + 256);
}
int32_t CharacterFile::ExpressionHeight(int expression, int part) const
{
    return LoadI32(bytes + EXPRESSIONS + EXPRESSION_ENTRY * (expression * 4 + part - 1) + 260);
}

// Turns a script's picture name into a data path in one of three ways. A name containing .PNG is
// upper-cased as a whole; another extension is replaced, so "chr\a.bmp" becomes "chr/a.PNG" with
// its case kept; a bare name such as "bg\sky" becomes "IMAGE/BG/SKY.PNG".
std::string ScriptPicturePath(const char* name)
{
    std::string n = name ? name : "";
    std::string upper = OutUpperSlashed(n);
    if (upper.find(".PNG") != std::string::npos)
        return upper;
    size_t dot = n.rfind('.');
    size_t slash = upper.rfind('/');
    // A dot counts as an extension when it comes after the last slash, so "v1.2/sky" is treated as
    // a bare name. The slash position found in upper also fits n, because the conversion keeps the
    // length.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
        std::string s = n.substr(0, dot) + ".PNG";
        for (char& c : s)
            if (c == '\\')
                c = '/';
        return s;
    }
    return "IMAGE/" + upper + ".PNG";
}

// Replaces the last four characters, dot and three-letter extension, by .MP4: "op.avi" becomes
// "/MOVIE/OP.MP4". A name without a dot gets the folder and upper case but no extension.
std::string ScriptMoviePath(const char* name)
{
    std::string n = name ? name : "";
    if (n.find('.') != std::string::npos && n.size() >= 4)
        n = n.substr(0, n.size() - 4) + ".MP4";
    return "/MOVIE/" + OutUpperSlashed(n);
}

// Several of these default services capture this, so the object must stay at its address as long
// as they are installed.
GScriptOutput::GScriptOutput()
{
    // Gives the snapshot its full size at once, so CopyDisplayState can copy DISPLAY_STATE_SIZE
    // bytes even before the first SaveDisplayState.
    savedState_.assign(DISPLAY_STATE_SIZE, 0);
    // The platform's files and sound fronts until a caller sets its own.
    services_.readFile = [](const std::string& name, std::vector<uint8_t>& out) {
        void* data = nullptr;
        long size = PSystem::LoadFile(("/" + name).c_str(), &data);
        if (size <= 0 || !data)
            return false;
        // The bytes are copied into the caller's vector, and the loader's own buffer is freed
        // straight after.
        out.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
        ShellFree(data);
        return true;
    };
    services_.playBgm = [](int n) { p_bgm_play(1, n); };
    services_.stopBgm = [] { p_bgm_play(30, -1); };
    services_.playSe = [](int n) { p_se_play(n, 0); };
    // Pictures from the shared image cache, held from Init to Reset.
    services_.findTexture = [this](const std::string& path) {
        // The cache is opened on demand, so a picture can be requested without a prior Init.
        // Without a cache the answer is -1, which LookUp turns into "no picture".
        UseImageCache();
        return images_ ? images_->Request(path.c_str()) : -1;
    };
    services_.releaseTexture = [this](int n) {
        if (images_)
            images_->Release(n);
    };
    // The movie player plays the whole movie in the call (the frame loop
    // waits); the next UpdateMovie finds it ended and deletes it.
    services_.playMovie = [this](const std::string& path) {
        if (!movie_)
            movie_ = std::make_unique<CMoviePlayer>();
        movie_->Play(path.c_str(), 5000, p_bgm_volume());
    };
    services_.texture = [this](int n) -> CDrawSurface* {
        GImage* image = images_ ? images_->GetImage(n) : nullptr;
        return image ? image->GetTexture() : nullptr;
    };
}

GScriptOutput::~GScriptOutput()
{
    // Reset hands pictures back through services_ and the image cache, so it must run while those
    // members still exist.
    Reset();
}

// Uses the caller's generator if one is set, otherwise a linear congruential one. The shift drops
// its low bits, which repeat with short periods and would show up in the small remainders taken by
// the callers; 24 bits are left.
uint32_t GScriptOutput::Random()
{
    if (services_.random)
        return services_.random();
    randomState_ = randomState_ * 1103515245u + 12345u;
    return randomState_ >> 8;
}

// Records and logs a refused command but does not stop anything itself; the caller has to return.
// Text beyond the buffer is cut.
void GScriptOutput::Refuse(const char* text, int value)
{
    char buf[160];
    std::snprintf(buf, sizeof buf, "%s%d", text, value);
    lastError_ = buf;
    LogText(LogLevel::Error, kOutArea, buf);
}

// Returns the layer on the shown or the hidden page, or null after the error has already been
// reported, so callers just return on null.
OutputLayer* GScriptOutput::CheckedLayer(bool shown, int layer)
{
    if (layer < 0 || layer >= OutputPage::LAYERS) {
        Refuse("スクリプト実行エラー\nレイヤー番号が不正です。\nlayer_no=", layer);
        return nullptr;
    }
    return &pages_[PageIndex(shown)].layers[layer];
}

OutputPart* GScriptOutput::CheckedPart(bool shown, int layer, int part)
{
    OutputLayer* l = CheckedLayer(shown, layer);
    if (!l)
        return nullptr;
    if (part < 0 || part >= OutputLayer::PARTS) {
        Refuse("スクリプト実行エラー\nパーツ番号が不正です。\nparts_no=", part);
        return nullptr;
    }
    return &l->parts[part];
}

// Cache numbers start at 0, while 0 in a part means no picture, so the number is stored one
// higher: cache number 7 becomes 8, a failed lookup (-1) becomes 0. ReleasePart takes the one off
// again.
int GScriptOutput::LookUp(const std::string& picture)
{
    if (!services_.findTexture)
        return 0;
    int n = services_.findTexture(picture);
    return n < 0 ? 0 : n + 1;
}

void GScriptOutput::ReleasePart(OutputPart& part)
{
    // While lookUpPending_ is set, the part's number comes from a saved session and may name
    // someone else's picture in this cache, so it is dropped without a release.
    if (part.texture > 0 && !lookUpPending_ && services_.releaseTexture)
        services_.releaseTexture(part.texture - 1);
    part = OutputPart{};
}

// Gives back the parts' pictures and the layer's hold on its character slot, then blanks the
// layer, which also ends a motion in progress. layer.character is the slot number plus one, 0
// meaning none. The test for a positive count keeps it from wrapping below zero, as counts can
// also come from saved data.
void GScriptOutput::ReleaseLayer(OutputLayer& layer)
{
    for (OutputPart& p : layer.parts)
        ReleasePart(p);
    if (layer.character > 0 && layer.character <= SLOTS && slots_[layer.character - 1].useCount > 0)
        --slots_[layer.character - 1].useCount;
    layer = OutputLayer{};
}

void GScriptOutput::ClearPageLayers(int page)
{
    for (OutputLayer& l : pages_[page].layers)
        ReleaseLayer(l);
}

// --- message and choice windows --------------------------------------------

void GScriptOutput::SetMessageStyle(int v)
{
    if (message_)
        message_->SetStoredByteA(static_cast<uint8_t>(v));
}

void GScriptOutput::ShowMessage(const ScriptMessageRecord& r, bool alreadyRead)
{
    if (!message_)
        return;
    message_->SetMessage(r, alreadyRead);
    message_->Show(true);
    // The line's voice starts with its message; the mark tells the window.
    if (r.voiceName[0] && !ShouldSkipVoice(alreadyRead)) {
        ov::script::StopVoice();
        // voiceName may fill its field without a terminator; the buffer is one byte longer and
        // zeroed, so the copy is a proper string in that case too.
        char name[sizeof r.voiceName + 1] = {};
        std::memcpy(name, r.voiceName, sizeof r.voiceName);
        PlayVoiceChecked(name, r.voiceValue);
        message_->SetVoiceMark(true);
    }
}

void GScriptOutput::ClearMessage()
{
    if (!message_)
        return;
    message_->ClearName();
    message_->Prepare();
}

void GScriptOutput::SetNameText(const char* text)
{
    if (message_)
        message_->SetName(text);
}

void GScriptOutput::PrepareMessage()
{
    if (message_)
        message_->Prepare();
}

void GScriptOutput::SetMessageHold(bool on)
{
    if (message_)
        message_->SetHold(on);
}

bool GScriptOutput::ShouldSkipVoice(bool)
{
    // The speech window has no skip kinds: a skipped line plays no voice.
    return IsSkipping();
}

bool GScriptOutput::GetMessageOption()
{
    return message_ && message_->GetStoredByteB() != 0;
}

void GScriptOutput::SetMessageOption(bool on)
{
    if (message_)
        message_->SetStoredByteB(on ? 1 : 0);
}

void GScriptOutput::ResetMessageWindow()
{
    ClearMessage();
}

void GScriptOutput::AddChoice(int i, const char* text)
{
    if (choice_)
        choice_->AddChoice(i, text);
}

void GScriptOutput::ClearChoices()
{
    if (choice_)
        choice_->ClearChoices();
}

void GScriptOutput::OpenChoices()
{
    if (choice_)
        choice_->OpenChoices();
}

// Without a message window the answer is true, so a script does not wait for a key press that no
// window could report.
bool GScriptOutput::IsMessageReady()
{
    return !message_ || message_->IsAdvanceRequested();
}

void GScriptOutput::SetMessageFlag(bool on)
{
    if (message_)
        message_->SetStoredByteA(on ? 1 : 0);
}

void GScriptOutput::SetMessageValue(int v)
{
    if (message_)
        message_->SetStoredIntA(v);
}

// --- pages and layers --------------------------------------------------------

void GScriptOutput::FlipPage()
{
    // The old page must be released before the switch; afterwards shownPage_ names the new one.
    // The old page thus becomes an empty hidden page, ready for the next scene.
    ClearPageLayers(shownPage_);
    shownPage_ = 1 - shownPage_;
}

// Update swaps the pages once per frame until the count runs out, without clearing either. A count
// of 2 shows the hidden page and comes back; an odd count ends on the other page. busy_ stays set
// meanwhile.
void GScriptOutput::FlashPages(int frames)
{
    if (frames > 0 && !IsSkipping()) {
        flash_ = frames;
        busy_ = true;
    }
}

void GScriptOutput::CopyPageToBack()
{
    int hidden = 1 - shownPage_;
    ClearPageLayers(hidden);
    // This copies picture and slot numbers but not the references behind them. The loop below
    // takes the hidden page's own: one more use per character slot and a new lookup by name per
    // picture. Without it, clearing one page would release what the other still shows.
    pages_[hidden] = pages_[shownPage_];
    for (OutputLayer& l : pages_[hidden].layers) {
        if (l.character > 0 && l.character <= SLOTS)
            ++slots_[l.character - 1].useCount;
        for (OutputPart& p : l.parts)
            if (p.texture > 0)
                p.texture = LookUp(ScriptPicturePath(p.name));
    }
}

void GScriptOutput::ClearShownPage()
{
    ClearPageLayers(shownPage_);
}

// Makes the layer a plain coloured box: part 0 without a picture, in state 2, which StepLayers
// leaves unanimated. A width or height of -1 means the full screen.
void GScriptOutput::SetLayerRect(bool shown, int layer, int x, int y, int w, int h, int rgb)
{
    OutputLayer* l = CheckedLayer(shown, layer);
    if (!l)
        return;
    ReleaseLayer(*l);
    OutputPart& p = l->parts[0];
    // The top byte is forced to opaque and whatever the script passed there is masked off.
    p.colour = 0xFF000000u | (static_cast<uint32_t>(rgb) & 0xFFFFFFu);
    p.state = 2;
    p.alpha = 255;
    p.x = x;
    p.y = y;
    p.width = w == -1 ? SCREEN_W : w;
    p.height = h == -1 ? SCREEN_H : h;
}

// Fills a part with a still picture; SetPartAnimation and StartPart must come after it, since the
// release below resets their fields. name must not point into part.name, which is wiped before it
// is read.
void GScriptOutput::MakePicturePart(OutputPart& part, const char* name, int x, int y, int w, int h,
                                    int columns, int rows)
{
    ReleasePart(part);
    std::string n = name ? name : "";
    std::replace(n.begin(), n.end(), '\\', '/');
    // The name is kept in the part because CopyPageToBack looks the picture up again by it and
    // because it goes into the saved state.
    OutCopyName(part.name, sizeof part.name, n.c_str());
    part.texture = LookUp(ScriptPicturePath(part.name));
    part.colour = 0xFFFFFFFFu;
    part.state = 2;
    part.alpha = 255;
    part.x = x;
    part.y = y;
    part.width = w == -1 ? SCREEN_W : w;
    part.height = h == -1 ? SCREEN_H : h;
    // At least one column and row, since StepLayers divides the frame number by columns.
    part.columns = std::max(columns, 1);
    part.rows = std::max(rows, 1);
}

void GScriptOutput::SetLayerPicture(bool shown, int layer, const char* name, int x, int y, int w, int h,
                                    int columns, int rows)
{
    OutputLayer* l = CheckedLayer(shown, layer);
    if (!l)
        return;
    ReleaseLayer(*l);
    // The part sits at 0, 0 and the layer carries the position, so MoveLayer and ShakeLayer shift
    // the picture without touching the part.
    MakePicturePart(l->parts[0], name, 0, 0, w, h, columns, rows);
    l->x = x;
    l->y = y;
}

void GScriptOutput::ClearLayer(bool shown, int layer)
{
    if (OutputLayer* l = CheckedLayer(shown, layer))
        ReleaseLayer(*l);
}

void GScriptOutput::SetPartPicture(bool shown, int layer, int part, const char* name, const int (&v)[8])
{
    OutputPart* p = CheckedPart(shown, layer, part);
    if (!p)
        return;
    // v: x, y, width, height, source x, source y, columns, rows.
    MakePicturePart(*p, name, v[0], v[1], v[2], v[3], v[6], v[7]);
    // current is the corner of the animation frame in use, source that of frame 0; they start
    // equal so frame 0 is seen until the first step.
    p->sourceX = p->currentX = v[4];
    p->sourceY = p->currentY = v[5];
}

void GScriptOutput::SetPartAnimation(bool shown, int layer, int part, int frameTime, int randomTime, int loop)
{
    OutputPart* p = CheckedPart(shown, layer, part);
    if (!p)
        return;
    p->frameTime = FramesToMs(frameTime);
    p->randomTime = FramesToMs(randomTime);
    p->loop = loop;
}

void GScriptOutput::StartPart(bool shown, int layer, int part)
{
    if (OutputPart* p = CheckedPart(shown, layer, part))
        p->state = 1;
}

void GScriptOutput::SetPartAlpha(bool shown, int layer, int part, int alpha)
{
    if (OutputPart* p = CheckedPart(shown, layer, part))
        p->alpha = std::clamp(alpha, 0, 255);
}

// Only queues the request; LoadCharacter does the work when Update next runs. Layer -1 loads the
// file into a slot without showing it. A leading '@' marks the character as resident and is
// removed from the name.
void GScriptOutput::ShowCharacter(bool shown, int layer, const char* name, int expression)
{
    if (layer >= OutputPage::LAYERS || layer < -1) {
        Refuse("スクリプト実行エラー\nレイヤー番号が不正です。\nlayer_no=", layer);
        return;
    }
    if (expression < 0 || expression > 9) {
        Refuse("スクリプト実行エラー\n表情番号が不正です。\nexpression_no=", expression);
        return;
    }
    std::string n = name ? name : "";
    bool resident = !n.empty() && n[0] == '@';
    if (resident)
        n.erase(0, 1);
    // Each queued request raises the pending count here and lowers it once in
    // CompletePendingLoads. The page is resolved now, so a page flip before the load does not
    // redirect the picture.
    AddPendingLoad(true);
    requests_.push_back({resident, PageIndex(shown), layer, expression, n});
}

// Rebuilds parts 1 and up from the file and leaves part 0, the base picture, alone. An empty name
// means the expression has nothing for that part, so what the previous expression put there is
// removed.
void GScriptOutput::ApplyExpression(OutputLayer& layer, const CharacterSlot& slot, int expression)
{
    for (int part = 1; part < OutputLayer::PARTS; ++part) {
        OutputPart& p = layer.parts[part];
        std::string name = slot.file.ExpressionName(expression, part);
        if (name.empty()) {
            ReleasePart(p);
            continue;
        }
        const CharacterFile& f = slot.file;
        MakePicturePart(p, name.c_str(), f.PartValue(part, 0), f.PartValue(part, 1),
                        f.ExpressionWidth(expression, part), f.ExpressionHeight(expression, part),
                        f.PartValue(part, 5), f.PartValue(part, 6));
        p.sourceX = p.currentX = f.PartValue(part, 2);
        p.sourceY = p.currentY = f.PartValue(part, 3);
        p.frameTime = FramesToMs(f.PartValue(part, 7));
        p.randomTime = FramesToMs(f.PartValue(part, 8));
        p.loop = f.PartValue(part, 9);
        p.state = 1;
    }
}

void GScriptOutput::SetExpression(bool shown, int layer, int expression)
{
    OutputLayer* l = CheckedLayer(shown, layer);
    if (!l)
        return;
    if (expression < 0 || expression > 9) {
        Refuse("スクリプト実行エラー\n表情番号が不正です。\nexpression_no=", expression);
        return;
    }
    // A layer without a character has no expressions; the call is ignored without an error.
    if (l->character < 1 || l->character > SLOTS)
        return;
    ApplyExpression(*l, slots_[l->character - 1], expression);
}

void GScriptOutput::ReleaseSlot(int slot)
{
    // Layers refer to slots by number, so those on both pages that use this one are cleared first.
    // Otherwise they would silently refer to the next character loaded into it.
    for (OutputPage& page : pages_)
        for (OutputLayer& l : page.layers)
            if (l.character == slot + 1)
                ReleaseLayer(l);
    slots_[slot] = CharacterSlot{};
}

// Finds a slot in this order: one already holding the name, an empty one, one with no users, and
// last the unlocked one with the smallest stamp. With stamps 12, 5 and 9, all in use and unlocked,
// the slot stamped 5 is taken. A name already loaded skips the file read.
void GScriptOutput::LoadCharacter(const LoadRequest& r)
{
    int slot = -1;
    for (int i = 0; i < SLOTS && slot < 0; ++i)
        if (slots_[i].name[0] && r.name == std::string(slots_[i].name, strnlen(slots_[i].name, 256)))
            slot = i;
    if (slot < 0) {
        for (int i = 0; i < SLOTS && slot < 0; ++i)
            if (!slots_[i].name[0])
                slot = i;
        for (int i = 0; i < SLOTS && slot < 0; ++i)
            if (slots_[i].useCount == 0)
                slot = i;
        if (slot < 0) {
            for (int i = 0; i < SLOTS; ++i)
                if (!slots_[i].locked && (slot < 0 || slots_[i].stamp < slots_[slot].stamp))
                    slot = i;
        }
        if (slot < 0) {
            LogText(LogLevel::Error, kOutArea, ("no character slot free for " + r.name).c_str());
            return;
        }
        if (slots_[slot].name[0])
            ReleaseSlot(slot);
        CharacterSlot& s = slots_[slot];
        s = CharacterSlot{};
        OutCopyName(s.name, sizeof s.name, r.name.c_str());
        // The extra count of a resident is not tied to a layer, so clearing its layers leaves 1
        // and the search for unused slots passes it by. It can still be replaced by age.
        s.useCount = r.resident ? 1 : 0;
        std::vector<uint8_t> data;
        // The name is checked before the file is read, so a script cannot reach outside the data.
        // A longer file is accepted, but just the first CharacterFile::SIZE bytes are used.
        if (!IsContainedDataName(r.name) || !services_.readFile || !services_.readFile(r.name, data) ||
            data.size() < CharacterFile::SIZE) {
            Log(LogLevel::Error, kOutArea, "character file %s missing or short", r.name.c_str());
            // Blanking the slot removes the name; if it stayed, the next request would find it and
            // show an empty character.
            s = CharacterSlot{};
            return;
        }
        std::memcpy(s.file.bytes, data.data(), CharacterFile::SIZE);
        // Names inside the file are bounded to their fields.
        s.file.bytes[255] = 0;
        for (int e = 0; e < 40; ++e)
            s.file.bytes[CharacterFile::EXPRESSIONS + CharacterFile::EXPRESSION_ENTRY * e + 255] = 0;
    }
    CharacterSlot& s = slots_[slot];
    // The stamp is renewed for a character found in a slot too, which makes it the most recently
    // used.
    s.stamp = ++useCounter_;
    if (r.layer >= 0) {
        OutputLayer& l = pages_[r.page].layers[r.layer];
        // Must come before the count is raised: if the layer already shows this character, the
        // count drops by one here and returns to its value below. It also zeroes l.character,
        // which is set last.
        ReleaseLayer(l);
        std::string base = s.file.BaseName();
        MakePicturePart(l.parts[0], base.c_str(), 0, 0, s.file.BaseWidth(), s.file.BaseHeight(), 1, 1);
        ApplyExpression(l, s, r.expression);
        ++s.useCount;
        l.character = slot + 1;
    }
}

void GScriptOutput::CompletePendingLoads()
{
    std::vector<LoadRequest> requests;
    // The queue is swapped into a local list, so the loop does not run over a vector that could
    // grow during a load.
    requests.swap(requests_);
    for (const LoadRequest& r : requests) {
        LoadCharacter(r);
        AddPendingLoad(false);
    }
}

void GScriptOutput::MoveLayer(bool shown, int layer, int x, int y, int frames)
{
    OutputLayer* l = CheckedLayer(shown, layer);
    if (!l)
        return;
    // StepLayers moves the layers of the shown page, so a move on the hidden page is set at once,
    // as it is while skipping or with no frames.
    if (frames > 0 && !IsSkipping() && shown) {
        OutStartMotion(*l, 1, l->x, l->y, int64_t{x} - l->x, int64_t{y} - l->y, frames);
        return;
    }
    l->x = x;
    l->y = y;
}

void GScriptOutput::ShakeLayer(int layer, int dx, int dy, int frames)
{
    if (IsSkipping() || frames <= 0)
        return;
    if (layer < -1 || layer >= OutputPage::LAYERS) {
        Refuse("スクリプト実行エラー\nレイヤー番号が不正です。\nlayer_no=", layer);
        return;
    }
    for (int i = 0; i < OutputPage::LAYERS; ++i) {
        if (layer != -1 && layer != i)
            continue;
        OutputLayer& l = pages_[shownPage_].layers[i];
        // The deltas serve as amplitudes here, limited to one screen and made positive. The
        // current position is kept as the centre, and the last step puts the layer back on it.
        OutStartMotion(l, 2, l.x, l.y, std::abs(std::clamp(dx, -SCREEN_W, SCREEN_W)),
                       std::abs(std::clamp(dy, -SCREEN_H, SCREEN_H)), frames);
    }
}

void GScriptOutput::SetLayerColor(bool shown, int layer, int r, int g, int b)
{
    // Keeps the alpha byte of the colour. Each component is cut to its low 8 bits, so 256 counts
    // as 0 rather than 255.
    if (OutputLayer* l = CheckedLayer(shown, layer))
        l->parts[0].colour =
            (l->parts[0].colour & 0xFF000000u) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
}

void GScriptOutput::ZoomLayer(bool shown, int layer, int zoom, int frames)
{
    OutputLayer* l = CheckedLayer(shown, layer);
    if (!l)
        return;
    zoom = std::max(zoom, -100);
    if (frames <= 0 || IsSkipping()) {
        l->zoomX = l->zoomY = zoom;
        return;
    }
    OutStartMotion(*l, 3, l->zoomX, l->zoomY, int64_t{zoom} - l->zoomX, int64_t{zoom} - l->zoomY, frames);
}

void GScriptOutput::FadePage(int frames)
{
    if (IsSkipping() || frames <= 0) {
        FlipPage();
        return;
    }
    // The old page stays opaque while Update raises the hidden one above it from 0 to 255. The
    // pages change roles at the end of the transition, not here.
    pageRecords_[shownPage_].alpha = 255;
    pageRecords_[1 - shownPage_].alpha = 0;
    pageRecords_[0].usesTarget = pageRecords_[1].usesTarget = true;
    transition_ = Transition{1, 0, frames, 0, false};
    busy_ = true;
}

void GScriptOutput::SlidePage(int direction, bool flag, int frames)
{
    if (IsSkipping() || frames <= 0 || direction < 0 || direction > 3) {
        FlipPage();
        return;
    }
    int dx = 0, dy = 0;
    int distance = direction < 2 ? SCREEN_H : SCREEN_W;
    // The division may leave a rest: 100 pixels in 30 frames give steps of 3 and cover 90. The
    // reset of the page records at the end of the transition closes the gap.
    int step = distance / frames;
    switch (direction) {
    case 0:
        dy = -step;
        break;
    case 1:
        dy = step;
        break;
    case 2:
        dx = -step;
        break;
    default:
        dx = step;
        break;
    }
    PageRecord& shownRec = pageRecords_[shownPage_];
    PageRecord& hiddenRec = pageRecords_[1 - shownPage_];
    // With flag set, the new page rests in place and the old one slides off; otherwise both move
    // together by the same step.
    shownRec = PageRecord{255, 0, 0, dx, dy, true};
    // The incoming page starts one screen away on the opposite side.
    if (flag)
        hiddenRec = PageRecord{255, 0, 0, 0, 0, true};
    else
        hiddenRec = PageRecord{255,
                               dx == 0 ? 0 : (dx < 0 ? SCREEN_W : -SCREEN_W),
                               dy == 0 ? 0 : (dy < 0 ? SCREEN_H : -SCREEN_H),
                               dx,
                               dy,
                               true};
    transition_ = Transition{2, 0, frames, direction, flag};
    busy_ = true;
}

// The mask picture is not used; the change becomes a plain fade. The time is converted at 60
// frames per second, so 500 ms give 30 frames.
void GScriptOutput::MaskFade(const char*, int, int ms)
{
    FadePage(ms * 60 / 1000);
}

// Sets a value at once, without a motion: ZOOM with separate factors for each axis and the same
// lower limit as ZoomLayer, or POS. Other keys are ignored.
void GScriptOutput::SetLayerValue(bool shown, int layer, const char* key, int a, int b)
{
    OutputLayer* l = CheckedLayer(shown, layer);
    if (!l || !key)
        return;
    if (std::strcmp(key, "ZOOM") == 0) {
        l->zoomX = std::max(a, -100);
        l->zoomY = std::max(b, -100);
    } else if (std::strcmp(key, "POS") == 0) {
        l->x = a;
        l->y = b;
    }
}

// --- sound and movies --------------------------------------------------------

void GScriptOutput::PlayBgm(const char* name, bool)
{
    int n = -1;
    // The track number is taken out of the file name: "bgm\bgm12.voi" plays 12. A name of another
    // form leaves n unread and is ignored.
    if (name && std::sscanf(name, "bgm\\bgm%d.voi", &n) == 1 && services_.playBgm)
        services_.playBgm(n);
}

void GScriptOutput::StopBgm()
{
    if (services_.stopBgm)
        services_.stopBgm();
}

void GScriptOutput::PlaySe(int, const char* name, bool)
{
    int n = -1;
    if (name && std::sscanf(name, "sound/se_%d.voi", &n) == 1 && services_.playSe)
        services_.playSe(n);
}

void GScriptOutput::PlayVoice(int, const char*)
{
    if (message_)
        message_->SetVoiceMark(true);
}

void GScriptOutput::StopVoice(int)
{
    // The qualified name is needed: inside the class, plain StopVoice would find the member
    // function instead of the voice player's.
    ov::script::StopVoice();
}

void GScriptOutput::PlayMovie(const char* name)
{
    if (services_.playMovie) {
        services_.playMovie(ScriptMoviePath(name));
        movieRunning_ = true;
    }
}

bool GScriptOutput::UpdateMovie()
{
    movieRunning_ = false;
    movie_.reset();
    return false;
}

// --- frames ------------------------------------------------------------------

void GScriptOutput::StepLayers(uint32_t now)
{
    for (int li = 0; li < OutputPage::LAYERS; ++li) {
        OutputLayer& l = pages_[shownPage_].layers[li];
        if (l.mode != 0 && l.steps > 0) {
            ++l.step;
            bool end = l.step >= l.steps;
            switch (l.mode) {
            case 1:
                l.x = OutLerp(l.startA, l.deltaA, l.step, l.steps);
                l.y = OutLerp(l.startB, l.deltaB, l.step, l.steps);
                break;
            case 2:
                if (end) {
                    // The last step of a shake returns exactly to the centre, so repeated shakes
                    // do not let the layer drift.
                    l.x = l.startA;
                    l.y = l.startB;
                } else {
                    l.x = OutShake(l.startA, l.deltaA, Random());
                    l.y = OutShake(l.startB, l.deltaB, Random());
                }
                // The message window follows the shake of layer 0 by the same offset; the last
                // step passes 0, 0 and so puts it back.
                if (li == 0 && message_)
                    message_->SetOffset(l.x - l.startA, l.y - l.startB);
                break;
            case 3:
                l.zoomX = OutLerp(l.startA, l.deltaA, l.step, l.steps);
                l.zoomY = OutLerp(l.startB, l.deltaB, l.step, l.steps);
                break;
            default:
                break;
            }
            if (end)
                l.mode = 0;
        }
        for (OutputPart& p : l.parts) {
            if (p.state == 3) {
                // Adds 16 per frame: from 0 it reaches 240 after 15 frames and is held to 255 on
                // the 16th, when the animation starts.
                p.alpha = std::min(std::max(p.alpha, 0) + 16, 255);
                if (p.alpha == 255)
                    p.state = 1;
                continue;
            }
            // Columns and rows come from the file: their product is taken in 64 bits.
            const int64_t frames = int64_t{p.columns} * p.rows;
            if (p.state != 1 || frames < 1)
                continue;
            // The signed difference survives a wrap of the clock: with nextTime 0xFFFFFFF0 and now
            // 5 it is 21, so the part is due. A direct comparison would make it wait for nearly a
            // whole clock cycle.
            if (static_cast<int32_t>(now - static_cast<uint32_t>(p.nextTime)) < 0)
                continue;
            // After the last frame a looping part starts again at 0; another stays on its last
            // frame and turns to state 2.
            if (int64_t{p.frame} + 1 >= frames) {
                if (p.loop)
                    p.frame = 0;
                else
                    p.state = 2;
            } else
                ++p.frame;
            // Adds 0 to randomTime - 1 ms to the wait, so the gaps between frames vary.
            int extra =
                p.randomTime > 0 ? static_cast<int>(Random() % static_cast<uint32_t>(p.randomTime)) : 0;
            // Counted from now rather than from the old due time, so a late update delays the
            // animation instead of making it rush to catch up.
            p.nextTime = static_cast<int32_t>(now + p.frameTime + extra);
            // Frames are laid out row by row. With 4 columns, frame 5 is column 1 of row 1: one
            // width right and one height below the source corner.
            p.currentX = static_cast<int32_t>(int64_t{p.frame % p.columns} * p.width + p.sourceX);
            p.currentY = static_cast<int32_t>(int64_t{p.frame / p.columns} * p.height + p.sourceY);
        }
    }
}

// Returns true as long as a page transition runs. Layer motions and part animations stand still
// during that time, because StepLayers is reached only without a transition.
bool GScriptOutput::Update(uint32_t now)
{
    LookUpAgain();
    // Loads are finished before anything is advanced, so a character queued since the last frame
    // already takes part in this one.
    CompletePendingLoads();
    if (flash_ > 0) {
        // Swaps the pages directly instead of calling FlipPage, which would clear the page that is
        // about to be needed again.
        shownPage_ = 1 - shownPage_;
        if (--flash_ == 0)
            busy_ = false;
    }
    if (transition_.kind == 0) {
        StepLayers(now);
        return false;
    }
    ++transition_.frame;
    int hidden = 1 - shownPage_;
    // With 4 frames the alpha runs 63, 127, 191, 255. On the frame that reaches 255 the block
    // below ends the transition and makes this page the shown one.
    if (transition_.kind == 1)
        pageRecords_[hidden].alpha = std::min(255, transition_.frame * 255 / transition_.frames);
    else if (transition_.kind == 2) {
        for (int i = 0; i < 2; ++i) {
            // A resting new page keeps its offset of zero.
            if (transition_.flag && i == hidden)
                continue;
            pageRecords_[i].offsetX += pageRecords_[i].stepX;
            pageRecords_[i].offsetY += pageRecords_[i].stepY;
        }
    }
    if (transition_.frame >= transition_.frames) {
        transition_ = Transition{};
        // The records go back to their defaults before the flip, so offsets and alpha of the
        // finished transition do not carry over to the page now shown.
        pageRecords_[0] = pageRecords_[1] = PageRecord{};
        FlipPage();
        busy_ = false;
        return false;
    }
    return true;
}

// --- saved display state -----------------------------------------------------

void GScriptOutput::WritePage(const OutputPage& page, uint8_t* out)
{
    std::memset(out, 0, OutputPage::SIZE);
    for (int i = 0; i < OutputPage::LAYERS; ++i) {
        const OutputLayer& l = page.layers[i];
        uint8_t* o = out + OutputLayer::SIZE * i;
        const int32_t head[] = {l.mode, l.x, l.y, l.zoomX, l.zoomY};
        for (int k = 0; k < 5; ++k)
            StoreI32(o + 4 * k, head[k]);
        for (int p = 0; p < OutputLayer::PARTS; ++p)
            OutWritePart(l.parts[p], o + 20 + OutputPart::SIZE * p);
        // The tail starts behind the parts: 20 bytes of head plus five parts of 336 bytes make
        // 1700. The order must match ReadPage.
        const int32_t tail[] = {l.startA, l.startB, l.deltaA, l.deltaB, l.step, l.steps, l.character};
        for (int k = 0; k < 7; ++k)
            StoreI32(o + 1700 + 4 * k, tail[k]);
    }
}

bool GScriptOutput::ReadPage(const uint8_t* in, OutputPage& page, std::string* error)
{
    // Reads into a local page and copies it out once each layer has passed, so a refused block
    // leaves the caller's page unchanged. The first fault found is the one reported.
    OutputPage p;
    for (int i = 0; i < OutputPage::LAYERS; ++i) {
        OutputLayer& l = p.layers[i];
        const uint8_t* o = in + OutputLayer::SIZE * i;
        int32_t* head[] = {&l.mode, &l.x, &l.y, &l.zoomX, &l.zoomY};
        for (int k = 0; k < 5; ++k)
            *head[k] = LoadI32(o + 4 * k);
        for (int k = 0; k < OutputLayer::PARTS; ++k)
            OutReadPart(o + 20 + OutputPart::SIZE * k, l.parts[k]);
        int32_t* tail[] = {&l.startA, &l.startB, &l.deltaA, &l.deltaB, &l.step, &l.steps, &l.character};
        for (int k = 0; k < 7; ++k)
            *tail[k] = LoadI32(o + 1700 + 4 * k);
        char why[96] = {};
        // These limits protect later code: OutLerp divides by steps, the character number indexes
        // slots_, and StepLayers expects a frame within the sheet.
        if (l.mode < 0 || l.mode > 3)
            std::snprintf(why, sizeof why, "layer %d: mode %d", i, l.mode);
        else if (l.mode != 0 && (l.steps <= 0 || l.step < 0 || l.step > l.steps))
            std::snprintf(why, sizeof why, "layer %d: step %d of %d", i, l.step, l.steps);
        else if (l.character < 0 || l.character > SLOTS)
            std::snprintf(why, sizeof why, "layer %d: character slot %d", i, l.character);
        for (int k = 0; k < OutputLayer::PARTS && !why[0]; ++k) {
            const OutputPart& part = l.parts[k];
            // The limit of 4096 keeps columns * rows at 16777216 or less, so the product fits an
            // int. Zero columns or rows are allowed; StepLayers does not animate such a part.
            if (part.columns < 0 || part.rows < 0 || part.columns > 4096 || part.rows > 4096 ||
                (part.columns > 0 && part.rows > 0 && part.frame >= part.columns * part.rows) ||
                part.frame < 0)
                std::snprintf(why, sizeof why, "layer %d part %d: frame %d of %d x %d", i, k, part.frame,
                              part.columns, part.rows);
            else if (part.name[0] && !IsContainedDataName(part.name))
                std::snprintf(why, sizeof why, "layer %d part %d: picture name outside the data", i, k);
        }
        if (why[0]) {
            if (error)
                *error = why;
            return false;
        }
    }
    page = p;
    return true;
}

// Layout: 256 bytes of name, the character file as loaded, then use count and stamp as 16-bit
// values and the lock byte. The use count is stored as it stands, residents' extra count included.
void GScriptOutput::WriteSlot(const CharacterSlot& s, uint8_t* out)
{
    std::memset(out, 0, CharacterSlot::SIZE);
    std::memcpy(out, s.name, 256);
    std::memcpy(out + 256, s.file.bytes, CharacterFile::SIZE);
    StoreU16(out + 256 + CharacterFile::SIZE, s.useCount);
    StoreU16(out + 258 + CharacterFile::SIZE, s.stamp);
    out[260 + CharacterFile::SIZE] = s.locked;
}

void GScriptOutput::ReadSlot(const uint8_t* in, CharacterSlot& s)
{
    std::memcpy(s.name, in, 256);
    s.name[255] = 0;
    std::memcpy(s.file.bytes, in + 256, CharacterFile::SIZE);
    s.file.bytes[255] = 0;
    // Sets the same terminators as LoadCharacter, since a saved file image need not have them.
    for (int e = 0; e < 40; ++e)
        s.file.bytes[CharacterFile::EXPRESSIONS + CharacterFile::EXPRESSION_ENTRY * e + 255] = 0;
    s.useCount = LoadU16(in + 256 + CharacterFile::SIZE);
    s.stamp = LoadU16(in + 258 + CharacterFile::SIZE);
    s.locked = in[260 + CharacterFile::SIZE];
}

// Takes a snapshot into savedState_, which CopyDisplayState hands out later; changes made in
// between are not in it. Queued loads, flashes and page transitions are not part of the state.
void GScriptOutput::SaveDisplayState()
{
    uint8_t* o = savedState_.data();
    StoreI32(o, shownPage_);
    WritePage(pages_[0], o + 4);
    WritePage(pages_[1], o + 4 + OutputPage::SIZE);
    for (int i = 0; i < SLOTS; ++i)
        WriteSlot(slots_[i], o + 4 + 2 * OutputPage::SIZE + CharacterSlot::SIZE * i);
}

void GScriptOutput::CopyDisplayState(uint8_t* out) const
{
    std::memcpy(out, savedState_.data(), DISPLAY_STATE_SIZE);
}

void GScriptOutput::Reset()
{
    // The order matters. Pages are released while lookUpPending_ still tells whether their numbers
    // belong to this cache, while the slots can still be counted down, and before the cache itself
    // is dropped.
    ClearPageLayers(0);
    ClearPageLayers(1);
    for (CharacterSlot& s : slots_)
        s = CharacterSlot{};
    pageRecords_[0] = pageRecords_[1] = PageRecord{};
    transition_ = Transition{};
    flash_ = 0;
    busy_ = false;
    lookUpPending_ = false;
    requests_.clear();
    ReleaseTargets();
    DropImageCache();
}

void GScriptOutput::Init()
{
    Reset();
    // Reset has just dropped the cache, so it is opened again here, ahead of the first picture.
    UseImageCache();
    shownPage_ = 0;
    ResetMessageWindow();
}

// Tests a saved block without changing the display: size, shown page, both pages, then the file
// names of the slots. Each test runs only if those before it passed, so a short block is not read
// past its end.
bool GScriptOutput::CheckDisplayState(const uint8_t* saved, size_t size, std::string* error)
{
    std::string why;
    OutputPage page;
    if (!saved || size < DISPLAY_STATE_SIZE)
        why = "display state too short";
    else if (int32_t shown = LoadI32(saved); shown != 0 && shown != 1)
        why = "shown page " + std::to_string(shown);
    for (int i = 0; i < 2 && why.empty(); ++i)
        ReadPage(saved + 4 + OutputPage::SIZE * i, page, &why);
    for (int i = 0; i < SLOTS && why.empty(); ++i) {
        CharacterSlot slot;
        ReadSlot(saved + 4 + 2 * OutputPage::SIZE + CharacterSlot::SIZE * i, slot);
        if (slot.name[0] && !IsContainedDataName(slot.name))
            why = "character slot " + std::to_string(i) + ": file name outside the data";
    }
    if (why.empty())
        return true;
    if (error)
        *error = why;
    return false;
}

bool GScriptOutput::RestoreDisplayState(const uint8_t* saved, size_t size)
{
    std::string error;
    OutputPage pages[2];
    // Nothing has been touched up to this point, so a refused block leaves the current scene as it
    // was.
    if (!CheckDisplayState(saved, size, &error)) {
        lastError_ = "saved display state refused: " + error;
        LogText(LogLevel::Error, kOutArea, lastError_.c_str());
        return false;
    }
    int32_t shown = LoadI32(saved);
    // The block has already passed the check, so the results are not tested again and no error
    // text is wanted.
    ReadPage(saved + 4, pages[0], nullptr);
    ReadPage(saved + 4 + OutputPage::SIZE, pages[1], nullptr);
    // Init must come before the assignments, because it clears pages and slots and sets the shown
    // page to 0. It also releases the old scene's pictures properly.
    Init();
    shownPage_ = shown;
    pages_[0] = pages[0];
    pages_[1] = pages[1];
    for (int i = 0; i < SLOTS; ++i)
        ReadSlot(saved + 4 + 2 * OutputPage::SIZE + CharacterSlot::SIZE * i, slots_[i]);
    // The stored cache numbers belong to the session that saved them; the
    // pictures are looked up again on the main thread (this may run on the
    // story screen's loader thread, where no texture may be made).
    // Until then the parts keep the saved numbers, and releasing them gives
    // nothing back to the cache.
    for (const OutputPage& page : pages_)
        for (const OutputLayer& l : page.layers)
            for (const OutputPart& p : l.parts)
                lookUpPending_ = lookUpPending_ || p.texture > 0;
    // The snapshot now equals the restored state, so CopyDisplayState gives the right bytes even
    // if nothing has been saved since.
    std::memcpy(savedState_.data(), saved, DISPLAY_STATE_SIZE);
    return true;
}

} // namespace ov::script
