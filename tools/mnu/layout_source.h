// The readable layout source of our demo data: one block per object,
//
//   object PICT LOAD_BG          kind GROUP, GROUP2, PICT, TEXT, MOVIE or LINK
//     parent LOAD_ROOT           a name defined earlier
//     id 0x1234ABCD              optional; the name's key otherwise
//     parent_id 0x...            optional; the parent's id otherwise
//     state 1 31 90 40           state, first, last[, loop start]
//     pos 960 540 / scale 1 1 / pivot 0 0 / angle 0 / alpha 1
//     blend 1 / glyph 0
//     image /UI/DEMO/BG.QVA      picture and movie image path
//     frames 8                   movie frame count
//     link LINK_8_8_NAME         link string
//     text "Now loading"         text default string; text_id, font, color r g b,
//                                align h v, text_keep a b c
//     track x 0:100 30:960       channel (x y scale_x scale_y angle alpha frame or
//                                a number) and frame:value keys
//   end
//
// '#' starts a comment line. String bytes are written as they stand: the demo
// data build converts the UTF-8 sources to Shift-JIS before compiling them.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/ui_layout_format.h"

// Parses a source text; false with "line N: reason" in err.
bool ParseLayoutSource(const std::string& text, std::vector<ov::ui::UILayoutRecord>* out, std::string* err);

// The source text of decoded records; parsing it gives the same records.
std::string FormatLayoutSource(const std::vector<ov::ui::UILayoutRecord>& records);
