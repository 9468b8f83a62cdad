// Scenario event records, event files and their readable source.
#include "tactics/screen/scenario_event_record.h"

#include "host/base/le_bytes.h"
#include "host/base/log.h"
#include "host/base/text_code.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sstream>

namespace ov::tactics {

namespace {

// The text of a field up to its terminator; false without one.
bool FieldText(const uint8_t* at, size_t size, std::string& out)
{
    const void* end = std::memchr(at, 0, size);
    if (!end)
        return false;
    out.assign(reinterpret_cast<const char*>(at), size_t(static_cast<const uint8_t*>(end) - at));
    return true;
}

void PutText(uint8_t* at, size_t size, const std::string& text)
{
    std::memset(at, 0, size);
    std::memcpy(at, text.data(), std::min(text.size(), size - 1));
}

using Refuse = std::function<void(int slot, const std::string& why)>;

int ParseRecords(const uint8_t* data, size_t size, std::array<ScenarioEventRecord, 100>& out, const Refuse& refuse)
{
    out.fill(ScenarioEventRecord{});
    const size_t whole = std::min<size_t>(size / evrec::RECORD_SIZE, evrec::RECORDS_PER_FILE);
    for (size_t i = 0; i < whole; ++i) {
        std::string why;
        if (!ReadScenarioEventRecord(data + i * evrec::RECORD_SIZE, out[i], &why))
            refuse(int(i), why);
    }
    return int(whole);
}

} // namespace

bool ReadScenarioEventRecord(const uint8_t* b, ScenarioEventRecord& out, std::string* why)
{
    using namespace evrec;
    out = ScenarioEventRecord{};
    ScenarioEventRecord r;
    r.trigger = ov::LoadI32(b + TRIGGER);
    for (size_t i = 0; i < 4; ++i)
        r.p[i] = ov::LoadI32(b + TRIGGER_PARAMS + 4 * i);
    r.conditionKind = ov::LoadI32(b + CONDITION_KIND);
    r.c[0] = ov::LoadI32(b + CONDITION_VALUES);
    r.c[1] = ov::LoadI32(b + CONDITION_VALUES + 4);
    r.conditionValue = ov::LoadI32(b + CONDITION_VALUE);
    r.resultValue = ov::LoadI32(b + RESULT_VALUE);
    r.action = ov::LoadI32(b + ACTION);
    r.action2 = ov::LoadI32(b + ACTION2);
    for (size_t i = 0; i < 5; ++i) {
        r.x[i] = ov::LoadI32(b + ACTION_PARAMS + 4 * i);
        r.y[i] = ov::LoadI32(b + ACTION2_PARAMS + 4 * i);
    }
    const char* fault = nullptr;
    if (!FieldText(b + CONDITION_NAME, NAME_SIZE, r.conditionName))
        fault = "the condition variable has no terminator";
    else if (!FieldText(b + RESULT_NAME, NAME_SIZE, r.resultName))
        fault = "the result variable has no terminator";
    else if (!FieldText(b + SCRIPT, SCRIPT_SIZE, r.script))
        fault = "the script path has no terminator";
    else if (r.conditionName.size() > NAME_LIMIT)
        fault = "the condition variable is longer than 60 bytes";
    else if (r.resultName.size() > NAME_LIMIT)
        fault = "the result variable is longer than 60 bytes";
    if (fault) {
        if (why)
            *why = fault;
        return false;
    }
    out = std::move(r);
    return true;
}

void WriteScenarioEventRecord(const ScenarioEventRecord& r, uint8_t* b)
{
    using namespace evrec;
    std::memset(b, 0, RECORD_SIZE);
    ov::StoreI32(b + TRIGGER, r.trigger);
    for (size_t i = 0; i < 4; ++i)
        ov::StoreI32(b + TRIGGER_PARAMS + 4 * i, r.p[i]);
    ov::StoreI32(b + CONDITION_KIND, r.conditionKind);
    ov::StoreI32(b + CONDITION_VALUES, r.c[0]);
    ov::StoreI32(b + CONDITION_VALUES + 4, r.c[1]);
    PutText(b + CONDITION_NAME, NAME_SIZE, r.conditionName);
    ov::StoreI32(b + CONDITION_VALUE, r.conditionValue);
    PutText(b + RESULT_NAME, NAME_SIZE, r.resultName);
    ov::StoreI32(b + RESULT_VALUE, r.resultValue);
    PutText(b + SCRIPT, SCRIPT_SIZE, r.script);
    ov::StoreI32(b + ACTION, r.action);
    ov::StoreI32(b + ACTION2, r.action2);
    for (size_t i = 0; i < 5; ++i) {
        ov::StoreI32(b + ACTION_PARAMS + 4 * i, r.x[i]);
        ov::StoreI32(b + ACTION2_PARAMS + 4 * i, r.y[i]);
    }
}

int ParseScenarioEventFile(const uint8_t* data, size_t size, std::array<ScenarioEventRecord, 100>& out,
                           const char* fileName)
{
    const char* name = fileName ? fileName : "event file";
    const int whole = ParseRecords(data, size, out, [name](int slot, const std::string& why) {
        OV_LOG_WARN("events", "%s: record %d is left out: %s", name, slot, why.c_str());
    });
    if (size < evrec::FILE_SIZE)
        OV_LOG_WARN("events", "%s: %zu bytes, %d whole records; the rest stay empty", name, size, whole);
    else if (size > evrec::FILE_SIZE)
        OV_LOG_WARN("events", "%s: %zu bytes after the 100 records are ignored", name, size - evrec::FILE_SIZE);
    return whole;
}

const char* ScenarioTriggerLabel(int code)
{
    switch (code) {
    case 1:
        return "ターン開始時";
    case 2:
        return "ターン終了時";
    case 3:
        return "SLGが終了した";
    case 5:
        return "キャラが移動";
    case 6:
        return "キャラがキャラに攻撃直前";
    case 7:
        return "キャラがキャラに攻撃後";
    case 8:
        return "キャラがキャラを撃破";
    case 9:
        return "キャラとキャラが隣接";
    case 10:
        return "キャラが死亡";
    case 11:
        return "部隊の全滅";
    case 12:
        return "部隊を一定数撃破";
    case 17:
        return "キャラが指定施設を占拠";
    case 18:
        return "キャラが指定施設を任意に占拠";
    case 19:
        return "キャラが指定施設を全て占拠";
    case 20:
        return "キャラのＨＰが指定数以下";
    case 25:
        return "レベルアップした";
    case 26:
        return "キャラのＨＰが指定範囲以内";
    case 27:
        return "コマンドを実行";
    case 28:
        return "輸送成功";
    default:
        return "";
    }
}

// ------------------------------------------------------------ readable source

namespace {

struct EvtToken
{
    std::string text;
    bool quoted = false;
    int line = 0;
};

bool Tokenize(const std::string& src, std::vector<EvtToken>& out, std::string& error)
{
    int line = 1;
    size_t i = 0;
    while (i < src.size()) {
        const char ch = src[i];
        if (ch == '\n') {
            ++line, ++i;
        } else if (std::isspace(static_cast<unsigned char>(ch))) {
            ++i;
        } else if (ch == '#') {
            while (i < src.size() && src[i] != '\n')
                ++i;
        } else if (ch == '"') {
            const size_t end = src.find('"', i + 1);
            if (end == std::string::npos || src.find('\n', i + 1) < end) {
                error = "line " + std::to_string(line) + ": unterminated quote";
                return false;
            }
            out.push_back({src.substr(i + 1, end - i - 1), true, line});
            i = end + 1;
        } else {
            size_t end = i;
            while (end < src.size() && !std::isspace(static_cast<unsigned char>(src[end])))
                ++end;
            out.push_back({src.substr(i, end - i), false, line});
            i = end;
        }
    }
    return true;
}

class EvtParser
{
public:
    EvtParser(std::vector<EvtToken> tokens, std::string& error) : t_(std::move(tokens)), error_(error) {}

    bool Run(std::vector<uint8_t>& bytes)
    {
        bytes.assign(evrec::FILE_SIZE, 0);
        std::array<bool, 100> used{};
        while (pos_ < t_.size()) {
            if (Word() != "slot")
                return Fail("expected slot, found '" + t_[pos_].text + "'");
            ++pos_;
            int slot = 0;
            if (!Int(slot))
                return false;
            if (slot < 0 || slot >= evrec::RECORDS_PER_FILE)
                return Fail("slot " + std::to_string(slot) + " is outside 0-99");
            if (used[size_t(slot)])
                return Fail("slot " + std::to_string(slot) + " given twice");
            used[size_t(slot)] = true;
            ScenarioEventRecord r;
            r.conditionName = evrec::NO_VARIABLE;
            if (!Block(r))
                return false;
            WriteScenarioEventRecord(r, bytes.data() + size_t(slot) * evrec::RECORD_SIZE);
        }
        return true;
    }

private:
    std::string Word() const { return pos_ < t_.size() && !t_[pos_].quoted ? t_[pos_].text : std::string(); }

    bool Fail(const std::string& why)
    {
        const int line = pos_ < t_.size() ? t_[pos_].line : (t_.empty() ? 0 : t_.back().line);
        error_ = "line " + std::to_string(line) + ": " + why;
        return false;
    }

    bool Int(int32_t& v)
    {
        if (pos_ >= t_.size() || t_[pos_].quoted)
            return Fail("a number is missing");
        const std::string& s = t_[pos_].text;
        char* end = nullptr;
        errno = 0;
        const long long n = std::strtoll(s.c_str(), &end, 10);
        if (s.empty() || *end != '\0' || errno != 0 || n < INT32_MIN || n > INT32_MAX)
            return Fail("'" + s + "' is not a 32-bit number");
        v = int32_t(n);
        ++pos_;
        return true;
    }

    template <size_t N> bool Ints(std::array<int32_t, N>& a)
    {
        for (int32_t& v : a)
            if (!Int(v))
                return false;
        return true;
    }

    // A text token (quoted or not), stored as Shift-JIS within `limit` bytes.
    bool Text(std::string& out, size_t limit, const char* what)
    {
        if (pos_ >= t_.size())
            return Fail(std::string(what) + " is missing");
        std::string sjis, why;
        if (!ov::Utf8ToCp932(t_[pos_].text, sjis, &why))
            return Fail(std::string(what) + " is not Shift-JIS text: " + why);
        if (sjis.size() > limit)
            return Fail(std::string(what) + " is longer than " + std::to_string(limit) + " bytes");
        out = std::move(sjis);
        ++pos_;
        return true;
    }

    bool Block(ScenarioEventRecord& r)
    {
        for (;;) {
            const std::string w = Word();
            if (w.empty() || w == "slot")
                return true;
            ++pos_;
            if (w == "trigger") {
                if (!Int(r.trigger))
                    return false;
                if (pos_ < t_.size() && !t_[pos_].quoted && t_[pos_].text.front() == '[')
                    ++pos_; // the dump's label
                if (!Ints(r.p))
                    return false;
            } else if (w == "condition") {
                if (!Int(r.conditionKind) || !Ints(r.c))
                    return false;
            } else if (w == "if") {
                if (!Text(r.conditionName, evrec::NAME_LIMIT, "the condition variable") || !Int(r.conditionValue))
                    return false;
            } else if (w == "result") {
                if (!Text(r.resultName, evrec::NAME_LIMIT, "the result variable"))
                    return false;
                if (const std::string m = Word(); m == "inc" || m == "dec") {
                    r.resultName += " " + m;
                    ++pos_;
                    if (r.resultName.size() > evrec::NAME_LIMIT)
                        return Fail("the result variable is longer than 60 bytes");
                }
                if (!Int(r.resultValue))
                    return false;
            } else if (w == "script") {
                if (!Text(r.script, evrec::SCRIPT_SIZE - 1, "the script path"))
                    return false;
            } else if (w == "action") {
                if (!Int(r.action) || !Ints(r.x))
                    return false;
            } else if (w == "action2") {
                if (!Int(r.action2) || !Ints(r.y))
                    return false;
            } else {
                --pos_;
                return Fail("unknown clause '" + w + "'");
            }
        }
    }

    std::vector<EvtToken> t_;
    size_t pos_ = 0;
    std::string& error_;
};

// A stored text for the source: UTF-8, quoted when empty or holding blanks.
// Text that is not Shift-JIS is dumped as far as it converts and reported.
std::string SourceText(const std::string& sjis, int slot, std::vector<std::string>* refusals)
{
    std::string utf8, why;
    if (!ov::Cp932ToUtf8(sjis, utf8, &why) && refusals)
        refusals->push_back("slot " + std::to_string(slot) + ": a text is not Shift-JIS (" + why + ")");
    if (utf8.empty() || utf8.find_first_of(" \t\"#") != std::string::npos || utf8.front() == '[')
        return "\"" + utf8 + "\"";
    return utf8;
}

} // namespace

bool BuildScenarioEventFile(const std::string& source, std::vector<uint8_t>& bytes, std::string& error)
{
    std::vector<EvtToken> tokens;
    if (!Tokenize(source, tokens, error))
        return false;
    return EvtParser(std::move(tokens), error).Run(bytes);
}

std::string DumpScenarioEventFile(const std::vector<uint8_t>& bytes, std::vector<std::string>* refusals)
{
    std::array<ScenarioEventRecord, 100> records;
    const int whole = ParseRecords(bytes.data(), bytes.size(), records, [refusals](int slot, const std::string& why) {
        if (refusals)
            refusals->push_back("slot " + std::to_string(slot) + ": " + why);
    });
    if (refusals && bytes.size() != evrec::FILE_SIZE)
        refusals->push_back(std::to_string(bytes.size()) + " bytes, " + std::to_string(whole) +
                            " whole records (a file has 47200)");
    std::ostringstream out;
    for (int i = 0; i < evrec::RECORDS_PER_FILE; ++i) {
        const ScenarioEventRecord& r = records[size_t(i)];
        if (r.trigger == 0)
            continue;
        out << "slot " << i << " trigger " << r.trigger;
        if (const char* label = ScenarioTriggerLabel(r.trigger); *label)
            out << " [" << label << "]";
        for (int32_t v : r.p)
            out << ' ' << v;
        out << " condition " << r.conditionKind << ' ' << r.c[0] << ' ' << r.c[1];
        out << " if " << SourceText(r.conditionName, i, refusals) << ' ' << r.conditionValue;
        // A result name ending in " inc"/" dec" is written as the source gives it.
        out << " result " << SourceText(r.resultName, i, refusals) << ' ' << r.resultValue;
        out << " script " << SourceText(r.script, i, refusals);
        out << " action " << r.action;
        for (int32_t v : r.x)
            out << ' ' << v;
        out << " action2 " << r.action2;
        for (int32_t v : r.y)
            out << ' ' << v;
        out << '\n';
    }
    return out.str();
}

}  // namespace ov::tactics
