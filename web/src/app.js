// The playground: an editor for a kelm source, and beside it what kelm makes of it, as the
// executable would on `kelm <name> /l`. kelm runs in a worker; the page shows its outputs
// and hands them out byte for byte. A program travels in the address's fragment (share.js);
// with `embed` there, the page shows the editor and the listing only, for a course page.
//
// This puts the page together and opens its first program. Its parts: the source's editor
// (source_editor.js) and the listing's view (listing_view.js); the runs of kelm and the
// status bar (runs.js, kelm started by start_kelm.js); what an answer shows (results.js, with
// markers.js, downloads.js and views.js); the links (sharing.js); what the browser keeps
// (kept.js); the texts (texts.js) in the page's language (page_language.js).

import "./editor_styles.js";
import examples from "kelm-examples";
import { decodeSourceFile } from "./cp866.js";
import { keepLanguage, keepProgram, storedProgram } from "./kept.js";
import { kelmLanguage } from "./kelm_language.js";
import { documentUri, languageClient, layoutChanges, messageTransport } from "./language_client.js";
import { listingView } from "./listing_view.js";
import { applyLanguage, openingLanguage } from "./page_language.js";
import { resultsPane } from "./results.js";
import { kelmRuns } from "./runs.js";
import { readFragment, shareFragment } from "./share.js";
import { sharing } from "./sharing.js";
import { sourceEditor } from "./source_editor.js";
import { startKelm } from "./start_kelm.js";

const element = (id) => document.getElementById(id);
const consoleText = element("console");
const nameInput = element("name");
const menu = element("examples");

// Embedded in a course page: nothing is kept in the browser's storage.
const shared = readFragment(location.hash);
const embedded = Boolean(shared?.embed);

// The language chosen, and its texts; the parts read them when they tell something.
const language = openingLanguage();
const showLanguage = () =>
  applyLanguage(language, [
    [source.view, "source"],
    [listing.view, "listingTab"],
  ]);

// --- The source and the listing ------------------------------------------------------------

// kelm-lsp's language server, beside kelm (see startKelm): the client is connected once
// kelm is started; until then the editor's plugin waits.
const connection = messageTransport(
  (content) => toLanguageServer(content),
  () => language.code,
);
const client = languageClient();

// The source name came with the text (an example, a file, a link, the last visit) rather than
// from the visitor's typing: a text typed in place of the whole of it is no longer that file.
let nameCameWithText = true;
const defaultName = "prog.asm";

const source = sourceEditor({
  parent: element("editor"),
  extensions: [client.plugin(documentUri, "kelm")],
  onEdit: (replacedAll) => {
    // The text is no longer the example the menu names.
    menu.value = "";
    shownExample = "";
    if (replacedAll && nameCameWithText && nameInput.value !== defaultName) {
      nameInput.value = defaultName;
    }
    // Kept at once: a reload right after a keystroke finds it.
    keepSource();
    runs.soon();
  },
  onAssemble: () => runs.now(),
});

function loadSource(text, bytes, encoding = "ibm866") {
  nameCameWithText = true;
  source.load(text, bytes, encoding);
  runs.now();
}

function openBytes(name, bytes) {
  nameInput.value = name;
  const { text, encoding } = decodeSourceFile(bytes);
  // A CR LF shows as a line end; the bytes go to kelm as they are.
  loadSource(text.replace(/\r\n/g, "\n"), bytes, encoding);
}

function openProgram(program) {
  if (program.bytes) {
    openBytes(program.name, program.bytes);
  } else {
    nameInput.value = program.name;
    loadSource(program.text, null);
  }
}

function currentProgram() {
  return source.bytes
    ? { name: nameInput.value, bytes: source.bytes }
    : { name: nameInput.value, text: source.text() };
}

const listing = listingView(element("listing"), (line) => source.selectLine(line));
const results = resultsPane({ source, listing, language });

// What is printed: the source with its line numbers, its errors and warnings, and the
// listing, each whole (the editors show only what is in view).
function fillPrintCopies() {
  const { texts } = language;
  const lines = source.text().split("\n");
  const width = String(lines.length).length;
  element("print-source").textContent = lines
    .map((line, index) => `${String(index + 1).padStart(width)}  ${line}`)
    .join("\n");
  const described = results.described();
  const rows = described.flatMap((diagnostic) => [
    `${texts.line(diagnostic.line)}: ` +
      (diagnostic.severity === "error" ? "" : `${texts.severity[diagnostic.severity]}: `) +
      diagnostic.message +
      (diagnostic.meaning ? ` (${diagnostic.meaning})` : ""),
    ...diagnostic.notes.map((note) =>
      note.line !== undefined && note.line !== diagnostic.line
        ? `    ${texts.line(note.line)}: ${note.message}`
        : `    ${note.message}`,
    ),
  ]);
  const heading = document.createElement("h2");
  heading.textContent = texts.errorsHeading;
  const list = document.createElement("pre");
  list.textContent = rows.length > 0 ? rows.join("\n") : texts.noErrors;
  element("print-errors").replaceChildren(heading, list);
  element("print-listing").textContent = listing.text();
}
window.addEventListener("beforeprint", fillPrintCopies);
window
  .matchMedia("print")
  .addEventListener("change", (query) => query.matches && fillPrintCopies());

// --- Assembling ----------------------------------------------------------------------------

// Keeps the source for the next visit before each run. An embedded page and a shared
// program not yet chosen keep nothing.
function keepSource() {
  if (embedded || links.showingShared) {
    return;
  }
  keepProgram({ name: nameInput.value, text: source.text(), bytes: source.bytes });
}

const runs = kelmRuns({
  ask: (request) => ask(request),
  source,
  results,
  language,
  beforeRun: keepSource,
  // The embedded page's way to the playground holds the program as edited.
  afterSend: () => {
    if (embedded) {
      const playground = new URL(location.href);
      playground.hash = shareFragment(currentProgram());
      element("open-in-playground").href = playground.href;
    }
  },
  onTables: (tables) => {
    results.setTables(tables);
    source.setLanguage(kelmLanguage(tables.statements));
    results.show();
  },
});
const [ask, toLanguageServer, restartLanguageServer] = startKelm(runs.onAnswer, connection.deliver);
client.connect(connection.transport);

nameInput.addEventListener("input", () => {
  nameCameWithText = false;
  keepSource();
  runs.soon();
});
// Kept once more as the page goes, whatever happened last.
window.addEventListener("pagehide", keepSource);

// --- Opening sources -----------------------------------------------------------------------

for (const [index, example] of examples.entries()) {
  menu.add(new Option(example.name, String(index)));
}

// Whether the editor holds work of the visitor's own, which an example would replace.
function holdsOwnWork() {
  const text = source.text();
  return (
    text.trim() !== "" &&
    !examples.some(
      (example) => decodeSourceFile(example.bytes).text.replace(/\r\n/g, "\n") === text,
    )
  );
}

// An example is opened when it is chosen: by a click, or by Enter after the arrow keys (which
// only move through the menu; leaving it so opens nothing). `shownExample` is the menu's
// value for the text in the editor.
let shownExample = "";
let browsing = false;
function openChosenExample() {
  browsing = false;
  const example = examples[Number(menu.value)];
  if (!example || menu.value === shownExample) {
    menu.value = shownExample;
    return;
  }
  if (holdsOwnWork() && !window.confirm(language.texts.confirmExample(example.name))) {
    menu.value = shownExample;
    return;
  }
  openBytes(example.name, example.bytes);
  menu.value = shownExample = String(examples.indexOf(example));
}
const browsingKeys = new Set(["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"]);
menu.addEventListener("keydown", (event) => {
  // Alt+Down, F4 and the space bar open the menu's list, in which a choice is a choice.
  const opensList = event.altKey || event.key === "F4" || event.key === " ";
  if (opensList) {
    browsing = false;
  } else if (browsingKeys.has(event.key) || (event.key.length === 1 && !event.ctrlKey && !event.metaKey)) {
    browsing = true;
  } else if (event.key === "Enter") {
    event.preventDefault();
    openChosenExample();
  } else if (event.key === "Escape" && browsing) {
    browsing = false;
    menu.value = shownExample;
  }
});
menu.addEventListener("mousedown", () => {
  browsing = false;
});
menu.addEventListener("change", () => {
  if (!browsing) {
    openChosenExample();
  }
});
menu.addEventListener("blur", () => {
  if (browsing) {
    browsing = false;
    menu.value = shownExample;
  }
});

const fileInput = element("file");
element("open").addEventListener("click", () => fileInput.click());
fileInput.addEventListener("change", async () => {
  const file = fileInput.files[0];
  if (file) {
    menu.value = shownExample = "";
    openBytes(file.name, new Uint8Array(await file.arrayBuffer()));
    fileInput.value = "";
  }
});

element("assemble").addEventListener("click", runs.now);

// On a phone, ⋯ opens the tools the header's one row has no room for.
const header = document.querySelector("header");
const more = element("more");
function showTools(open) {
  header.classList.toggle("tools-open", open);
  more.setAttribute("aria-expanded", String(open));
}
more.addEventListener("click", () => showTools(!header.classList.contains("tools-open")));
header.addEventListener("keydown", (event) => {
  if (event.key === "Escape" && header.classList.contains("tools-open")) {
    showTools(false);
    more.focus();
  }
});
document.addEventListener("click", (event) => {
  if (!header.contains(event.target)) {
    showTools(false);
  }
});

// Format: the layout of kelm-fmt, one change of the editor (undone at once with Ctrl+Z).
element("format").addEventListener("click", async () => {
  const changes = await layoutChanges(source.view);
  if (changes.length > 0) {
    source.view.dispatch({ changes, userEvent: "format" });
  }
});
// Ctrl+Enter outside the editor; inside, the editor's own binding has handled it.
document.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.defaultPrevented) {
    event.preventDefault();
    runs.now();
  }
});

element("language").addEventListener("change", (event) => {
  language.code = event.target.value;
  keepLanguage(language.code);
  showLanguage();
  results.show();
  // The language server tells its texts in the language it was started in.
  client.disconnect();
  restartLanguageServer();
  client.connect(connection.transport);
  // The diagnostics are told in the language of the run.
  runs.now();
  if (links.showingShared) {
    links.showSharedNotice();
  }
  runs.retell();
});

// --- Sharing -------------------------------------------------------------------------------

const links = sharing({
  language,
  embedded,
  currentProgram,
  openProgram,
  storedProgram,
  keepSource,
  onOpen: () => {
    menu.value = shownExample = "";
  },
});

// --- Start ---------------------------------------------------------------------------------

showLanguage();
runs.start();
document.body.classList.toggle("embed", embedded);
const stored = embedded ? null : storedProgram();
const problem = links.linkProblem(shared);
if (problem) {
  consoleText.textContent = problem;
}
if (embedded) {
  // Without a program in the link: the first example.
  const first = examples[0] && { name: examples[0].name, bytes: examples[0].bytes };
  openProgram(shared.program ?? ((!problem && first) || { name: "prog.asm", text: "" }));
} else if (shared?.program) {
  links.openShared(shared.program);
} else if (stored === null && examples.length > 0) {
  menu.value = shownExample = "0";
  openBytes(examples[0].name, examples[0].bytes);
} else if (stored?.bytes) {
  openBytes(stored.name, stored.bytes);
} else {
  nameInput.value = stored?.name ?? "prog.asm";
  loadSource(stored?.text ?? "", null);
}
if (problem) {
  // Shown once the run has printed its own console text.
  links.showLinkProblem(problem);
}
