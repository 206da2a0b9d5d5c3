#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "diagnostics/bilingual_text.h"

// Every text of kelm-check's own, in UTF-8, in English and in Russian: its command line, the
// last line of a file's check, the meanings of kelm's console messages and the labels of
// --symbols. What it tells of a source is diagnostics/diagnostic_texts.h, which kelm-lsp and
// the page share. %s and %u are filled in with fillInCounted(), in the same order in both
// languages, and a {form|form} agrees with the number before it.
namespace kelm::check_texts {

enum class Text : std::size_t {
  usage,
  help,
  version,
  unknownOption,
  missingValue,
  unknownFormat,
  unknownWarning,
  noSourceFile,
  // The last line of a file's check.
  noErrors,
  errors,
  warnings,
  staleReportRemoved,
  staleReportKept,
  staleReportOfAnother,
  // The meanings of kelm's console messages.
  cannotOpenFileMeaning,
  outOfMemoryMeaning,
  // The symbols listing of --symbols.
  symbolsHeader,
  symbolData,
  symbolCode,
  symbolUndefined,
  symbolDefinition,
  symbolWinningDefinition,
  symbolUses,
  symbolUnused,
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
{Text::errors,
 "%u {error|errors}",
 "%u {ошибка|ошибки|ошибок}"},
{Text::warnings,
 "%u {warning|warnings}",
 "%u {предупреждение|предупреждения|предупреждений}"},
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
 "не удаётся открыть файл"},
{Text::outOfMemoryMeaning,
 "not enough memory for the assembly",
 "для трансляции не хватило памяти"},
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

constexpr std::string_view text(Text id, Language language) {
  return textOf(table, id, language);
}

}  // namespace kelm::check_texts
