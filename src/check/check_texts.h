/*
 * Maps an identifier to its wording in two languages through a table built at compile time. An
 * enumerator's number is its row in the table, so a new text goes to the same place in both, and
 * the build stops when they differ. text() reads a row with its placeholders still open.
 * ruleSummary() and ruleDescription() find a rule's two texts by arithmetic instead of a second
 * table, which ties the enumerators from badCommandSummary on to the order of the error codes and
 * warnings; a last assertion checks the border between the two groups.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "core/error_code.h"
#include "diagnostics/bilingual_text.h"

// Every text of kelm-check's own, in UTF-8, in English and in Russian: its command line, the
// last line of a file's check, the meanings of kelm's console messages and the labels of
// --symbols. What it tells of a source is diagnostics/diagnostic_texts.h, which kelm-lsp and
// the page share. %s and %u are filled in with fillInCounted(), in the same order in both
// languages, and a {form|form} agrees with the number before it.
namespace kelm::check_texts {

// The numbers run from 0 without gaps, so badCommandSummary is 24, seeManual is 68 and count is
// 69. Do not give an enumerator a value of its own: the table is sized by count, and the rules are
// found by adding to badCommandSummary.
enum class Text : std::size_t {
  // Ends with its own line end, as do help, version and the messages about options below, so
  // printing one needs nothing after it.
  usage,
  // The option and warning names in it are typed out by hand in both languages and have to follow
  // parseCheckOptions() and the names that warningNamed() knows. It lists 16 warnings, one for
  // each rule from jumpRange to codeInData.
  help,
  version,
  // Its %s is the whole argument as typed, so --formats=json is shown in full, value included.
  unknownOption,
  // Given only for --format as the last argument; --format= has an empty value and gets
  // unknownFormat instead.
  missingValue,
  // Its %s is the value alone, without --format=. The three names in brackets repeat the
  // comparisons in parseCheckOptions(), which are exact, so JSON in capitals ends here.
  unknownFormat,
  // Its %s is the name without -W or -Wno-: both -Wfoo and -Wno-foo show foo.
  unknownWarning,
  // Has no %s, which is why parseCheckOptions() returns an empty argument with it. It is not
  // reached when --help or --version was given.
  noSourceFile,
  // The last line of a file's check.
  noErrors,
  // A phrase without a line end, as are noErrors and warnings: textReport() joins them into one
  // line and adds the end itself. Two errors and one warning give NAME: 2 errors, 1 warning.
  errors,
  // English needs two forms and Russian three, as for 1, 2 and 5. textReport() asks for this text
  // only above 0, so a count of no warnings is left out there.
  warnings,
  // textReport() fills in the name of the removed report and puts this line before the counts.
  staleReportRemoved,
  // textReport() leaves this case out, unlike staleReportRemoved; FileCheck::staleReportKept holds
  // what standard error told of it.
  staleReportKept,
  // Separate from staleReportKept because here the file is left alone on purpose rather than
  // failing to go.
  staleReportOfAnother,
  // The meanings of kelm's console messages.
  cannotOpenFileMeaning,
  // A bare phrase without a line end or a placeholder, like cannotOpenFileMeaning: it explains a
  // message and is no message of its own.
  outOfMemoryMeaning,
  // The symbols listing of --symbols.
  symbolsHeader,
  // The first %s is the label, the second its address, which textReport() writes in decimal: 10h
  // appears as 16. The order of the two must stay the same as in symbolCode, since one call fills
  // in either text.
  symbolData,
  // Chosen by the section of the winning definition, so a label defined in data and later in code
  // is listed as code.
  symbolCode,
  // For a label without definitions. No definition lines follow, but its uses are still listed.
  symbolUndefined,
  symbolDefinition,
  symbolWinningDefinition,
  // Takes the line numbers as one %s, already joined by textReport() into a list such as 3, 7, 12;
  // a placeholder for each would need a fixed count.
  symbolUses,
  // Stands in place of symbolUses when the list is empty, so the line does not end in a colon with
  // nothing behind it.
  symbolUnused,
  // The rules of the SARIF form: for each error code in order, then for each warning in the
  // order of WarningKind, a summary in one line and a description of what it means and
  // what to do, with code marked `so`, as in Markdown (see ruleSummary()).
  badCommandSummary,
  // In the example x:y:nop the first colon ends the label x, which leaves y:nop, no instruction of
  // the table.
  badCommandDescription,
  missingLabelSummary,
  // With 40 as the last target found and 100 as the address just behind the jump, the displacement
  // becomes 40 - 100 = -60, whatever label was meant.
  missingLabelDescription,
  badNumberSummary,
  // 19o fails because 9 is no octal digit; 12a and abc have no suffix letter and are read as
  // decimal. The good examples are 10, 15 and 5.
  badNumberDescription,
  unknownDefinitionSummary,
  // nop as a last line without a line end gives this error even inside a code section, because
  // such a line is read outside the sections.
  unknownDefinitionDescription,
  badDataDescriptionSummary,
  // A lone nop in a data section ends up here, while uld ah has a blank and gets codeInData
  // instead.
  badDataDescriptionDescription,
  segmentOverflowSummary,
  // With 65530 bytes in the segment, ?10 would reach 65540 and reserves nothing, not even the 5
  // bytes that would fit.
  segmentOverflowDescription,
  // Rule 6, the first of the warnings; the final assertion depends on this pair following
  // segmentOverflow directly.
  jumpRangeSummary,
  // A distance of 130 is 82h in a byte and reads as -126, so the jump lands 256 bytes before the
  // label.
  jumpRangeDescription,
  stackSizeSummary,
  // 70000 - 65536 = 4464 is what the low 16 bits keep. In !stackseg100h the directive takes nine
  // characters and the tenth is skipped as the place of the blank, so the 1 is lost.
  stackSizeDescription,
  stackRepeatedSummary,
  stackRepeatedDescription,
  directiveInDataSummary,
  // The bytes follow the data rules: !stackseg 100h stores the low byte of 256, which is 0, and
  // !endseg 5 stores 5.
  directiveInDataDescription,
  duplicateLabelSummary,
  duplicateLabelDescription,
  labelNameSummary,
  labelNameDescription,
  jumpToDataSummary,
  // A data label at address 10 sends the jump to address 10 of the code segment.
  jumpToDataDescription,
  dataRangeSummary,
  // 300 is 12Ch, so 2Ch stays; 70000 - 65536 leaves 4464. The range -128 to 255 covers a byte read
  // as signed or unsigned.
  dataRangeDescription,
  reserveBlankSummary,
  // The blank changes both size and content: ?4 takes four bytes, ? 4 one byte that holds 4.
  reserveBlankDescription,
  numberSuffixSummary,
  // 0o17 is cut at its o and leaves 0 in octal; 10h20 leaves 10 in hexadecimal, which is 16. The
  // order h, o, n matters: each cut works on what the one before left.
  numberSuffixDescription,
  registerAsNumberSummary,
  // The h is cut off as a suffix, and the a left is the hexadecimal digit 10.
  registerAsNumberDescription,
  afterEndsegSummary,
  // Unlike the text after a Ctrl-Z, these lines are still in the listing, and both descriptions
  // say so.
  afterEndsegDescription,
  ctrlZSummary,
  // The line that the Ctrl-Z follows is read outside the sections, so unknownDefinition can come
  // with this warning.
  ctrlZDescription,
  labelBlankSummary,
  // The whole of jmp start: is used up as the label, so the line adds no jump.
  labelBlankDescription,
  dataColonSummary,
  // The blank after the colon is dropped first, giving msg:1 2 3; the name then runs to the next
  // blank, and the value 1 is lost to it.
  dataColonDescription,
  codeInDataSummary,
  // The last rule, number 21: 24 + 2 * 21 = 66 is its summary and 67 this text. A warning kind
  // added at the end puts its pair after this one, before seeManual.
  codeInDataDescription,
  // The link of a rule's help to its section of the manual.
  seeManual,
  // Not a text: it has no row in the table and must stay last, where its number equals that of the
  // texts before it.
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
{Text::badCommandSummary,
 "a code statement that is neither an instruction of the table nor a jump",
 "оператор в секции кода — не команда из таблицы и не переход"},
{Text::badCommandDescription,
 "A line of a code section holds a statement that is no complete text of the instruction "
 "set, operands included, nor a jump mnemonic followed by a label: `mov al,5` is one, since "
 "kelm has no immediate values, and so is `x:y:nop`, whose label is `x` alone. The line "
 "stores no bytes; its label stays defined. Write the instruction as the table has it (the "
 "note names the nearest ones), or move data lines into a `!dataseg` section.",
 "Строка секции кода содержит оператор, который не совпадает ни с одним полным текстом "
 "системы команд вместе с операндами и не является мнемоникой перехода с меткой: например, "
 "`mov al,5` (непосредственных значений в kelm нет) или `x:y:nop`, метка которой — только "
 "`x`. Строка не сохраняет байтов, а её метка остаётся определённой. Напишите команду так, "
 "как она записана в таблице (примечание называет ближайшие), или перенесите строки данных в "
 "секцию `!dataseg`."},
{Text::missingLabelSummary,
 "a jump to a label that is defined nowhere",
 "переход на метку, которая нигде не определена"},
{Text::missingLabelDescription,
 "A jump names a label that no line of the source defines, in a code or in a data section. "
 "Its displacement is then computed from the target of the last jump before it whose label "
 "was found (address 0 when there was none), so the jump lands at a place of no meaning. "
 "Define the label, or mend its name: labels are read in small letters, so `Loop` and `loop` "
 "are one label (the note names a similar one).",
 "Переход называет метку, которую не определяет ни одна строка исходного текста — ни в "
 "секции кода, ни в секции данных. Его смещение тогда отсчитывается от цели последнего "
 "перехода перед ним, метка которого нашлась (от адреса 0, если такого не было), так что "
 "переход ведёт в случайное место. Определите метку или исправьте её имя: метки читаются "
 "строчными буквами, так что `Loop` и `loop` — одна метка (примечание называет похожую)."},
{Text::badNumberSummary,
 "a malformed number in a data item or in `!stackseg`",
 "неверное число в элементе данных или в `!stackseg`"},
{Text::badNumberDescription,
 "A number holds a character that its radix has no digit for (`19o`, `12a`, `abc`), or lies "
 "outside a signed 32-bit number. In data, a bad first value stores nothing and defines no "
 "label; a bad later item keeps the bytes before it, and the items after it are not read. In "
 "`!stackseg` the value is still taken (`!stackseg 12x` sets 12). Write the number in one "
 "radix: decimal, or with the letter `h`, `o` or `n` behind it (`0ah`, `17o`, `101n`); data "
 "items are separated by blanks, not by commas.",
 "Число содержит символ, которого нет среди цифр его системы счисления (`19o`, `12a`, "
 "`abc`), или выходит за пределы 32-битного числа со знаком. В данных неверное первое "
 "значение ничего не сохраняет и не определяет метку; при неверном последующем элементе "
 "байты перед ним остаются, а элементы после него не читаются. В `!stackseg` значение всё "
 "равно принимается (`!stackseg 12x` задаёт 12). Запишите число в одной системе счисления: "
 "десятичной или с буквой `h`, `o` или `n` в конце (`0ah`, `17o`, `101n`); элементы данных "
 "разделяются пробелами, а не запятыми."},
{Text::unknownDefinitionSummary,
 "a line outside the sections that is no directive",
 "строка вне секций, не являющаяся директивой"},
{Text::unknownDefinitionDescription,
 "Outside the sections only `!stackseg n`, `!dataseg`, `!codeseg` and `!endseg` may stand. A "
 "statement before the first `!codeseg`, a last line without a line end (which is read "
 "outside the sections, as is a line that a Ctrl-Z follows) and a byte-order mark at the "
 "start of the file give this error (the note tells which). Put the line into a section, end "
 "the file's last line with a line end, and save the file without a byte-order mark.",
 "Вне секций могут стоять только `!stackseg n`, `!dataseg`, `!codeseg` и `!endseg`. Эту "
 "ошибку дают команда до первого `!codeseg`, последняя строка без конца строки (она читается "
 "вне секций, как и строка, за которой стоит Ctrl-Z) и метка порядка байтов в начале файла "
 "(примечание говорит, что именно). Перенесите строку в секцию, закончите последнюю строку "
 "файла переводом строки и сохраните файл без метки порядка байтов."},
{Text::badDataDescriptionSummary,
 "a data line without a blank",
 "строка данных без пробела"},
{Text::badDataDescriptionDescription,
 "Each line of a data section is a name, a blank and items; a line with no blank (a name "
 "alone) defines nothing and stores nothing. Write the name and its items, as `buf ?4`, or "
 "move a statement that stands in a data section into a `!codeseg` section.",
 "Каждая строка секции данных — это имя, пробел и элементы; строка без пробела (одно имя) "
 "ничего не определяет и ничего не сохраняет. Запишите имя и его элементы, например `buf "
 "?4`, или перенесите команду, оказавшуюся в секции данных, в секцию `!codeseg`."},
{Text::segmentOverflowSummary,
 "a segment longer than 65535 bytes",
 "сегмент длиннее 65535 байт"},
{Text::segmentOverflowDescription,
 "A statement, value or reservation would take its segment past 65535 bytes, the most that "
 "the image's 16-bit size field holds. It is not stored (a reservation not even in part), "
 "and the rest of its data line is not read. Make the code or the data smaller, by reserving "
 "less with `?n`, say.",
 "Оператор, значение или резервирование вывели бы сегмент за 65535 байт — больше, чем "
 "вмещает 16-битное поле размера в образе. Оно не сохраняется (резервирование — даже "
 "частично), а остаток его строки данных не читается. Уменьшите код или данные, например "
 "резервируйте меньше с `?n`."},
{Text::jumpRangeSummary,
 "a jump farther than -128 to 127 bytes, whose displacement wraps",
 "переход дальше, чем на -128…127 байт: смещение искажается"},
{Text::jumpRangeDescription,
 "A jump's displacement is one signed byte: the label's address minus the address just "
 "behind the jump must lie within -128 to 127. Of a farther displacement kelm keeps the low "
 "byte without an error, so the jump lands elsewhere (the warning names the address). Move "
 "the label nearer, or reach it in several jumps through labels in between.",
 "Смещение перехода — один байт со знаком: адрес метки минус адрес сразу за переходом должен "
 "лежать в пределах от -128 до 127. От более дальнего смещения kelm без ошибки оставляет "
 "младший байт, и переход попадает в другое место (предупреждение называет адрес). "
 "Переместите метку ближе или дойдите до неё в несколько переходов через промежуточные метки."},
{Text::stackSizeSummary,
 "a stack size that is not what it looks like",
 "размер стека не такой, каким кажется"},
{Text::stackSizeDescription,
 "`!stackseg 70000` is beyond 16 bits, and only its low 16 bits count; `!stackseg100h`, with "
 "no blank, is read from the line's eleventh character on (here `00h`, 0 bytes); `!stackseg` "
 "alone sets 0 bytes. Write one blank between the directive and a number from 0 to 65535: "
 "`!stackseg 100h`.",
 "`!stackseg 70000` больше 16 бит, и в счёт идут только его младшие 16 бит; `!stackseg100h` "
 "без пробела читается с 11-го символа строки (здесь `00h`, 0 байт); `!stackseg` без числа "
 "задаёт 0 байт. Пишите один пробел между директивой и числом от 0 до 65535: `!stackseg "
 "100h`."},
{Text::stackRepeatedSummary,
 "the stack size set more than once",
 "размер стека задан больше одного раза"},
{Text::stackRepeatedDescription,
 "A second `!stackseg` replaces the first: the last one counts. Keep one `!stackseg` line, "
 "with the size the program needs.",
 "Второй `!stackseg` заменяет первый: действует последний. Оставьте одну строку `!stackseg` "
 "с нужным программе размером."},
{Text::directiveInDataSummary,
 "a directive inside a data section, read as a data line",
 "директива внутри секции данных читается как строка данных"},
{Text::directiveInDataDescription,
 "Inside a data section, `!stackseg 100h` or `!endseg 5` is no directive but a data line: it "
 "defines a label named like the directive and stores its items as bytes; the stack size "
 "does not change, and the source does not end. Put `!stackseg` before the first section, "
 "and write `!endseg` alone on its line.",
 "Внутри секции данных `!stackseg 100h` или `!endseg 5` — не директива, а строка данных: она "
 "определяет метку с именем директивы и сохраняет свои элементы как байты; размер стека не "
 "меняется, и текст не заканчивается. Ставьте `!stackseg` до первой секции, а `!endseg` "
 "пишите одного в строке."},
{Text::duplicateLabelSummary,
 "a label defined twice, the later definition winning",
 "метка определена дважды, действует последнее определение"},
{Text::duplicateLabelDescription,
 "A label may be defined more than once without an error, and every jump goes to its later "
 "definition; labels are read in small letters, so `Loop:` and `LOOP:` define one label. "
 "Give each place a name of its own (the note shows the first definition).",
 "Метку можно определить несколько раз без ошибки, и все переходы идут на последнее "
 "определение; метки читаются строчными буквами, так что `Loop:` и `LOOP:` определяют одну "
 "метку. Дайте каждому месту своё имя (примечание показывает первое определение)."},
{Text::labelNameSummary,
 "a label named like a register or an instruction",
 "метка названа как регистр или команда"},
{Text::labelNameDescription,
 "A label such as `ax:` or `jmp:` has the name of a register or of an instruction, and the "
 "lines that use it are easily misread. Choose another name.",
 "Метка вроде `ax:` или `jmp:` носит имя регистра или команды, и строки, которые её "
 "используют, легко прочесть неверно. Выберите другое имя."},
{Text::jumpToDataSummary,
 "a jump to a data label",
 "переход на метку данных"},
{Text::jumpToDataDescription,
 "A jump to a label of a data section is accepted and takes the label's data address for a "
 "code address, so it lands at that number in the code segment, not at the data. Jump only "
 "to labels of code sections (the note shows the data label).",
 "Переход на метку секции данных принимается и берёт адрес метки в данных как адрес кода, "
 "так что он попадает на этот номер в сегменте кода, а не на данные. Переходите только на "
 "метки секций кода (примечание показывает метку данных)."},
{Text::dataRangeSummary,
 "a value outside a byte, or a count outside 16 bits",
 "значение больше байта или число байтов больше 16 бит"},
{Text::dataRangeDescription,
 "A data item stores only the low byte of its number (`300` stores `2c`), and a reservation "
 "`?n` takes only the low 16 bits of its count (`?70000` reserves 4464 bytes). Write values "
 "from -128 to 255 and counts from 0 to 65535.",
 "Элемент данных сохраняет только младший байт своего числа (`300` сохраняет `2c`), а "
 "резервирование `?n` берёт только младшие 16 бит своего числа (`?70000` резервирует 4464 "
 "байта). Пишите значения от -128 до 255 и числа байтов от 0 до 65535."},
{Text::reserveBlankSummary,
 "`? n` with a blank, which reserves nothing",
 "`? n` с пробелом ничего не резервирует"},
{Text::reserveBlankDescription,
 "`?` followed by a blank reserves nothing, and the number after it is a data item of its "
 "own: `? 4` stores the one byte 4. Write a reservation without a blank: `?4`.",
 "`?` с пробелом после него ничего не резервирует, а число за ним — отдельный элемент "
 "данных: `? 4` сохраняет один байт 4. Пишите резервирование слитно: `?4`."},
{Text::numberSuffixSummary,
 "text behind a number's suffix letter, which is ignored",
 "текст после буквы-суффикса числа отбрасывается"},
{Text::numberSuffixDescription,
 "A suffix letter ends a number wherever it stands: kelm cuts the text at its first `h`, "
 "what is left at its first `o`, and that at its first `n`, and the last cut sets the radix, "
 "so `12hello` is 12h, `10h20` is 10h and `0o17` is 0. Write the suffix letter last, with "
 "nothing behind it: `17o`, `10h`.",
 "Буква-суффикс заканчивает число, где бы она ни стояла: kelm обрезает текст по первой `h`, "
 "остаток — по первой `o`, а его — по первой `n`, и последний обрез задаёт систему "
 "счисления, так что `12hello` — это 12h, `10h20` — 10h, а `0o17` — 0. Пишите букву-суффикс "
 "последней и ничего после неё: `17o`, `10h`."},
{Text::registerAsNumberSummary,
 "a register's name in data, read as a hexadecimal number",
 "имя регистра в данных читается как шестнадцатеричное число"},
{Text::registerAsNumberDescription,
 "In a data line a register's name such as `ah` is no register but a number, made "
 "hexadecimal by its letter `h`: `ah` stores the byte 0Ah. Data holds numbers only: write "
 "the number meant (`0ah`), or move the statement into a code section.",
 "В строке данных имя регистра вроде `ah` — не регистр, а число, шестнадцатеричное из-за "
 "буквы `h`: `ah` сохраняет байт 0Ah. В данных бывают только числа: напишите нужное число "
 "(`0ah`) или перенесите команду в секцию кода."},
{Text::afterEndsegSummary,
 "lines after `!endseg`, which are neither assembled nor checked",
 "строки после `!endseg` не транслируются и не проверяются"},
{Text::afterEndsegDescription,
 "`!endseg` ends the source: kelm does not read the lines after it (the listing still shows "
 "them), so their statements give neither bytes nor errors. Remove those lines, or move "
 "`!endseg` behind them.",
 "`!endseg` заканчивает исходный текст: строки после него kelm не читает (листинг их всё же "
 "показывает), так что их команды не дают ни байтов, ни ошибок. Удалите эти строки или "
 "перенесите `!endseg` за них."},
{Text::ctrlZSummary,
 "a Ctrl-Z that ends the file before its end",
 "Ctrl-Z заканчивает файл раньше его конца"},
{Text::ctrlZDescription,
 "A Ctrl-Z character (the byte 1Ah) ends the file for kelm: the text after it is neither "
 "assembled nor listed. Remove the Ctrl-Z, or the text behind it.",
 "Символ Ctrl-Z (байт 1Ah) заканчивает для kelm файл: текст после него не транслируется и не "
 "попадает в листинг. Удалите Ctrl-Z или текст за ним."},
{Text::labelBlankSummary,
 "a code label that holds a blank, as in `jmp start:`",
 "метка кода содержит пробел, как в `jmp start:`"},
{Text::labelBlankDescription,
 "The first `:` of a code line ends its label, which is all the text before it, blanks "
 "included: `jmp start:` defines the label `jmp start`, and the line holds no statement. "
 "Write a label with its `:` (`start:`), and a jump without one (`jmp start`).",
 "Первое `:` строки кода заканчивает её метку, и меткой становится весь текст перед ним "
 "вместе с пробелами: `jmp start:` определяет метку `jmp start`, а команды в строке нет. "
 "Пишите метку с `:` (`start:`), а переход — без него (`jmp start`)."},
{Text::dataColonSummary,
 "a data label that holds a `:`, as in `msg: 1 2 3`",
 "метка данных содержит `:`, как в `msg: 1 2 3`"},
{Text::dataColonDescription,
 "A data line's name is all the text before its first blank, and blanks beside the line's "
 "first `:` do not count: `msg: 1 2 3` defines the label `msg:1` and stores the bytes 02 03. "
 "Write data labels without `:` (`msg 1 2 3`).",
 "Имя строки данных — весь текст до первого пробела, а пробелы рядом с первым `:` строки не "
 "считаются: `msg: 1 2 3` определяет метку `msg:1` и сохраняет байты 02 03. Пишите метки "
 "данных без `:` (`msg 1 2 3`)."},
{Text::codeInDataSummary,
 "a statement in a data section (a missing `!codeseg`)",
 "команда в секции данных (пропущен `!codeseg`)"},
{Text::codeInDataDescription,
 "A line of a data section is a name and items, whatever it looks like: `uld ah` there "
 "defines the label `uld` and stores the byte 0Ah. Put `!codeseg` before the statements.",
 "Строка секции данных — это имя и элементы, как бы она ни выглядела: `uld ah` там "
 "определяет метку `uld` и сохраняет байт 0Ah. Поставьте `!codeseg` перед командами."},
{Text::seeManual,
 "See the manual: %s",
 "Подробнее — в руководстве: %s"},
}};
// clang-format on

static_assert(listsEveryTextInOrder(table),
              "the table lists every text once, in the order of Text");

// The id has to be below Text::count, which has no row. Placeholders come back unfilled; say() in
// the report shows the usual next step.
constexpr std::string_view text(Text id, Language language) {
  return textOf(table, id, language);
}

// The texts of the rule `rule` of the SARIF form: the error codes in order, then the
// warnings in the order of WarningKind.
constexpr Text ruleSummary(std::size_t rule) {
  // Steps by two because the texts come in pairs: rule 5 gives 24 + 10 = 34,
  // segmentOverflowSummary. The rule has to be below 22, or the result leaves the rules.
  return static_cast<Text>(static_cast<std::size_t>(Text::badCommandSummary) + 2 * rule);
}
constexpr Text ruleDescription(std::size_t rule) {
  // Relies on a description standing directly behind its summary in Text.
  return static_cast<Text>(static_cast<std::size_t>(ruleSummary(rule)) + 1);
}
// An error code added without its pair of texts, or a pair too many before jumpRange, moves the
// border and stops the build. The order inside a group is not covered and is kept by hand.
static_assert(ruleSummary(static_cast<std::size_t>(kLastErrorCode)) ==
                      Text::segmentOverflowSummary &&
                  ruleDescription(static_cast<std::size_t>(kLastErrorCode) + 1) ==
                      Text::jumpRangeDescription,
              "the rules of the error codes come first, then those of the warnings");

}  // namespace kelm::check_texts
