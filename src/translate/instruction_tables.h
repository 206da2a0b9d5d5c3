#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kelm {

// One row of the instruction table: the complete text of a statement, operands included,
// and the bytes it assembles to.
struct InstrDef {
  std::uint8_t extraBytes;  // bytes behind the opcode: 0, or 1 for the operand byte
  std::string_view mnemonic;
  std::uint8_t opcode;
  std::uint8_t operand;
};

// One row of the jump table: a jump mnemonic followed by one blank, and its opcode. The text
// of the statement behind the prefix names the target label.
struct JumpDef {
  std::string_view mnemonic;
  std::uint8_t opcode;
};

// The instruction set, in the order in which the processor's manual lists it. Operands are
// not parsed: every permitted combination is one row. The last eight rows are empty and
// match nothing. The rows are laid out to be checked against the manual by eye.
// clang-format off
inline constexpr std::array<InstrDef, 250> instructionTable = {{
    {0, "nop", 0x00, 0},       {0, "ret", 0xD9, 0},
    {0, "mov fh,fl", 0x01, 0}, {0, "mov fl,fh", 0x02, 0}, {0, "mov ah,al", 0x03, 0},
    {0, "mov al,ah", 0x04, 0}, {0, "mov bh,bl", 0x05, 0}, {0, "mov bl,bh", 0x06, 0},
    {0, "mov fh,al", 0x07, 0}, {0, "mov fh,ah", 0x10, 0}, {0, "mov fh,bl", 0x11, 0},
    {0, "mov fh,bh", 0x12, 0}, {0, "mov fl,al", 0x13, 0}, {0, "mov fl,ah", 0x14, 0},
    {0, "mov fl,bl", 0x15, 0}, {0, "mov fl,bh", 0x16, 0}, {0, "mov al,fl", 0x17, 0},
    {0, "mov al,fh", 0x20, 0}, {0, "mov al,bl", 0x21, 0}, {0, "mov al,bh", 0x22, 0},
    {0, "mov ah,fl", 0x23, 0}, {0, "mov ah,fh", 0x24, 0}, {0, "mov ah,bl", 0x25, 0},
    {0, "mov ah,bh", 0x26, 0}, {0, "mov bl,fl", 0x27, 0}, {0, "mov bl,fh", 0x30, 0},
    {0, "mov bl,al", 0x31, 0}, {0, "mov bl,ah", 0x32, 0}, {0, "mov bh,al", 0x33, 0},
    {0, "mov bh,ah", 0x34, 0}, {0, "mov bh,fl", 0x35, 0}, {0, "mov bh,fh", 0x36, 0},
    {0, "mov fx,ax", 0x37, 0}, {0, "mov ax,fx", 0x40, 0}, {0, "mov fx,bx", 0x41, 0},
    {0, "mov bx,fx", 0x42, 0}, {0, "mov ax,bx", 0x43, 0}, {0, "mov bx,ax", 0x44, 0},
    // Index registers ia..ik are named by the operand byte 3..10.
    {1, "mov ax,ia", 0x45, 0x03}, {1, "mov ax,ib", 0x45, 0x04}, {1, "mov ax,ic", 0x45, 0x05},
    {1, "mov ax,id", 0x45, 0x06}, {1, "mov ax,ie", 0x45, 0x07}, {1, "mov ax,if", 0x45, 0x08},
    {1, "mov ax,ih", 0x45, 0x09}, {1, "mov ax,ik", 0x45, 0x0A},
    {1, "mov bx,ia", 0x46, 0x03}, {1, "mov bx,ib", 0x46, 0x04}, {1, "mov bx,ic", 0x46, 0x05},
    {1, "mov bx,id", 0x46, 0x06}, {1, "mov bx,ie", 0x46, 0x07}, {1, "mov bx,if", 0x46, 0x08},
    {1, "mov bx,ih", 0x46, 0x09}, {1, "mov bx,ik", 0x46, 0x0A},
    {0, "mov ia,ax", 0x65, 0}, {0, "mov ia,bx", 0x66, 0}, {0, "mov ib,ax", 0x67, 0},
    {0, "mov ib,bx", 0x70, 0}, {0, "mov ic,ax", 0x71, 0}, {0, "mov ic,bx", 0x72, 0},
    {0, "mov id,ax", 0x73, 0}, {0, "mov id,bx", 0x74, 0},
    {0, "mov ie,ax", 0x75, 0}, {0, "mov ie,bx", 0x76, 0}, {0, "mov if,ax", 0x77, 0},
    {0, "mov if,bx", 0x80, 0}, {0, "mov ih,ax", 0x81, 0}, {0, "mov ih,bx", 0x82, 0},
    {0, "mov ik,ax", 0x83, 0}, {0, "mov ik,bx", 0x84, 0},
    // Memory through [bx] has the operand byte 2, through [ax] the operand byte 1.
    {1, "mov fx,[bx]", 0xA2, 0x02}, {1, "mov fx,[ax]", 0xA2, 0x01},
    {1, "mov [bx],fx", 0xA4, 0x02}, {1, "mov [ax],fx", 0xA4, 0x01},
    {1, "mov [bx],ax", 0xA6, 0x02}, {1, "mov [ax],bx", 0xA6, 0x01},
    {1, "mov ax,[bx]", 0xB7, 0x02}, {1, "mov bx,[ax]", 0xB7, 0x01},
    {0, "or fx,ax", 0xD1, 0},  {0, "or ax,fx", 0xD2, 0},  {0, "or fx,bx", 0xD3, 0},
    {0, "or bx,fx", 0xD4, 0},  {0, "or ax,bx", 0xD5, 0},  {0, "or bx,ax", 0xD6, 0},
    {0, "or al,bl", 0xE7, 0},  {0, "or bl,al", 0xF0, 0},
    {0, "or ah,al", 0xF1, 0},  {0, "or bh,bl", 0xF2, 0},  {0, "or al,ah", 0xF3, 0},
    {0, "or bl,bh", 0xF4, 0},  {0, "or bh,al", 0xF5, 0},  {0, "or bh,ah", 0xF6, 0},
    {0, "or ah,bl", 0xF7, 0},  {0, "or ah,bh", 0x08, 0},  {0, "or fl,al", 0x09, 0},
    {0, "or fh,ah", 0x0A, 0},  {0, "or fl,bl", 0x0B, 0},  {0, "or fl,bh", 0x0C, 0},
    {0, "xor ax,bx", 0xB5, 0}, {0, "xor bx,ax", 0xB6, 0}, {0, "xor fx,ax", 0xB7, 0},
    {0, "xor ax,fx", 0xD0, 0}, {0, "xor al,bl", 0xD7, 0}, {0, "xor bl,al", 0xE0, 0},
    {0, "shl ax", 0x0B, 0},    {0, "shl bx", 0x0C, 0},    {0, "shl fx", 0x0D, 0},
    {0, "shr ax", 0x0F, 0},    {0, "shr bx", 0x10, 0},    {0, "shr fx", 0x11, 0},
    {0, "not al", 0x0D, 0},    {0, "not ah", 0x0E, 0},    {0, "not bl", 0x0F, 0},
    {0, "not bh", 0x18, 0},    {0, "not fl", 0x19, 0},    {0, "not fh", 0x1A, 0},
    {0, "not ax", 0x1B, 0},    {0, "not bx", 0x1C, 0},    {0, "not fx", 0x1D, 0},
    {0, "neg al", 0x1E, 0},    {0, "neg ah", 0x1F, 0},    {0, "neg bl", 0x28, 0},
    {0, "neg bh", 0x29, 0},    {0, "neg fl", 0x2A, 0},    {0, "neg fh", 0x2B, 0},
    {0, "neg ax", 0x2C, 0},    {0, "neg bx", 0x2D, 0},    {0, "neg fx", 0x2E, 0},
    {0, "inc ia", 0x2F, 0},    {0, "dec ia", 0x38, 0},    {0, "inc ib", 0x39, 0},
    {0, "dec ib", 0x3A, 0},    {0, "inc ic", 0x3B, 0},    {0, "dec ic", 0x3C, 0},
    {0, "inc id", 0x3D, 0},    {0, "dec id", 0x3E, 0},
    {0, "inc ie", 0x3F, 0},    {0, "dec ie", 0x48, 0},    {0, "inc if", 0x49, 0},
    {0, "dec if", 0x4A, 0},    {0, "inc ih", 0x4B, 0},    {0, "dec ih", 0x4C, 0},
    {0, "inc ik", 0x4D, 0},    {0, "dec ik", 0x4E, 0},
    {0, "add fx,ax", 0x4F, 0}, {0, "add fh,fl", 0x58, 0}, {0, "add fl,al", 0x59, 0},
    {0, "add fl,bl", 0x5A, 0}, {0, "add fx,bx", 0x5B, 0}, {0, "add fl,ah", 0x5C, 0},
    {0, "add fl,bh", 0x5D, 0},
    {0, "adc fx,ax", 0x5E, 0}, {0, "adc fh,fl", 0x5F, 0}, {0, "adc fl,al", 0x68, 0},
    {0, "adc fl,bl", 0x69, 0}, {0, "adc fx,bx", 0x6A, 0}, {0, "adc fl,ah", 0x6B, 0},
    {0, "adc fl,bh", 0x6C, 0},
    {0, "sub fx,ax", 0x6D, 0}, {0, "sub fh,fl", 0x6E, 0}, {0, "sub fl,al", 0x6F, 0},
    {0, "sub fl,bl", 0x78, 0}, {0, "sub fx,bx", 0x79, 0}, {0, "sub fl,ah", 0x7A, 0},
    {0, "sub fl,bh", 0x7B, 0},
    {0, "sub ax,fx", 0x7C, 0}, {0, "sub fl,fh", 0x7D, 0}, {0, "sub al,fl", 0x7E, 0},
    {0, "sub bl,fl", 0x7F, 0}, {0, "sub bx,fx", 0x88, 0}, {0, "sub ah,al", 0x89, 0},
    {0, "sub bh,al", 0x8A, 0},
    {0, "mul fx,ax", 0x8B, 0}, {0, "mul fh,fl", 0x8C, 0}, {0, "mul fl,al", 0x8D, 0},
    {0, "mul fl,bl", 0x8E, 0}, {0, "mul fx,bx", 0x8F, 0}, {0, "mul fl,ah", 0x98, 0},
    {0, "mul fl,bh", 0x99, 0},
    {0, "mul ax,fx", 0x9A, 0}, {0, "mul fl,fh", 0x9B, 0}, {0, "mul al,fl", 0x9C, 0},
    {0, "mul bl,fl", 0x9D, 0}, {0, "mul bx,fx", 0x9E, 0}, {0, "mul ah,al", 0x9F, 0},
    {0, "mul bh,al", 0xA8, 0},
    {0, "div fx,ax", 0xA9, 0}, {0, "div fh,fl", 0xAA, 0}, {0, "div fl,al", 0xAB, 0},
    {0, "div fl,bl", 0xAC, 0}, {0, "div fx,bx", 0xAD, 0}, {0, "div fl,ah", 0xAE, 0},
    {0, "div fl,bh", 0xAF, 0},
    {0, "div ax,fx", 0xB8, 0}, {0, "div fl,fh", 0xB9, 0}, {0, "div al,fl", 0xBA, 0},
    {0, "div bl,fl", 0xBB, 0}, {0, "div bx,fx", 0xBC, 0}, {0, "div ah,al", 0xBD, 0},
    {0, "div bh,al", 0xBE, 0},
    {0, "cmp fl,al", 0xBF, 0}, {0, "cmp fh,al", 0xC8, 0}, {0, "cmp al,bl", 0xC9, 0},
    {0, "cmp ah,bh", 0xCA, 0}, {0, "cmp bl,al", 0xCB, 0}, {0, "cmp bh,ah", 0xCC, 0},
    {0, "cmp fl,bl", 0xCD, 0},
    {0, "ld al", 0x85, 0},     {0, "ld ah", 0x86, 0},     {0, "ld bl", 0x87, 0},
    {0, "ld bh", 0x90, 0},     {0, "ld fl", 0x91, 0},     {0, "ld fh", 0x92, 0},
    {0, "uld al", 0x93, 0},    {0, "uld ah", 0x94, 0},    {0, "uld bl", 0x95, 0},
    {0, "uld bh", 0x96, 0},    {0, "uld fl", 0x97, 0},    {0, "uld fh", 0xA0, 0},
    {0, "call ia", 0xCF, 0},
    {0, "and ax,bx", 0xE8, 0}, {0, "and bx,ax", 0xE9, 0}, {0, "and al,ah", 0xEA, 0},
    {0, "and ah,al", 0xEB, 0}, {0, "and bl,bh", 0xEC, 0}, {0, "and bh,bl", 0xED, 0},
    {0, "and fl,fh", 0xEE, 0}, {0, "and fh,fl", 0xEF, 0}, {0, "and fx,bx", 0xF8, 0},
    {0, "and fx,ax", 0xF9, 0}, {0, "and ax,fx", 0xFA, 0}, {0, "and bx,fx", 0xFB, 0},
    {0, "push ax", 0xDA, 0},   {0, "push bx", 0xDB, 0},   {0, "push fx", 0xDC, 0},
    {0, "pop ax", 0xDD, 0},    {0, "pop bx", 0xDE, 0},    {0, "pop fx", 0xDF, 0},
    {0, "push ia", 0xFC, 0},   {0, "push if", 0xFD, 0},   {0, "pop ia", 0xFE, 0},
    {0, "pop if", 0xFF, 0},
    {0, "", 0, 0}, {0, "", 0, 0}, {0, "", 0, 0}, {0, "", 0, 0},
    {0, "", 0, 0}, {0, "", 0, 0}, {0, "", 0, 0}, {0, "", 0, 0},
}};

// The jumps. Every prefix ends with its blank, so none is the beginning of another.
inline constexpr std::array<JumpDef, 8> jumpTable = {{
    {"jmp ", 0xC0}, {"je ", 0xC1}, {"jne ", 0xC2}, {"jc ", 0xC3},
    {"jnc ", 0xC4}, {"jmpa ", 0xC5}, {"ja ", 0xC6}, {"jb ", 0xC7},
}};
// clang-format on

// The row whose mnemonic is the whole statement text, compared byte for byte.
std::optional<InstrDef> lookupInstruction(std::string_view statement);

struct JumpMatch {
  std::uint8_t opcode;
  std::string_view target;  // the rest of the statement behind the prefix, of any length
};

// The jump whose prefix begins the statement.
std::optional<JumpMatch> lookupJump(std::string_view statement);

// Where the text continues behind the prefix, when it begins with it.
std::optional<std::size_t> matchPrefix(std::string_view text, std::string_view prefix);

}  // namespace kelm
