// Names and operand layouts of the script commands, shared by the assembler,
// the dumper and the tests. The interpreter reads its operands itself.
//
// Operand kinds, one character each:
//   v  value: a type byte, then an i32 for types 0-3 (1 = variable index)
//   r  variable index (raw i32)          l  label index (raw i32)
//   o  code offset (raw i32)             i  plain i32
//   s  zero-terminated string            b  one byte
//   k  five bytes the command skips unread
//   e  expression: values up to one of type 2
//   S  i32 n, n label indexes            C  byte n, n label indexes, n strings
//   V  i32 n, n variable indexes         M  i32 n, n strings (message lines)
#pragma once

#include <cstdint>
#include <string_view>

namespace ov::script {

inline constexpr uint8_t SCOM_END_MARK = 37; // '%'

struct ScriptOpcodeInfo
{
    const char* name;     // SCOM_ name, or nullptr for a command without one
    const char* operands; // kinds above
};

// The layout of opcode `op` as the game controller reads it.
const ScriptOpcodeInfo& GetScriptOpcode(uint8_t op);
// The opcode of a name: a SCOM_ name, "OP_<n>" or "END"; -1 when unknown.
int FindScriptOpcode(std::string_view name);

// Expression operator words (type-0 values at odd token positions).
inline constexpr int32_t SCRIPT_OP_AND = 0;
inline constexpr int32_t SCRIPT_OP_OR = 1;
inline constexpr int32_t SCRIPT_OP_NOT = 0x08; // inverts the truth before it
inline constexpr int32_t SCRIPT_OP_COMPARE = 0x10;

} // namespace ov::script
