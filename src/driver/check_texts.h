/*
 * Holds the messages as a table built at compile time, with an English and a Russian form for each
 * Text. A caller picks the language, for instance with languageOf, gets a pattern from text or
 * meaningOf, and fills in its placeholders. Enumerators and table rows are tied by position, and
 * so are the error codes and their meanings, so a change to one side needs the same change on the
 * other; the static assertions stop the build when the checks on these ties fail.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/error_code.h"
#include "driver/bilingual_text.h"

// Every text of kelm-check and of the tools that share its warnings, in UTF-8, in English
// and in Russian: its own messages, the meanings of kelm's messages, the warnings and the
// hints. kelm's messages themselves are those of core/texts.h, shown in UTF-8. %s and %u
// are filled in with fillIn(), in the same order in both languages.
namespace kelm::check_texts {

enum class Language { english, russian };

// The language that a locale name asks for, such as "ru_RU.UTF-8", "ru-RU", "ru" or
// "en_US.UTF-8": Russian for the language code "ru", English for any other or none.
constexpr Language languageOf(std::string_view localeName) {
  // The comparison is case-sensitive, so "RU" gives English, as does an empty name. Past this test
  // the name has at least two characters.
  if (!localeName.starts_with("ru")) {
    return Language::english;
  }
  // The size test comes first so that localeName[2] is read only when there is a third character.
  // That character must be a separator: "ru_RU.UTF-8" is Russian, while a longer code such as
  // "rue" is English.
  return localeName.size() == 2 ||
                 std::string_view("_-.@").find(localeName[2]) != std::string_view::npos
             ? Language::russian
             : Language::english;
}

// The values double as positions in the table, so a new text needs its enumerator here and its row
// at the same place there. The number, kind and order of placeholders in a row are what callers
// must supply, so changing them means changing the calls as well.
enum class Text : std::size_t {
  usage,
  help,
  version,
  unknownOption,
  missingValue,
  unknownFormat,
  unknownWarning,
  // Unlike the four messages before it, this one has no placeholder.
  noSourceFile,
  // The last line of a file's check.
  noErrors,
  // The singular has its own text because "1 error" and "%u errors" differ in English; it has no
  // placeholder. Zero errors have noErrors, but there is no matching text for zero warnings.
  oneError,
  errors,
  oneWarning,
  warnings,
  // This and the next two take the report's name and end their own line, whereas the count texts
  // above carry no line end.
  staleReportRemoved,
  staleReportKept,
  staleReportOfAnother,
  // The meanings of kelm's console messages.
  cannotOpenFileMeaning,
  // The console meanings stay outside the block that follows, which meaningOf addresses by error
  // code.
  outOfMemoryMeaning,
  // The meanings of the error messages, in the order of the error codes.
  badCommandMeaning,
  // Nothing may be inserted or swapped within this block unless the error codes change alike:
  // meaningOf adds the code's number to badCommandMeaning, so number 1 lands here.
  missingLabelMeaning,
  badNumberMeaning,
  unknownDefinitionMeaning,
  badDataDescriptionMeaning,
  // Must remain the meaning of the last error code; a code added at the end needs its meaning
  // after this one, and the assertion below meaningOf moved on to it.
  segmentOverflowMeaning,
  // The warnings.
  jumpRange,
  // Takes the size as written, as text, since it does not fit in 16 bits, and then the resulting
  // size as a number.
  stackRange,
  // "!stackseg" has 9 characters and the 10th should be the blank. As the text says that reading
  // starts at the 11th, "!stackseg512" loses its 5 and is read from "12" on.
  stackNoBlank,
  // The resulting size of 0 is part of the wording, so nothing is filled in.
  stackNoNumber,
  // Belongs with stackSetBefore: this one gives the later value, which wins, and the other marks
  // the earlier place and takes no value.
  stackRepeated,
  stackSetBefore,
  // Takes two names in this order: the directive as it stands in the line, then the label that the
  // line defines instead.
  directiveInData,
  // Belongs with firstDefinedHere, which points to the first definition. The wording matches
  // AssembledSource::labels, where the newest definition becomes the winning one.
  duplicateLabel,
  firstDefinedHere,
  labelLikeRegister,
  labelLikeInstruction,
  // Takes the label and then the address. The label's offset in the data segment is used as a code
  // address, which is why the text names both. It belongs with dataLabelDefinedHere, which shows
  // the definition.
  jumpToData,
  dataLabelDefinedHere,
  // Both values are passed as text. For 300 (0x12C) the low byte is stored, so the second one is
  // 44.
  valueRange,
  // The count goes in as text because it exceeds 16 bits; the number of bytes really reserved
  // follows as a number.
  countRange,
  // The number goes in twice: for "? 5" the text says that the 5 is a byte of its own and that a
  // reservation is written ?5.
  reserveBlank,
  // Takes four values: the item as written, the part that is read, its value as a number, and the
  // letter that ended it. For "10hx" these are 10hx, 10h, 16 and h.
  numberSuffix,
  // The clash comes from the h suffix: "ah" is the digit a followed by h, so in data it means 10.
  registerAsNumber,
  // Belongs with endsegHere, which marks the directive itself; neither takes a value.
  afterEndseg,
  endsegHere,
  // Warns at the Ctrl-Z itself, while ctrlZBeforeLine explains an error on the line in front of
  // it.
  ctrlZ,
  // The colon, not the blank, ends a label, so in a line like "mov ax: 5" everything before the
  // colon would be the name.
  labelBlank,
  dataColon,
  // Takes the statement first and then the label that the line defines, which need not be the same
  // text.
  codeInData,
  // The hints on errors.
  nearestStatements,
  // Explains errors on a last line that looks right: without a line end it is read as if it stood
  // outside the sections.
  noFinalLineEnd,
  byteOrderMark,
  ctrlZBeforeLine,
  similarLabel,
  // Takes the jump's own name, which the hint shows in front of the word LABEL.
  jumpWithoutLabel,
  statementOutsideCode,
  commaInData,
  // Takes the number in its proper spelling, such as 1Fh for 0x1F.
  hexPrefix,
  // The symbols listing of --symbols.
  symbolsHeader,
  // The address is passed as text, so the caller chooses how it is written; the line numbers below
  // are passed as numbers.
  symbolData,
  symbolCode,
  symbolUndefined,
  symbolDefinition,
  // Stands in for symbolDefinition at the definition the jumps use, the one that
  // LabelDetail::winning points to.
  symbolWinningDefinition,
  // Takes the whole list of lines as a single text, so the caller joins the numbers beforehand.
  symbolUses,
  symbolUnused,
  // Not a text but the number of them, which sizes the table; it has to stay last.
  count
};

using Entry = BilingualText<Text>;

// clang-format off
inline constexpr std::array<Entry, static_cast<std::size_t>(Text::count)> table{{
{Text::usage,
 "Usage: kelm-check [OPTION]... NAME.asm...\n"
 "Try 'kelm-check --help' for more information.\n",
 "Запуск: kelm-check [КЛЮЧ]... ИМЯ.asm...\n"
 "Подробнее: kelm-check --help\n"},
{Text::help,
 "Usage: kelm-check [OPTION]... NAME.asm...\n"
 "Checks assembly sources with the cross-assembler kelm 2.0: assembles each one exactly\n"
 "as kelm does, writing the same files, then tells of its errors and of the traps that\n"
 "kelm passes over in silence, as NAME:LINE:COLUMN: error|warning|note: TEXT.\n"
 "\n"
 "  -l, /l             write the listing NAME.lst as well\n"
 "  --format=FORMAT    text (the default), json or sarif\n"
 "  --symbols          list every label: its section, address, definitions and uses\n"
 "  -Wno-NAME          leave out the warning NAME (-WNAME takes it back, -Wall all)\n"
 "  -Werror            count the warnings as errors for the exit status\n"
 "  --help             show this text and stop\n"
 "  --version          show the version and stop\n"
 "  --                 the arguments after it are file names\n"
 "\n"
 "Warnings: jump-range, stack-size, stack-repeated, directive-in-data, duplicate-label,\n"
 "label-name, jump-to-data, data-range, reserve-blank, number-suffix, register-as-number,\n"
 "after-endseg, ctrl-z, label-blank, data-colon, code-in-data.\n"
 "\n"
 "Exit status: 0 when no source has errors (nor warnings, with -Werror) and every file\n"
 "was written, 1 when one has or a file failed, 2 for a wrong command line.\n",
 "Запуск: kelm-check [КЛЮЧ]... ИМЯ.asm...\n"
 "Проверяет исходные тексты кросс-ассемблером kelm 2.0: транслирует каждый точно так же,\n"
 "как kelm, и пишет те же файлы, а затем сообщает о его ошибках и о ловушках, мимо которых\n"
 "kelm проходит молча, в виде ИМЯ:СТРОКА:СТОЛБЕЦ: error|warning|note: ТЕКСТ.\n"
 "\n"
 "  -l, /l             записать также листинг ИМЯ.lst\n"
 "  --format=ФОРМАТ    text (по умолчанию), json или sarif\n"
 "  --symbols          перечислить метки: секцию, адрес, определения и переходы к ним\n"
 "  -Wno-ИМЯ           не выдавать предупреждение ИМЯ (-WИМЯ возвращает, -Wall все)\n"
 "  -Werror            считать предупреждения ошибками для кода завершения\n"
 "  --help             показать этот текст и закончить\n"
 "  --version          показать версию и закончить\n"
 "  --                 дальше идут только имена файлов\n"
 "\n"
 "Предупреждения: jump-range, stack-size, stack-repeated, directive-in-data,\n"
 "duplicate-label, label-name, jump-to-data, data-range, reserve-blank, number-suffix,\n"
 "register-as-number, after-endseg, ctrl-z, label-blank, data-colon, code-in-data.\n"
 "\n"
 "Код завершения: 0, если ни в одном тексте нет ошибок (и предупреждений, с -Werror) и\n"
 "все файлы записаны; 1, если они есть или файл не записан; 2 при неверной командной\n"
 "строке.\n"},
{Text::version,
 "kelm-check (kelm) 2.0\n",
 "kelm-check (kelm) 2.0\n"},
{Text::unknownOption,
 "kelm-check: unknown option '%s'\n",
 "kelm-check: неизвестный ключ «%s»\n"},
{Text::missingValue,
 "kelm-check: the option '%s' needs a value\n",
 "kelm-check: ключу «%s» нужно значение\n"},
{Text::unknownFormat,
 "kelm-check: unknown format '%s' (text, json or sarif)\n",
 "kelm-check: неизвестный формат «%s» (text, json или sarif)\n"},
{Text::unknownWarning,
 "kelm-check: unknown warning '%s'\n",
 "kelm-check: неизвестное предупреждение «%s»\n"},
{Text::noSourceFile,
 "kelm-check: no source file given\n",
 "kelm-check: не задан исходный файл\n"},
{Text::noErrors,
 "no errors",
 "ошибок нет"},
{Text::oneError,
 "1 error",
 "ошибок: 1"},
{Text::errors,
 "%u errors",
 "ошибок: %u"},
{Text::oneWarning,
 "1 warning",
 "предупреждений: 1"},
{Text::warnings,
 "%u warnings",
 "предупреждений: %u"},
{Text::staleReportRemoved,
 "%s: removed, the report of an earlier run (the source has no errors now)\n",
 "%s: удалён, это отчёт прошлого запуска (теперь в тексте нет ошибок)\n"},
{Text::staleReportKept,
 "%s: the report of an earlier run cannot be removed\n",
 "%s: отчёт прошлого запуска не удаётся удалить\n"},
{Text::staleReportOfAnother,
 "%s: kept, the report of an earlier run is another user's file in a shared directory\n",
 "%s: оставлен, отчёт прошлого запуска — файл другого пользователя в общем каталоге\n"},
{Text::cannotOpenFileMeaning,
 "cannot open the file",
 "файл не открывается"},
{Text::outOfMemoryMeaning,
 "not enough memory for the assembly",
 "для трансляции не хватило памяти"},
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
 "в строке данных нет пробела после имени"},
{Text::segmentOverflowMeaning,
 "segment overflow",
 "сегмент длиннее 65535 байт"},
{Text::jumpRange,
 "the jump to '%s' is %s bytes long, but a jump reaches -128 to 127: it lands at code "
 "address %u",
 "переход к «%s» длиной %s байт, а переход достаёт только от -128 до 127: он попадёт на "
 "адрес кода %u"},
{Text::stackRange,
 "the stack size %s does not fit in 16 bits: the stack is %u bytes",
 "размер стека %s не умещается в 16 бит: стек будет %u байт"},
{Text::stackNoBlank,
 "no blank after '!stackseg': the size is read from the 11th character on, and the stack "
 "is %u bytes",
 "после «!stackseg» нет пробела: размер читается с 11-го символа, и стек будет %u байт"},
{Text::stackNoNumber,
 "'!stackseg' without a number: the stack is 0 bytes",
 "«!stackseg» без числа: стек будет 0 байт"},
{Text::stackRepeated,
 "the stack size is set again: this later value, %u bytes, wins",
 "размер стека задан ещё раз: действует это, последнее, значение, %u байт"},
{Text::stackSetBefore,
 "the stack size was set here before",
 "здесь размер стека был задан раньше"},
{Text::directiveInData,
 "'%s' inside a data section is no directive but a data line: it defines the label '%s'",
 "«%s» внутри секции данных не директива, а строка данных: она определяет метку «%s»"},
{Text::duplicateLabel,
 "the label '%s' is defined again: the jumps to it go to this later definition",
 "метка «%s» определена ещё раз: переходы к ней идут на это, последнее, определение"},
{Text::firstDefinedHere,
 "'%s' was first defined here",
 "здесь «%s» определена впервые"},
{Text::labelLikeRegister,
 "the label '%s' has the name of a register",
 "метка «%s» названа как регистр"},
{Text::labelLikeInstruction,
 "the label '%s' has the name of an instruction",
 "метка «%s» названа как команда"},
{Text::jumpToData,
 "'%s' is a data label: the jump lands at code address %u, the label's address in the data "
 "segment",
 "«%s» — метка данных: переход попадёт на адрес кода %u, адрес метки в сегменте данных"},
{Text::dataLabelDefinedHere,
 "'%s' is defined here, in a data section",
 "«%s» определена здесь, в секции данных"},
{Text::valueRange,
 "%s does not fit in a byte: the byte stored is %s",
 "%s не умещается в байт: записан байт %s"},
{Text::countRange,
 "the count %s does not fit in 16 bits: %u bytes are reserved",
 "число %s не умещается в 16 бит: резервируется %u байт"},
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
 "переход называет метку, к которой он идёт: «%s МЕТКА»"},
{Text::statementOutsideCode,
 "a statement stands in a code section: is '!codeseg' missing before it?",
 "команды стоят в секции кода: не пропущен ли перед ней «!codeseg»?"},
{Text::commaInData,
 "data items are separated by blanks, not by commas",
 "элементы данных разделяются пробелами, а не запятыми"},
{Text::hexPrefix,
 "a hexadecimal number is written with the letter h behind it: %s",
 "шестнадцатеричное число пишется с буквой h в конце: %s"},
{Text::symbolsHeader,
 "%s: labels\n",
 "%s: метки\n"},
{Text::symbolData,
 "  %s: data, address %s\n",
 "  %s: данные, адрес %s\n"},
{Text::symbolCode,
 "  %s: code, address %s\n",
 "  %s: код, адрес %s\n"},
{Text::symbolUndefined,
 "  %s: defined nowhere\n",
 "  %s: нигде не определена\n"},
{Text::symbolDefinition,
 "    defined at line %u\n",
 "    определена в строке %u\n"},
{Text::symbolWinningDefinition,
 "    defined at line %u (the jumps use this one)\n",
 "    определена в строке %u (переходы идут сюда)\n"},
{Text::symbolUses,
 "    jumps from the lines: %s\n",
 "    переходы из строк: %s\n"},
{Text::symbolUnused,
 "    no jump to it\n",
 "    переходов к ней нет\n"},
}};
// clang-format on

static_assert(listsEveryTextInOrder(table),
              "the table lists every text once, in the order of Text");

// The result may still hold %s or %u, so a pattern with placeholders has to go through fillIn
// before it is shown.
constexpr std::string_view text(Text id, Language language) {
  return textOf(table, id, language == Language::russian);
}

// The meaning of an error code's message.
constexpr std::string_view meaningOf(ErrorCode code, Language language) {
  // A code's number is its distance from badCommandMeaning: number 2 gives badNumberMeaning. The
  // sum is not checked against the end of the block, so the code must be one of the declared ones.
  return text(static_cast<Text>(static_cast<std::size_t>(Text::badCommandMeaning) +
                                static_cast<std::size_t>(code)),
              language);
}
// Compares just the ends of the two ranges, so adding a code or a meaning on one side stops the
// build, but the order in between has to be kept by hand.
static_assert(static_cast<std::size_t>(Text::badCommandMeaning) +
                      static_cast<std::size_t>(kLastErrorCode) ==
                  static_cast<std::size_t>(Text::segmentOverflowMeaning),
              "every error code has its meaning");

}  // namespace kelm::check_texts
