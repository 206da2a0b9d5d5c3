// Every text of the page itself, in one place, in English and in Russian. In Russian, as in
// kelm's own texts and its programs', a part of the source (!dataseg, !codeseg) is a
// "секция", a part of the image (the data and the code it holds) a "сегмент". kelm's own texts
// (the console, the listing, the report, the error messages) come from the assembler,
// decoded from code page 866; the meanings of its messages come from kelm-check's texts,
// through the module.
//
// The static texts of index.html carry `data-text` (the element's text), `data-title`,
// `data-label` (its aria-label) and `data-placeholder`, each naming a key of these tables.

// The form of a count in Russian: `one` for 1, 21, 101…, `few` for 2–4, 22–24…, `many` for
// 0, 5–20, 25–30…, 11–14 and 111–114 among them.
export function russianPlural(count, one, few, many) {
  const tens = count % 100;
  const units = count % 10;
  if (units === 1 && tens !== 11) {
    return one;
  }
  if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) {
    return few;
  }
  return many;
}

const codePointOf = (character) =>
  character.codePointAt(0).toString(16).toUpperCase().padStart(4, "0");

const englishPlural = (count, one, other) => (count === 1 ? one : other);

// A count and its noun: "5 ошибок", "1 error".
const russianCount = (count, one, few, many) => `${count} ${russianPlural(count, one, few, many)}`;
const englishCount = (count, one, other) => `${count} ${englishPlural(count, one, other)}`;

const english = {
  notices: "Notices",
  embedBar: "The playground",
  pageTitle: "kelm playground",
  example: "Example",
  choose: "Example…",
  open: "Open .asm…",
  more: "More",
  sourceName: "Source name",
  assemble: "Assemble",
  assembleShortcut: "Ctrl+Enter",
  format: "Format",
  formatTitle: "Lay the source out as kelm-fmt does; kelm reads every line as before",
  share: "Share",
  shareTitle: "Copy a link that holds this program",
  downloads: "Downloads",
  languageSwitch: "Language",
  source: "Source",
  results: "What kelm made of it",
  consoleLabel: "Console",
  outputs: "Outputs",
  listingTab: "Listing",
  errorsTab: (count) => `Errors (${count})`,
  errorsAndWarningsTab: (errors, warnings) => `Errors (${errors}), warnings (${warnings})`,
  symbolsTab: (count) => `Symbols (${count})`,
  imageTab: "Image",
  helpTab: "Help",

  assembling: "Assembling…",
  pending: "Changed: assembling in a moment (Ctrl+Enter: now)",
  // With `warnings` null until the warnings are known.
  assembled: (milliseconds, errors, warnings) =>
    `Assembled in ${milliseconds.toFixed(0)} ms: ` +
    [
      errors === 0 ? "no errors" : englishCount(errors, "error", "errors"),
      ...(warnings ? [englishCount(warnings, "warning", "warnings")] : []),
    ].join(", "),
  loading: "Loading the assembler…",
  stopped: (message) => `kelm stopped: ${message}`,
  unencodable: (character, replacement) =>
    `the character «${character}» (U+${codePointOf(character)}) has no byte in code page 866: ` +
    `kelm reads ${"?".repeat(character.length)} in its place` +
    (replacement.startsWith("?") ? "" : `; write ${replacement} instead`),
  replaceWith: (replacement) => `Write ${replacement}`,
  badName: "The source name must be a file name: not empty, no «/».",
  noListing: "No listing was written.",
  noImage: "No image was written.",

  noErrors: "No errors, no warnings.",
  errorsHeading: "Errors and warnings",
  severity: { error: "error", warning: "warning", note: "note" },
  line: (line) => `line ${line}`,
  moreErrors: (count) => `… and ${count} more: the listing and the report show every error.`,

  noSymbols: "No labels.",
  symbolHeadings: ["Label", "Section", "Address", "Defined on line", "Used on line"],
  section: (isData) => (isData ? "data" : "code"),
  winning: "the definition the jumps use",
  undefinedLabel: "not defined",
  unused: "—",
  moreSymbols: (count) => `… and ${englishCount(count, "more label", "more labels")}.`,

  bytes: (count) => `${count} ${count === 1 ? "byte" : "bytes"}`,
  stack: (size) => `Stack: ${english.bytes(size)}`,
  dataSegment: (size) => `Data segment: ${english.bytes(size)}`,
  codeSegment: (size) => `Code segment: ${english.bytes(size)}`,

  confirmExample: (name) =>
    `Replace the program in the editor with the example ${name}? What you typed there is lost.`,

  linkCopied: "The link to this program is copied to the clipboard:",
  linkReady: "The link to this program (copy it):",
  linkLabel: "Link to this program",
  embedText: "To embed it in a course page:",
  embedLabel: "HTML that embeds this program",
  closeLinks: "Close",
  longLink: (length) =>
    `This link is ${length.toLocaleString("en")} characters long: mail and chats may cut a link ` +
    "longer than about 2,000 characters, and a cut link opens nothing. Send a program this long as a file.",
  fileLink: "This page is opened from a file on this computer: its link opens on this computer only. " +
    "To share the program, serve the page from a web server, or send the program as a file.",
  embedTitle: (name) => `kelm: ${name}`,
  badLink: "The program of this link cannot be read: the link is cut or damaged.",
  linkTooLarge: (most) =>
    `The program of this link is not opened: it is longer than ${most.toLocaleString("en")} characters, the most a link may hold.`,
  tooLargeToShare: (most) =>
    `This program is longer than ${most.toLocaleString("en")} characters, the most a link may hold: it cannot be shared by a link.`,
  sharedNotice: (name) =>
    `You are looking at a shared program, ${name}. It is not kept in this browser: your own program is.`,
  keepShared: "Keep this one",
  backToMine: "Back to my program",
  openInPlayground: "Open in the playground",

  helpLanguageHeading: "The language in brief",
  helpLanguage: [
    "A source is read line by line. Case, indentation and spacing carry no meaning; a comment runs from ; to the end of the line.",
    "Outside the sections stand only the directives: !stackseg n (the stack size, 128 without it), !dataseg (a data section begins), !codeseg (a code section begins) and !endseg (the source ends: what follows is not read).",
    "A data line is a name, a blank and items: numbers of one byte each (only the low byte is stored), or ?n for n bytes of 0. The name labels the address of the line's first byte.",
    "A code line is an optional label (a name and :) and a statement: one complete text of the instruction set below, operands included (there are no immediate values), or a jump and a label name.",
    "Numbers are decimal, or hexadecimal with h (0ffh), octal with o, binary with n (1010n); -1 and +7 are numbers too.",
    "A jump gives its opcode and its displacement: the label's address minus the address behind the jump, low byte kept. A label defined twice is no error: the jumps go to the later definition.",
    "End the last line with a line end; every line after !endseg is shown in the listing and not read.",
  ],
  helpEditorHeading: "The editor",
  helpEditor: [
    "Hover over a line for its address and bytes, over a jump for its target, over a label for its definitions.",
    "Completion (Ctrl+Space) offers the statements, and after a jump's mnemonic the labels.",
    "F12 goes to the definition of the label under the cursor: the one the jumps use.",
    "A marked error or warning shows its text when hovered; the list of them all is Ctrl+Shift+M. Where a line can be mended for certain, both offer the fix.",
  ],
  helpInstructionsHeading: "The instruction set",
  helpInstructions: (count) =>
    `${englishCount(count, "statement", "statements")}, each with its bytes in hexadecimal; d is a jump's displacement.`,
  helpOperation: "Operation",
  helpStatements: "Statements and their bytes",
  helpJumpLabel: "label",
};

const russian = {
  notices: "Уведомления",
  embedBar: "Песочница",
  pageTitle: "Песочница kelm",
  example: "Пример",
  choose: "Пример…",
  open: "Открыть .asm…",
  more: "Ещё",
  sourceName: "Имя файла",
  assemble: "Ассемблировать",
  assembleShortcut: "Ctrl+Enter",
  format: "Привести к виду",
  formatTitle: "Привести текст к виду kelm-fmt; kelm читает каждую строку как прежде",
  share: "Поделиться",
  shareTitle: "Скопировать ссылку, в которой записана эта программа",
  downloads: "Скачать",
  languageSwitch: "Язык",
  source: "Исходный текст",
  results: "Результат ассемблирования",
  consoleLabel: "Консоль",
  outputs: "Выходные данные",
  listingTab: "Листинг",
  errorsTab: (count) => `Ошибки (${count})`,
  errorsAndWarningsTab: (errors, warnings) => `Ошибки (${errors}), предупреждения (${warnings})`,
  symbolsTab: (count) => `Метки (${count})`,
  imageTab: "Образ",
  helpTab: "Справка",

  assembling: "Ассемблирование…",
  pending: "Текст изменён: ассемблирование через мгновение (Ctrl+Enter — сразу)",
  assembled: (milliseconds, errors, warnings) =>
    `Ассемблировано за ${milliseconds.toFixed(0)} мс: ` +
    [
      errors === 0 ? "ошибок нет" : russianCount(errors, "ошибка", "ошибки", "ошибок"),
      ...(warnings
        ? [russianCount(warnings, "предупреждение", "предупреждения", "предупреждений")]
        : []),
    ].join(", "),
  loading: "Загрузка ассемблера…",
  stopped: (message) => `Работа kelm прервана: ${message}`,
  unencodable: (character, replacement) =>
    `символа «${character}» (U+${codePointOf(character)}) нет в кодовой странице 866: ` +
    `kelm читает вместо него ${"?".repeat(character.length)}` +
    (replacement.startsWith("?") ? "" : `; напишите ${replacement}`),
  replaceWith: (replacement) => `Заменить на ${replacement}`,
  badName: "Имя исходного файла не может быть пустым и не может содержать «/».",
  noListing: "Листинг не записан.",
  noImage: "Образ не записан.",

  noErrors: "Ошибок и предупреждений нет.",
  errorsHeading: "Ошибки и предупреждения",
  severity: { error: "ошибка", warning: "предупреждение", note: "примечание" },
  line: (line) => `строка ${line}`,
  moreErrors: (count) => `… и ещё ${count}: все ошибки есть в листинге и в отчёте.`,

  noSymbols: "Меток нет.",
  symbolHeadings: ["Метка", "Секция", "Адрес", "Определена в строке", "Используется в строке"],
  section: (isData) => (isData ? "данные" : "код"),
  winning: "определение, к которому идут переходы",
  undefinedLabel: "не определена",
  unused: "—",
  moreSymbols: (count) => `… и ещё ${russianCount(count, "метка", "метки", "меток")}.`,

  bytes: (count) => russianCount(count, "байт", "байта", "байт"),
  stack: (size) => `Стек: ${russian.bytes(size)}`,
  dataSegment: (size) => `Сегмент данных: ${russian.bytes(size)}`,
  codeSegment: (size) => `Сегмент кода: ${russian.bytes(size)}`,

  confirmExample: (name) =>
    `Заменить программу в редакторе примером ${name}? Набранный там текст пропадёт.`,

  linkCopied: "Ссылка на эту программу скопирована в буфер обмена:",
  linkReady: "Ссылка на эту программу (скопируйте её):",
  linkLabel: "Ссылка на эту программу",
  embedText: "Чтобы встроить её в страницу курса:",
  embedLabel: "HTML, который встраивает эту программу",
  closeLinks: "Закрыть",
  longLink: (length) =>
    `В этой ссылке ${russianCount(length, "символ", "символа", "символов").replace(/^\d+/, length.toLocaleString("ru"))}: ` +
    "почта и мессенджеры могут обрезать ссылку длиннее 2000 символов, а обрезанная ссылка ничего не откроет. " +
    "Такую длинную программу лучше отправить файлом.",
  fileLink: "Эта страница открыта из файла на этом компьютере, поэтому её ссылка откроется только здесь. " +
    "Чтобы поделиться программой, разместите страницу на веб-сервере или отправьте программу файлом.",
  embedTitle: (name) => `kelm: ${name}`,
  badLink: "Не удалось прочитать программу из этой ссылки: ссылка обрезана или повреждена.",
  linkTooLarge: (most) =>
    `Программа из этой ссылки не открыта: она длиннее ${most.toLocaleString("ru")} символов — больше, чем может вместить ссылка.`,
  tooLargeToShare: (most) =>
    `Эта программа длиннее ${most.toLocaleString("ru")} символов — больше, чем может вместить ссылка: поделиться ею по ссылке нельзя.`,
  sharedNotice: (name) =>
    `Открыта программа из ссылки, ${name}. В этом браузере она не сохранена: сохранённой остаётся ваша программа.`,
  keepShared: "Сохранить эту",
  backToMine: "Вернуться к своей",
  openInPlayground: "Открыть в песочнице",

  helpLanguageHeading: "Язык вкратце",
  helpLanguage: [
    "Исходный текст читается по строкам. Регистр букв, отступы и пробелы значения не имеют; комментарий идёт от ; до конца строки.",
    "Вне секций допустимы только директивы: !stackseg n (размер стека, без неё — 128), !dataseg (начало секции данных), !codeseg (начало секции кода) и !endseg (конец программы: дальше ничего не читается).",
    "Строка данных — это имя, пробел и значения: числа, по байту на каждое (записывается младший байт), или ?n — n нулевых байтов. Имя становится меткой адреса первого байта строки.",
    "Строка кода — это необязательная метка (имя и :) и команда: целиком одна из строк таблицы команд ниже, вместе с операндами (непосредственных значений нет), или переход с именем метки.",
    "Числа записываются в десятичной системе, в шестнадцатеричной с h (0ffh), в восьмеричной с o, в двоичной с n (1010n); -1 и +7 — тоже числа.",
    "Переход записывается своим кодом и смещением: адрес метки минус адрес команды, следующей за переходом (младший байт разности). Метка, определённая дважды, — не ошибка: переходы идут к последнему определению.",
    "Последнюю строку заканчивайте переводом строки; строки после !endseg попадают в листинг, но не читаются.",
  ],
  helpEditorHeading: "Редактор",
  helpEditor: [
    "Наведите указатель на строку — появятся её адрес и байты; на переход — его цель; на метку — её определения.",
    "Автодополнение (Ctrl+Пробел) предлагает команды, а после мнемоники перехода — метки.",
    "F12 переходит к определению метки под курсором — к тому, на которое идут переходы.",
    "Наведите указатель на отмеченную ошибку или предупреждение — появится его текст; список всех отметок — Ctrl+Shift+M. Если строку можно исправить однозначно, там же предлагается исправление.",
  ],
  helpInstructionsHeading: "Система команд",
  helpInstructions: (count) =>
    `${russianCount(count, "команда", "команды", "команд")}, у каждой указаны её байты в шестнадцатеричном виде; d — смещение перехода.`,
  helpOperation: "Операция",
  helpStatements: "Команды и их байты",
  helpJumpLabel: "метка",
};

export const languages = { en: english, ru: russian };

// Russian when the browser prefers it, English otherwise.
export function preferredLanguage(browserLanguages) {
  const first = browserLanguages.find(Boolean) ?? "en";
  return first.toLowerCase().split("-")[0] === "ru" ? "ru" : "en";
}
