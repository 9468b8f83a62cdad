/*
 * Converts a character file between its fixed-size bytes and a line-based text. Building starts
 * from an all-zero image and lets each line write its values at offsets worked out from the part
 * or expression number, so whatever the text leaves out stays zero. Dumping reads the bytes back
 * through the accessors of CharacterFile and skips expressions without a name.
 */
#include "harness/script/character_text.h"

#include "host/base/le_bytes.h"
#include "script/game_script_output.h"

#include <cstring>
#include <sstream>

namespace ov::script {

namespace {

bool ChrPutName(uint8_t* at, const std::string& name)
{
    // The name field takes 256 bytes, with the width right behind it. The limit of 255 leaves the
    // last byte at zero as the terminator, which the copy below does not write itself.
    if (name.size() > 255)
        return false;
    std::memcpy(at, name.data(), name.size());
    return true;
}

} // namespace

bool BuildCharacterFile(const std::string& text, std::vector<uint8_t>& out, std::string& error)
{
    out.assign(CharacterFile::SIZE, 0);
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind) || kind[0] == ';')
            continue;
        // Stays false for an unknown kind, so a misspelled line is refused and not skipped.
        bool ok = false;
        if (kind == "base") {
            std::string name;
            int32_t w = 0, h = 0;
            ok = (words >> name >> w >> h) && ChrPutName(out.data(), name);
            StoreI32(out.data() + 256, w);
            StoreI32(out.data() + 260, h);
        } else if (kind == "part") {
            int p = 0;
            int32_t v[10] = {};
            ok = static_cast<bool>(words >> p);
            for (int32_t& x : v)
                ok = ok && static_cast<bool>(words >> x);
            // The range is checked before p is used in an offset: part 2, value 3 lands 40 * 1 + 4
            // * 3 = 52 bytes into the part values.
            ok = ok && p >= 1 && p <= 4;
            for (int i = 0; ok && i < 10; ++i)
                StoreI32(out.data() + CharacterFile::PART_VALUES + 40 * (p - 1) + 4 * i, v[i]);
        } else if (kind == "expr") {
            int e = 0, p = 0;
            std::string name;
            int32_t w = 0, h = 0;
            ok = (words >> e >> p >> name >> w >> h) && e >= 0 && e <= 9 && p >= 1 && p <= 4;
            if (ok) {
                // Four parts per expression: expression 2, part 3 is entry 2 * 4 + 3 - 1 = 10.
                uint8_t* at = out.data() + CharacterFile::EXPRESSIONS +
                              CharacterFile::EXPRESSION_ENTRY * (e * 4 + p - 1);
                ok = ChrPutName(at, name);
                StoreI32(at + 256, w);
                StoreI32(at + 260, h);
            }
        }
        if (!ok) {
            error = "line " + std::to_string(number) + ": cannot read \"" + line + "\"";
            return false;
        }
    }
    return true;
}

bool DumpCharacterFile(const std::vector<uint8_t>& bytes, std::string& text, std::string& error)
{
    // The size must match exactly, because the copy below reads SIZE bytes whatever the vector
    // holds.
    if (bytes.size() != CharacterFile::SIZE) {
        error = "a character file has " + std::to_string(CharacterFile::SIZE) + " bytes, not " +
                std::to_string(bytes.size());
        return false;
    }
    CharacterFile f;
    std::memcpy(f.bytes, bytes.data(), CharacterFile::SIZE);
    std::ostringstream o;
    o << "base " << f.BaseName() << ' ' << f.BaseWidth() << ' ' << f.BaseHeight() << '\n';
    for (int p = 1; p <= 4; ++p) {
        o << "part " << p;
        for (int i = 0; i < 10; ++i)
            o << ' ' << f.PartValue(p, i);
        o << '\n';
    }
    for (int e = 0; e < 10; ++e)
        for (int p = 1; p <= 4; ++p)
            if (!f.ExpressionName(e, p).empty())
                o << "expr " << e << ' ' << p << ' ' << f.ExpressionName(e, p) << ' '
                  << f.ExpressionWidth(e, p) << ' ' << f.ExpressionHeight(e, p) << '\n';
    text = o.str();
    return true;
}

} // namespace ov::script
