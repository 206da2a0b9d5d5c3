/*
 * Renders the error messages as one Markdown table in the wanted language, one row for each code
 * from 0 up. A row joins three sources under the same code: the console message, turned from CP866
 * into UTF-8; its meaning from the diagnostic texts; and the words of the table below. The marker
 * lines enclose the result, since the derived-files tool finds and compares the part of a manual
 * from one marker to the other.
 */
#include "derived_files/meanings_table.h"

#include <array>

#include "core/error_code.h"
#include "core/utf8_from_cp866.h"
#include "diagnostics/diagnostic_texts.h"

namespace kelm {

namespace {

// What raises each error, in the order of the codes: the manuals' own words.
struct RaisedFor {
  std::string_view english;
  std::string_view russian;
};

// An entry's place is its error code: the row loop indexes this table by the code, so the entries
// must keep the order of the codes.
constexpr std::array<RaisedFor, 6> kRaisedFor{{
    {"a code statement that is neither an instruction nor a jump; the line's label stays",
     "оператор в секции кода — не команда и не переход; метка строки остаётся"},
    {"a jump to a label that is defined nowhere", "переход на метку, которая нигде не определена"},
    {"a bad number in a data item or in `!stackseg` (whose value is still taken: "
     "`!stackseg 12x` sets 12)",
     "неверное число в элементе данных или в `!stackseg` (значение которого всё равно "
     "принимается: `!stackseg 12x` задаёт 12)"},
    {"a line outside the sections that is no directive",
     "строка вне секций, не являющаяся директивой"},
    {"a data line without a blank", "строка данных без пробела"},
    {"a statement, value or reservation that would take its segment past 65535 bytes; it is "
     "not stored (a reservation not even in part), and the rest of a data line is not read",
     "оператор, значение или резервирование, которое вывело бы сегмент за 65535 байт; оно не "
     "сохраняется (резервирование — даже частично), а остаток строки данных не читается"},
}};

}  // namespace

std::string meaningsTable(ManualLanguage language) {
  const bool russian = language == ManualLanguage::russian;
  std::string text(kMeaningsTableBegin);
  text += russian ? "| Код | Сообщение | Пояснение | Когда возникает |\n"
                  : "| Code | Message | Meaning | Raised for |\n";
  text += "|---|---|---|---|\n";
  for (std::size_t code = 0; code <= static_cast<std::size_t>(kLastErrorCode); ++code) {
    const auto error = static_cast<ErrorCode>(code);
    std::string message = utf8FromCp866(errorMessage(error));
    // The message's trailing tabs would end up inside the code span. badCommand has 31 bytes of
    // UTF-8 before its tabs: the last other byte is at 30, so the cut starts at 31. For a message
    // of nothing but tabs, npos + 1 wraps to 0 and all of it goes.
    message.erase(message.find_last_not_of('\t') + 1);
    text += "| <a id=\"E" + std::to_string(code) + "\"></a>" + std::to_string(code) + " | `" +
            message + "` | " +
            std::string(diagnostic_texts::meaningOf(
                error, russian ? Language::russian : Language::english)) +
            " | " + std::string(russian ? kRaisedFor[code].russian : kRaisedFor[code].english) +
            " |\n";
  }
  // The loop runs up to and including kLastErrorCode and indexes without a check, so a code added
  // without enlarging the table has to stop the build here.
  static_assert(kRaisedFor.size() == static_cast<std::size_t>(kLastErrorCode) + 1,
                "every error code is told of");
  return text + std::string(kMeaningsTableEnd);
}

}  // namespace kelm
