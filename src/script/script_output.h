// What a story script shows and plays goes through an AScriptOutput: pages
// of picture layers, characters, transitions, music, sounds, voices, movies,
// and the message and choice windows. The game's own output draws them; a
// headless run records them (ScriptTraceOutput).
//
// Every operation has a default that does nothing; each default also reports
// the call to Note(), so a recording output needs to override only that.
#pragma once

#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace ov::script {

// The record of one message as the message window takes it (1,304 bytes).
struct ScriptMessageRecord
{
    static constexpr int MAX_LINES = 10;
    static constexpr int LINE_SIZE = 96;
    char name[32] = {};
    char lines[MAX_LINES][LINE_SIZE] = {};
    int32_t lineLengths[MAX_LINES] = {};
    int32_t lineCount = 0;
    int32_t messageId = 0;
    int32_t voiceValue = 0;
    char voiceName[260] = {};
};
static_assert(sizeof(ScriptMessageRecord) == 1304);

// One argument of a recorded call: a number or a text.
struct ScriptArg
{
    ScriptArg(int v) : number(v) {}
    ScriptArg(bool v) : number(v ? 1 : 0) {}
    ScriptArg(const char* t) : isText(true), text(t ? t : "") {}
    ScriptArg(const std::string& t) : isText(true), text(t) {}
    bool isText = false;
    int number = 0;
    std::string text;
};

class AScriptOutput
{
public:
    virtual ~AScriptOutput() = default;

    // A recording output sees every operation here, with its arguments.
    virtual void Note(const char* op, std::initializer_list<ScriptArg> args) { (void)op, (void)args; }

    virtual void SetMessageStyle(int v) { Note("SetMessageStyle", {v}); }
    virtual void ShowMessage(const ScriptMessageRecord& r, bool alreadyRead);
    virtual void ClearMessage() { Note("ClearMessage", {}); }
    virtual void SetNameText(const char* text) { Note("SetNameText", {text}); }
    virtual void PrepareMessage() { Note("PrepareMessage", {}); }
    virtual void SetMessageHold(bool on) { Note("SetMessageHold", {on}); }
    virtual bool IsAutoMode() { return false; }
    virtual bool ShouldSkipVoice(bool alreadyRead) { return (void)alreadyRead, false; }
    virtual bool GetMessageOption() { return false; }
    virtual void SetMessageOption(bool on) { Note("SetMessageOption", {on}); }
    virtual void ResetMessageWindow() { Note("ResetMessageWindow", {}); }
    virtual void AddChoice(int i, const char* text) { Note("AddChoice", {i, text}); }
    virtual void SetChoiceOption(int a, int b) { Note("SetChoiceOption", {a, b}); }
    virtual void ClearChoices() { Note("ClearChoices", {}); }
    virtual void OpenChoices() { Note("OpenChoices", {}); }
    virtual void FlipPage() { Note("FlipPage", {}); }
    virtual void FlashPages(int frames) { Note("FlashPages", {frames}); }
    virtual void CopyPageToBack() { Note("CopyPageToBack", {}); }
    virtual void ClearShownPage() { Note("ClearShownPage", {}); }
    virtual void SetLayerRect(bool shown, int layer, int x, int y, int w, int h, int rgb)
    {
        Note("SetLayerRect", {shown, layer, x, y, w, h, rgb});
    }
    virtual void SetLayerPicture(bool shown, int layer, const char* name, int x, int y, int w, int h,
                                 int columns, int rows)
    {
        Note("SetLayerPicture", {shown, layer, name, x, y, w, h, columns, rows});
    }
    virtual void ClearLayer(bool shown, int layer) { Note("ClearLayer", {shown, layer}); }
    virtual void SetPartPicture(bool shown, int layer, int part, const char* name, const int (&v)[8])
    {
        Note("SetPartPicture", {shown, layer, part, name, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]});
    }
    virtual void SetPartAnimation(bool shown, int layer, int part, int frameTime, int randomTime, int loop)
    {
        Note("SetPartAnimation", {shown, layer, part, frameTime, randomTime, loop});
    }
    virtual void StartPart(bool shown, int layer, int part) { Note("StartPart", {shown, layer, part}); }
    virtual void ShowCharacter(bool shown, int layer, const char* name, int expression)
    {
        Note("ShowCharacter", {shown, layer, name, expression});
    }
    virtual void SetExpression(bool shown, int layer, int expression)
    {
        Note("SetExpression", {shown, layer, expression});
    }
    virtual void MoveLayer(bool shown, int layer, int x, int y, int frames)
    {
        Note("MoveLayer", {shown, layer, x, y, frames});
    }
    virtual void ShakeLayer(int layer, int dx, int dy, int frames)
    {
        Note("ShakeLayer", {layer, dx, dy, frames});
    }
    virtual void SetLayerColor(bool shown, int layer, int r, int g, int b)
    {
        Note("SetLayerColor", {shown, layer, r, g, b});
    }
    virtual void ZoomLayer(bool shown, int layer, int zoom, int frames)
    {
        Note("ZoomLayer", {shown, layer, zoom, frames});
    }
    virtual void FadePage(int frames) { Note("FadePage", {frames}); }
    virtual void SlidePage(int direction, bool flag, int frames)
    {
        Note("SlidePage", {direction, flag, frames});
    }
    virtual void MaskFade(const char* name, int value, int ms) { Note("MaskFade", {name, value, ms}); }
    virtual void PlayBgm(const char* name, bool loop) { Note("PlayBgm", {name, loop}); }
    virtual void StopBgm() { Note("StopBgm", {}); }
    virtual void PlaySe(int channel, const char* name, bool loop) { Note("PlaySe", {channel, name, loop}); }
    virtual void StopSe(int channel) { Note("StopSe", {channel}); }
    virtual void PlayVoice(int value, const char* name) { Note("PlayVoice", {value, name}); }
    virtual void StopVoice(int value) { Note("StopVoice", {value}); }
    virtual void PlayMovie(const char* name) { Note("PlayMovie", {name}); }
    virtual bool IsBusy() { return false; }
    virtual bool UpdateMovie() { return false; }
    virtual bool IsMessageReady() { return true; }
    virtual void SaveDisplayState() { Note("SaveDisplayState", {}); }
    virtual void SetLayerValue(bool shown, int layer, const char* key, int a, int b)
    {
        Note("SetLayerValue", {shown, layer, key, a, b});
    }
    virtual void SetMessageFlag(bool on) { Note("SetMessageFlag", {on}); }
    virtual void SetMessageValue(int v) { Note("SetMessageValue", {v}); }
    virtual void SetWindowStyle(int v) { Note("SetWindowStyle", {v}); }

    void SetSpeaker(int speaker, int voice)
    {
        speaker_ = speaker;
        voice_ = voice;
        Note("SetSpeaker", {speaker, voice});
    }
    int GetSpeaker() const { return speaker_; }
    void SetSkipping(bool on) { skipping_ = on; }
    bool IsSkipping() const { return skipping_; }
    // Counted on the main thread and from the sound front's end callbacks.
    void AddPendingLoad(bool add) { pendingLoads_.fetch_add(add ? 1 : -1); }
    bool IsLoading() const { return pendingLoads_.load() > 0; }

private:
    int speaker_ = -1;
    int voice_ = -1;
    bool skipping_ = false;
    std::atomic<int> pendingLoads_{0};
};

// The script window's hooks for the commands that hand control to it.
class AScriptOwner
{
public:
    virtual ~AScriptOwner() = default;
    // An external choice ('h'): its count, then each text.
    virtual void ExternalChoiceCount(int n) { (void)n; }
    virtual void ExternalChoiceText(int i, const char* text) { (void)i, (void)text; }
    virtual void ExternalChoiceOpen() {}
    // The script goes to the home base ('n'): the window opens its home child.
    virtual void OpenHome(int mode) { (void)mode; }
    // A mini game ('y'): the candidates are in the mini-game record.
    virtual void StartMiniGame() {}
};

} // namespace ov::script
