/*
 * Turns the text form of a story script into its binary file and back. Assembling splits each line
 * into tokens and handles it as a position, a directive or a command; code and tables grow side by
 * side, label references are patched after the last line, and then header, tables and code are
 * written in that order. Dumping writes the tables as directives and decodes the code from its
 * start, with raw bytes where a command cannot be shown. Both directions follow the operand
 * letters of the opcode table, so a new letter needs a case in both.
 */
#include "harness/script/script_asm.h"

#include "host/base/le_bytes.h"
#include "host/base/text_code.h"
#include "script/script_opcodes.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <set>

namespace ov::script {

namespace {

// ---------------------------------------------------------------- lexing

struct Token
{
    enum Kind
    {
        Word,   // bare word, number, $ref, @ref, mnemonic
        String, // "..." : bytes already in Shift-JIS
        Hex,    // x"..." : raw bytes
        Open,   // [ or {
        Close,  // ] or }
    } kind = Word;
    std::string text;       // word text, or bytes
    char bracket = 0;       // for Open/Close
    // Stays 0 for a plain }, and Operand writes it as the number that closes the expression.
    int64_t closeValue = 0; // "}:N"
};

// The first character may not be a digit, which keeps $name apart from $3. The casts keep bytes
// above 0x7F from reaching isalpha and isalnum as negative values, which those do not accept.
bool IsIdent(const std::string& s)
{
    if (s.empty() || !(std::isalpha(uint8_t(s[0])) || s[0] == '_'))
        return false;
    for (char c : s)
        if (!(std::isalnum(uint8_t(c)) || c == '_'))
            return false;
    return true;
}

// Takes decimal or 0x hex with an optional sign and nothing behind it. The range covers signed and
// unsigned 32-bit numbers together, -2147483648 to 4294967295, so both -1 and 0xFFFFFFFF pass and
// later store the same four bytes.
bool ParseInt(const std::string& s, int64_t& v)
{
    const char* p = s.data();
    const char* end = p + s.size();
    bool neg = false;
    if (p < end && (*p == '-' || *p == '+')) {
        neg = *p == '-';
        ++p;
    }
    int base = 10;
    // A bare 0x is too short for this branch and is parsed as decimal, which stops at the x and
    // fails below.
    if (end - p > 2 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    uint64_t u = 0;
    auto r = std::from_chars(p, end, u, base);
    // The bound is checked before the sign is applied, so the negation cannot overflow. The final
    // return then refuses values below the signed range, such as -2147483649.
    if (r.ec != std::errc() || r.ptr != end || p == end || u > 0xFFFFFFFFull)
        return false;
    v = neg ? -int64_t(u) : int64_t(u);
    return v >= -2147483648LL;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Splits one line into tokens; strings are converted to Shift-JIS here.
bool Tokenize(const std::string& line, std::vector<Token>& out, std::string& error)
{
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
            continue;
        }
        // Starts a comment only between tokens: a semicolon inside a string never gets here,
        // because the string branch consumes the whole string.
        if (c == ';')
            break;
        Token t;
        if (c == '[' || c == '{') {
            t.kind = Token::Open;
            t.bracket = c;
            ++i;
        } else if (c == ']' || c == '}') {
            t.kind = Token::Close;
            t.bracket = c;
            ++i;
            if (c == '}' && i < line.size() && line[i] == ':') {
                // The number has to follow the } without a gap and runs to the next white space,
                // so }:5 closes with 5.
                size_t j = ++i;
                while (i < line.size() && !std::isspace(uint8_t(line[i])))
                    ++i;
                if (!ParseInt(line.substr(j, i - j), t.closeValue)) {
                    error = "bad number after }:";
                    return false;
                }
            }
        } else if (c == '"' || (c == 'x' && i + 1 < line.size() && line[i + 1] == '"')) {
            const bool hex = c == 'x';
            i += hex ? 2 : 1;
            std::string bytes, utf8;
            // Plain text gathers as UTF-8 and is converted in one piece, since a character may
            // take several bytes. A raw escape calls this first, so that converted text and raw
            // bytes keep the order of the source.
            auto flush = [&]() -> bool {
                if (utf8.empty())
                    return true;
                std::string sjis;
                if (!Utf8ToCp932(utf8, sjis)) {
                    error = "text has no Shift-JIS form";
                    return false;
                }
                bytes += sjis;
                utf8.clear();
                return true;
            };
            bool closed = false;
            while (i < line.size()) {
                char d = line[i];
                if (d == '"') {
                    closed = true;
                    ++i;
                    break;
                }
                if (hex) {
                    if (d == ' ') {
                        ++i;
                        continue;
                    }
                    // Spaces may separate pairs but not split one: 0a 1b is two bytes, while 0 a
                    // is refused. A single digit at the end of the line gets -1 as its partner and
                    // is refused too.
                    int a = HexDigit(d), b = i + 1 < line.size() ? HexDigit(line[i + 1]) : -1;
                    if (a < 0 || b < 0) {
                        error = "bad hex digits";
                        return false;
                    }
                    bytes.push_back(char(a * 16 + b));
                    i += 2;
                    continue;
                }
                if (d == '\\' && i + 1 < line.size()) {
                    char e = line[i + 1];
                    // \xNN puts one raw byte into the result without conversion. Exactly two
                    // digits are read, so \x41b is the byte 0x41 followed by the letter b. Without
                    // two hex digits the backslash is dropped and the x is kept as a letter.
                    if (e == 'x' && i + 3 < line.size() && HexDigit(line[i + 2]) >= 0 &&
                        HexDigit(line[i + 3]) >= 0) {
                        if (!flush())
                            return false;
                        bytes.push_back(char(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3])));
                        i += 4;
                        continue;
                    }
                    if (e == 'n')
                        utf8.push_back('\n');
                    else
                        utf8.push_back(e);
                    i += 2;
                    continue;
                }
                utf8.push_back(d);
                ++i;
            }
            if (!closed) {
                error = "string not closed";
                return false;
            }
            // Text behind the last escape, or the whole string when it has none, is still waiting
            // for its conversion here.
            if (!flush())
                return false;
            // Strings in the code end at their first zero byte, so one inside, for example from
            // \x00, would cut the text short and make the rest read as further operands. Hex
            // tokens may hold zeros, because they are used where the length is fixed.
            if (!hex && bytes.find('\0') != std::string::npos) {
                error = "zero byte inside a string";
                return false;
            }
            t.kind = hex ? Token::Hex : Token::String;
            t.text = bytes;
        } else {
            // Brackets, quotes and semicolons end a word without a space, so [@a] gives three
            // tokens. A colon does not, which keeps start: and t2:5 whole for Line and Value.
            size_t j = i;
            while (i < line.size() && !std::isspace(uint8_t(line[i])) && line[i] != ';' && line[i] != '[' &&
                   line[i] != ']' && line[i] != '{' && line[i] != '}' && line[i] != '"')
                ++i;
            t.kind = Token::Word;
            t.text = line.substr(j, i - j);
        }
        out.push_back(std::move(t));
    }
    return true;
}

// ---------------------------------------------------------------- assembling

struct LabelDecl
{
    std::string field; // name bytes (at most 64)
    // Must be set whenever marker is empty, because Run then reads it without a check.
    std::optional<int64_t> offset;
    std::string marker; // marker name when the offset comes from the code
};

struct Fixup
{
    // Position in code_ of the four placeholder bytes. It is an index and not a pointer because
    // code_ may move when it grows.
    size_t at;
    char kind; // 'l' index, 'o' offset
    std::string name;
    // Kept for the error message, since an unknown label is only noticed after the last line has
    // been read.
    int line;
};

// Operators are stored as ordinary values of type 0, so == and 18 assemble to the same bytes. The
// dumper searches this map by number to show the operator again.
const std::map<std::string, int32_t>& Mnemonics()
{
    static const std::map<std::string, int32_t> m = {
        {"&&", 0},   {"||", 1},   {"!&&", 8},   {"!||", 9},   {"==", 0x12},
        {">", 0x13}, {"<", 0x14}, {">=", 0x15}, {"<=", 0x16}, {"!=", 0x17},
    };
    return m;
}

// Good for a single Run: the tables, positions and line count start empty with the object and are
// not reset. The parsing methods return false with the reason in error_, and Run puts the line
// number in front of it.
class Assembler
{
public:
    bool Run(const std::string& source, std::vector<uint8_t>& out, std::string& error);

private:
    bool Line(std::vector<Token>& toks);
    bool Directive(std::vector<Token>& toks);
    bool Command(std::vector<Token>& toks);
    bool Operand(char kind, std::vector<Token>& toks, size_t& p);
    bool Value(const Token& t);
    bool Field(const Token& t, size_t size, std::string& out);
    bool Int(const Token& t, int64_t& v);
    bool VarRef(const Token& t, int32_t& index);
    bool Fail(const std::string& what)
    {
        error_ = what;
        return false;
    }
    void I32(int64_t v)
    {
        uint8_t b[4];
        StoreU32(b, uint32_t(v));
        code_.insert(code_.end(), b, b + 4);
    }

    int line_ = 0;
    std::string error_;
    std::vector<uint8_t> code_;
    // Both header texts start as full fields of zeros, so a source without .header or .header2
    // still gets a header of the right length.
    std::string header_ = std::string(kScriptHeaderTextSize, '\0');
    std::string header2_ = std::string(kScriptHeaderText2Size, '\0');
    uint32_t headerValue_ = 0;
    std::vector<LabelDecl> labels_;
    // The name is the whole padded field as it goes into the file, not the bare text. The position
    // in the list is the index the code uses.
    std::vector<std::pair<std::string, int32_t>> vars_;
    struct Entry
    {
        uint32_t number;
        std::optional<int64_t> offset;
        std::string marker;
        std::string extra;
    };
    std::vector<Entry> entries_;
    std::vector<std::string> extras_;
    std::map<std::string, int32_t> counts_;
    std::map<std::string, size_t> markers_;
    // markers_ is sorted by name, so the order in the source is kept here; it decides the indices
    // of labels that no .label line declares.
    std::vector<std::string> markerOrder_;
    std::vector<Fixup> fixups_;
};

bool Assembler::Int(const Token& t, int64_t& v)
{
    if (t.kind != Token::Word || !ParseInt(t.text, v))
        return Fail("number expected, got '" + t.text + "'");
    return true;
}

// Gives the field its full size, padded with zeros. Names and quoted text must leave room for at
// least one zero, while hex may fill the field: with a size of 4, "abc" fits and "abcd" is
// refused, but x"61626364" is accepted.
bool Assembler::Field(const Token& t, size_t size, std::string& out)
{
    if (t.kind == Token::Word && IsIdent(t.text))
        out = t.text;
    else if (t.kind == Token::String || t.kind == Token::Hex)
        out = t.text;
    else
        return Fail("name, text or x\"hex\" expected");
    if (out.size() > size || (t.kind != Token::Hex && out.size() >= size))
        return Fail("text longer than its field");
    out.resize(size, '\0');
    return true;
}

// Names are looked up at once, without a fixup as for labels, so a .var line has to stand above
// the first use of its name. A number is taken as it is and not compared with the table; the
// dumper relies on that for variables it cannot name.
bool Assembler::VarRef(const Token& t, int32_t& index)
{
    if (t.kind != Token::Word || t.text.size() < 2 || t.text[0] != '$')
        return Fail("variable ($name or $index) expected");
    std::string n = t.text.substr(1);
    int64_t v;
    if (ParseInt(n, v)) {
        index = int32_t(v);
        return true;
    }
    // The stored name is padded with zeros, so it is cut at the first one before the comparison.
    // With a name declared twice, the first declaration wins.
    for (size_t i = 0; i < vars_.size(); ++i)
        if (std::string(vars_[i].first.c_str()) == n) {
            index = int32_t(i);
            return true;
        }
    return Fail("undeclared variable " + n);
}

// Writes a type byte and, for types 0 to 3, a four-byte number. A plain number or operator has
// type 0 and a variable type 1, so 5 gives 0 and then 5, and $3 gives 1 and then 3.
bool Assembler::Value(const Token& t)
{
    if (t.kind != Token::Word)
        return Fail("value expected");
    int64_t v;
    auto m = Mnemonics().find(t.text);
    if (m != Mnemonics().end()) {
        code_.push_back(0);
        I32(m->second);
        return true;
    }
    if (!t.text.empty() && t.text[0] == '$') {
        int32_t idx;
        if (!VarRef(t, idx))
            return false;
        code_.push_back(1);
        I32(idx);
        return true;
    }
    // The explicit form tN:V reaches types that have no notation of their own: t3:7 writes 3 and
    // then 7. A type above 3 is the type byte alone, so t9 is one byte and t9:1 is refused.
    if (t.text.size() >= 2 && t.text[0] == 't' && std::isdigit(uint8_t(t.text[1]))) {
        size_t colon = t.text.find(':');
        int64_t type;
        if (!ParseInt(t.text.substr(1, colon == std::string::npos ? std::string::npos : colon - 1), type) ||
            type < 0 || type > 255)
            return Fail("bad value type in " + t.text);
        code_.push_back(uint8_t(type));
        if (type <= 3) {
            if (colon == std::string::npos || !ParseInt(t.text.substr(colon + 1), v))
                return Fail("value of " + t.text + " missing");
            I32(v);
        } else if (colon != std::string::npos) {
            return Fail("a type above 3 carries no number");
        }
        return true;
    }
    if (!Int(t, v))
        return false;
    code_.push_back(0);
    I32(v);
    return true;
}

// Handles one operand letter: takes tokens from p on, appends their bytes to code_ and leaves p
// behind the last token used. Lists call it again for each element.
bool Assembler::Operand(char kind, std::vector<Token>& toks, size_t& p)
{
    auto next = [&](const Token*& t) -> bool {
        if (p >= toks.size())
            return Fail("operand missing");
        t = &toks[p++];
        return true;
    };
    auto ref = [&](char k) -> bool {
        const Token* t;
        if (!next(t))
            return false;
        // A reference writes four zero bytes and notes where they are. Neither the index nor the
        // offset can be known yet: the label may stand further down, and undeclared labels join
        // the table only after the last line. A bare number is final and needs no fixup.
        if (t->kind == Token::Word && t->text.size() > 1 && t->text[0] == '@') {
            fixups_.push_back({code_.size(), k, t->text.substr(1), line_});
            I32(0);
            return true;
        }
        int64_t v;
        if (!Int(*t, v))
            return false;
        I32(v);
        return true;
    };
    auto open = [&](char b) -> bool {
        const Token* t;
        if (!next(t))
            return false;
        if (t->kind != Token::Open || t->bracket != b)
            return Fail(std::string("'") + b + "' expected");
        return true;
    };
    // Only looks at the next token without taking it, so the loops that use it have to step over
    // the bracket themselves. At the end of the line it is false, and the next read then reports
    // the missing operand.
    auto closing = [&](char b) {
        return p < toks.size() && toks[p].kind == Token::Close && toks[p].bracket == b;
    };
    const Token* t;
    switch (kind) {
    case 'v':
        return next(t) && Value(*t);
    case 'r': {
        // There is no type byte here, so a bare 3 and $3 both store the index 3, unlike in Value,
        // where a bare 3 is a constant.
        if (!next(t))
            return false;
        int32_t idx;
        int64_t v;
        if (t->kind == Token::Word && ParseInt(t->text, v)) {
            I32(v);
            return true;
        }
        if (!VarRef(*t, idx))
            return false;
        I32(idx);
        return true;
    }
    case 'l':
    case 'o':
        return ref(kind);
    case 'i': {
        int64_t v;
        if (!next(t) || !Int(*t, v))
            return false;
        I32(v);
        return true;
    }
    case 'b': {
        int64_t v;
        if (!next(t) || !Int(*t, v))
            return false;
        if (v < 0 || v > 255)
            return Fail("byte outside 0-255");
        code_.push_back(uint8_t(v));
        return true;
    }
    case 's':
        if (!next(t))
            return false;
        if (t->kind != Token::String)
            return Fail("string expected");
        code_.insert(code_.end(), t->text.begin(), t->text.end());
        code_.push_back(0);
        return true;
    case 'k': {
        if (!next(t))
            return false;
        // Five bytes are the size of a type byte with its number. The hex form writes them
        // directly, for contents that Value has no notation for.
        if (t->kind == Token::Hex) {
            if (t->text.size() != 5)
                return Fail("five bytes expected");
            code_.insert(code_.end(), t->text.begin(), t->text.end());
            return true;
        }
        return Value(*t);
    }
    case 'e': {
        if (!open('{'))
            return false;
        // The values are followed by the byte 2 and the closing number. { $3 > 5 } becomes 1 and
        // 3, 0 and 0x13, 0 and 5, then 2 and 0: four groups of five bytes, 20 in all.
        while (!closing('}')) {
            if (!next(t) || !Value(*t))
                return false;
        }
        code_.push_back(2);
        I32(toks[p].closeValue);
        ++p;
        return true;
    }
    case 'S':
    case 'V':
    case 'M': {
        if (!open('['))
            return false;
        // The number of elements is known only at the closing bracket, so its place is filled with
        // zero first and overwritten afterwards. The place is kept as an index because the
        // elements may make code_ move.
        size_t countAt = code_.size();
        I32(0);
        int32_t n = 0;
        while (!closing(']')) {
            // The three lists differ only in their elements: label indices for S, variable indices
            // for V and strings for M.
            if (!Operand(kind == 'S' ? 'l' : kind == 'V' ? 'r' : 's', toks, p))
                return false;
            ++n;
        }
        ++p;
        StoreI32(code_.data() + countAt, n);
        return true;
    }
    case 'C': {
        if (!open('['))
            return false;
        // The source gives label and text in pairs, but the code holds all label indices first and
        // then all texts. The texts therefore wait here: [ @a "x" @b "y" ] becomes 2, a, b, "x",
        // "y".
        std::vector<std::string> texts;
        size_t countAt = code_.size();
        code_.push_back(0);
        while (!closing(']')) {
            if (!ref('l') || !next(t))
                return false;
            if (t->kind != Token::String)
                return Fail("choice text expected");
            texts.push_back(t->text);
        }
        ++p;
        // The count is a single byte, so a larger number would wrap round and no longer match the
        // texts that follow.
        if (texts.size() > 255)
            return Fail("too many choices");
        code_[countAt] = uint8_t(texts.size());
        for (auto& s : texts) {
            code_.insert(code_.end(), s.begin(), s.end());
            code_.push_back(0);
        }
        return true;
    }
    }
    return Fail("unknown operand kind");
}

bool Assembler::Command(std::vector<Token>& toks)
{
    const Token& head = toks[0];
    if (head.kind != Token::Word)
        return Fail("command expected");
    int op = FindScriptOpcode(head.text);
    if (op < 0)
        return Fail("unknown command " + head.text);
    code_.push_back(uint8_t(op));
    size_t p = 1;
    // The operand letters of the opcode decide how the tokens are read, one letter after the
    // other. Tokens left over afterwards are an error, so a surplus operand does not vanish
    // unnoticed.
    for (const char* k = GetScriptOpcode(uint8_t(op)).operands; *k; ++k)
        if (!Operand(*k, toks, p))
            return false;
    if (p != toks.size())
        return Fail("too many operands");
    return true;
}

bool Assembler::Directive(std::vector<Token>& toks)
{
    const std::string& d = toks[0].text;
    // Has to stand first in each condition, because the tokens it counts are indexed directly
    // behind it.
    auto need = [&](size_t n) { return toks.size() >= n ? true : Fail(d + ": operand missing"); };
    int64_t v;
    if (d == ".header" || d == ".header2") {
        std::string f;
        if (!need(2) || !Field(toks[1], d == ".header" ? kScriptHeaderTextSize : kScriptHeaderText2Size, f))
            return false;
        (d == ".header" ? header_ : header2_) = f;
        return true;
    }
    if (d == ".header_value") {
        if (!need(2) || !Int(toks[1], v))
            return false;
        headerValue_ = uint32_t(v);
        return true;
    }
    if (d == ".label") {
        LabelDecl l;
        if (!need(2) || !Field(toks[1], kScriptNameField, l.field))
            return false;
        // With a number the label is fixed at that offset. Without one, a bare name takes its
        // offset from the line NAME: in the code, which Run looks up at the end. Quoted or hex
        // names cannot be written as such a line and therefore need the number.
        if (toks.size() >= 3) {
            if (!Int(toks[2], v))
                return false;
            l.offset = v;
        } else if (toks[1].kind == Token::Word) {
            l.marker = toks[1].text;
        } else {
            return Fail(".label: offset missing");
        }
        labels_.push_back(l);
        return true;
    }
    if (d == ".var") {
        std::string f;
        if (!need(3) || !Field(toks[1], kScriptNameField, f) || !Int(toks[2], v))
            return false;
        vars_.push_back({f, int32_t(v)});
        return true;
    }
    if (d == ".entry") {
        Entry e;
        if (!need(3) || !Int(toks[1], v))
            return false;
        e.number = uint32_t(v);
        // The target is a label or a plain offset. A label is resolved only when the table is
        // written, so the entry may stand above the position it names.
        if (toks[2].kind == Token::Word && toks[2].text.size() > 1 && toks[2].text[0] == '@')
            e.marker = toks[2].text.substr(1);
        else if (Int(toks[2], v))
            e.offset = v;
        else
            return false;
        e.extra = std::string(kScriptEntryExtraSize, '\0');
        if (toks.size() >= 4 && !Field(toks[3], kScriptEntryExtraSize, e.extra))
            return false;
        entries_.push_back(e);
        return true;
    }
    if (d == ".extra") {
        std::string f;
        if (!need(2) || !Field(toks[1], kScriptEntrySize, f))
            return false;
        extras_.push_back(f);
        return true;
    }
    // Keeps the count field of an empty table when it is not simply zero, for example .count vars
    // -1. Positive numbers are refused, since the count of a table with entries comes from the
    // entries themselves.
    if (d == ".count") {
        if (!need(3) || !Int(toks[2], v))
            return false;
        if (v > 0)
            return Fail(".count gives only absent tables (below 1)");
        counts_[toks[1].text] = int32_t(v);
        return true;
    }
    if (d == ".bytes") {
        // Raw bytes go into the same buffer as commands, so both can be mixed and positions
        // between them stay right.
        for (size_t i = 1; i < toks.size(); ++i) {
            const std::string& h = toks[i].text;
            if (toks[i].kind != Token::Word || h.size() != 2 || HexDigit(h[0]) < 0 || HexDigit(h[1]) < 0)
                return Fail(".bytes: two hex digits expected");
            code_.push_back(uint8_t(HexDigit(h[0]) * 16 + HexDigit(h[1])));
        }
        return true;
    }
    return Fail("unknown directive " + d);
}

bool Assembler::Line(std::vector<Token>& toks)
{
    if (toks.empty())
        return true;
    const Token& h = toks[0];
    // A position has to stand alone on its line. With anything behind it, the line is read as a
    // command or a directive instead.
    if (h.kind == Token::Word && h.text.size() > 1 && h.text.back() == ':' && toks.size() == 1) {
        std::string name = h.text.substr(0, h.text.size() - 1);
        if (!IsIdent(name))
            return Fail("bad label name " + name);
        if (markers_.count(name))
            return Fail("position " + name + " defined twice");
        // The offset counts from the first code byte, not from the start of the file, so header
        // and tables do not shift it.
        markers_[name] = code_.size();
        markerOrder_.push_back(name);
        return true;
    }
    if (h.kind == Token::Word && !h.text.empty() && h.text[0] == '.')
        return Directive(toks);
    return Command(toks);
}

// Collects everything line by line first and lays out the file afterwards. The contents of out
// count only when the result is true, since an entry point at an unknown label is noticed after
// writing has begun.
bool Assembler::Run(const std::string& source, std::vector<uint8_t>& out, std::string& error)
{
    size_t pos = 0;
    // The comparison includes the end of the source, so a last line without a line break is
    // handled too; after a final line break this adds one empty line, which Line accepts.
    while (pos <= source.size()) {
        size_t nl = source.find('\n', pos);
        if (nl == std::string::npos)
            nl = source.size();
        ++line_;
        std::vector<Token> toks;
        if (!Tokenize(source.substr(pos, nl - pos), toks, error_) || !Line(toks)) {
            error = "line " + std::to_string(line_) + ": " + error_;
            return false;
        }
        pos = nl + 1;
    }
    // Positions that no .label declared become labels, in order.
    std::set<std::string> declared;
    // Only labels that take their offset from the code count as declared here. They keep the place
    // their .label line gave them, and the remaining positions follow behind, so existing indices
    // do not change.
    for (auto& l : labels_)
        if (!l.marker.empty())
            declared.insert(l.marker);
    for (auto& m : markerOrder_)
        if (!declared.count(m)) {
            LabelDecl l;
            l.field = m;
            l.field.resize(kScriptNameField, '\0');
            l.marker = m;
            labels_.push_back(l);
        }
    // Runs parallel to labels_: offsets[i] belongs to labels_[i]. From here on no label may be
    // added, moved or removed, because the fixups and tables below use these indices.
    std::vector<uint32_t> offsets;
    for (auto& l : labels_) {
        if (!l.marker.empty()) {
            auto it = markers_.find(l.marker);
            if (it == markers_.end()) {
                error = "label " + l.marker + " has no position in the code";
                return false;
            }
            offsets.push_back(uint32_t(it->second));
        } else {
            offsets.push_back(uint32_t(*l.offset));
        }
    }
    // Compares the name up to the first zero of its padded field and returns the first match,
    // which makes the order of the labels matter when a name occurs twice.
    auto labelIndex = [&](const std::string& name) -> int {
        for (size_t i = 0; i < labels_.size(); ++i)
            if (std::string(labels_[i].field.c_str()) == name)
                return int(i);
        return -1;
    };
    for (auto& f : fixups_) {
        int i = labelIndex(f.name);
        if (i < 0) {
            error = "line " + std::to_string(f.line) + ": unknown label " + f.name;
            return false;
        }
        // The same label gives a different number by kind: for the second label at offset 40, 'l'
        // stores the index 1 and 'o' stores 40.
        StoreU32(code_.data() + f.at, f.kind == 'l' ? uint32_t(i) : offsets[size_t(i)]);
    }
    if (labels_.size() > size_t(kScriptMaxTableCount) || vars_.size() > size_t(kScriptMaxTableCount) ||
        entries_.size() > size_t(kScriptMaxTableCount) || extras_.size() > size_t(kScriptMaxTableCount)) {
        error = "more than 2048 entries in a table";
        return false;
    }
    out.clear();
    out.insert(out.end(), header_.begin(), header_.end());
    uint8_t w[4];
    StoreU32(w, headerValue_);
    out.insert(out.end(), w, w + 4);
    out.insert(out.end(), header2_.begin(), header2_.end());
    // The number from .count is used only while the table is empty; as soon as it has an entry,
    // the real count is written.
    auto count = [&](const char* name, size_t n) {
        auto it = counts_.find(name);
        StoreI32(w, n == 0 && it != counts_.end() ? it->second : int32_t(n));
        out.insert(out.end(), w, w + 4);
    };
    count("labels", labels_.size());
    for (size_t i = 0; i < labels_.size(); ++i) {
        out.insert(out.end(), labels_[i].field.begin(), labels_[i].field.end());
        // Each label is its full name field followed by four bytes of offset. The field was padded
        // when it was declared, so the records have equal length.
        StoreU32(w, offsets[i]);
        out.insert(out.end(), w, w + 4);
    }
    count("vars", vars_.size());
    for (auto& v : vars_) {
        out.insert(out.end(), v.first.begin(), v.first.end());
        StoreI32(w, v.second);
        out.insert(out.end(), w, w + 4);
    }
    count("entries", entries_.size());
    for (auto& e : entries_) {
        uint32_t off;
        if (!e.marker.empty()) {
            // Goes through the label table and not through the positions, so an entry point may
            // also name a label whose offset was given as a number.
            int i = labelIndex(e.marker);
            if (i < 0) {
                error = "entry point at unknown label " + e.marker;
                return false;
            }
            off = offsets[size_t(i)];
        } else {
            off = uint32_t(*e.offset);
        }
        StoreU32(w, e.number);
        out.insert(out.end(), w, w + 4);
        StoreU32(w, off);
        out.insert(out.end(), w, w + 4);
        out.insert(out.end(), e.extra.begin(), e.extra.end());
    }
    count("extras", extras_.size());
    for (auto& x : extras_)
        out.insert(out.end(), x.begin(), x.end());
    out.insert(out.end(), code_.begin(), code_.end());
    return true;
}

// ---------------------------------------------------------------- dumping

std::string HexText(const uint8_t* p, size_t n)
{
    // Trailing zeros can be left out because Field pads them again; a field of only zeros becomes
    // x"". Where the exact length counts, the caller has to look at the last byte itself, as
    // Dumper::Operand does for 'k'.
    while (n > 0 && p[n - 1] == 0)
        --n;
    std::string s = "x\"";
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, "%02x", p[i]);
        s += b;
    }
    return s + "\"";
}

// A quoted string for Shift-JIS bytes; bytes without a faithful UTF-8 form
// become \xNN escapes.
std::string QuoteText(const std::string& sjis)
{
    std::string utf8, back;
    // The UTF-8 form is used only if converting it back gives the same bytes. A successful
    // conversion alone is not enough, since two byte sequences may map to the same character and
    // the assembler would then pick one of them.
    const bool faithful = Cp932ToUtf8(sjis, utf8) && Utf8ToCp932(utf8, back) && back == sjis;
    std::string s = "\"";
    char b[8];
    if (faithful) {
        for (char c : utf8) {
            if (c == '"' || c == '\\')
                s += '\\', s += c;
            else if (uint8_t(c) < 0x20)
                std::snprintf(b, sizeof b, "\\x%02x", uint8_t(c)), s += b;
            else
                s += c;
        }
    } else {
        // Here each byte stands for itself. The second byte of a character can be 0x5C, the
        // backslash: the bytes 83 5C become \x83\\, which the tokenizer reads back as the same two
        // bytes.
        for (char c : sjis) {
            if (c == '"' || c == '\\')
                s += '\\', s += c;
            else if (uint8_t(c) < 0x20 || uint8_t(c) >= 0x80)
                std::snprintf(b, sizeof b, "\\x%02x", uint8_t(c)), s += b;
            else
                s += c;
        }
    }
    return s + "\"";
}

// A fixed field: a string when it is text followed by zeros, else hex.
std::string FieldText(const uint8_t* p, size_t size)
{
    // Text counts as such only if a zero follows it within the field and nothing but zeros after
    // that. Other bytes behind the first zero would be lost in a quoted string, so such a field is
    // written as hex.
    size_t n = strnlen(reinterpret_cast<const char*>(p), size);
    if (n < size) {
        bool zeros = true;
        for (size_t i = n; i < size; ++i)
            zeros = zeros && p[i] == 0;
        if (zeros)
            return QuoteText(std::string(reinterpret_cast<const char*>(p), n));
    }
    return HexText(p, size);
}

// True when the field can be written as a bare name and come back byte for byte: a terminator,
// only zeros behind it, and the form of an identifier. The name may be set even when the result is
// false.
bool CleanIdent(const uint8_t* field, size_t size, std::string& name)
{
    size_t n = strnlen(reinterpret_cast<const char*>(field), size);
    if (n >= size)
        return false; // no terminator: only the hex form keeps all of it
    for (size_t i = n; i < size; ++i)
        if (field[i])
            return false;
    name.assign(reinterpret_cast<const char*>(field), n);
    return IsIdent(name);
}

// Works on the image without copying it, so the image has to outlive the object. Run fills the
// name maps from the tables before it decodes the first command, because Operand looks names up in
// them.
class Dumper
{
public:
    explicit Dumper(const ScriptFileImage& img) : img_(img), code_(img.Code()), size_(img.CodeSize()) {}
    std::string Run();

private:
    // Decodes one command at `pos`; false when its operands do not fit.
    bool Decode(size_t pos, size_t& len, std::string& text);
    bool Operand(char kind, size_t& p, std::string& text, int& token);
    bool ReadI32(size_t& p, int32_t& v)
    {
        // p never passes size_, so the subtraction cannot wrap round. Nothing is read and p stays
        // put when fewer than four bytes are left.
        if (size_ - p < 4)
            return false;
        v = LoadI32(code_ + p);
        p += 4;
        return true;
    }
    std::string VarName(int32_t idx) const
    {
        auto it = varNames_.find(idx);
        return it != varNames_.end() ? "$" + it->second : "$" + std::to_string(idx);
    }

    const ScriptFileImage& img_;
    const uint8_t* code_;
    size_t size_;
    // Set while an expression is read, so that 'v' may show operators by name there and plain
    // numbers elsewhere.
    bool inExpr_ = false;
    std::map<int32_t, std::string> varNames_;
    std::map<int32_t, std::string> labelNames_;   // by index
    std::map<uint32_t, std::string> offsetNames_; // first named label at an offset
};

// The counterpart of Assembler::Operand: reads one operand at p and appends its text with a
// leading space. On false, p and text may have moved part of the way; Run then drops the text and
// starts again from the command's first byte. token counts the values read and matters only inside
// an expression.
bool Dumper::Operand(char kind, size_t& p, std::string& text, int& token)
{
    int32_t v;
    switch (kind) {
    case 'v': {
        if (p >= size_)
            return false;
        uint8_t type = code_[p++];
        if (type > 3) {
            text += " t" + std::to_string(type);
            ++token;
            return true;
        }
        if (!ReadI32(p, v))
            return false;
        if (type == 1) {
            text += " " + VarName(v);
        } else if (type == 0) {
            std::string m;
            // Values and operators take turns, counted from 0, so operators have odd places. In {
            // $3 == 18 } both the operator and the last value are stored as 18, and only their
            // places 1 and 2 tell them apart.
            if (inExpr_ && token % 2 == 1)
                for (auto& [k, val] : Mnemonics())
                    if (val == v)
                        m = k;
            text += " " + (m.empty() ? std::to_string(v) : m);
        } else {
            text += " t" + std::to_string(type) + ":" + std::to_string(v);
        }
        ++token;
        return true;
    }
    case 'r':
        if (!ReadI32(p, v))
            return false;
        text += " " + VarName(v);
        return true;
    case 'l': {
        if (!ReadI32(p, v))
            return false;
        auto it = labelNames_.find(v);
        text += " " + (it != labelNames_.end() ? "@" + it->second : std::to_string(v));
        return true;
    }
    case 'o': {
        if (!ReadI32(p, v))
            return false;
        auto it = offsetNames_.find(uint32_t(v));
        text += " " + (it != offsetNames_.end() ? "@" + it->second : std::to_string(v));
        return true;
    }
    case 'i':
        if (!ReadI32(p, v))
            return false;
        text += " " + std::to_string(v);
        return true;
    case 'b':
        if (p >= size_)
            return false;
        text += " " + std::to_string(code_[p++]);
        return true;
    case 's': {
        // The search stops at the end of the code, so a string without a terminator makes the
        // command fail to decode instead of reading on.
        const void* z = std::memchr(code_ + p, 0, size_ - p);
        if (!z)
            return false;
        size_t n = size_t(static_cast<const uint8_t*>(z) - (code_ + p));
        text += " " + QuoteText(std::string(reinterpret_cast<const char*>(code_ + p), n));
        p += n + 1;
        return true;
    }
    case 'k': {
        if (size_ - p < 5)
            return false;
        // Type 0 is shown as a plain number, which Value turns back into the same five bytes.
        // Others are shown as hex, and a zero as the last byte makes this fail: HexText would drop
        // it and the assembler insists on five bytes. The command is then written as raw bytes.
        if (code_[p] == 0) {
            text += " " + std::to_string(LoadI32(code_ + p + 1));
        } else {
            text += " " + HexText(code_ + p, 5);
            if (code_[p + 4] == 0) // trailing zero bytes would be lost
                return false;
        }
        p += 5;
        return true;
    }
    case 'e': {
        text += " {";
        int t = 0;
        inExpr_ = true;
        for (;;) {
            if (p >= size_)
                return false;
            // The closing byte has to be checked before a value is read, because 'v' would take
            // the 2 for the type of another value.
            if (code_[p] == 2) {
                ++p;
                if (!ReadI32(p, v))
                    return false;
                text += v == 0 ? " }" : " }:" + std::to_string(v);
                inExpr_ = false;
                return true;
            }
            if (!Operand('v', p, text, t))
                return false;
        }
    }
    case 'S':
    case 'V':
    case 'M': {
        // Each element takes at least one byte, so a count above the bytes left cannot be right.
        // Refusing it here keeps data that is not really a command from starting a huge loop.
        if (!ReadI32(p, v) || v < 0 || size_t(v) > size_ - p)
            return false;
        text += " [";
        for (int32_t i = 0; i < v; ++i)
            if (!Operand(kind == 'S' ? 'l' : kind == 'V' ? 'r' : 's', p, text, token))
                return false;
        text += " ]";
        return true;
    }
    case 'C': {
        if (p >= size_)
            return false;
        int n = code_[p++];
        // The code holds all labels before all texts, so both are read into lists and then joined
        // in pairs. Each piece already starts with a space.
        std::vector<std::string> labels(static_cast<size_t>(n)), texts(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            if (!Operand('l', p, labels[size_t(i)], token))
                return false;
        for (int i = 0; i < n; ++i)
            if (!Operand('s', p, texts[size_t(i)], token))
                return false;
        text += " [";
        for (int i = 0; i < n; ++i)
            text += labels[size_t(i)] + texts[size_t(i)];
        text += " ]";
        return true;
    }
    }
    return false;
}

// Sets len only on success, so it is still the caller's value when the operands do not fit.
bool Dumper::Decode(size_t pos, size_t& len, std::string& text)
{
    uint8_t op = code_[pos];
    const ScriptOpcodeInfo& info = GetScriptOpcode(op);
    text = info.name ? info.name : "OP_" + std::to_string(op);
    size_t p = pos + 1;
    int token = 0;
    for (const char* k = info.operands; *k; ++k)
        if (!Operand(*k, p, text, token))
            return false;
    len = p - pos;
    return true;
}

std::string Dumper::Run()
{
    const uint8_t* b = img_.bytes.data();
    std::string out = "; compiled story script\n";
    out += ".header " + FieldText(b, kScriptHeaderTextSize) + "\n";
    out += ".header_value " + std::to_string(img_.headerValue) + "\n";
    // The 4 steps over the header value, which lies between the two header texts.
    out += ".header2 " + FieldText(b + kScriptHeaderTextSize + 4, kScriptHeaderText2Size) + "\n";
    const std::pair<const char*, int32_t> counts[] = {{"labels", img_.labelCount},
                                                      {"vars", img_.varCount},
                                                      {"entries", img_.entryCount},
                                                      {"extras", img_.extraCount}};
    // Only negative counts need a line, since the assembler writes zero for an empty table by
    // itself.
    for (auto& [name, c] : counts)
        if (c < 0)
            out += ".count " + std::string(name) + " " + std::to_string(c) + "\n";

    // Variable names usable as $name: identifiers declared once.
    std::map<std::string, int> seen;
    for (int i = 0; i < img_.Vars(); ++i)
        ++seen[img_.VarName(i)];
    for (int i = 0; i < img_.Vars(); ++i) {
        std::string n;
        // A name used twice would lead the assembler to the first variable of that name, so such
        // variables appear in the code as $index. The .var lines are written for all of them in
        // table order, which keeps the indices.
        if (CleanIdent(img_.VarField(i), kScriptNameField, n) && seen[n] == 1)
            varNames_[i] = n;
        out += ".var " +
               (CleanIdent(img_.VarField(i), kScriptNameField, n)
                    ? n
                    : FieldText(img_.VarField(i), kScriptNameField)) +
               " " + std::to_string(img_.VarValue(i)) + "\n";
    }

    // Labels named in the code: identifiers used once, and not clashing with
    // the names the assembler gives undeclared positions.
    std::map<std::string, int> labelSeen;
    for (int i = 0; i < img_.Labels(); ++i)
        ++labelSeen[img_.LabelName(i)];
    std::multimap<uint32_t, std::string> markers;
    for (int i = 0; i < img_.Labels(); ++i) {
        std::string n;
        uint32_t off = img_.LabelOffset(i);
        // A label with a usable name is written without its offset and marked in the code instead,
        // so it moves along when commands are added or removed in the text. Other labels keep a
        // fixed number.
        if (CleanIdent(img_.LabelField(i), kScriptNameField, n) && labelSeen[n] == 1) {
            labelNames_[i] = n;
            // emplace keeps the first label at an offset, which is enough for offset operands and
            // entry points, as they store only the offset. markers holds all of them, since each
            // needs its own line in the code.
            offsetNames_.emplace(off, n);
            markers.emplace(off, n);
            out += ".label " + n + "\n";
        } else {
            out += ".label " + FieldText(img_.LabelField(i), kScriptNameField) + " " + std::to_string(off) +
                   "\n";
        }
    }
    for (int i = 0; i < img_.Entries(); ++i) {
        uint32_t off = img_.EntryOffset(i);
        auto it = offsetNames_.find(off);
        out += ".entry " + std::to_string(img_.EntryNumber(i)) + " " +
               (it != offsetNames_.end() ? "@" + it->second : std::to_string(off)) + " " +
               FieldText(img_.EntryExtra(i), kScriptEntryExtraSize) + "\n";
    }
    for (int i = 0; i < img_.Extras(); ++i)
        out += ".extra " + FieldText(img_.Extra(i), kScriptEntrySize) + "\n";

    // Code: commands decode linearly; a command that does not fit, or that a
    // label or entry point points into, is written as raw bytes split at
    // every such point, so each point stays a boundary.
    std::set<size_t> points;
    for (int i = 0; i < img_.Labels(); ++i)
        points.insert(img_.LabelOffset(i));
    // Entry points are included even without a label, so that a command never hides a place where
    // a run can begin.
    for (int i = 0; i < img_.Entries(); ++i)
        points.insert(img_.EntryOffset(i));
    out += "\n";
    // Several labels may share an offset; each gets its line, in the order of the table.
    auto emitMarkers = [&](size_t at) {
        auto [a, z] = markers.equal_range(uint32_t(at));
        for (auto it = a; it != z; ++it)
            out += it->second + ":\n";
    };
    size_t pos = 0;
    while (pos < size_) {
        emitMarkers(pos);
        size_t len = 0;
        std::string text;
        bool ok = Decode(pos, len, text);
        if (ok) {
            // A point at the start or right at the end of the command does no harm. For a command
            // of 6 bytes at 10, points at 10 and 16 are fine, while one at 12 makes bytes 10 and
            // 11 raw and lets decoding start again at 12.
            auto inner = points.upper_bound(pos);
            ok = inner == points.end() || *inner >= pos + len;
        }
        if (ok) {
            out += "    " + text + "\n";
            pos += len;
            continue;
        }
        // Raw bytes up to the next point (or, when the command was cut, the end).
        auto next = points.upper_bound(pos);
        size_t end = next == points.end() ? size_ : std::min(size_, *next);
        if (len != 0 && pos + len < end)
            end = pos + len; // decoded but split by a point: raw up to the point only
        out += "    .bytes";
        char h[4];
        for (size_t i = pos; i < end; ++i) {
            std::snprintf(h, sizeof h, " %02x", code_[i]);
            out += h;
        }
        out += "\n";
        pos = end;
    }
    // A label may point right behind the last byte, where the loop no longer comes; without this
    // its .label line would have no position when the text is assembled.
    emitMarkers(size_);
    return out;
}

} // namespace

bool AssembleScript(const std::string& source, std::vector<uint8_t>& out, std::string& error)
{
    Assembler a;
    return a.Run(source, out, error);
}

std::string DumpScript(const ScriptFileImage& image)
{
    Dumper d(image);
    return d.Run();
}

} // namespace ov::script
