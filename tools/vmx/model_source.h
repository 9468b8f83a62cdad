// The readable source form of a model, one record per line ("#" starts a
// comment; names are in double quotes; a float may also be written as raw
// bits 0xHHHHHHHH). Records, in this order:
//   material "name" diffuse R G B A ambient R G B A specular R G B A
//            emissive R G B A power P texture "t0" "t1" "t2" "t3"   ("" = none)
//   effect "name"                          (the effect file's title, no ".fx")
//   animation "name" layer L length N marks A B C D offset X Y Z turn X Y Z
//   node "name" flags 0xHEX group G parent "name"|-  [digest HEX] [parentdigest HEX]
//     matrix M0 .. M15                     (row by row, translation last)
//     pivot X Y Z
//     bone flags F node "name"|digest HEX matrix M0 .. M15
//     anim                                 (one per animation, in order)
//       pos T X Y Z | rot T W X Y Z | scale T X Y Z
//     shape flags 0xHEX effect E material M (list positions, -1 = none)
//       v F0 .. F9  (static: position, normal, u, v, two words)
//       v F0 .. F14 (skinned: position, four weights, the index bytes, seven values)
//       tri A B C
// Node and bone digests are the MD5 of the names unless given in hex; a
// "parent" names the node whose name digest is the parent digest, "-" a
// digest of zeros.
#pragma once

#include <string>

namespace ov::gfx { class CVModel; }

// Reads a source into the model and the material and shader managers; an
// error message names the line, else empty.
std::string ReadModelSource(const std::string& text, ov::gfx::CVModel* model);
// The source of a loaded model (with every material and effect of the process).
std::string WriteModelSource(const ov::gfx::CVModel& model);
