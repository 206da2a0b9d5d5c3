/*
 * Holds the texts in one constant table, English before Russian in each entry, and hands them out
 * by id and language through text(). The ids in Text and the entries of the table must keep the
 * same order, which the static_assert checks when the program is built. A text comes out with its
 * %s still in it, and the caller fills it in.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "diagnostics/bilingual_text.h"

// Every text of kelm-fmt, in UTF-8, in English and in Russian. %s is filled in with fillIn().
namespace kelm::fmt_texts {

// The values run from 0, so an id is also the place of its entry: `usage` is 0, `outOfMemory` is
// 9, and `count`, which is no text, is 10 and sizes the table. A new id goes before `count`, with
// its entry at the same place in the table. std::array alone does not object to fewer entries than
// its size. Where a text has a %s, both languages need it, since the caller passes the same one
// value for either.
enum class Text : std::size_t {
  usage,
  help,
  version,
  unknownOption,
  checkWithInPlace,
  noSourceFile,
  cannotRead,
  cannotReplace,
  notFormatted,
  outOfMemory,
  count
};

using Entry = BilingualText<Text>;

// clang-format off
inline constexpr std::array<Entry, static_cast<std::size_t>(Text::count)> table{{
{Text::usage,
 "Usage: kelm-fmt [-i | --check] NAME.asm...\n"
 "Try 'kelm-fmt --help' for more information.\n",
 "Запуск: kelm-fmt [-i | --check] ИМЯ.asm...\n"
 "Подробнее: kelm-fmt --help\n"},
{Text::help,
 "Usage: kelm-fmt [-i | --check] NAME.asm...\n"
 "Lays out assembly sources of the cross-assembler kelm 2.0 in one layout: directives,\n"
 "names and labels in column 1, items and statements in column 9, comments behind them\n"
 "in column 33, small letters and single blanks. Every line stays where it is and kelm\n"
 "reads it as before; a line with an error is kept as written, and so are the comments'\n"
 "bytes, the lines behind the source's end, the encoding and the line ends.\n"
 "Without an option the sources are written to standard output, one after another.\n"
 "\n"
 "  -i                 replace each source by its layout, whole or not at all\n"
 "  --check            change nothing; name each source that is not laid out\n"
 "  --help             show this text and stop\n"
 "  --version          show the version and stop\n"
 "  --                 the arguments after it are file names\n"
 "\n"
 "Exit status: 0 when every source was read (and written, or laid out already with\n"
 "--check), 1 when one could not be read or replaced or, with --check, is not laid out,\n"
 "2 for a wrong command line.\n",
 "Запуск: kelm-fmt [-i | --check] ИМЯ.asm...\n"
 "Приводит исходные тексты кросс-ассемблера kelm 2.0 к одному виду: директивы, имена и\n"
 "метки с 1-й позиции, значения и команды с 9-й, комментарии за ними с 33-й, строчные\n"
 "буквы и одиночные пробелы. Каждая строка остаётся на своём месте, и kelm читает её\n"
 "как прежде; строка с ошибкой остаётся как написана, как и байты комментариев, строки\n"
 "после конца текста, кодировка и концы строк.\n"
 "Без ключа тексты выводятся на стандартный вывод один за другим.\n"
 "\n"
 "  -i                 заменить каждый текст приведённым, целиком или никак\n"
 "  --check            ничего не менять; назвать каждый текст не в этом виде\n"
 "  --help             показать эту справку и закончить\n"
 "  --version          показать версию и закончить\n"
 "  --                 дальше идут только имена файлов\n"
 "\n"
 "Код завершения: 0, если все тексты прочитаны (и записаны, а с --check уже в этом\n"
 "виде); 1, если текст не прочитан или не заменён, а с --check не в этом виде; 2 при\n"
 "неверной командной строке.\n"},
{Text::version,
 "kelm-fmt (kelm) 2.0\n",
 "kelm-fmt (kelm) 2.0\n"},
{Text::unknownOption,
 "kelm-fmt: unknown option '%s'\n",
 "kelm-fmt: неизвестный ключ «%s»\n"},
{Text::checkWithInPlace,
 "kelm-fmt: '-i' and '--check' exclude each other\n",
 "kelm-fmt: ключи «-i» и «--check» несовместимы\n"},
{Text::noSourceFile,
 "kelm-fmt: no source file given\n",
 "kelm-fmt: не задан исходный файл\n"},
{Text::cannotRead,
 "kelm-fmt: %s: cannot be read\n",
 "kelm-fmt: %s: не удаётся прочитать\n"},
{Text::cannotReplace,
 "kelm-fmt: %s: cannot be replaced, it stays as it was\n",
 "kelm-fmt: %s: не удаётся заменить, файл остался прежним\n"},
{Text::notFormatted,
 "%s: not laid out\n",
 "%s: не приведён к виду\n"},
{Text::outOfMemory,
 "kelm-fmt: out of memory\n",
 "kelm-fmt: не хватает памяти\n"},
}};
// clang-format on

static_assert(listsEveryTextInOrder(table));

// The view leads to constant data that lasts as long as the program, so it may be kept, and
// fetching it takes no memory, which the out-of-memory message relies on. `count` must not be
// passed, as it has no entry. For example, `cannotRead` in English gives "kelm-fmt: %s: cannot be
// read", which fillIn() with the value a.asm turns into "kelm-fmt: a.asm: cannot be read".
constexpr std::string_view text(Text id, Language language) {
  return textOf(table, id, language);
}

}  // namespace kelm::fmt_texts
