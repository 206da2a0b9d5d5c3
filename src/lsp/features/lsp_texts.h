/*
 * Keeps the server's messages as a compile-time table of English and Russian pairs, looked up by a
 * Text value. text() picks the wording for a Language and hands it back with its placeholders
 * still in it, so the caller fills them afterwards. The enum and the table lean on each other's
 * order: Text::count sizes the array, and the static_assert stops the build when the two disagree.
 * Some texts are fragments meant to fill a %s of another, so their leading blanks, commas and
 * Russian case endings belong to them.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "diagnostics/bilingual_text.h"

// Every text of kelm-lsp, in UTF-8, in English and in Russian, in the language of the
// client's locale or else of the environment. kelm's own messages are those of core/texts.h,
// shown in UTF-8, with the meanings of diagnostics/diagnostic_texts.h. %s and %u are filled in
// with fillIn(), in the same order in both languages; a text with forms that agree with a
// number ({form|form}) with fillInCounted().
namespace kelm::lsp_texts {

// Names, the same in every language.
inline constexpr std::string_view serverName = "kelm-lsp";
inline constexpr std::string_view diagnosticSource = "kelm";

// A new text goes before count, and its table entry at the same place in the order. Adding only
// one of the two does not compile.
enum class Text : std::size_t {
  usage,
  // Protocol errors.
  parseError,
  // The input was JSON here, but not a request; parseError is for input that is no JSON at all.
  invalidRequest,
  badHeader,
  // The %u here and in tooDeep is the limit that was passed, not the size or depth of the message.
  tooLarge,
  tooDeep,
  unknownMethod,
  // This text and the next two belong to messages that come at the wrong time: before
  // initialization, on a second one, and after shutdown has begun.
  notInitialized,
  initializedTwice,
  shutDown,
  invalidParams,
  // Takes the refused text, then the lowest and the highest value. The bounds are %s, not %u, so a
  // negative bound can be shown.
  notAnInteger,
  unknownDocument,
  outOfMemory,
  // Written to standard error when the input ends inside a message, and when memory runs
  // out (the server then stops).
  inputCut,
  // Has no placeholder, and must stay so: the program hands the text over as its last words before
  // anything else runs, and filling one in would need memory just when there is none.
  memoryRanOut,
  // Diagnostics.
  errorMessage,
  // A proper character that code page 866 lacks, named by the %s. malformedByte names nothing,
  // since such a byte is no character.
  unmappedCharacter,
  malformedByte,
  // Hover.
  hoverCode,
  hoverData,
  // Its last %s follows the opcode without a separator, so what fills it must bring its own, as
  // hoverOperand does with its leading comma, or be empty.
  hoverStatement,
  hoverOperand,
  hoverSharing,
  hoverSharingNone,
  // Six strings in a fixed order: label, target address, where it lands, the displacement in two
  // forms, and the verdict on its range. The landsOn texts and inRange or outOfRange are worded to
  // fit in here.
  hoverJump,
  hoverJumpMissing,
  // The Russian is in the accusative, to follow "попадает на" in hoverJump; it would read wrongly
  // on its own.
  landsOnLine,
  landsOnEnd,
  landsOnData,
  inRange,
  // A displacement is one signed byte. For example, 130 is 0x82, and that byte alone reads back as
  // -126, so the jump would go backwards.
  outOfRange,
  hoverLabel,
  // The Russian names of the two sections are genitives that follow the word "секция" in
  // hoverLabel and hoverDefinition. dataSymbols and codeSymbols are the whole phrases, for use on
  // their own.
  dataSection,
  codeSection,
  hoverDefinition,
  // Fills the last %s of hoverDefinition, hence the leading blank; the other definitions of the
  // label need an empty string there.
  winningMark,
  // The number stands behind a colon so that no word has to agree with it, unlike moreBytes, which
  // needs the counted forms.
  hoverUses,
  // Inlay hints and symbols.
  moreBytes,
  dataSymbols,
  codeSymbols,
  // Rename.
  notALabel,
  badName,
  // Shows the name in its matched form, so it can differ in case or blanks from what the user
  // typed; badName shows the name as typed.
  nameTaken,
  // Completion.
  statementDetail,
  jumpDetail,
  directiveDetail,
  labelDetail,
  // Quick fixes.
  fixFinalLineEnd,
  fixStackSegBlank,
  // With a count of 5 the title ends in "?5", the spelling the fix leaves in the source.
  fixReservationBlank,
  fixDataColon,
  // Not a text: being last, its value is the number of texts. It must never be passed to text().
  count
};

using Entry = BilingualText<Text>;

// clang-format off
inline constexpr std::array<Entry, static_cast<std::size_t>(Text::count)> table{{
{Text::usage,
 "kelm-lsp: the language server of the cross-assembler kelm 2.0.\n"
 "Usage: kelm-lsp\n"
 "An editor starts it and speaks the Language Server Protocol with it on standard input\n"
 "and output; it takes no arguments.\n",
 "kelm-lsp: языковой сервер кросс-ассемблера kelm 2.0.\n"
 "Запуск: kelm-lsp\n"
 "Его запускает редактор и говорит с ним по протоколу Language Server Protocol через\n"
 "стандартные ввод и вывод; аргументов он не принимает.\n"},
{Text::parseError,
 "the message is not valid JSON",
 "сообщение не является правильным JSON"},
{Text::invalidRequest,
 "the message is no JSON-RPC 2.0 request",
 "сообщение не является запросом JSON-RPC 2.0"},
{Text::badHeader,
 "a message header without a valid Content-Length",
 "заголовок сообщения без правильного Content-Length"},
{Text::tooLarge,
 "a message longer than %u bytes was skipped",
 "пропущено сообщение длиннее %u байт"},
{Text::tooDeep,
 "a message nested deeper than %u levels was skipped",
 "пропущено сообщение с вложенностью глубже %u уровней"},
{Text::unknownMethod,
 "unknown method: %s",
 "неизвестный метод: %s"},
{Text::notInitialized,
 "the server is not initialized yet",
 "сервер ещё не инициализирован"},
{Text::initializedTwice,
 "the server is already initialized",
 "сервер уже инициализирован"},
{Text::shutDown,
 "the server is shutting down",
 "сервер завершает работу"},
{Text::invalidParams,
 "invalid parameters: %s",
 "неверные параметры: %s"},
{Text::notAnInteger,
 "\"%s\" is not an integer from %s to %s",
 "«%s» — не целое число от %s до %s"},
{Text::unknownDocument,
 "the document is not open: %s",
 "документ не открыт: %s"},
{Text::outOfMemory,
 "not enough memory for the request",
 "недостаточно памяти для запроса"},
{Text::inputCut,
 "kelm-lsp: the input ended inside a message\n",
 "kelm-lsp: ввод оборвался посреди сообщения\n"},
{Text::memoryRanOut,
 "kelm-lsp: not enough memory\n",
 "kelm-lsp: недостаточно памяти\n"},
{Text::errorMessage,
 "%s (%s)",
 "%s (%s)"},
{Text::unmappedCharacter,
 "%s is not in code page 866: kelm reads \"?\" in its place",
 "символа %s нет в кодовой странице 866: kelm читает вместо него «?»"},
{Text::malformedByte,
 "a byte that is not UTF-8: kelm reads \"?\" in its place",
 "байт, не входящий в UTF-8: kelm читает вместо него «?»"},
{Text::hoverCode,
 "line %u: code address %s, bytes %s",
 "строка %u: адрес в коде %s, байты %s"},
{Text::hoverData,
 "line %u: data address %s, values %s",
 "строка %u: адрес в данных %s, значения %s"},
{Text::hoverStatement,
 "`%s`: opcode %s%s",
 "`%s`: код операции %s%s"},
{Text::hoverOperand,
 ", operand %s",
 ", операнд %s"},
{Text::hoverSharing,
 "opcode %s is also: %s",
 "тот же код операции %s у команд: %s"},
{Text::hoverSharingNone,
 "no other statement has opcode %s",
 "кода операции %s больше нет ни у одной команды"},
{Text::hoverJump,
 "jump to %s: target address %s, lands on %s; displacement %s (%s), %s",
 "переход к %s: адрес назначения %s, попадает на %s; смещение %s (%s), %s"},
{Text::hoverJumpMissing,
 "jump to %s: the label is defined nowhere (kelm's error \"%s\")",
 "переход к %s: метка нигде не определена (ошибка kelm «%s»)"},
{Text::landsOnLine,
 "line %u",
 "строку %u"},
{Text::landsOnEnd,
 "the end of the code",
 "конец кода"},
{Text::landsOnData,
 "a data label's address",
 "адрес метки данных"},
{Text::inRange,
 "in range",
 "в пределах"},
{Text::outOfRange,
 "out of range (-128..127): the image keeps its low byte only",
 "вне пределов (-128..127): в образ попадает только его младший байт"},
{Text::hoverLabel,
 "label %s in the %s section, address %s",
 "метка %s в секции %s, адрес %s"},
{Text::dataSection,
 "data",
 "данных"},
{Text::codeSection,
 "code",
 "кода"},
{Text::hoverDefinition,
 "- line %u: %s section, address %s%s",
 "- строка %u: секция %s, адрес %s%s"},
{Text::winningMark,
 " (jumps go here)",
 " (переходы идут сюда)"},
{Text::hoverUses,
 "jumps naming it: %u",
 "переходов к ней: %u"},
{Text::moreBytes,
 " ... (%u {byte|bytes})",
 " ... (%u {байт|байта|байт})"},
{Text::dataSymbols,
 "data section",
 "секция данных"},
{Text::codeSymbols,
 "code section",
 "секция кода"},
{Text::notALabel,
 "there is no label here",
 "здесь нет метки"},
{Text::badName,
 "\"%s\" cannot be a label's name: it must be one word without \";\" or \":\", in "
 "characters of code page 866",
 "«%s» не может быть именем метки: имя — одно слово без «;» и «:» из символов кодовой "
 "страницы 866"},
{Text::nameTaken,
 "a label \"%s\" exists already",
 "метка «%s» уже есть"},
{Text::statementDetail,
 "bytes %s",
 "байты %s"},
{Text::jumpDetail,
 "jump, opcode %s",
 "переход, код операции %s"},
{Text::directiveDetail,
 "directive",
 "директива"},
{Text::labelDetail,
 "code label, address %s",
 "метка кода, адрес %s"},
{Text::fixFinalLineEnd,
 "Add the line end the last line lacks",
 "Добавить конец строки, которого нет у последней строки"},
{Text::fixStackSegBlank,
 "Put a blank between !stackseg and its number",
 "Поставить пробел между !stackseg и его числом"},
{Text::fixReservationBlank,
 "Join \"?\" and its count: ?%s",
 "Слить «?» с его числом: ?%s"},
{Text::fixDataColon,
 "Drop the \":\" of the data name %s",
 "Убрать «:» из имени данных %s"},
}};
// clang-format on

static_assert(listsEveryTextInOrder(table),
              "the table lists every text once, in the order of Text");

// The view points into the constant table, so it stays valid for the whole run and getting it
// allocates nothing.
constexpr std::string_view text(Text id, Language language) {
  return textOf(table, id, language);
}

}  // namespace kelm::lsp_texts
