// The script assembler and dumper behind `sdasm`: readable sources (UTF-8)
// to compiled ".SD" files and back.
//
// Source lines (";" starts a comment):
//   .header "text" | x"hex"      .header_value N      .header2 "text"
//   .label NAME                  (position given by "NAME:" in the code)
//   .label "name" OFFSET         (explicit code offset)
//   .var NAME VALUE              .entry NUMBER @LABEL|OFFSET ["text"]
//   .extra "text"                .count labels|vars|entries|extras N (N < 1)
//   NAME:                        a code position; undeclared ones become labels
//   COMMAND operands...          by SCOM_ name, OP_<n> or END
//   .bytes 01 02 ...             raw code bytes
// Values: 5 (literal), $var or $index (variable), t2:5 / t3:5 (other types),
// t7 (a type byte without payload). Labels: @name (index or offset by the
// command). Expressions: { $a == 1 && $b } ; lists: [ ... ]; choices:
// [ @label "text" ... ]. Strings are UTF-8, stored as Shift-JIS; \xNN is a raw
// byte, \" and \\ escape.
//
// Whatever the file reader accepts dumps to a source that assembles back to
// the identical bytes.
#pragma once

#include "script/script_file.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ov::script {

// False with "line N: reason" in `error`.
bool AssembleScript(const std::string& source, std::vector<uint8_t>& out, std::string& error);
std::string DumpScript(const ScriptFileImage& image);

} // namespace ov::script
