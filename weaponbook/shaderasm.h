// A small assembler for "vs.1.1" vertex-shader texts: the instructions and
// registers that the model's skinning shaders use, turned into the token
// stream that CreateVertexShader takes (a version token, per instruction
// its opcode token and its destination and source parameter tokens, and
// the end token). The x86_64 tool chain has no shader library to lean on.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace vnqshader {

// Token values as the published shader-code format gives them.
inline constexpr std::uint32_t kVersion11 = 0xFFFE0101u;
inline constexpr std::uint32_t kVersion10 = 0xFFFE0100u;
inline constexpr std::uint32_t kEnd = 0x0000FFFFu;

enum RegisterType : std::uint32_t {
    RegTemp = 0,
    RegInput = 1,
    RegConst = 2,
    RegAddress = 3,
    RegRasterOut = 4,
    RegAttributeOut = 5,
    RegTexCoordOut = 6,
};

// Assembles text into tokens. Comments run from ';' or "//" to the end of
// the line. On failure tokens is cleared, error names the line and what is
// wrong, and E_FAIL comes back.
HRESULT assemble(const std::string& text, std::vector<std::uint32_t>& tokens, std::string& error);

}  // namespace vnqshader
