// Every text of the page itself, in one place, in English and in Russian. kelm's own texts
// (the console, the listing, the report, the error messages) come from the assembler,
// decoded from code page 866; the meanings of its messages come from kelm-check's texts,
// through the module.
//
// The static texts of index.html carry `data-text` (the element's text), `data-title`,
// `data-label` (its aria-label) and `data-placeholder`, each naming a key of these tables.



const english = {
  pageTitle: "kelm playground",
  example: "Example",
  choose: "(choose)",
  open: "Open .asm…",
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
  pending: "Changed: assembling shortly (Ctrl+Enter: now)",
  assembled: (milliseconds) => `Assembled in ${milliseconds.toFixed(0)} ms`,
  loading: "Loading the assembler…",
  stopped: (message) => `kelm stopped: ${message}`,
  notAssembled: "Not assembled: the source has characters without a byte in code page 866.",
  unencodable: (character) =>
    `The character «${character}» (U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, "0")}) has no byte in code page 866`,
  badName: "The source name must be a file name: not empty, no «/».",
  noListing: "No listing was written.",
  noImage: "No image was written.",

  noErrors: "No errors, no warnings.",
  severity: { error: "error", warning: "warning", note: "note" },
  line: (line) => `line ${line}`,
  moreErrors: (count) => `… and ${count} more: the listing and the report show every error.`,

  noSymbols: "No labels.",
  symbolHeadings: ["Label", "Section", "Address", "Defined on line", "Used on line"],
  section: (isData) => (isData ? "data" : "code"),
  winning: "the definition the jumps use",
  undefinedLabel: "not defined",
  unused: "—",
  moreSymbols: (count) => `… and ${count} more labels.`,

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
    `${count} statements, each with its bytes in hexadecimal; d is a jump's displacement.`,
  helpOperation: "Operation",
  helpStatements: "Statements and their bytes",
  helpJumpLabel: "label",
};

const russian = {
  pageTitle: "Песочница kelm",
  example: "Пример",
  choose: "(выбрать)",
  open: "Открыть .asm…",
  sourceName: "Имя исходного файла",
  assemble: "Ассемблировать",
  assembleShortcut: "Ctrl+Enter",
  format: "Привести к виду",
  formatTitle: "Привести текст к виду kelm-fmt; kelm читает каждую строку как прежде",
  share: "Поделиться",
  shareTitle: "Скопировать ссылку, в которой записана эта программа",
  downloads: "Скачать",
  languageSwitch: "Язык",
  source: "Исходный текст",
  results: "Что получилось у kelm",
  consoleLabel: "Консоль",
  outputs: "Результаты",
  listingTab: "Листинг",
  errorsTab: (count) => `Ошибки (${count})`,
  errorsAndWarningsTab: (errors, warnings) => `Ошибки (${errors}), предупреждения (${warnings})`,
  symbolsTab: (count) => `Метки (${count})`,
  imageTab: "Образ",
  helpTab: "Справка",

  assembling: "Ассемблирование…",
  pending: "Изменено: скоро будет ассемблировано (Ctrl+Enter — сейчас)",
  assembled: (milliseconds) => `Ассемблировано за ${milliseconds.toFixed(0)} мс`,
  loading: "Загрузка ассемблера…",
  stopped: (message) => `kelm остановился: ${message}`,
  notAssembled: "Не ассемблировано: в тексте есть символы, которых нет в кодовой странице 866.",
  unencodable: (character) =>
    `Символа «${character}» (U+${character.codePointAt(0).toString(16).toUpperCase().padStart(4, "0")}) нет в кодовой странице 866`,
  badName: "Имя исходного файла должно быть именем файла: не пустым и без «/».",
  noListing: "Листинг не записан.",
  noImage: "Образ не записан.",

  noErrors: "Ни ошибок, ни предупреждений.",
  severity: { error: "ошибка", warning: "предупреждение", note: "примечание" },
  line: (line) => `строка ${line}`,
  moreErrors: (count) => `… и ещё ${count}: все ошибки есть в листинге и в отчёте.`,

  noSymbols: "Меток нет.",
  symbolHeadings: ["Метка", "Сегмент", "Адрес", "Определена в строке", "Используется в строке"],
  section: (isData) => (isData ? "данные" : "код"),
  winning: "определение, к которому идут переходы",
  undefinedLabel: "не определена",
  unused: "—",
  moreSymbols: (count) => `… и ещё ${count} меток.`,

  bytes: (count) => {
    const form = new Intl.PluralRules("ru").select(count);
    return `${count} ${form === "one" ? "байт" : form === "few" ? "байта" : "байт"}`;
  },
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
  embedTitle: (name) => `kelm: ${name}`,
  badLink: "Программу из этой ссылки прочитать нельзя: ссылка обрезана или повреждена.",
  linkTooLarge: (most) =>
    `Программа из этой ссылки не открыта: в ней больше ${most.toLocaleString("ru")} символов, а ссылка может содержать не больше.`,
  tooLargeToShare: (most) =>
    `В этой программе больше ${most.toLocaleString("ru")} символов, а ссылка может содержать не больше: поделиться ею ссылкой нельзя.`,
  sharedNotice: (name) =>
    `Это программа из ссылки, ${name}. Она не сохранена в этом браузере: там сохранена ваша программа.`,
  keepShared: "Сохранить эту",
  backToMine: "Вернуться к своей",
  openInPlayground: "Открыть в песочнице",

  helpLanguageHeading: "Язык вкратце",
  helpLanguage: [
    "Исходный текст читается по строкам. Регистр букв, отступы и пробелы значения не имеют; комментарий идёт от ; до конца строки.",
    "Вне сегментов стоят только директивы: !stackseg n (размер стека, без неё 128), !dataseg (начало сегмента данных), !codeseg (начало сегмента кода) и !endseg (конец текста: дальше ничего не читается).",
    "Строка данных — это имя, пробел и значения: числа, по байту каждое (сохраняется младший байт), или ?n — n нулевых байтов. Имя — метка адреса первого байта строки.",
    "Строка кода — это необязательная метка (имя и :) и команда: один полный текст из таблицы команд ниже, вместе с операндами (непосредственных значений нет), или переход и имя метки.",
    "Числа десятичные, шестнадцатеричные с h (0ffh), восьмеричные с o, двоичные с n (1010n); -1 и +7 — тоже числа.",
    "Переход даёт свой код и смещение: адрес метки минус адрес за переходом, младший байт. Метка, определённая дважды, — не ошибка: переходы идут к последнему определению.",
    "Заканчивайте последнюю строку переводом строки; строки после !endseg показываются в листинге и не читаются.",
  ],
  helpEditorHeading: "Редактор",
  helpEditor: [
    "Наведите указатель на строку — будут показаны её адрес и байты, на переход — его цель, на метку — её определения.",
    "Дополнение (Ctrl+Пробел) предлагает команды, а после мнемоники перехода — метки.",
    "F12 переходит к определению метки под курсором — к тому, на которое идут переходы.",
    "Отмеченная ошибка или предупреждение показывает свой текст под указателем; список всех — Ctrl+Shift+M. Где строку можно исправить наверняка, оба предлагают исправление.",
  ],
  helpInstructionsHeading: "Система команд",
  helpInstructions: (count) =>
    `${count} команд, у каждой её байты в шестнадцатеричном виде; d — смещение перехода.`,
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
