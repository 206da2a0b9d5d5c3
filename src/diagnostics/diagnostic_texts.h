/*
 * Holds each message as an id with an English and a Russian wording, and finds the wording at
 * compile time. A caller names a text by its id: text() gives the raw pattern, meaningOf() gets
 * there from an error code by arithmetic on the ids, and sayText() also fills in the values. All
 * this rests on order: the ids, the table's rows and the error codes must run in step, and the
 * static_asserts stop the build when the table or the last error code does not fit.
 */
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/error_code.h"
#include "diagnostics/bilingual_text.h"

// The texts that every front end tells of a source, in UTF-8, in English and in Russian: the
// meanings of kelm's messages, the warnings and the hints. kelm-check, kelm-lsp and the page
// share them; each program's own texts are beside it (check/check_texts.h,
// lsp/features/lsp_texts.h). kelm's messages themselves are those of core/texts.h, shown in
// UTF-8. %s and %u are filled in with fillInCounted(), in the same order in both languages,
// and a {form|form} agrees with the number before it.
namespace kelm::diagnostic_texts {

// A new text needs its id here and its row at the same place in the table. The values belong to a
// text by position only, so whoever calls sayText() must pass them in the order of the pattern's
// %s and %u.
enum class Text : std::size_t {
  // The meanings of the error messages, in the order of the error codes.
  badCommandMeaning,
  missingLabelMeaning,
  badNumberMeaning,
  unknownDefinitionMeaning,
  badDataDescriptionMeaning,
  // The last of the meanings: the block up to here must stay unbroken, because meaningOf() counts
  // from badCommandMeaning into it.
  segmentOverflowMeaning,
  // The warnings.
  jumpRange,
  // Takes the size as written, then the size that results; {byte|bytes} agrees with the second,
  // the nearest number before it.
  stackRange,
  // The directive's name has 9 characters and the blank is the 10th, so in "!stackseg100" the 1
  // takes the blank's place and the size is read from "00".
  stackNoBlank,
  stackNoNumber,
  stackRepeated,
  // Speaks of the earlier line, while stackRepeated speaks of the later one whose value wins.
  stackSetBefore,
  // Takes the directive as written, then the label that the line defines.
  directiveInData,
  duplicateLabel,
  // Speaks of the first definition, while duplicateLabel speaks of the later one that the jumps go
  // to.
  firstDefinedHere,
  labelLikeRegister,
  labelLikeInstruction,
  jumpToData,
  dataLabelDefinedHere,
  valueRange,
  // The forms hold the verb too: 1 gives "1 byte is reserved", 5 gives "5 bytes are reserved".
  countRange,
  // Takes the same item twice: for "? 4" it is 4 both times, and the advice reads "?4".
  reserveBlank,
  // Uses all four values that sayText() passes on: the item as written, the part that is read, its
  // value and the suffix letter. A text with a fifth would need sayText() extended.
  numberSuffix,
  // Takes the item and its value: "ah" is read as 0ah, so the number is 10.
  registerAsNumber,
  afterEndseg,
  endsegHere,
  ctrlZ,
  labelBlank,
  dataColon,
  codeInData,
  // The hints on errors.
  nearestStatements,
  // Given for a line outside the sections only when neither a byte-order mark nor a Ctrl-Z
  // explains the error.
  noFinalLineEnd,
  // Tested before the other causes of a bad command or an unknown definition; its note covers the
  // line's first three bytes.
  byteOrderMark,
  // Tested before noFinalLineEnd, since a line cut off by a Ctrl-Z has no line end either and
  // would get the wrong advice.
  ctrlZBeforeLine,
  // One error gets at most three of these. The allowed edit distance is a third of the name's
  // length, kept between 1 and 2: a 5-letter name allows 1, a 6-letter name 2.
  similarLabel,
  // Takes the bare mnemonic, which matches a row of the jump table once that row's last character
  // is cut off.
  jumpWithoutLabel,
  // Given only when the line would be a known instruction or jump, so that other stray text gets
  // no such advice.
  statementOutsideCode,
  // Looked for before the binary and hexadecimal forms, so "0x10,0x20" is told of its comma.
  commaInData,
  // Takes the number already rewritten: 0x10 becomes 10h, and 0xff becomes 0ffh, with a 0 put
  // before a leading letter.
  hexPrefix,
  // Takes the number already rewritten: 0b101 and 101b both become 101n, and a minus sign is kept.
  binaryNumber,
  // Serves code and data sections alike, and is tested before the section's other hints on
  // misplaced directives.
  stackInSection,
  // Given for "!codeseg" in a code section and "!dataseg" in a data section, each alone in its
  // statement or line.
  sectionOpen,
  // The note points at the text behind the directive: for "!endseg x" at the x.
  directiveNotAlone,
  // Takes the directive and the number of its line. The note lies on that earlier line, not on the
  // line with the error.
  directiveAfterByteOrderMark,
  // Takes the same values as directiveAfterByteOrderMark and is chosen when the directive's line
  // does not begin with the mark.
  directiveNotOpened,
  // Takes the first operand that is a number or a data label. It can follow nearestStatements on
  // the same error.
  noImmediate,
  // Takes the call's target twice, once for the rejected call and once for the jump proposed
  // instead.
  callLabel,
  // Takes the text that is read as the size, then the number made of it. In "x !stackseg 100" the
  // 11th character is the g, so the text is "g 100".
  stackTextBefore,
  // Takes a code point with its name, such as "U+00A0 NO-BREAK SPACE". This note replaces the
  // error's other notes.
  blankLookalike,
  // Takes the same name three times. It is not given for a line that holds a ":".
  dataNameAlone,
  // No text but the number of texts, which sizes the table, so it must stay last.
  count
};

using Entry = BilingualText<Text>;

// clang-format off
inline constexpr std::array<Entry, static_cast<std::size_t>(Text::count)> table{{
{Text::badCommandMeaning,
 "bad command",
 "такой команды нет в таблице"},
{Text::missingLabelMeaning,
 "missing label",
 "метка нигде не определена"},
{Text::badNumberMeaning,
 "bad number",
 "это не число"},
{Text::unknownDefinitionMeaning,
 "unknown definition",
 "строка вне секций не является директивой"},
{Text::badDataDescriptionMeaning,
 "bad data description",
 "в строке данных после имени нет элементов"},
{Text::segmentOverflowMeaning,
 "segment overflow",
 "сегмент длиннее 65535 байт"},
{Text::jumpRange,
 "the jump to '%s' is %s {byte|bytes} long, but a jump reaches -128 to 127: it lands at "
 "code address %u",
 "переход к «%s» длиной %s {байт|байта|байт}, а переход достаёт только от -128 до 127: он "
 "попадёт на адрес кода %u"},
{Text::stackRange,
 "the stack size %s does not fit in 16 bits: the stack is %u {byte|bytes}",
 "размер стека %s не умещается в 16 бит: стек будет %u {байт|байта|байт}"},
{Text::stackNoBlank,
 "no blank after '!stackseg': the size is read from the 11th character on, and the stack "
 "is %u {byte|bytes}",
 "после «!stackseg» нет пробела: размер читается с 11-го символа, и стек будет %u "
 "{байт|байта|байт}"},
{Text::stackNoNumber,
 "'!stackseg' without a number: the stack is 0 bytes",
 "«!stackseg» без числа: стек будет 0 байт"},
{Text::stackRepeated,
 "the stack size is set again: this later value, %u {byte|bytes}, wins",
 "размер стека задан ещё раз: действует последнее значение — %u {байт|байта|байт}"},
{Text::stackSetBefore,
 "the stack size was set here before",
 "здесь размер стека был задан раньше"},
{Text::directiveInData,
 "'%s' inside a data section is no directive but a data line: it defines the label '%s'",
 "«%s» внутри секции данных не директива, а строка данных: она определяет метку «%s»"},
{Text::duplicateLabel,
 "the label '%s' is defined again: the jumps to it go to this later definition",
 "метка «%s» определена повторно: переходы к ней ведут сюда, к последнему определению"},
{Text::firstDefinedHere,
 "'%s' was first defined here",
 "здесь метка «%s» определена впервые"},
{Text::labelLikeRegister,
 "the label '%s' has the name of a register",
 "метка «%s» названа так же, как регистр"},
{Text::labelLikeInstruction,
 "the label '%s' has the name of an instruction",
 "метка «%s» названа так же, как команда"},
{Text::jumpToData,
 "'%s' is a data label: the jump lands at code address %u, the label's address in the data "
 "segment",
 "«%s» — метка данных: переход попадёт на адрес кода %u, то есть на её адрес в сегменте "
 "данных"},
{Text::dataLabelDefinedHere,
 "'%s' is defined here, in a data section",
 "«%s» определена здесь, в секции данных"},
{Text::valueRange,
 "%s does not fit in a byte: the byte stored is %s",
 "%s не умещается в байт: записан байт %s"},
{Text::countRange,
 "the count %s does not fit in 16 bits: %u {byte is|bytes are} reserved",
 "число %s не умещается в 16 бит: резервируется %u {байт|байта|байт}"},
{Text::reserveBlank,
 "'?' followed by a blank reserves nothing, and the %s after it is a byte of its own "
 "(a reservation is written ?%s)",
 "«?» с пробелом после него ничего не резервирует, а %s за ним — отдельный байт "
 "(резервирование пишется слитно: ?%s)"},
{Text::numberSuffix,
 "'%s' is read as %s, which is %u: the text after the letter '%s' is ignored",
 "«%s» читается как %s, то есть %u: текст после буквы «%s» отбрасывается"},
{Text::registerAsNumber,
 "'%s' in data is the hexadecimal number %u, not the register",
 "«%s» в данных — шестнадцатеричное число %u, а не регистр"},
{Text::afterEndseg,
 "the lines after '!endseg' are neither assembled nor checked",
 "строки после «!endseg» не транслируются и не проверяются"},
{Text::endsegHere,
 "the source ends here",
 "здесь текст заканчивается"},
{Text::ctrlZ,
 "a Ctrl-Z ends the file here: the text after it is neither assembled nor listed",
 "Ctrl-Z здесь заканчивает файл: текст после него не транслируется и не попадает в "
 "листинг"},
{Text::labelBlank,
 "the label '%s' holds a blank: a ':' ends a label, so this line holds no statement",
 "метка «%s» содержит пробел: двоеточие заканчивает метку, и команды в строке нет"},
{Text::dataColon,
 "the data label '%s' holds a ':', and the number after it is part of the name: data "
 "labels are written without ':'",
 "метка данных «%s» содержит двоеточие, и число за ним вошло в имя: метки данных пишутся "
 "без двоеточия"},
{Text::codeInData,
 "'%s' is a statement, but this is a data section: the line defines the label '%s' "
 "(is '!codeseg' missing?)",
 "«%s» — команда, но это секция данных: строка определяет метку «%s» (не пропущен ли "
 "«!codeseg»?)"},
{Text::nearestStatements,
 "the table has: %s",
 "в таблице есть: %s"},
{Text::noFinalLineEnd,
 "the file's last line has no line end, so kelm reads it outside the sections: end it "
 "with a line end",
 "у последней строки файла нет конца строки, поэтому kelm читает её вне секций: "
 "закончите её переводом строки"},
{Text::byteOrderMark,
 "the line begins with a byte-order mark (the bytes EF BB BF), which kelm reads as text: "
 "save the file without it",
 "строка начинается с метки порядка байтов (байты EF BB BF), которую kelm читает как "
 "текст: сохраните файл без неё"},
{Text::ctrlZBeforeLine,
 "a Ctrl-Z behind this line ends the file, so this line is the last one and has no line end",
 "Ctrl-Z за этой строкой заканчивает файл, поэтому она последняя и без конца строки"},
{Text::similarLabel,
 "did you mean '%s'?",
 "может быть, имелась в виду «%s»?"},
{Text::jumpWithoutLabel,
 "a jump names the label it goes to: '%s LABEL'",
 "в переходе указывается метка, к которой он ведёт: «%s МЕТКА»"},
{Text::statementOutsideCode,
 "statements belong in a code section: is '!codeseg' missing before this line?",
 "команды пишутся в секции кода: не пропущена ли перед этой строкой директива «!codeseg»?"},
{Text::commaInData,
 "data items are separated by blanks, not by commas",
 "элементы данных разделяются пробелами, а не запятыми"},
{Text::hexPrefix,
 "a hexadecimal number is written with the letter h behind it: %s",
 "шестнадцатеричное число пишется с буквой h в конце: %s"},
{Text::binaryNumber,
 "a binary number is written with the letter n behind it: %s",
 "двоичное число пишется с буквой n в конце: %s"},
{Text::stackInSection,
 "'!stackseg' is a directive only before the first section; inside a section it is read "
 "as one of the section's lines: move this line above the first '!dataseg' or '!codeseg'",
 "«!stackseg» действует как директива только до первой секции, а внутри секции такая "
 "строка читается как обычная строка секции: перенесите её выше первой директивы "
 "«!dataseg» или «!codeseg»"},
{Text::sectionOpen,
 "this section is open already, so '%s' here opens nothing and is read as one of its "
 "lines: delete this line",
 "эта секция уже открыта, поэтому «%s» здесь ничего не открывает и читается как её обычная "
 "строка: удалите эту строку"},
{Text::directiveNotAlone,
 "'%s' must stand alone on its line: with text after it the line is no directive; move "
 "the text to a line of its own or delete it",
 "директива «%s» должна стоять в строке одна: с текстом после неё строка уже не директива; "
 "перенесите этот текст на отдельную строку или удалите его"},
{Text::directiveAfterByteOrderMark,
 "the '%s' of line %u opens no section, for the byte-order mark before it: this line lies "
 "outside the sections; save the file without the mark",
 "директива «%s» в строке %u не открывает секцию из-за метки порядка байтов перед ней, "
 "поэтому эта строка оказалась вне секций: сохраните файл без метки"},
{Text::directiveNotOpened,
 "the '%s' of line %u opens no section, since it does not stand alone on its line: this "
 "line lies outside the sections",
 "директива «%s» в строке %u не открывает секцию: она стоит в строке не одна, и эта строка "
 "оказалась вне секций"},
{Text::noImmediate,
 "'%s' cannot be an operand: the processor has no immediate operands, and the statements "
 "of the table name registers only. Numbers are written in a data section; a value is read "
 "from memory with 'mov ax,[bx]', 'mov bx,[ax]', 'mov fx,[ax]' or 'mov fx,[bx]', or copied "
 "from another register, as 'mov ax,ia' does",
 "«%s» не может быть операндом: у процессора нет непосредственных операндов, и команды "
 "таблицы называют только регистры. Числа записываются в секции данных; значение "
 "читается из памяти командами «mov ax,[bx]», «mov bx,[ax]», «mov fx,[ax]» или "
 "«mov fx,[bx]» либо копируется из другого регистра, как в «mov ax,ia»"},
{Text::callLabel,
 "the table's only call is 'call ia', which names no label: 'call %s' is no statement; a "
 "label is reached with a jump, as 'jmp %s'",
 "единственный вызов в таблице — «call ia», и метки он не называет: «call %s» — не "
 "команда; к метке ведёт переход, например «jmp %s»"},
{Text::stackTextBefore,
 "'!stackseg' must begin its line: the size is read from the 11th character of the line "
 "on, here '%s', so the stack is %u {byte|bytes}; delete the text before '!stackseg'",
 "директива «!stackseg» должна стоять в начале строки: размер читается с 11-го символа "
 "строки, здесь это «%s», и стек будет %u {байт|байта|байт}; удалите текст перед "
 "«!stackseg»"},
{Text::blankLookalike,
 "this character is %s, which looks like a blank but is none: type an ordinary blank in "
 "its place",
 "здесь стоит символ %s: он похож на пробел, но пробелом не является; наберите на его месте "
 "обычный пробел"},
{Text::dataNameAlone,
 "'%s' alone defines nothing: a data line gives a name and at least one item after it, "
 "such as '%s 0' (one byte) or '%s ?10' (ten bytes reserved)",
 "одно имя «%s» ничего не определяет: в строке данных за именем должен идти хотя бы один "
 "элемент, например «%s 0» (один байт) или «%s ?10» (резерв из десяти байтов)"},
}};
// clang-format on

static_assert(listsEveryTextInOrder(table),
              "the table lists every text once, in the order of Text");

// Gives the pattern with its %s, %u and {form|form} still in it; sayText() fills them in.
constexpr std::string_view text(Text id, Language language) {
  return textOf(table, id, language);
}

// The meaning of an error code's message.
constexpr std::string_view meaningOf(ErrorCode code, Language language) {
  // Error code 0 gives badCommandMeaning and code 5 gives segmentOverflowMeaning. A larger value
  // would run on into the warnings' texts.
  return text(static_cast<Text>(static_cast<std::size_t>(Text::badCommandMeaning) +
                                static_cast<std::size_t>(code)),
              language);
}
// The six meanings stand at 0 to 5, so the last error code must be 5. A new last code breaks the
// build here until its meaning is added after segmentOverflowMeaning and named in this check.
static_assert(static_cast<std::size_t>(Text::badCommandMeaning) +
                      static_cast<std::size_t>(kLastErrorCode) ==
                  static_cast<std::size_t>(Text::segmentOverflowMeaning),
              "every error code has its meaning");

// The text `id` in `language` with up to four values filled in, each of which may be the
// source's text and is shown in UTF-8 (see shownText()).
std::string sayText(Text id, Language language, std::initializer_list<std::string_view> values);

}  // namespace kelm::diagnostic_texts
