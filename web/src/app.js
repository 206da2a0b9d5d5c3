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

const source = sourceEditor({
  parent: element("editor"),
  extensions: [client.plugin(documentUri, "kelm")],
  onEdit: () => {
    // The text is no longer the example the menu names.
    menu.value = "";
    runs.soon();
  },
  onAssemble: () => runs.now(),
});

function loadSource(text, bytes, encoding = "ibm866") {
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

// What is printed: the source and the listing whole (the editors show only what is in view).
function fillPrintCopies() {
  element("print-source").textContent = source.text();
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

nameInput.addEventListener("input", runs.soon);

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

menu.addEventListener("change", () => {
  const example = examples[Number(menu.value)];
  if (!example) {
    return;
  }
  if (holdsOwnWork() && !window.confirm(language.texts.confirmExample(example.name))) {
    menu.value = "";
    return;
  }
  openBytes(example.name, example.bytes);
  menu.value = String(examples.indexOf(example));
});

const fileInput = element("file");
element("open").addEventListener("click", () => fileInput.click());
fileInput.addEventListener("change", async () => {
  const file = fileInput.files[0];
  if (file) {
    menu.value = "";
    openBytes(file.name, new Uint8Array(await file.arrayBuffer()));
    fileInput.value = "";
  }
});

element("assemble").addEventListener("click", runs.now);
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
    menu.value = "";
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
  menu.value = "0";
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
