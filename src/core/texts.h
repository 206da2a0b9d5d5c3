#pragma once

#include <array>
#include <string_view>

#include "core/cp866_text.h"

// Every text that kelm prints or writes. They are written here as readable Russian and
// stored as code page 866 bytes; their spelling is the assembler's own and is kept as it
// stands, slips included ("Невозмлжно", "отсутсвует", "пропущенны"). The usage text
// spells "асcемблер" with a Latin c.
namespace kelm::texts {

// Console. %s and %u are filled in with fillIn().
inline constexpr Cp866Text usage{
    u8"Кросс-асcемблер версии 2.0.\n Формат : kelm.com <name>.<asm> [/l]\n"};
inline constexpr Cp866Text cannotOpenFile{u8"Невозмлжно открыть файл : %s\n"};
inline constexpr Cp866Text errorsFound{u8"Ошибки : %u\n - Все ошибки пропущенны\n\n"};
inline constexpr Cp866Text success{u8"Трансляция завершена успешно.\n"};
inline constexpr Cp866Text outOfMemory{u8"Недостаточно памяти для трансляции.\n"};

// Error messages. Their trailing tabs belong to them.
inline constexpr Cp866Text badCommand{u8"Неверная команда\t\t\t"};
inline constexpr Cp866Text missingLabel{u8"Метка отсутсвует\t\t\t"};
inline constexpr Cp866Text badNumber{u8"Число задано неверно\t\t"};
inline constexpr Cp866Text unknownDefinition{u8"Непонятное определение\t\t"};
inline constexpr Cp866Text badDataDescription{u8"Неверное описание данных\t\t"};
inline constexpr Cp866Text segmentOverflow{u8"Переполнение сегмента\t\t"};
// The messages indexed by error code (core/error_code.h): code n has errorMessages[n].
inline constexpr std::array<std::string_view, 6> errorMessages{
    badCommand, missingLabel, badNumber, unknownDefinition, badDataDescription, segmentOverflow};

// Listing. Its column heads begin with a Latin capital N.
inline constexpr Cp866Text listingTitle{u8"Кросс-ассемблер версия 2.0\t\t"};
inline constexpr Cp866Text listingFile{u8"Файл:"};
inline constexpr Cp866Text listingColumns{u8"NСтр Адрес\tКод\t\t\t\tИсходный текст\n\n"};
inline constexpr Cp866Text stackSegmentSize{u8"Размер сегмента стека  : "};
inline constexpr Cp866Text dataSegmentSize{u8"Размер сегмента данных : "};
inline constexpr Cp866Text codeSegmentSize{u8"Размер сегмента кода   : "};
inline constexpr Cp866Text bytesUnit{u8" байт"};

// The error label of a listing line and of a report line.
inline constexpr Cp866Text errorLabel{u8"Ошибка : "};
// The start of a report line.
inline constexpr Cp866Text reportLine{u8"Строка "};

}  // namespace kelm::texts
