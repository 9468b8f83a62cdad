// Layout source reader and writer.
#include "layout_source.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>

#include "engine/core/name_hash.h"

using namespace ov::ui;
using namespace ov::core;

namespace {

// Turns a line-based text description of UI layout objects into records, and writes records back
// as the same kind of text. The reader works line by line: "object" opens a record, the keyword
// lines after it fill its fields, and "end" resolves its parent and closes it. The writer goes
// through the records in order and leaves out an id or parent id that the reader would work out
// again by itself. Both directions share the kind and channel name tables and keep the same map
// from an object's name to its latest id, so the order of objects matters.
struct KindName
{
    const char* name;
    uint16_t kind;
};
const KindName kKinds[] = {{"GROUP", UI_LAYOUT_GROUP}, {"GROUP2", UI_LAYOUT_GROUP2},
                           {"PICT", UI_LAYOUT_PICT},   {"TEXT", UI_LAYOUT_TEXT},
                           {"MOVIE", UI_LAYOUT_MOVIE}, {"LINK", UI_LAYOUT_LINK}};

struct ChannelName
{
    const char* name;
    uint16_t channel;
};
const ChannelName kChannels[] = {
    {"x", UI_CH_X},         {"y", UI_CH_Y},         {"scale_x", UI_CH_SCALE_X},  {"scale_y", UI_CH_SCALE_Y},
    {"angle", UI_CH_ANGLE}, {"alpha", UI_CH_ALPHA}, {"frame", UI_CH_MOVIE_FRAME}};

// True only when the whole string is a number. The empty check is needed because strtof stops at
// once on "", where *end is also 0. "1.5x" stops at the x and fails. *out is written even on
// failure, so callers use it only after true.
bool ParseFloat(const std::string& s, float* out)
{
    char* end = nullptr;
    *out = std::strtof(s.c_str(), &end);
    return !s.empty() && *end == 0;
}

// Base 0 lets the prefix pick the base: "16" and "0x10" both give 16, but a leading zero means
// octal, so "010" gives 8. The caller checks the range.
bool ParseLong(const std::string& s, long long* out)
{
    char* end = nullptr;
    *out = std::strtoll(s.c_str(), &end, 0);
    return !s.empty() && *end == 0;
}

// Nine significant digits are enough for any finite float to read back as the same value; 0.1f is
// written as 0.100000001.
std::string Float(float f)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(f));
    return buf;
}

std::string Hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return buf;
}

// The rest of the line after the keyword, with one pair of quotes removed.
std::string Rest(const std::string& line, size_t keywordEnd)
{
    // The caller makes sure a word follows the keyword, so the last kept character is never before
    // the first.
    size_t a = line.find_first_not_of(" \t", keywordEnd);
    if (a == std::string::npos)
        return "";
    size_t b = line.find_last_not_of(" \t\r");
    std::string s = line.substr(a, b - a + 1);
    // Just the outermost pair goes, so ""x"" becomes "x" with its quotes, and a lone quote mark
    // stays as text.
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
        s = s.substr(1, s.size() - 2);
    return s;
}

} // namespace

// Stops at the first error, with the reason in *err; *out then still holds the objects read so
// far, including an unfinished one. Objects may not nest, and a parent must stand earlier in the
// text unless its id is given outright.
bool ParseLayoutSource(const std::string& text, std::vector<UILayoutRecord>* out, std::string* err)
{
    out->clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // Points at the open record inside *out, or is null between objects. The vector grows only
    // while this is null, so growth can't leave it dangling.
    UILayoutRecord* cur = nullptr;
    bool explicitParentId = false;
    std::map<std::string, uint32_t> idOfName; // latest object of each name so far
    auto fail = [&](const std::string& why) {
        *err = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    // Runs at "end" so that id, parent and parent_id may come in any order within the object. The
    // object's own name is registered after the parent lookup, so it can't find itself as parent;
    // with a repeated name the child gets the latest earlier object.
    auto finish = [&]() -> bool {
        if (cur->hasParent && !explicitParentId) {
            auto it = idOfName.find(cur->parentName);
            if (it == idOfName.end())
                return fail("parent \"" + cur->parentName + "\" of \"" + cur->name +
                            "\" is not defined before it");
            cur->parentId = it->second;
        }
        idOfName[cur->name] = cur->id;
        cur = nullptr;
        return true;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        std::istringstream words(line);
        std::string key;
        // Blank lines are skipped too. A '#' starts a comment only as the first character of the
        // first word; later in a line it is ordinary text.
        if (!(words >> key) || key[0] == '#')
            continue;
        std::vector<std::string> args;
        for (std::string w; words >> w;)
            args.push_back(w);
        auto need = [&](size_t n) { return args.size() == n; };
        if (key == "object") {
            if (cur)
                return fail("object inside an object (missing end)");
            if (!need(2))
                return fail("object needs a kind and a name");
            uint16_t kind = 0;
            // Zero means no match, so a kind added to kKinds must have a nonzero value.
            for (const KindName& k : kKinds)
                if (args[0] == k.name)
                    kind = k.kind;
            if (!kind)
                return fail("unknown kind " + args[0]);
            out->emplace_back();
            cur = &out->back();
            cur->kind = kind;
            cur->name = args[1];
            // The default id, which an "id" line can replace.
            cur->id = CalcNameHash(cur->name.c_str());
            explicitParentId = false;
            continue;
        }
        if (!cur)
            return fail("\"" + key + "\" outside an object");
        if (key == "end") {
            if (!finish())
                return false;
            continue;
        }
        // Scratch values for the chain below. Each branch tests its argument count and parses in
        // its condition, so a known keyword with bad arguments mostly falls through to the final
        // "cannot read" error.
        float f[3];
        long long n[4];
        if (key == "parent" && need(1)) {
            cur->hasParent = true;
            cur->parentName = args[0];
        } else if (key == "id" && need(1) && ParseLong(args[0], &n[0])) {
            cur->id = static_cast<uint32_t>(n[0]);
        } else if (key == "parent_id" && need(1) && ParseLong(args[0], &n[0])) {
            cur->parentId = static_cast<uint32_t>(n[0]);
            // Makes finish() keep this id and skip the name lookup. It does not set hasParent;
            // only a "parent" line does that.
            explicitParentId = true;
        } else if (key == "state" && (need(3) || need(4))) {
            // There are at most four arguments here, so n is large enough. The range check makes
            // the later casts to 16 bits lossless, and n[0] must also pass the 0 to 5 check before
            // it indexes states.
            for (size_t i = 0; i < args.size(); ++i)
                if (!ParseLong(args[i], &n[i]) || n[i] < 0 || n[i] > 65535)
                    return fail("bad state value " + args[i]);
            if (n[0] > 5)
                return fail("states are 0 to 5");
            UIStateFrames& s = cur->states[n[0]];
            s.first = static_cast<uint16_t>(n[1]);
            s.last = static_cast<uint16_t>(n[2]);
            if (args.size() == 4) {
                if (n[0] != 1 && n[0] != 2)
                    return fail("only states 1 and 2 have a loop start");
                s.loopStart = static_cast<uint16_t>(n[3]);
            }
        } else if ((key == "pos" || key == "scale" || key == "pivot") && need(2) &&
                   ParseFloat(args[0], &f[0]) && ParseFloat(args[1], &f[1])) {
            float* dst = key == "pos" ? &cur->posX : key == "scale" ? &cur->scaleX : &cur->pivotX;
            float* dst2 = key == "pos" ? &cur->posY : key == "scale" ? &cur->scaleY : &cur->pivotY;
            *dst = f[0];
            *dst2 = f[1];
        } else if (key == "angle" && need(1) && ParseFloat(args[0], &f[0])) {
            cur->angleDeg = f[0];
        } else if (key == "alpha" && need(1) && ParseFloat(args[0], &f[0])) {
            cur->alpha = f[0];
        } else if ((key == "blend" || key == "glyph") && need(1) && ParseLong(args[0], &n[0]) && n[0] >= 0 &&
                   n[0] < 256) {
            (key == "blend" ? cur->alphaBlend : cur->glyphFlag) = static_cast<uint8_t>(n[0]);
        } else if ((key == "image" || key == "link" || key == "text") && !args.empty()) {
            // Taken from the raw line, not from args, so runs of spaces inside the text survive.
            // The three keywords fill the same field, so the last one in an object wins. In '
            // text "a  b"' the keyword ends at index 6 and the result is a  b with both spaces.
            cur->path = Rest(line, line.find(key) + key.size());
        } else if (key == "frames" && need(1) && ParseLong(args[0], &n[0]) && n[0] >= 0 &&
                   n[0] <= UI_MOVIE_MAX_FRAMES) {
            cur->frameCount = static_cast<int32_t>(n[0]);
        } else if (key == "text_id" && need(1) && ParseLong(args[0], &n[0])) {
            cur->textId = static_cast<int32_t>(n[0]);
        } else if (key == "font" && need(1) && ParseFloat(args[0], &f[0])) {
            cur->fontSize = f[0];
        } else if (key == "color" && need(3) && ParseFloat(args[0], &f[0]) && ParseFloat(args[1], &f[1]) &&
                   ParseFloat(args[2], &f[2])) {
            cur->textRed = f[0];
            cur->textGreen = f[1];
            cur->textBlue = f[2];
        } else if (key == "align" && need(2) && ParseLong(args[0], &n[0]) && ParseLong(args[1], &n[1])) {
            cur->alignH = static_cast<int32_t>(n[0]);
            cur->alignV = static_cast<int32_t>(n[1]);
        } else if (key == "text_keep" && need(3) && ParseFloat(args[0], &f[0]) &&
                   ParseFloat(args[1], &f[1]) && ParseLong(args[2], &n[0])) {
            cur->textKeepA = f[0];
            cur->textKeepB = f[1];
            cur->textKeepC = static_cast<int32_t>(n[0]);
        } else if (key == "track" && args.size() >= 2) {
            UIAnimTrack t;
            long long ch = 0;
            bool named = false;
            // A name from kChannels is tried first, then a plain number from 0 to 65535, which
            // lets channels without a name be read and written.
            for (const ChannelName& c : kChannels)
                if (args[0] == c.name) {
                    t.channel = c.channel;
                    named = true;
                }
            if (!named) {
                if (!ParseLong(args[0], &ch) || ch < 0 || ch > 65535)
                    return fail("unknown channel " + args[0]);
                t.channel = static_cast<uint16_t>(ch);
            }
            // "track x 0:10 30:50" gives two keys on UI_CH_X: value 10 at frame 0 and 50 at frame
            // 30. Frames must rise strictly, so "0:1 0:2" is refused as well as a step back.
            for (size_t i = 1; i < args.size(); ++i) {
                size_t colon = args[i].find(':');
                UIAnimKey k;
                if (colon == std::string::npos || !ParseLong(args[i].substr(0, colon), &n[0]) ||
                    !ParseFloat(args[i].substr(colon + 1), &k.value))
                    return fail("bad key " + args[i] + " (frame:value)");
                k.frame = static_cast<int32_t>(n[0]);
                if (!t.keys.empty() && k.frame <= t.keys.back().frame)
                    return fail("keys must rise in frame order");
                t.keys.push_back(k);
            }
            if (t.keys.size() > 65535)
                return fail("too many keys");
            cur->tracks.push_back(std::move(t));
        } else {
            return fail("cannot read \"" + line + "\"");
        }
    }
    if (cur)
        return fail("missing end of object \"" + cur->name + "\"");
    if (out->size() > 65535) {
        *err = "more than 65535 objects";
        return false;
    }
    return true;
}

// Writes objects in the order given, using the parser's keywords. Each number goes through a form
// the parser reads back.
std::string FormatLayoutSource(const std::vector<UILayoutRecord>& records)
{
    std::ostringstream o;
    std::map<std::string, uint32_t> idOfName;
    for (const UILayoutRecord& r : records) {
        const char* kind = "GROUP";
        for (const KindName& k : kKinds)
            if (k.kind == r.kind)
                kind = k.name;
        o << "object " << kind << " " << r.name << "\n";
        // Needed only when the id is not the name's hash, since the parser starts from that hash.
        if (r.id != CalcNameHash(r.name.c_str()))
            o << "  id " << Hex(r.id) << "\n";
        if (r.hasParent) {
            o << "  parent " << r.parentName << "\n";
            // Repeats the parser's lookup among the objects already written. If two earlier
            // objects are named A with ids 1 and 2, a child of id 2 needs no parent_id line, while
            // a child of id 1 gets parent_id 0x00000001.
            auto it = idOfName.find(r.parentName);
            if (it == idOfName.end() || it->second != r.parentId)
                o << "  parent_id " << Hex(r.parentId) << "\n";
        }
        for (int s = 0; s < 6; ++s) {
            const UIStateFrames& f = r.states[s];
            // An all-zero state gets no line, so on reading it keeps the new record's initial
            // value.
            if (f.first || f.last || f.loopStart) {
                o << "  state " << s << " " << f.first << " " << f.last;
                if (f.loopStart)
                    o << " " << f.loopStart;
                o << "\n";
            }
        }
        o << "  pos " << Float(r.posX) << " " << Float(r.posY) << "\n";
        o << "  scale " << Float(r.scaleX) << " " << Float(r.scaleY) << "\n";
        o << "  pivot " << Float(r.pivotX) << " " << Float(r.pivotY) << "\n";
        o << "  angle " << Float(r.angleDeg) << "\n";
        o << "  alpha " << Float(r.alpha) << "\n";
        if (r.alphaBlend)
            o << "  blend " << int(r.alphaBlend) << "\n";
        if (r.glyphFlag)
            o << "  glyph " << int(r.glyphFlag) << "\n";
        if (r.kind == UI_LAYOUT_PICT || r.kind == UI_LAYOUT_MOVIE)
            o << "  image " << r.path << "\n";
        if (r.kind == UI_LAYOUT_MOVIE)
            o << "  frames " << r.frameCount << "\n";
        if (r.kind == UI_LAYOUT_LINK)
            o << "  link " << r.path << "\n";
        if (r.kind == UI_LAYOUT_TEXT) {
            // The added quotes keep empty text and outer spaces readable; Rest() removes exactly
            // this pair, so quotes belonging to the text survive.
            o << "  text \"" << r.path << "\"\n";
            o << "  text_id " << r.textId << "\n";
            o << "  font " << Float(r.fontSize) << "\n";
            o << "  color " << Float(r.textRed) << " " << Float(r.textGreen) << " " << Float(r.textBlue)
              << "\n";
            o << "  align " << r.alignH << " " << r.alignV << "\n";
            if (r.textKeepA != 0 || r.textKeepB != 0 || r.textKeepC != 0)
                o << "  text_keep " << Float(r.textKeepA) << " " << Float(r.textKeepB) << " " << r.textKeepC
                  << "\n";
        }
        for (const UIAnimTrack& t : r.tracks) {
            const char* ch = nullptr;
            for (const ChannelName& c : kChannels)
                if (c.channel == t.channel)
                    ch = c.name;
            o << "  track " << (ch ? ch : std::to_string(t.channel));
            for (const UIAnimKey& k : t.keys)
                o << " " << k.frame << ":" << Float(k.value);
            o << "\n";
        }
        o << "end\n\n";
        // Registered after the parent lookup, as in the parser's finish(); doing it earlier would
        // let an object match its own name and change which parent_id lines are left out.
        idOfName[r.name] = r.id;
    }
    return o.str();
}
