// Parameter document model and its text reader.
#include "engine/core/cv_script.h"

#include "engine/core/cv_path.h"
#include "engine/core/res_mgr.h"

#include <cstdlib>
#include <cstring>

namespace ov::core {

void CVScriptElement::Release()
{
    m_params.RemoveAll(-1);
    m_strings.RemoveAll(-1);
}

void CVScriptElement::AddFloat(float value)
{
    m_params.AddTail(new CVScriptParam(value));
}

void CVScriptElement::AddString(const char* text)
{
    m_strings.AddTail(new CVScriptString(text));
}

// Floats and strings sit in separate lists, so index counts floats only: in 1,"x",2 the 2 is the
// float right after the 1. def comes back when the list has no entry there.
float CVScriptElement::GetFloat(int32_t index, float def) const
{
    auto* p = static_cast<CVScriptParam*>(m_params.GetAt(index));
    return p != nullptr ? p->m_value : def;
}

const char* CVScriptElement::GetString(int32_t index) const
{
    auto* s = static_cast<CVScriptString*>(m_strings.GetAt(index));
    return s != nullptr ? s->m_text.GetString() : nullptr;
}

CVScript::~CVScript()
{
    Clear();
}

// The search includes start itself, so finding the next duplicate means passing the element after
// the last match. A null start begins at the first element again, so a caller stepping through
// duplicates must stop at the end itself.
CVScriptElement* CVScript::FindElementFrom(const char* path, CVScriptElement* start) const
{
    if (path == nullptr) {
        return nullptr;
    }
    for (CVScriptElement* e = start != nullptr ? start : GetFirstElement(); e != nullptr;
         e = NextElement(e)) {
        if (std::strcmp(e->GetName(), path) == 0) {
            return e;
        }
    }
    return nullptr;
}

float CVScript::GetFloat(const char* path, int32_t index, float def) const
{
    CVScriptElement* e = FindElement(path);
    return e != nullptr ? e->GetFloat(index, def) : def;
}

const char* CVScript::GetString(const char* path, int32_t index) const
{
    CVScriptElement* e = FindElement(path);
    return e != nullptr ? e->GetString(index) : nullptr;
}

// Clear waits until the resource is there, so a failed load returns 0 with the old elements
// intact. Parse is given the size, so the data needs no terminator, and it finishes before the
// resource is released.
int CVScript::LoadText(const char* path)
{
    CVResMgr& mgr = CVResMgr::GetInstance();
    CVRes* res = mgr.Add(0, CVPath(path), -1, 64, 0, 0, 0);
    if (res == nullptr) {
        return 0;
    }
    Clear();
    Parse(static_cast<const char*>(res->GetData()), res->GetSize());
    mgr.Release(res);
    return 1;
}

// The text form wins whenever it loads; the binary beside it, unit.bin for unit.txt, is read only
// when it does not. The result of writing the binary is ignored, so a failed write still returns
// 1.
int CVScript::Load(const char* path, int writeBinary)
{
    CVPath binPath(path);
    binPath.SetExtension("bin");
    if (LoadText(path) != 0) {
        if (writeBinary != 0) {
            WriteBinary(binPath.GetString());
        }
        return 1;
    }
    return ReadBinary(binPath.GetString());
}

int CVScript::Parse(const char* text)
{
    return Parse(text, text != nullptr ? std::strlen(text) : 0);
}

namespace {

enum class Mode
{
    Normal,
    Comment,
    Label,
    Key,
    Values
};

// Bounded text buffer of the reader: characters past Limit are dropped.
template <int Limit> struct TextBuf
{
    char text[Limit + 1] = {};
    int len = 0;
    void Clear()
    {
        len = 0;
        text[0] = '\0';
    }
    void Put(char c)
    {
        if (len < Limit) {
            text[len++] = c;
            text[len] = '\0';
        }
    }
};

// A label or key holds at most SCRIPT_LABEL_MAX - 2 characters, a value or a
// joined path SCRIPT_STR_MAX - 2.
using LabelBuf = TextBuf<SCRIPT_LABEL_MAX - 2>;
using ValueBuf = TextBuf<SCRIPT_STR_MAX - 2>;

} // namespace

// Runs a state machine over the characters and adds elements to those the script already holds;
// nothing is cleared here. Labels and keys share one slot per depth, so a key replaces the label
// at its own depth.
int CVScript::Parse(const char* text, size_t length)
{
    if (text == nullptr) {
        return 1;
    }
    Mode mode = Mode::Normal;
    int depth = 0;
    LabelBuf labels[SCRIPT_LABELCOUNT_MAX];
    ValueBuf value;
    CVScriptElement* element = nullptr;
    char prev = ' ';

    for (size_t i = 0;; ++i) {
        // Reading past the end yields one '\0', which closes a value still being read, so the last
        // line needs no line break.
        char c = i < length ? text[i] : '\0';
        switch (mode) {
        case Mode::Normal:
            if (c == '/' && prev == '/') {
                mode = Mode::Comment;
            } else if (c == '[') {
                mode = Mode::Label;
                labels[depth].Clear();
            } else if (c == ':') {
                mode = Mode::Key;
                labels[depth].Clear();
            } else if (c == '{') {
                // Depth indexes labels, so it is held between 0 and 14; a surplus '}' is ignored.
                if (depth < 14) {
                    ++depth;
                }
            } else if (c == '}') {
                if (depth > 0) {
                    --depth;
                }
            }
            break;
        case Mode::Comment:
            if (c == '\n' || c == '\r' || c == '\0') {
                mode = Mode::Normal;
            }
            break;
        case Mode::Label:
            if (c == ']') {
                mode = Mode::Normal;
            } else if (c != '\0') {
                labels[depth].Put(c);
            }
            break;
        case Mode::Key:
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\0') {
                mode = Mode::Values;
                value.Clear();
                ValueBuf path;
                // Joins slots 0 to depth: in [unit] { :speed 5 the label is in slot 0 and the key
                // in slot 1, giving unit/speed.
                for (int d = 0; d <= depth; ++d) {
                    if (d > 0) {
                        path.Put('/');
                    }
                    for (int k = 0; k < labels[d].len; ++k) {
                        path.Put(labels[d].text[k]);
                    }
                }
                element = new CVScriptElement();
                element->SetName(path.text);
            } else {
                labels[depth].Put(c);
            }
            break;
        case Mode::Values: {
            bool commentStart = (c == '/' && prev == '/');
            if (!commentStart && c != '\n' && c != '\r' && c != ',' && c != '\0') {
                if (c != ' ' && c != '\t') {
                    value.Put(c);
                }
                break;
            }
            // The first slash was stored before the second one revealed a comment, so it is taken
            // off again: 5//max leaves 5.
            if (commentStart && value.len > 0) {
                value.text[--value.len] = '\0';
            }
            if (value.text[0] == '"') {
                char* close = std::strchr(value.text + 1, '"');
                if (close != nullptr) {
                    *close = '\0';
                }
                element->AddString(value.text + 1);
            } else {
                // atof gives 0 for text without a number, so an empty value still counts: 1,,2
                // adds 1, 0 and 2.
                element->AddFloat(static_cast<float>(std::atof(value.text)));
            }
            // A comma keeps the element open for more values. Any other end hands it to the
            // script, and the pointer is nulled so that the delete after the loop cannot free it.
            if (c != ',') {
                AddElement(element);
                element = nullptr;
                mode = commentStart ? Mode::Comment : Mode::Normal;
            }
            value.Clear();
            break;
        }
        }
        if (c == '\0') {
            break;
        }
        prev = c;
    }
    // A key with no value before the end of the text is dropped.
    delete element;
    return 1;
}

} // namespace ov::core
