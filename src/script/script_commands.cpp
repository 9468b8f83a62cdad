// The commands of the base interpreter (opcodes below 74).
#include "script/script_controller.h"
#include "script/script_opcodes.h"

#include "script/system_data_layout.h"

#include "engine/core/c_rand.h"
#include "host/base/log.h"
#include "model/campaign_globals.h"
#include "model/sjis_strings.h"
#include "platform/p_bgm_state.h"
#include "platform/p_sound_front.h"

#include <array>
#include <cstring>

using namespace ov::platform;
using namespace ov::core;

namespace ov::script {

namespace {

// Keeps the low 32 bits, so script arithmetic wraps around instead of overflowing: 2147483647 + 1
// becomes -2147483648.
int32_t Wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

// The texts a script gives are cut to their fields at a character boundary.
void CopyCut(char* dst, size_t cap, const std::string& src)
{
    // The whole field is zeroed first, so no old bytes remain behind a shorter text.
    std::memset(dst, 0, cap);
    model::CopySjisTruncated(dst, cap, src.c_str());
}

// Marks a name's bit in the field [from, to) of the system data; names the
// table does not hold, or entries past the field, are ignored and logged.
void MarkNamed(const std::vector<std::string>& table, const std::string& name, size_t from, size_t to)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == name) {
            // Eight entries share a byte: entry 19 is bit 3 of byte 2, mask 0x08. The byte must
            // lie inside the field, or the mark would land in the data that follows it.
            if (i / 8 >= to - from) {
                OV_LOG_WARN(kLog, "seen bit %zu of \"%s\" lies outside the system data field", i,
                            name.c_str());
                return;
            }
            AScriptController::SystemData()[from + i / 8] |= uint8_t(1u << (i % 8));
            return;
        }
}

// End callback of the stream started by PlayAndWait; it takes back the pending load counted there.
// The callback gets no argument, so it goes through the current controller, and does nothing when
// there is no controller or output.
void StreamEnded()
{
    if (AScriptController* c = AScriptController::Current())
        if (AScriptOutput* out = c->GetOutput())
            out->AddPendingLoad(false);
}

} // namespace

// The base commands, one handler a command or a group of commands read
// alike. Each answers whether the run goes on in this frame; a command that
// shows, waits or fails ends it.
struct AScriptController::Commands
{
    using Handler = bool (*)(AScriptController&, uint8_t op, uint32_t now);
    // Gives null for an opcode that has no handler here.
    static Handler Find(uint8_t op);

    // The reads record a failure in the controller rather than returning it, so a handler reads
    // its operands and asks Failed() once before it acts on them. The handlers below follow the
    // same pattern.
    static bool Fade(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int frames = c.ReadValue();
        if (c.Failed())
            return false;
        out.FadePage(frames);
        return false;
    }

    static bool Slide(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        // Declarators of one declaration are evaluated from left to right, so these reads follow
        // the operand order in the code. As arguments of one call their order would be
        // unspecified.
        int type = c.ReadValue(), flag = c.ReadValue(), frames = c.ReadValue();
        if (c.Failed())
            return false;
        out.SlidePage(type, flag != 0, frames);
        return false;
    }

    static bool MaskFade(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        std::string name = c.ReadString();
        int value = c.ReadValue(), ms = c.ReadValue();
        if (c.Failed())
            return false;
        out.MaskFade(name.c_str(), value, ms);
        return false;
    }

    // Pushes the offset behind its own operand as the return address, then continues at the
    // target. At depth 2 it writes entry 2 and leaves the depth at 3; Return undoes this.
    static bool Call(AScriptController& c, uint8_t, uint32_t)
    {
        uint32_t target = uint32_t(c.ReadInt32());
        if (c.Failed())
            return false;
        const int depth = c.live_.GetCallDepth();
        // The depth is part of the live state and is used as an index, so both ends are checked
        // before the entry is written.
        if (depth < 0 || depth >= model::kScriptCallStackDepth)
            return c.Fail("call depth above %d", model::kScriptCallStackDepth);
        // The target was read as signed and turned unsigned, so a negative one becomes very large
        // and fails here too.
        if (target > c.CodeSize())
            return c.Fail("call to offset %u outside the code", target);
        c.live_.SetCallEntry(depth, uint32_t(c.pc_));
        c.live_.SetCallDepth(depth + 1);
        c.pc_ = target;
        return true;
    }

    // Takes a label number, whereas Call and Jump take an offset into the code.
    static bool Goto(AScriptController& c, uint8_t, uint32_t)
    {
        int label = c.ReadInt32();
        if (c.Failed())
            return false;
        c.GotoLabel(label);
        return true;
    }

    // The condition holds: the jump after it is skipped.
    static bool If(AScriptController& c, uint8_t, uint32_t)
    {
        // Five bytes are the jump's opcode and its four-byte operand. When the condition fails
        // nothing is skipped and the run goes on into that jump.
        if (c.EvalExpression())
            c.Skip(5);
        return !c.Failed();
    }

    // The wait is counted from the time of this frame, and the run ends so that it can pass.
    static bool WaitFrames(AScriptController& c, uint8_t, uint32_t now)
    {
        int frames = c.ReadValue();
        if (c.Failed())
            return false;
        c.Wait(now, frames);
        return false;
    }

    static bool SetAddSub(AScriptController& c, uint8_t op, uint32_t)
    {
        int var = c.ReadInt32();
        int v = c.ReadValue();
        if (c.Failed())
            return false;
        int64_t cur = c.GetValueAt(var);
        // Sums and differences are formed in 64 bits and wrapped to 32; a plain set stores the
        // value unchanged.
        c.SetValueAt(var, op == SCOM_SET ? v : Wrap(op == SCOM_ADD ? cur + v : cur - v));
        return true;
    }

    static bool Switch(AScriptController& c, uint8_t, uint32_t)
    {
        int var = c.ReadInt32();
        int n = c.ReadInt32();
        if (c.Failed())
            return false;
        // The count comes from the script and must be checked before it indexes the fixed label
        // array.
        if (n < 0 || n > kScriptMaxSwitchLabels)
            return c.Fail("switch of %d labels (at most %d)", n, kScriptMaxSwitchLabels);
        int labels[kScriptMaxSwitchLabels] = {};
        for (int i = 0; i < n; ++i)
            labels[i] = c.ReadInt32();
        if (c.Failed())
            return false;
        const int value = c.GetValueAt(var);
        // The variable is a zero-based index into the labels: with three labels, 2 takes the last
        // one and 3 fails. With no labels each value fails.
        if (value < 0 || value >= n)
            return c.Fail("switch value %d outside 0..%d", value, n - 1);
        c.GotoLabel(labels[value]);
        return true;
    }

    static bool Random(AScriptController& c, uint8_t, uint32_t)
    {
        int var = c.ReadInt32();
        int n = c.ReadValue();
        if (c.Failed())
            return false;
        // The remainder keeps the result below n, so 6 gives at most 5. Zero is answered with 0
        // because it cannot divide.
        c.SetValueAt(var, n == 0 ? 0 : int(int64_t(CRand()) % int64_t(n)));
        return true;
    }

    // Takes the entry that Call wrote last and jumps to it. With no call open the command does
    // nothing and the run goes on behind it.
    static bool Return(AScriptController& c, uint8_t, uint32_t)
    {
        const int depth = c.live_.GetCallDepth();
        if (depth >= 1 && depth <= model::kScriptCallStackDepth) {
            c.live_.SetCallDepth(depth - 1);
            c.JumpToOffset(c.live_.GetCallEntry(depth - 1));
        }
        return !c.Failed();
    }

    // Reads the message id, speaker, voice, voice name, name, plate and lines in that order, and
    // acts between the groups. The voice may therefore already play when a later operand fails,
    // but the message itself is shown only once everything has been read.
    static bool Message(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        // Runs before the first operand is read, so the old message is cleared even if this one
        // turns out to be broken.
        out.PrepareMessage();
        ScriptMessageRecord rec;
        // The start of the command is kept rather than the current position, so a script resumed
        // there reads the whole message again.
        c.live_.SetResumeOffset(uint32_t(c.opStart_));
        const int id = c.ReadInt32();
        if (c.Failed())
            return false;
        bool alreadyRead = false;
        // One bit a message, and the field ends where the costume bits start. An id outside it is
        // still shown, but counts as unread each time.
        if (id >= 0 && size_t(id) / 8 < SYS_COSTUME_BITS - SYS_MESSAGE_BITS) {
            uint8_t& bits = c.SystemData()[SYS_MESSAGE_BITS + size_t(id) / 8];
            // The old mark has to be taken before the bit is set, or each message would look read
            // on its first showing. Id 21 is bit 5 of byte 2.
            alreadyRead = (bits >> (id % 8)) & 1;
            bits |= uint8_t(1u << (id % 8));
        } else {
            OV_LOG_WARN(kLog, "message id %d outside the read-marks field", id);
        }
        rec.messageId = id;
        const int speaker = c.ReadValue();
        const int voice = c.ReadValue();
        const std::string voiceName = c.ReadString();
        if (c.Failed())
            return false;
        // An empty voice name means no voice, and the record's voice fields stay untouched.
        if (!voiceName.empty()) {
            if (!out.ShouldSkipVoice(alreadyRead))
                out.PlayVoice(voice, voiceName.c_str());
            // Stored even when playback is skipped, so the record still names the voice that
            // belongs to the message.
            rec.voiceValue = voice;
            CopyCut(rec.voiceName, sizeof rec.voiceName, voiceName);
        }
        out.SetSpeaker(speaker, voice);
        const std::string name = c.ReadString();
        // The name goes into the record, while the plate text goes straight to the output.
        const std::string plate = c.ReadString();
        CopyCut(rec.name, sizeof rec.name, name);
        if (c.Failed())
            return false;
        out.SetNameText(plate.c_str());
        const int n = c.ReadInt32();
        if (c.Failed())
            return false;
        // Checked before the loop, since the count indexes the record's line arrays.
        if (n < 0 || n > ScriptMessageRecord::MAX_LINES)
            return c.Fail("message of %d lines (at most %d)", n, ScriptMessageRecord::MAX_LINES);
        for (int i = 0; i < n; ++i) {
            CopyCut(rec.lines[i], ScriptMessageRecord::LINE_SIZE, c.ReadString());
            // Measured after the cut, so the length is that of the stored line and not of the
            // script's text.
            rec.lineLengths[i] = int32_t(std::strlen(rec.lines[i]));
        }
        if (c.Failed())
            return false;
        rec.lineCount = n;
        // The first line serves as the title; a message without lines gets an empty one.
        c.live_.SetTitle(n > 0 ? rec.lines[0] : "");
        // The resume offset and the title are in place before the snapshot is taken, and the
        // display state is saved before the new message is shown.
        c.TakeSnapshot();
        out.SaveDisplayState();
        out.ShowMessage(rec, alreadyRead);
        return false;
    }

    static bool Jump(AScriptController& c, uint8_t, uint32_t)
    {
        uint32_t target = uint32_t(c.ReadInt32());
        if (c.Failed())
            return false;
        // JumpToOffset may itself fail, so the result is asked for again after it.
        c.JumpToOffset(target);
        return !c.Failed();
    }

    static bool Select(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int n = 0;
        std::vector<std::string> texts;
        // The whole list is read before the output is touched; a broken one leaves the earlier
        // choices as they were.
        if (!c.ReadChoiceList(n, texts))
            return false;
        out.ClearChoices();
        // Each choice is added under its position in the list, starting at 0.
        for (int i = 0; i < n; ++i)
            out.AddChoice(i, texts[size_t(i)].c_str());
        out.OpenChoices();
        // Cleared before the wait begins, so an earlier answer cannot be taken for this one.
        c.choiceResult_ = 0;
        c.state_ = SCRIPT_WAIT_CHOICE;
        return false;
    }

    static bool Flip(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        out.FlipPage();
        return false;
    }

    static bool LayerPicture(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue();
        std::string name = c.ReadString();
        int v[6];
        // A loop reads the six values in code order, which reads placed in the argument list would
        // not ensure.
        for (int& x : v)
            x = c.ReadValue();
        if (c.Failed())
            return false;
        // An empty name changes no layer, but its operands are still consumed and the frame's run
        // still ends.
        if (!name.empty())
            out.SetLayerPicture(c.ShownPage(flag), layer, name.c_str(), v[0], v[1], v[2], v[3], v[4], v[5]);
        return false;
    }

    static bool LayerRect(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue();
        int v[6];
        for (int& x : v)
            x = c.ReadValue();
        if (c.Failed())
            return false;
        out.SetLayerRect(c.ShownPage(flag), v[0], v[1], v[2], v[3], v[4], v[5]);
        return false;
    }

    // Applies one of five operations to a variable. The operands are read before the operation is
    // looked at, so an unknown one changes nothing and the run goes on at the next command.
    static bool Calc(AScriptController& c, uint8_t, uint32_t)
    {
        int var = c.ReadInt32();
        int calc = c.ReadInt32();
        int64_t v = c.ReadValue();
        if (c.Failed())
            return false;
        int64_t cur = c.GetValueAt(var);
        switch (calc) {
        case 0:
            // A product of two 32-bit values fits in 64 bits, so only the wrap cuts it.
            c.SetValueAt(var, Wrap(cur * v));
            break;
        case 1:
            // A divisor of 0 counts as 1 and leaves the variable as it was. In 64 bits -2147483648
            // / -1 is defined, and it wraps back to -2147483648.
            c.SetValueAt(var, Wrap(cur / (v == 0 ? 1 : v)));
            break;
        case 2:
            c.SetValueAt(var, Wrap(cur + v));
            break;
        case 3:
            c.SetValueAt(var, Wrap(cur - v));
            break;
        case 4:
            c.SetValueAt(var, int32_t(v));
            break;
        default:
            break;
        }
        return true;
    }

    static bool PlayBgm(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        std::string name = c.ReadString();
        int loop = c.ReadValue();
        if (c.Failed())
            return false;
        // Set before the output is called, so a state change made during that call is not
        // overwritten.
        c.state_ = SCRIPT_WAIT_MUSIC_START;
        out.PlayBgm(name.c_str(), loop != 0);
        // The live state keeps the name only for a loop value of 1; any other value clears the one
        // kept before.
        c.live_.SetLoopMusic(loop == 1 ? name.c_str() : "");
        return false;
    }

    static bool StopBgm(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        // Steps over five operand bytes without evaluating them.
        c.Skip(5);
        if (c.Failed())
            return false;
        c.state_ = SCRIPT_WAIT_MUSIC_STOP;
        out.StopBgm();
        c.live_.SetLoopMusic("");
        return false;
    }

    static bool PlayAndWait(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        // Only the number is used; the name and the last value are read to move past them.
        int number = c.ReadValue();
        std::string name = c.ReadString();
        c.ReadValue();
        if (c.Failed())
            return false;
        c.live_.SetTimedChannel(number);
        // Counted before the stream starts, because the end callback may come before p_stream_play
        // has returned.
        out.AddPendingLoad(true);
        // A refused request brings no end callback: undo the pending count,
        // or the script would wait for ever.
        if (p_stream_play(3, number, &StreamEnded) != 0)
            out.AddPendingLoad(false);
        return false;
    }

    // Unlike the music commands this one does not wait, so several sounds can start in one frame.
    static bool PlaySe(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int channel = c.ReadValue();
        std::string name = c.ReadString();
        int loop = c.ReadValue();
        if (c.Failed())
            return false;
        out.PlaySe(channel, name.c_str(), loop != 0);
        // The looping sound is kept for each channel, and a value other than 1 clears that
        // channel's name.
        c.live_.SetLoopSound(channel, loop == 1 ? name.c_str() : "");
        return true;
    }

    static bool StopSe(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int channel = c.ReadValue();
        c.Skip(5);
        if (c.Failed())
            return false;
        out.StopSe(channel);
        c.live_.SetLoopSound(channel, "");
        return true;
    }

    // Keeps the time of this frame and lets the run go on.
    static bool MarkTime(AScriptController& c, uint8_t, uint32_t now)
    {
        c.timeMark_ = now;
        return true;
    }

    // The operand has to be read although it is not used; otherwise the run would resume in the
    // middle of it.
    static bool SkipValueEndRun(AScriptController& c, uint8_t, uint32_t)
    {
        c.ReadValue();
        return false;
    }

    static bool MarkSeen(AScriptController& c, uint8_t op, uint32_t)
    {
        std::string name = c.ReadString();
        if (c.Failed())
            return false;
        // Each field reaches up to the start of the next, and MarkNamed uses that end as its
        // bound.
        if (op == SCOM_SEEN_PICTURE)
            MarkNamed(model::NamedPictureTable(), name, SYS_PICTURE_BITS, SYS_MUSIC_BITS);
        else
            MarkNamed(model::NamedMusicTable(), name, SYS_MUSIC_BITS, SYS_GAME_FLAGS);
        return true;
    }

    // Reads past the text without using it; the run ends only if the read failed.
    static bool SkipString(AScriptController& c, uint8_t, uint32_t)
    {
        c.ReadString();
        return !c.Failed();
    }

    static bool EndPreview(AScriptController& c, uint8_t, uint32_t)
    {
        // A start value of 1 stops the script here. With another value the command only ends this
        // frame's run.
        if (c.live_.GetStartValue() == 1)
            c.state_ = SCRIPT_STOPPED;
        return false;
    }

    static bool SetSystemFlag(AScriptController& c, uint8_t, uint32_t)
    {
        int n = c.ReadValue();
        if (c.Failed())
            return false;
        // The flags are the first bytes of the system data, one byte each. The number comes from
        // the script, so one outside them is logged and dropped, and the run goes on.
        if (n >= 0 && size_t(n) < SYS_FLAG_COUNT)
            c.SystemData()[n] = 1;
        else
            OV_LOG_WARN(kLog, "system flag %d outside 0-5 ignored", n);
        return true;
    }

    // variable lists: only 46 stores a result
    static bool VariableList(AScriptController& c, uint8_t op, uint32_t)
    {
        int var = c.ReadInt32();
        int n = c.ReadInt32();
        if (c.Failed())
            return false;
        // Each entry takes four bytes, so 40 bytes of remaining code allow at most 10 variables.
        // This bounds the loop before it starts.
        if (n < 0 || size_t(n) > (c.CodeSize() - c.pc_) / 4)
            return c.Fail("list of %d variables runs past the end of the code", n);
        if (op == SCOM_SELECT_MAX_VALUE_RND)
            OV_LOG_WARN(kLog, "unused command called: no=%d cnt=%d", var, n);
        int best = 0, bestValue = 0;
        for (int i = 0; i < n; ++i) {
            int v = c.GetValueAt(c.ReadInt32());
            // The first entry sets the start value, so lists of negative numbers work too. Among
            // equal values the earliest wins: 3, 7, 7 gives position 1.
            if (i == 0 || v > bestValue) {
                best = i;
                bestValue = v;
            }
        }
        // Stores the position in the list, not the value found there; an empty list gives 0. The
        // other opcodes only read past the list.
        if (op == SCOM_SELECT_MAX_VALUE)
            c.SetValueAt(var, best);
        return true;
    }

    static bool GetAuto(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int var = c.ReadInt32();
        if (c.Failed())
            return false;
        c.SetValueAt(var, out.IsAutoMode() ? 1 : 0);
        return true;
    }

    static bool LayerColor(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue(), r = c.ReadValue(), g = c.ReadValue(),
            b = c.ReadValue();
        if (c.Failed())
            return false;
        out.SetLayerColor(c.ShownPage(flag), layer, r, g, b);
        return false;
    }

    static bool CopyPage(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        out.CopyPageToBack();
        return false;
    }

    static bool GetSystemFlag(AScriptController& c, uint8_t, uint32_t)
    {
        // Here the flag number comes before the variable that receives the result.
        int n = c.ReadValue();
        int var = c.ReadInt32();
        if (c.Failed())
            return false;
        // A number outside the flags still stores 0, so the variable does not keep an old value.
        int v = 0;
        if (n >= 0 && size_t(n) < SYS_FLAG_COUNT)
            v = c.SystemData()[n];
        else
            OV_LOG_WARN(kLog, "system flag %d outside 0-5 read as 0", n);
        c.SetValueAt(var, v);
        return true;
    }

    static bool AllSystemFlags(AScriptController& c, uint8_t, uint32_t)
    {
        int var = c.ReadInt32();
        if (c.Failed())
            return false;
        // Stores 1 only if each flag is non-zero; a single unset one gives 0.
        bool all = true;
        for (size_t i = 0; i < SYS_FLAG_COUNT; ++i)
            all = all && c.SystemData()[i] != 0;
        c.SetValueAt(var, all ? 1 : 0);
        return true;
    }

    static bool PlayMovie(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        std::string name = c.ReadString();
        if (c.Failed())
            return false;
        p_bgm_play(0, -1);
        out.PlayMovie(name.c_str());
        OV_LOG_DEBUG(kLog, "SCOM_PLAY_MOVIE:%s", name.c_str());
        c.movieFlag_ = true;
        return false;
    }

    static bool GetMessageOption(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int var = c.ReadInt32();
        if (c.Failed())
            return false;
        c.SetValueAt(var, out.GetMessageOption() ? 1 : 0);
        return true;
    }

    // Has no operands to read and only ends the frame's run.
    static bool EndRun(AScriptController&, uint8_t, uint32_t) { return false; }

    static bool GetStartValue(AScriptController& c, uint8_t, uint32_t)
    {
        int var = c.ReadInt32();
        if (c.Failed())
            return false;
        // The same start value that EndPreview tests, handed to the script.
        c.SetValueAt(var, c.live_.GetStartValue());
        return true;
    }

    static bool Character(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue();
        std::string name = c.ReadString();
        int expression = c.ReadValue();
        if (c.Failed())
            return false;
        // An empty name is passed on as it is, whereas LayerPicture leaves the layer alone in that
        // case.
        out.ShowCharacter(c.ShownPage(flag), layer, name.c_str(), expression);
        return false;
    }

    // Takes no operands and turns off both the hold and the option; the run goes on in the same
    // frame.
    static bool MessageRelease(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        out.SetMessageHold(false);
        out.SetMessageOption(false);
        return true;
    }

    static bool MoveLayer(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue(), x = c.ReadValue(), y = c.ReadValue(),
            frames = c.ReadValue();
        if (c.Failed())
            return false;
        out.MoveLayer(c.ShownPage(flag), layer, x, y, frames);
        return false;
    }

    static bool Shake(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        // There is no page flag among these operands, in contrast to the other layer commands.
        int layer = c.ReadValue(), dx = c.ReadValue(), dy = c.ReadValue(), frames = c.ReadValue();
        if (c.Failed())
            return false;
        out.ShakeLayer(layer, dx, dy, frames);
        return false;
    }

    static bool PartPicture(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue(), part = c.ReadValue();
        std::string name = c.ReadString();
        int v[8];
        for (int& x : v)
            x = c.ReadValue();
        if (c.Failed())
            return false;
        // The eight values are handed over as an array that lives only until this handler returns.
        out.SetPartPicture(c.ShownPage(flag), layer, part, name.c_str(), v);
        return false;
    }

    static bool SkipThreeValues(AScriptController& c, uint8_t, uint32_t)
    {
        // The comma operator keeps the three reads in order; the values themselves are dropped.
        c.ReadValue(), c.ReadValue(), c.ReadValue();
        return !c.Failed();
    }

    static bool PartAnimation(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue(), part = c.ReadValue();
        int v1 = c.ReadValue(), v2 = c.ReadValue(), v3 = c.ReadValue();
        if (c.Failed())
            return false;
        out.SetPartAnimation(c.ShownPage(flag), layer, part, v1, v2, v3);
        // Goes on in the same frame, so a script can set up the animations of several parts at
        // once.
        return true;
    }

    static bool ClearLayer(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue();
        if (c.Failed())
            return false;
        out.ClearLayer(c.ShownPage(flag), layer);
        return false;
    }

    static bool WaitSkippable(AScriptController& c, uint8_t, uint32_t now)
    {
        int frames = c.ReadValue();
        if (c.Failed())
            return false;
        // With -1 no wait time is set and only the skippable state is entered.
        if (frames != -1)
            c.Wait(now, frames);
        // Set after Wait, so this state stands whatever Wait leaves behind.
        c.state_ = SCRIPT_WAIT_SKIPPABLE;
        return false;
    }

    static bool MessageStyle(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int v = c.ReadValue();
        if (c.Failed())
            return false;
        // The old message is cleared before the style changes, and only once the operand has been
        // read.
        out.PrepareMessage();
        out.SetMessageStyle(v);
        return false;
    }

    static bool SkipWindowStyle(AScriptController& c, uint8_t, uint32_t)
    {
        c.ReadValue();
        return !c.Failed();
    }

    static bool ZoomLayer(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue(), zoom = c.ReadValue(), frames = c.ReadValue();
        if (c.Failed())
            return false;
        out.ZoomLayer(c.ShownPage(flag), layer, zoom, frames);
        return false;
    }

    static bool Flash(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int frames = c.ReadValue();
        if (c.Failed())
            return false;
        out.FlashPages(frames);
        return false;
    }

    static bool Expression(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        int flag = c.ReadValue(), layer = c.ReadValue(), expression = c.ReadValue();
        if (c.Failed())
            return false;
        out.SetExpression(c.ShownPage(flag), layer, expression);
        return false;
    }

    // Does not end the run, so the next command follows in the same frame.
    static bool MessageClear(AScriptController& c, uint8_t, uint32_t)
    {
        AScriptOutput& out = c.Out();
        out.ClearMessage();
        return true;
    }
};

AScriptController::Commands::Handler AScriptController::Commands::Find(uint8_t op)
{
    using C = Commands;
    // The table is built at compile time, where an opcode beyond its end would stop the build
    // instead of writing outside the array.
    static constexpr auto TABLE = [] {
        // The empty braces make each entry null, so opcodes not listed below have no handler. The
        // size is the first opcode that no longer belongs to this table.
        std::array<Handler, SCOM_START_SCENARIO> t{};
        t[SCOM_FADE] = &C::Fade;
        t[SCOM_SLIDE] = &C::Slide;
        t[SCOM_MASK_FADE] = &C::MaskFade;
        t[SCOM_CALL] = &C::Call;
        t[SCOM_GOTO] = &C::Goto;
        t[SCOM_IF] = &C::If;
        t[SCOM_WAIT] = &C::WaitFrames;
        // Opcodes that share a handler are told apart by the op passed to it, as in SetAddSub,
        // MarkSeen and VariableList.
        t[SCOM_SET] = &C::SetAddSub;
        t[SCOM_ADD] = &C::SetAddSub;
        t[SCOM_SUB] = &C::SetAddSub;
        t[SCOM_SWITCH] = &C::Switch;
        t[SCOM_RANDOM] = &C::Random;
        t[SCOM_RETURN] = &C::Return;
        // Both message opcodes are read and shown in exactly the same way.
        t[SCOM_MESSAGE] = &C::Message;
        t[SCOM_MESSAGE2] = &C::Message;
        t[SCOM_JUMP] = &C::Jump;
        t[SCOM_SELECT] = &C::Select;
        t[SCOM_FLIP] = &C::Flip;
        t[SCOM_LAYER_PICTURE] = &C::LayerPicture;
        t[SCOM_LAYER_RECT] = &C::LayerRect;
        t[SCOM_CALC] = &C::Calc;
        t[SCOM_PLAY_BGM] = &C::PlayBgm;
        t[SCOM_STOP_BGM] = &C::StopBgm;
        t[SCOM_PLAY_AND_WAIT] = &C::PlayAndWait;
        t[SCOM_PLAY_SE] = &C::PlaySe;
        t[SCOM_STOP_SE] = &C::StopSe;
        t[SCOM_MARK_TIME] = &C::MarkTime;
        t[SCOM_OP_39] = &C::SkipValueEndRun;
        t[SCOM_SEEN_PICTURE] = &C::MarkSeen;
        t[SCOM_SEEN_MUSIC] = &C::MarkSeen;
        t[SCOM_OP_41] = &C::SkipString;
        t[SCOM_OP_69] = &C::SkipString;
        t[SCOM_END_PREVIEW] = &C::EndPreview;
        t[SCOM_SET_SYSTEM_FLAG] = &C::SetSystemFlag;
        t[SCOM_OP_45] = &C::VariableList;
        t[SCOM_SELECT_MAX_VALUE] = &C::VariableList;
        t[SCOM_OP_47] = &C::VariableList;
        t[SCOM_SELECT_MAX_VALUE_RND] = &C::VariableList;
        t[SCOM_GET_AUTO] = &C::GetAuto;
        t[SCOM_LAYER_COLOR] = &C::LayerColor;
        t[SCOM_COPY_PAGE] = &C::CopyPage;
        t[SCOM_GET_SYSTEM_FLAG] = &C::GetSystemFlag;
        t[SCOM_ALL_SYSTEM_FLAGS] = &C::AllSystemFlags;
        t[SCOM_PLAY_MOVIE] = &C::PlayMovie;
        t[SCOM_GET_MESSAGE_OPTION] = &C::GetMessageOption;
        t[SCOM_OP_56] = &C::EndRun;
        t[SCOM_GET_START_VALUE] = &C::GetStartValue;
        t[SCOM_CHARACTER] = &C::Character;
        t[SCOM_MESSAGE_RELEASE] = &C::MessageRelease;
        t[SCOM_MOVE_LAYER] = &C::MoveLayer;
        t[SCOM_SHAKE] = &C::Shake;
        t[SCOM_PART_PICTURE] = &C::PartPicture;
        t[SCOM_OP_63] = &C::SkipThreeValues;
        t[SCOM_PART_ANIMATION] = &C::PartAnimation;
        t[SCOM_CLEAR_LAYER] = &C::ClearLayer;
        t[SCOM_WAIT_SKIPPABLE] = &C::WaitSkippable;
        t[SCOM_MESSAGE_STYLE] = &C::MessageStyle;
        t[SCOM_WINDOW_STYLE] = &C::SkipWindowStyle;
        t[SCOM_ZOOM_LAYER] = &C::ZoomLayer;
        t[SCOM_FLASH] = &C::Flash;
        t[SCOM_EXPRESSION] = &C::Expression;
        t[SCOM_MESSAGE_CLEAR] = &C::MessageClear;
        return t;
    }();
    // The opcode can be any byte value, so it is checked against the table's size before it is
    // used as an index.
    return op < TABLE.size() ? TABLE[op] : nullptr;
}

bool AScriptController::ExecCommand(uint8_t op, uint32_t now)
{
    // Commands without meaning read nothing and end the frame's run.
    const Commands::Handler handler = Commands::Find(op);
    return handler ? handler(*this, op, now) : false;
}

} // namespace ov::script
