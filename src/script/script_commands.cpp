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

#include <cstring>

using namespace ov::platform;
using namespace ov::core;

namespace ov::script {

namespace {

int32_t Wrap(int64_t v)
{
    return int32_t(uint32_t(uint64_t(v)));
}

// The texts a script gives are cut to their fields at a character boundary.
void CopyCut(char* dst, size_t cap, const std::string& src)
{
    std::memset(dst, 0, cap);
    model::CopySjisTruncated(dst, cap, src.c_str());
}

// Marks a name's bit in the field [from, to) of the system data; names the
// table does not hold, or entries past the field, are ignored and logged.
void MarkNamed(const std::vector<std::string>& table, const std::string& name, size_t from, size_t to)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i] == name) {
            if (i / 8 >= to - from) {
                OV_LOG_WARN(kLog, "seen bit %zu of \"%s\" lies outside the system data field", i,
                            name.c_str());
                return;
            }
            AScriptController::SystemData()[from + i / 8] |= uint8_t(1u << (i % 8));
            return;
        }
}

void StreamEnded()
{
    if (AScriptController* c = AScriptController::Current())
        if (AScriptOutput* out = c->GetOutput())
            out->AddPendingLoad(false);
}

} // namespace

bool AScriptController::ExecCommand(uint8_t op, uint32_t now)
{
    AScriptOutput& out = Out();
    switch (op) {
    case SCOM_FADE: {
        int frames = ReadValue();
        if (Failed())
            return false;
        out.FadePage(frames);
        return false;
    }
    case SCOM_SLIDE: {
        int type = ReadValue(), flag = ReadValue(), frames = ReadValue();
        if (Failed())
            return false;
        out.SlidePage(type, flag != 0, frames);
        return false;
    }
    case SCOM_MASK_FADE: {
        std::string name = ReadString();
        int value = ReadValue(), ms = ReadValue();
        if (Failed())
            return false;
        out.MaskFade(name.c_str(), value, ms);
        return false;
    }
    case SCOM_CALL: {
        uint32_t target = uint32_t(ReadInt32());
        if (Failed())
            return false;
        const int depth = live_.GetCallDepth();
        if (depth < 0 || depth >= model::kScriptCallStackDepth)
            return Fail("call depth above %d", model::kScriptCallStackDepth);
        if (target > CodeSize())
            return Fail("call to offset %u outside the code", target);
        live_.SetCallEntry(depth, uint32_t(pc_));
        live_.SetCallDepth(depth + 1);
        pc_ = target;
        return true;
    }
    case SCOM_GOTO:
    {
        int label = ReadInt32();
        if (Failed())
            return false;
        GotoLabel(label);
        return true;
    }
    case SCOM_IF:
        if (EvalExpression())
            Skip(5);
        return !Failed();
    case SCOM_WAIT: {
        int frames = ReadValue();
        if (Failed())
            return false;
        Wait(now, frames);
        return false;
    }
    case SCOM_SET:
    case SCOM_ADD:
    case SCOM_SUB: {
        int var = ReadInt32();
        int v = ReadValue();
        if (Failed())
            return false;
        int64_t cur = GetValueAt(var);
        SetValueAt(var, op == 14 ? v : Wrap(op == 15 ? cur + v : cur - v));
        return true;
    }
    case SCOM_SWITCH: {
        int var = ReadInt32();
        int n = ReadInt32();
        if (Failed())
            return false;
        if (n < 0 || n > kScriptMaxSwitchLabels)
            return Fail("switch of %d labels (at most %d)", n, kScriptMaxSwitchLabels);
        int labels[kScriptMaxSwitchLabels] = {};
        for (int i = 0; i < n; ++i)
            labels[i] = ReadInt32();
        if (Failed())
            return false;
        const int value = GetValueAt(var);
        if (value < 0 || value >= n)
            return Fail("switch value %d outside 0..%d", value, n - 1);
        GotoLabel(labels[value]);
        return true;
    }
    case SCOM_RANDOM: {
        int var = ReadInt32();
        int n = ReadValue();
        if (Failed())
            return false;
        SetValueAt(var, n == 0 ? 0 : int(int64_t(CRand()) % int64_t(n)));
        return true;
    }
    case SCOM_RETURN: {
        const int depth = live_.GetCallDepth();
        if (depth >= 1 && depth <= model::kScriptCallStackDepth) {
            live_.SetCallDepth(depth - 1);
            JumpToOffset(live_.GetCallEntry(depth - 1));
        }
        return !Failed();
    }
    case SCOM_MESSAGE:
    case SCOM_MESSAGE2: {
        out.PrepareMessage();
        ScriptMessageRecord rec;
        live_.SetResumeOffset(uint32_t(opStart_));
        const int id = ReadInt32();
        if (Failed())
            return false;
        bool alreadyRead = false;
        if (id >= 0 && size_t(id) / 8 < SYS_COSTUME_BITS - SYS_MESSAGE_BITS) {
            uint8_t& bits = SystemData()[SYS_MESSAGE_BITS + size_t(id) / 8];
            alreadyRead = (bits >> (id % 8)) & 1;
            bits |= uint8_t(1u << (id % 8));
        } else {
            OV_LOG_WARN(kLog, "message id %d outside the read-marks field", id);
        }
        rec.messageId = id;
        const int speaker = ReadValue();
        const int voice = ReadValue();
        const std::string voiceName = ReadString();
        if (Failed())
            return false;
        if (!voiceName.empty()) {
            if (!out.ShouldSkipVoice(alreadyRead))
                out.PlayVoice(voice, voiceName.c_str());
            rec.voiceValue = voice;
            CopyCut(rec.voiceName, sizeof rec.voiceName, voiceName);
        }
        out.SetSpeaker(speaker, voice);
        const std::string name = ReadString();
        const std::string plate = ReadString();
        CopyCut(rec.name, sizeof rec.name, name);
        if (Failed())
            return false;
        out.SetNameText(plate.c_str());
        const int n = ReadInt32();
        if (Failed())
            return false;
        if (n < 0 || n > ScriptMessageRecord::MAX_LINES)
            return Fail("message of %d lines (at most %d)", n, ScriptMessageRecord::MAX_LINES);
        for (int i = 0; i < n; ++i) {
            CopyCut(rec.lines[i], ScriptMessageRecord::LINE_SIZE, ReadString());
            rec.lineLengths[i] = int32_t(std::strlen(rec.lines[i]));
        }
        if (Failed())
            return false;
        rec.lineCount = n;
        live_.SetTitle(n > 0 ? rec.lines[0] : "");
        TakeSnapshot();
        out.SaveDisplayState();
        out.ShowMessage(rec, alreadyRead);
        return false;
    }
    case SCOM_JUMP:
    {
        uint32_t target = uint32_t(ReadInt32());
        if (Failed())
            return false;
        JumpToOffset(target);
        return !Failed();
    }
    case SCOM_SELECT: {
        int n = 0;
        std::vector<std::string> texts;
        if (!ReadChoiceList(n, texts))
            return false;
        out.ClearChoices();
        for (int i = 0; i < n; ++i)
            out.AddChoice(i, texts[size_t(i)].c_str());
        out.OpenChoices();
        choiceResult_ = 0;
        state_ = SCRIPT_WAIT_CHOICE;
        return false;
    }
    case SCOM_FLIP:
        out.FlipPage();
        return false;
    case SCOM_LAYER_PICTURE: {
        int flag = ReadValue(), layer = ReadValue();
        std::string name = ReadString();
        int v[6];
        for (int& x : v)
            x = ReadValue();
        if (Failed())
            return false;
        if (!name.empty())
            out.SetLayerPicture(ShownPage(flag), layer, name.c_str(), v[0], v[1], v[2], v[3], v[4], v[5]);
        return false;
    }
    case SCOM_LAYER_RECT: {
        int flag = ReadValue();
        int v[6];
        for (int& x : v)
            x = ReadValue();
        if (Failed())
            return false;
        out.SetLayerRect(ShownPage(flag), v[0], v[1], v[2], v[3], v[4], v[5]);
        return false;
    }
    case SCOM_CALC: {
        int var = ReadInt32();
        int calc = ReadInt32();
        int64_t v = ReadValue();
        if (Failed())
            return false;
        int64_t cur = GetValueAt(var);
        switch (calc) {
        case 0:
            SetValueAt(var, Wrap(cur * v));
            break;
        case 1:
            SetValueAt(var, Wrap(cur / (v == 0 ? 1 : v)));
            break;
        case 2:
            SetValueAt(var, Wrap(cur + v));
            break;
        case 3:
            SetValueAt(var, Wrap(cur - v));
            break;
        case 4:
            SetValueAt(var, int32_t(v));
            break;
        default:
            break;
        }
        return true;
    }
    case SCOM_PLAY_BGM: {
        std::string name = ReadString();
        int loop = ReadValue();
        if (Failed())
            return false;
        state_ = SCRIPT_WAIT_MUSIC_START;
        out.PlayBgm(name.c_str(), loop != 0);
        live_.SetLoopMusic(loop == 1 ? name.c_str() : "");
        return false;
    }
    case SCOM_STOP_BGM:
        Skip(5);
        if (Failed())
            return false;
        state_ = SCRIPT_WAIT_MUSIC_STOP;
        out.StopBgm();
        live_.SetLoopMusic("");
        return false;
    case SCOM_PLAY_AND_WAIT: {
        int number = ReadValue();
        std::string name = ReadString();
        ReadValue();
        if (Failed())
            return false;
        live_.SetTimedChannel(number);
        out.AddPendingLoad(true);
        // A refused request brings no end callback: undo the pending count,
        // or the script would wait for ever.
        if (p_stream_play(3, number, &StreamEnded) != 0)
            out.AddPendingLoad(false);
        return false;
    }
    case SCOM_PLAY_SE: {
        int channel = ReadValue();
        std::string name = ReadString();
        int loop = ReadValue();
        if (Failed())
            return false;
        out.PlaySe(channel, name.c_str(), loop != 0);
        live_.SetLoopSound(channel, loop == 1 ? name.c_str() : "");
        return true;
    }
    case SCOM_STOP_SE: {
        int channel = ReadValue();
        Skip(5);
        if (Failed())
            return false;
        out.StopSe(channel);
        live_.SetLoopSound(channel, "");
        return true;
    }
    case SCOM_MARK_TIME:
        timeMark_ = now;
        return true;
    case SCOM_OP_39:
        ReadValue();
        return false;
    case SCOM_SEEN_PICTURE:
    case SCOM_SEEN_MUSIC: {
        std::string name = ReadString();
        if (Failed())
            return false;
        if (op == 40)
            MarkNamed(model::NamedPictureTable(), name, SYS_PICTURE_BITS, SYS_MUSIC_BITS);
        else
            MarkNamed(model::NamedMusicTable(), name, SYS_MUSIC_BITS, SYS_GAME_FLAGS);
        return true;
    }
    case SCOM_OP_41:
    case SCOM_OP_69:
        ReadString();
        return !Failed();
    case SCOM_END_PREVIEW:
        if (live_.GetStartValue() == 1)
            state_ = SCRIPT_STOPPED;
        return false;
    case SCOM_SET_SYSTEM_FLAG: {
        int n = ReadValue();
        if (Failed())
            return false;
        if (n >= 0 && size_t(n) < SYS_FLAG_COUNT)
            SystemData()[n] = 1;
        else
            OV_LOG_WARN(kLog, "system flag %d outside 0-5 ignored", n);
        return true;
    }
    case SCOM_OP_45:
    case SCOM_SELECT_MAX_VALUE:
    case SCOM_OP_47:
    case SCOM_SELECT_MAX_VALUE_RND: { // variable lists: only 46 stores a result
        int var = ReadInt32();
        int n = ReadInt32();
        if (Failed())
            return false;
        if (n < 0 || size_t(n) > (CodeSize() - pc_) / 4)
            return Fail("list of %d variables runs past the end of the code", n);
        if (op == 48)
            OV_LOG_WARN(kLog, "unused command called: no=%d cnt=%d", var, n);
        int best = 0, bestValue = 0;
        for (int i = 0; i < n; ++i) {
            int v = GetValueAt(ReadInt32());
            if (i == 0 || v > bestValue) {
                best = i;
                bestValue = v;
            }
        }
        if (op == 46)
            SetValueAt(var, best);
        return true;
    }
    case SCOM_GET_AUTO: {
        int var = ReadInt32();
        if (Failed())
            return false;
        SetValueAt(var, out.IsAutoMode() ? 1 : 0);
        return true;
    }
    case SCOM_LAYER_COLOR: {
        int flag = ReadValue(), layer = ReadValue(), r = ReadValue(), g = ReadValue(), b = ReadValue();
        if (Failed())
            return false;
        out.SetLayerColor(ShownPage(flag), layer, r, g, b);
        return false;
    }
    case SCOM_COPY_PAGE:
        out.CopyPageToBack();
        return false;
    case SCOM_GET_SYSTEM_FLAG: {
        int n = ReadValue();
        int var = ReadInt32();
        if (Failed())
            return false;
        int v = 0;
        if (n >= 0 && size_t(n) < SYS_FLAG_COUNT)
            v = SystemData()[n];
        else
            OV_LOG_WARN(kLog, "system flag %d outside 0-5 read as 0", n);
        SetValueAt(var, v);
        return true;
    }
    case SCOM_ALL_SYSTEM_FLAGS: {
        int var = ReadInt32();
        if (Failed())
            return false;
        bool all = true;
        for (size_t i = 0; i < SYS_FLAG_COUNT; ++i)
            all = all && SystemData()[i] != 0;
        SetValueAt(var, all ? 1 : 0);
        return true;
    }
    case SCOM_PLAY_MOVIE: {
        std::string name = ReadString();
        if (Failed())
            return false;
        p_bgm_play(0, -1);
        out.PlayMovie(name.c_str());
        OV_LOG_DEBUG(kLog, "SCOM_PLAY_MOVIE:%s", name.c_str());
        movieFlag_ = true;
        return false;
    }
    case SCOM_GET_MESSAGE_OPTION: {
        int var = ReadInt32();
        if (Failed())
            return false;
        SetValueAt(var, out.GetMessageOption() ? 1 : 0);
        return true;
    }
    case SCOM_OP_56:
        return false;
    case SCOM_GET_START_VALUE: {
        int var = ReadInt32();
        if (Failed())
            return false;
        SetValueAt(var, live_.GetStartValue());
        return true;
    }
    case SCOM_CHARACTER: {
        int flag = ReadValue(), layer = ReadValue();
        std::string name = ReadString();
        int expression = ReadValue();
        if (Failed())
            return false;
        out.ShowCharacter(ShownPage(flag), layer, name.c_str(), expression);
        return false;
    }
    case SCOM_MESSAGE_RELEASE:
        out.SetMessageHold(false);
        out.SetMessageOption(false);
        return true;
    case SCOM_MOVE_LAYER: {
        int flag = ReadValue(), layer = ReadValue(), x = ReadValue(), y = ReadValue(), frames = ReadValue();
        if (Failed())
            return false;
        out.MoveLayer(ShownPage(flag), layer, x, y, frames);
        return false;
    }
    case SCOM_SHAKE: {
        int layer = ReadValue(), dx = ReadValue(), dy = ReadValue(), frames = ReadValue();
        if (Failed())
            return false;
        out.ShakeLayer(layer, dx, dy, frames);
        return false;
    }
    case SCOM_PART_PICTURE: {
        int flag = ReadValue(), layer = ReadValue(), part = ReadValue();
        std::string name = ReadString();
        int v[8];
        for (int& x : v)
            x = ReadValue();
        if (Failed())
            return false;
        out.SetPartPicture(ShownPage(flag), layer, part, name.c_str(), v);
        return false;
    }
    case SCOM_OP_63:
        ReadValue(), ReadValue(), ReadValue();
        return !Failed();
    case SCOM_PART_ANIMATION: {
        int flag = ReadValue(), layer = ReadValue(), part = ReadValue();
        int a = ReadValue(), b = ReadValue(), c = ReadValue();
        if (Failed())
            return false;
        out.SetPartAnimation(ShownPage(flag), layer, part, a, b, c);
        return true;
    }
    case SCOM_CLEAR_LAYER: {
        int flag = ReadValue(), layer = ReadValue();
        if (Failed())
            return false;
        out.ClearLayer(ShownPage(flag), layer);
        return false;
    }
    case SCOM_WAIT_SKIPPABLE: {
        int frames = ReadValue();
        if (Failed())
            return false;
        if (frames != -1)
            Wait(now, frames);
        state_ = SCRIPT_WAIT_SKIPPABLE;
        return false;
    }
    case SCOM_MESSAGE_STYLE: {
        int v = ReadValue();
        if (Failed())
            return false;
        out.PrepareMessage();
        out.SetMessageStyle(v);
        return false;
    }
    case SCOM_WINDOW_STYLE:
        ReadValue();
        return !Failed();
    case SCOM_ZOOM_LAYER: {
        int flag = ReadValue(), layer = ReadValue(), zoom = ReadValue(), frames = ReadValue();
        if (Failed())
            return false;
        out.ZoomLayer(ShownPage(flag), layer, zoom, frames);
        return false;
    }
    case SCOM_FLASH: {
        int frames = ReadValue();
        if (Failed())
            return false;
        out.FlashPages(frames);
        return false;
    }
    case SCOM_EXPRESSION: {
        int flag = ReadValue(), layer = ReadValue(), expression = ReadValue();
        if (Failed())
            return false;
        out.SetExpression(ShownPage(flag), layer, expression);
        return false;
    }
    case SCOM_MESSAGE_CLEAR:
        out.ClearMessage();
        return true;
    default:
        // Commands without meaning read nothing and end the frame's run.
        return false;
    }
}

} // namespace ov::script
