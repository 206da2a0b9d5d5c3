/*
 * Holds the wording of the language server as compile-time constants. Values go into the
 * placeholders in order, so rewording a text must keep their number and sequence in step with the
 * call that fills it. Some texts are fragments meant to stand inside or behind another, and these
 * bring their own leading blank or comma.
 */
#pragma once

#include <string_view>

// Every text of kelm-lsp, in UTF-8. kelm's own messages are those of core/texts.h, shown in
// UTF-8, with the meanings of driver/check_texts.h. %s and %u are filled in with fillIn().
namespace kelm::lsp_texts {

inline constexpr std::string_view serverName = "kelm-lsp";
inline constexpr std::string_view diagnosticSource = "kelm";

inline constexpr std::string_view usage =
    "kelm-lsp: the language server of the cross-assembler kelm 2.0.\n"
    "Usage: kelm-lsp\n"
    "An editor starts it and speaks the Language Server Protocol with it on standard input\n"
    "and output; it takes no arguments.\n";

// Protocol errors.
inline constexpr std::string_view parseError = "the message is not valid JSON";
inline constexpr std::string_view invalidRequest = "the message is no JSON-RPC 2.0 request";
inline constexpr std::string_view badHeader = "a message header without a valid Content-Length";
inline constexpr std::string_view tooLarge = "a message longer than %u bytes was skipped";
inline constexpr std::string_view unknownMethod = "unknown method: %s";
// The protocol wants a single initialize request first and nothing but exit after shutdown; these
// three answer what comes out of that order.
inline constexpr std::string_view notInitialized = "the server is not initialized yet";
inline constexpr std::string_view initializedTwice = "the server is already initialized";
inline constexpr std::string_view shutDown = "the server is shutting down";
inline constexpr std::string_view invalidParams = "invalid parameters: %s";
inline constexpr std::string_view unknownDocument = "the document is not open: %s";
inline constexpr std::string_view outOfMemory = "not enough memory for the request";
// Written to standard error when the input ends inside a message.
inline constexpr std::string_view inputCut = "kelm-lsp: the input ended inside a message\n";

// Diagnostics.
inline constexpr std::string_view errorMessage = "%s (%s)";
// The one value holds both the code point and the quoted character, as in: U+20AC "€".
inline constexpr std::string_view unmappedCharacter =
    "%s is not in code page 866: kelm reads \"?\" in its place";
// Used as it stands, without fillIn(), so it can take no placeholder.
inline constexpr std::string_view malformedByte =
    "a byte that is not UTF-8: kelm reads \"?\" in its place";

// Hover.
inline constexpr std::string_view hoverCode = "line %u: code address %s, bytes %s";
inline constexpr std::string_view hoverData = "line %u: data address %s, values %s";
// No blank parts the last two values: what follows the opcode is empty or begins with a comma, as
// hoverOperand does.
inline constexpr std::string_view hoverStatement = "`%s`: opcode %s%s";
inline constexpr std::string_view hoverOperand = ", operand %s";
inline constexpr std::string_view hoverSharing = "opcode %s is also: %s";
inline constexpr std::string_view hoverSharingNone = "no other statement has opcode %s";
// Five values: the label, its address, where the jump lands, the displacement and whether that is
// in range.
inline constexpr std::string_view hoverJump =
    "jump to `%s`: target address %s, lands on %s; displacement %s, %s";
inline constexpr std::string_view hoverJumpMissing =
    "jump to `%s`: the label is defined nowhere (error \"%s\")";
inline constexpr std::string_view landsOnLine = "line %u";
inline constexpr std::string_view landsOnEnd = "the end of the code";
inline constexpr std::string_view landsOnData = "a data label's address";
inline constexpr std::string_view inRange = "in range";
// A displacement of 200 is kept as the byte 0xC8, which reads back as -56.
inline constexpr std::string_view outOfRange =
    "out of range (-128..127): the image keeps its low byte only";
inline constexpr std::string_view hoverLabel = "label `%s` in the %s section, address %s";
inline constexpr std::string_view dataSection = "data";
inline constexpr std::string_view codeSection = "code";
// The leading "- " makes a Markdown list item of each definition.
inline constexpr std::string_view hoverDefinition = "- line %u: %s section, address %s%s";
// Belongs to the last definition in source order, the one Label::winning() gives.
inline constexpr std::string_view winningMark = " (jumps go here)";
inline constexpr std::string_view hoverUses = "jumps naming it: %u";

// Inlay hints and symbols.
inline constexpr std::string_view moreBytes = " ... (%u bytes)";
inline constexpr std::string_view dataSymbols = "data section";
inline constexpr std::string_view codeSymbols = "code section";

// Rename.
inline constexpr std::string_view notALabel = "there is no label here";
// A ";" would begin a comment, a ":" would end the label and a blank would split it.
inline constexpr std::string_view badName =
    "\"%s\" cannot be a label's name: it must be one word without \";\" or \":\", in "
    "characters of code page 866";
inline constexpr std::string_view nameTaken = "a label \"%s\" exists already";

// Completion.
inline constexpr std::string_view statementDetail = "bytes %s";
inline constexpr std::string_view jumpDetail = "jump, opcode %s";
inline constexpr std::string_view directiveDetail = "directive";
inline constexpr std::string_view labelDetail = "code label, address %s";

// Quick fixes.
inline constexpr std::string_view fixFinalLineEnd = "Add the line end the last line lacks";
// The number is read from the eleventh character on, so "!stackseg256" would give 56.
inline constexpr std::string_view fixStackSegBlank = "Put a blank between !stackseg and its number";
// Blanks divide data items: "? 20" is a "?" without a count and then a single byte, while "?20"
// reserves 20 bytes.
inline constexpr std::string_view fixReservationBlank = "Join \"?\" and its count: ?%s";
// The first colon takes the blank behind it along: "x: 5" becomes "x:5", with no blank left to
// part the name from its items.
inline constexpr std::string_view fixDataColon = "Drop the \":\" of the data name %s";

}  // namespace kelm::lsp_texts
