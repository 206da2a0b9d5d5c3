// The playground: an editor for a kelm source, and beside it what kelm makes of it, as the
// executable would on `kelm <name> /l`. kelm runs in a worker; the page shows its outputs
// and hands them out byte for byte. A program travels in the address's fragment (share.js);
// with `embed` there, the page shows the editor and the listing only, for a course page.

import { basicSetup } from "codemirror";
import { EditorView, keymap } from "@codemirror/view";
import { Compartment, EditorState, Prec } from "@codemirror/state";
import { lintGutter, setDiagnostics } from "@codemirror/lint";

import "./editor_styles.js";
import examples from "kelm-examples";
import { columnOfByte, decodeAs, decodeCp866, decodeSourceFile } from "./cp866.js";
import { answer, languageServer } from "./kelm_requests.js";
import { documentUri, languageClient, messageTransport, quickFixes } from "./language_client.js";
import { kelmLanguage } from "./kelm_language.js";
import { readableListing, sourceLineOfListingRow } from "./outputs.js";
import { mostSharedCharacters, readFragment, shareFragment } from "./share.js";
import { languages, preferredLanguage } from "./texts.js";
import { errorRows, helpView, imageView, mostRowsListed, symbolTable } from "./views.js";

// The source's text, and its bytes while they are those of a file opened and not edited.
const storageKeys = {
  source: "kelm.source",
  bytes: "kelm.bytes",
  name: "kelm.name",
  language: "kelm.language",
};
const debounceMilliseconds = 300;

const element = (id) => document.getElementById(id);
const statusBar = element("status");
const consoleText = element("console");
const nameInput = element("name");

// The bytes of a file opened or an example chosen, sent as they are until the text changes,
// and the encoding its text is shown in.
let sourceBytes = null;
let sourceEncoding = "ibm866";
// The last answer shown, and the tables of the module.
let latest = null;
let tables = null;
// Embedded in a course page: nothing is kept in the browser's storage. Showing a shared
// program beside one kept: nothing is kept until the visitor chooses.
const shared = readFragment(location.hash);
const embedded = Boolean(shared?.embed);
let showingShared = false;

// --- The language of the page ----------------------------------------------------------------

function storedLanguage() {
  try {
    return localStorage.getItem(storageKeys.language);
  } catch {
    return null;
  }
}
let languageCode =
  languages[storedLanguage()] !== undefined
    ? storedLanguage()
    : preferredLanguage([...(navigator.languages ?? []), navigator.language]);
let texts = languages[languageCode];

function applyLanguage() {
  texts = languages[languageCode];
  document.documentElement.lang = languageCode;
  document.title = texts.pageTitle;
  for (const node of document.querySelectorAll("[data-text]")) {
    node.textContent = texts[node.dataset.text];
  }
  for (const node of document.querySelectorAll("[data-title]")) {
    node.title = texts[node.dataset.title];
  }
  for (const node of document.querySelectorAll("[data-label]")) {
    node.setAttribute("aria-label", texts[node.dataset.label]);
  }
  element("language").value = languageCode;
  editor.contentDOM.setAttribute("aria-label", texts.source);
  listingView.contentDOM.setAttribute("aria-label", texts.listingTab);
}

// --- The editor ---------------------------------------------------------------------------

const language = new Compartment();

// kelm-lsp's language server, beside kelm (see startKelm): the client is connected once
// kelm is started; until then the editor's plugin waits.
const connection = messageTransport(
  (content) => toLanguageServer(content),
  () => languageCode,
);
const client = languageClient();

function selectSourceLine(lineNumber) {
  const doc = editor.state.doc;
  if (lineNumber < 1 || lineNumber > doc.lines) {
    return;
  }
  const line = doc.line(lineNumber);
  editor.dispatch({ selection: { anchor: line.from, head: line.to }, scrollIntoView: true });
  editor.focus();
}

const editor = new EditorView({
  parent: element("editor"),
  state: EditorState.create({
    doc: "",
    extensions: [
      // kelm's lines end at a line feed only; a carriage return is a character of its line.
      EditorState.lineSeparator.of("\n"),
      basicSetup,
      language.of([]),
      lintGutter(),
      client.plugin(documentUri, "kelm"),
      // Before the editor's own Mod-Enter, which would insert a blank line.
      Prec.highest(keymap.of([{ key: "Mod-Enter", run: () => (assembleNow(), true) }])),
      EditorView.updateListener.of((update) => {
        if (update.docChanged && !update.transactions.some((t) => t.isUserEvent("load"))) {
          sourceBytes = null;
          sourceEncoding = "ibm866";
          // The text is no longer the example the menu names.
          menu.value = "";
          assembleSoon();
        }
      }),
    ],
  }),
});

function loadSource(text, bytes, encoding = "ibm866") {
  editor.dispatch({
    changes: { from: 0, to: editor.state.doc.length, insert: text },
    userEvent: "load",
  });
  sourceBytes = bytes;
  sourceEncoding = bytes ? encoding : "ibm866";
  assembleNow();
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

// --- The listing ---------------------------------------------------------------------------

function listingRowLine(view, position) {
  const doc = view.state.doc;
  return sourceLineOfListingRow((row) => doc.line(row + 1).text, doc.lineAt(position).number - 1);
}

const listingView = new EditorView({
  parent: element("listing"),
  state: EditorState.create({
    doc: "",
    extensions: [
      EditorState.readOnly.of(true),
      // The listing's lines end in CR LF.
      EditorState.lineSeparator.of("\r\n"),
      EditorState.tabSize.of(8),
      keymap.of([
        {
          key: "Enter",
          run: (view) => {
            const line = listingRowLine(view, view.state.selection.main.head);
            if (line !== null) {
              selectSourceLine(line);
            }
            return true;
          },
        },
      ]),
      EditorView.domEventHandlers({
        click: (event, view) => {
          const position = view.posAtCoords({ x: event.clientX, y: event.clientY });
          const line = position === null ? null : listingRowLine(view, position);
          if (line !== null) {
            selectSourceLine(line);
          }
        },
      }),
    ],
  }),
});

function showListingText(text) {
  listingView.dispatch({ changes: { from: 0, to: listingView.state.doc.length, insert: text } });
}

// --- Tabs ----------------------------------------------------------------------------------

const tabs = [...document.querySelectorAll("[role=tab]")];
function showTab(tab) {
  for (const other of tabs) {
    const selected = other === tab;
    other.setAttribute("aria-selected", String(selected));
    other.tabIndex = selected ? 0 : -1;
    element(other.getAttribute("aria-controls")).hidden = !selected;
  }
  showLazyViews();
}
for (const tab of tabs) {
  tab.addEventListener("click", () => showTab(tab));
  tab.addEventListener("keydown", (event) => {
    const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
    if (step) {
      const next = tabs[(tabs.indexOf(tab) + step + tabs.length) % tabs.length];
      showTab(next);
      next.focus();
    }
  });
}

// --- Showing a run -------------------------------------------------------------------------

// A place of the source as the editor counts it: {from, to} of a line and byte offsets into
// it; none for a line the editor does not have.
function placeOf(line, begin, end) {
  const doc = editor.state.doc;
  if (line < 1 || line > doc.lines) {
    return {};
  }
  const { from, to, text } = doc.line(line);
  if (begin === undefined) {
    return { from, to };
  }
  const start = from + columnOfByte(sourceEncoding, text, begin);
  return { from: start, to: Math.max(start, from + columnOfByte(sourceEncoding, text, end)) };
}

// The diagnostics of the last answer, in line order: {severity, line, from, to, message,
// meaning, notes: [{line, message}]}: kelm's errors with their meanings and hints, and the
// warnings; or the characters that kept the source from being assembled.
function describedErrors(result) {
  if (!result) {
    return [];
  }
  if (result.unencodable) {
    return result.unencodable.map(({ offset, width, character }) => ({
      line: editor.state.doc.lineAt(offset).number,
      from: offset,
      to: offset + width,
      severity: "error",
      message: texts.unencodable(character),
      notes: [],
    }));
  }
  // Until the diagnostics come: the errors, with the texts of their codes.
  const diagnostics =
    result.diagnostics ??
    (result.errors ?? []).map((error) => ({
      ...error,
      severity: "error",
      message: tables?.errorTexts[error.code].message ?? String(error.code),
      meaning: tables?.errorTexts[error.code].meanings[languageCode] ?? "",
      notes: [],
    }));
  return diagnostics.map((diagnostic) => ({
    ...diagnostic,
    ...placeOf(diagnostic.line, diagnostic.begin, diagnostic.end),
  }));
}

// The markers shown last; the quick fixes of the server come to them.
let markersShown = [];

function showMarkers(diagnostics, final) {
  const markers = diagnostics
    .filter((diagnostic) => diagnostic.from !== undefined)
    .map(({ from, to, severity, message, meaning, notes }) => ({
      from,
      to,
      severity: severity === "note" ? "info" : severity,
      message: [
        meaning ? `${message} (${meaning})` : message,
        ...notes.map((note) => `${texts.line(note.line)}: ${note.message}`),
      ].join("\n"),
    }));
  markersShown = markers;
  editor.dispatch(setDiagnostics(editor.state, markers));
  // The fixes mend traps, which are warned of.
  if (final && markers.some((marker) => marker.severity === "warning")) {
    offerQuickFixes(markers);
  }
}

// The server's quick fixes, each on the markers of its line, as long as the text stays as
// it was when they were asked for.
async function offerQuickFixes(markers) {
  const doc = editor.state.doc;
  let fixes = [];
  try {
    fixes = await quickFixes(editor);
  } catch {
    return; // the markers stay without
  }
  if (fixes.length === 0 || markersShown !== markers || editor.state.doc !== doc) {
    return;
  }
  const fixed = markers.map((marker) => {
    const line = doc.lineAt(marker.from).number;
    const actions = fixes
      .filter((fix) => fix.line === line)
      .map((fix) => ({
        name: fix.title,
        apply: (view) => {
          if (view.state.doc === doc) {
            view.dispatch({ changes: fix.changes, userEvent: "input.fix" });
          }
        },
      }));
    return actions.length > 0 ? { ...marker, actions } : marker;
  });
  markersShown = fixed;
  editor.dispatch(setDiagnostics(editor.state, fixed));
}

function showErrors(diagnostics) {
  element("error-list").replaceChildren(errorRows(texts, diagnostics, selectSourceLine));
  const more = element("more-errors");
  more.hidden = diagnostics.length <= mostRowsListed;
  more.textContent = texts.moreErrors(diagnostics.length - mostRowsListed);
  element("no-errors").hidden = diagnostics.length > 0;
  const errors = diagnostics.filter((diagnostic) => diagnostic.severity === "error").length;
  const warnings = diagnostics.length - errors;
  element("tab-errors").textContent =
    warnings === 0 ? texts.errorsTab(errors) : texts.errorsAndWarningsTab(errors, warnings);
}

// The labels of the last run in the order of their first mention, named as the source shows
// them.
function describedLabels(result) {
  return (result?.labels ?? []).map((label) => ({
    ...label,
    name: decodeAs(sourceEncoding, label.name),
  }));
}

// The symbols, the hex dump and the help are made when their tab is shown: a large source
// costs nothing there until then.
const shownViews = new Map();
function showLazyViews() {
  const views = {
    symbols: () => {
      const labels = describedLabels(latest);
      element("no-symbols").hidden = labels.length > 0;
      const table = labels.length > 0 ? symbolTable(texts, labels, selectSourceLine) : [];
      element("symbol-list").replaceChildren(...table);
    },
    image: () => element("image").replaceChildren(...imageView(texts, latest?.image ?? null)),
    help: () =>
      element("help").replaceChildren(...(tables ? helpView(texts, tables.statements) : [])),
  };
  for (const [id, show] of Object.entries(views)) {
    const key = id === "help" ? tables : latest;
    const shownFor = shownViews.get(id);
    if (!element(id).hidden && (shownFor?.key !== key || shownFor?.language !== languageCode)) {
      shownViews.set(id, { key, language: languageCode });
      show();
    }
  }
}

const downloads = [
  { button: element("download-listing"), output: "listing", name: "listingName" },
  { button: element("download-image"), output: "image", name: "imageName" },
  { button: element("download-report"), output: "report", name: "reportName" },
];

// The buttons name the outputs of the source name, also when nothing was assembled.
function showDownloads(result) {
  const names = result?.names ?? result;
  for (const { button, output, name } of downloads) {
    button.disabled = !result?.[output];
    button.textContent = names?.[name] ?? button.dataset.extension;
  }
}

function download(bytes, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
  link.download = name;
  link.click();
  // The download reads the blob after this handler; it is let go once that has begun.
  setTimeout(() => URL.revokeObjectURL(link.href), 60000);
}
for (const { button, output, name } of downloads) {
  button.addEventListener("click", () => download(latest[output], latest[name]));
}

// Everything the last answer shows, in the page's language.
let listingShown = "";
function showResult() {
  const result = latest;
  let listing = "";
  if (result?.unencodable) {
    consoleText.textContent = [
      texts.notAssembled,
      ...result.unencodable.map(({ character }) => texts.unencodable(character)),
    ].join("\n");
    listing = texts.notAssembled;
  } else if (result?.console) {
    consoleText.textContent = decodeCp866(result.console);
    listing = result.listing
      ? readableListing(decodeCp866(result.listing), result.listingName, decodeCp866)
      : texts.noListing;
  }
  if (listing !== listingShown) {
    listingShown = listing;
    showListingText(listing);
  }
  const errors = describedErrors(result);
  showMarkers(errors, result?.diagnostics !== undefined);
  showErrors(errors);
  element("tab-symbols").textContent = texts.symbolsTab(result?.labels?.length ?? 0);
  showLazyViews();
  showDownloads(result);
}

// Shows an answer: a run, the characters that kept the source from one, or nothing (null).
function showAnswer(result) {
  latest = result;
  showResult();
}

// What is printed: the source and the listing whole (the editors show only what is in view).
function fillPrintCopies() {
  element("print-source").textContent = editor.state.doc.toString();
  element("print-listing").textContent = listingView.state.doc.toString();
}
window.addEventListener("beforeprint", fillPrintCopies);
window
  .matchMedia("print")
  .addEventListener("change", (query) => query.matches && fillPrintCopies());

// --- Assembling ----------------------------------------------------------------------------

// kelm in a worker; where the browser allows none (a page opened from a file on disk), on
// the page itself, from the same script. Gives the function that asks kelm, the one that
// gives the language server a message (its messages go to `onServerMessage`), and the one
// that has the next message go to a new server.
function startKelm(onAnswer, onServerMessage) {
  try {
    const worker = new Worker("worker.js");
    worker.onmessage = ({ data }) =>
      data.lsp !== undefined ? onServerMessage(data.lsp) : onAnswer(data);
    return [
      (request) => worker.postMessage(request),
      (lsp) => worker.postMessage({ lsp }),
      () => worker.postMessage({ lspRestart: true }),
    ];
  } catch {
    let module = null;
    const loaded = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "kelm_web.js";
      script.onload = resolve;
      script.onerror = () => reject(new Error("kelm_web.js"));
      document.head.append(script);
    });
    const failed = (id, key, error) => {
      module = null;
      onAnswer({ id, [key]: String(error?.message ?? error) });
    };
    let server = null;
    // The server's messages come a moment later, as from a worker.
    const fromServer = (content) => setTimeout(() => onServerMessage(content));
    // A message's content, or null for a new server.
    const toLanguageServer = (content) =>
      setTimeout(async () => {
        try {
          await loaded;
          module ??= window.createKelm();
          const loadedModule = await module;
          if (content === null) {
            server = null;
            return;
          }
          server = languageServer(loadedModule, server, fromServer);
          server.receive(content);
        } catch {
          // The client's request fails by its timeout; the next message loads kelm anew.
          module = null;
        }
      });
    const ask = (request) => {
      setTimeout(async () => {
        try {
          await loaded;
          module ??= window.createKelm();
          const [result, diagnose] = answer(await module, request);
          onAnswer({ id: request.id, ...result });
          if (diagnose) {
            setTimeout(() => {
              try {
                onAnswer({ id: request.id, ...diagnose() });
              } catch (error) {
                failed(request.id, "diagnosticsFailure", error);
              }
            });
          }
        } catch (error) {
          failed(request.id, "failure", error);
        }
      });
    };
    return [ask, toLanguageServer, () => toLanguageServer(null)];
  }
}

const [ask, toLanguageServer, restartLanguageServer] = startKelm(onAnswer, connection.deliver);
client.connect(connection.transport);
let timer = null;
let inFlight = false;
let wanted = false;
let runs = 0;
let requests = 0;
let sentAt = 0;

function setStatus(state, text) {
  statusBar.dataset.state = state;
  statusBar.dataset.runs = String(runs);
  statusBar.textContent = text;
}

function localDate() {
  const now = new Date();
  return {
    day: now.getDate(),
    month: now.getMonth() + 1,
    year: now.getFullYear(),
    hour: now.getHours(),
    minute: now.getMinutes(),
    second: now.getSeconds(),
  };
}

function currentProgram() {
  return sourceBytes
    ? { name: nameInput.value, bytes: sourceBytes }
    : { name: nameInput.value, text: editor.state.doc.toString() };
}

function send() {
  wanted = false;
  inFlight = true;
  setStatus("running", texts.assembling);
  const request = {
    id: ++requests,
    kind: "assemble",
    name: nameInput.value,
    date: localDate(),
    language: languageCode,
  };
  if (sourceBytes) {
    request.bytes = sourceBytes;
  } else {
    request.text = editor.state.doc.toString();
  }
  sentAt = performance.now();
  ask(request);
  if (embedded) {
    const playground = new URL(location.href);
    playground.hash = shareFragment(currentProgram());
    element("open-in-playground").href = playground.href;
  }
}

function bytesFromBase64(text) {
  return Uint8Array.from(atob(text), (c) => c.charCodeAt(0));
}

// The program kept in this browser, or null.
function storedProgram() {
  try {
    const text = localStorage.getItem(storageKeys.source);
    if (text === null) {
      return null;
    }
    const name = localStorage.getItem(storageKeys.name) ?? "prog.asm";
    const bytes = localStorage.getItem(storageKeys.bytes);
    return bytes !== null ? { name, bytes: bytesFromBase64(bytes), text } : { name, text };
  } catch {
    return null;
  }
}

// Keeps the source for the next visit; a source too large for the browser's storage is
// not kept, and the one kept before stays. An embedded page and a shared program not yet
// chosen keep nothing.
function keepSource() {
  if (embedded || showingShared) {
    return;
  }
  try {
    // The bytes go first and come last, so that bytes never stand beside another text.
    localStorage.removeItem(storageKeys.bytes);
    localStorage.setItem(storageKeys.source, editor.state.doc.toString());
    localStorage.setItem(storageKeys.name, nameInput.value);
    if (sourceBytes) {
      let binary = "";
      for (let start = 0; start < sourceBytes.length; start += 0x8000) {
        binary += String.fromCharCode(...sourceBytes.subarray(start, start + 0x8000));
      }
      localStorage.setItem(storageKeys.bytes, btoa(binary));
    }
  } catch {
    // Nothing to do: the page works on without it.
  }
}

function assembleNow() {
  clearTimeout(timer);
  timer = null;
  keepSource();
  wanted = true;
  if (!inFlight) {
    send();
  }
}

function assembleSoon() {
  clearTimeout(timer);
  setStatus("pending", texts.pending);
  timer = setTimeout(assembleNow, debounceMilliseconds);
}

let lastStatus = () => texts.loading;
function onAnswer(data) {
  if (data.tables !== undefined) {
    tables = data.tables;
    editor.dispatch({ effects: language.reconfigure(kelmLanguage(tables.statements)) });
    showResult();
    return;
  }
  // The second answer to the run shown: its diagnostics (or the errors alone, when the module
  // stopped making them). That of an earlier run is of no use.
  if (data.diagnostics !== undefined || data.diagnosticsFailure !== undefined) {
    if (latest !== null && data.id === latest.id) {
      latest.diagnostics = data.diagnostics;
      latest.diagnosing = false;
      showResult();
      if (timer === null && !inFlight) {
        setStatus("idle", lastStatus());
      }
    }
    return;
  }
  inFlight = false;
  const roundTrip = performance.now() - sentAt;
  if (wanted) {
    send();
    return;
  }
  if (timer !== null) {
    return;
  }
  ++runs;
  if (data.failure !== undefined) {
    showAnswer(null);
    consoleText.textContent = texts.stopped(data.failure);
    lastStatus = () => texts.stopped(data.failure);
  } else if (data.unencodable) {
    showAnswer(data);
    lastStatus = () => texts.notAssembled;
  } else if (data.refused) {
    // The module takes a file name only, no path.
    showAnswer(null);
    nameInput.setAttribute("aria-invalid", "true");
    consoleText.textContent = texts.badName;
    lastStatus = () => texts.badName;
  } else {
    nameInput.setAttribute("aria-invalid", "false");
    showAnswer(data);
    lastStatus = () => texts.assembled(data.milliseconds);
    // The time of the run in the module, and from the request to the answer.
    statusBar.dataset.milliseconds = data.milliseconds.toFixed(1);
    statusBar.dataset.roundTrip = roundTrip.toFixed(1);
    statusBar.dataset.shown = (performance.now() - sentAt).toFixed(1);
  }
  // Idle once the diagnostics are shown too.
  setStatus(latest?.diagnosing ? "checking" : "idle", lastStatus());
}

nameInput.addEventListener("input", assembleSoon);

// --- Opening sources -----------------------------------------------------------------------

const menu = element("examples");
for (const [index, example] of examples.entries()) {
  menu.add(new Option(example.name, String(index)));
}

// Whether the editor holds work of the visitor's own, which an example would replace.
function holdsOwnWork() {
  const text = editor.state.doc.toString();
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
  if (holdsOwnWork() && !window.confirm(texts.confirmExample(example.name))) {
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

element("assemble").addEventListener("click", assembleNow);
// Ctrl+Enter outside the editor; inside, the editor's own binding has handled it.
document.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.defaultPrevented) {
    event.preventDefault();
    assembleNow();
  }
});

element("language").addEventListener("change", (event) => {
  languageCode = event.target.value;
  try {
    localStorage.setItem(storageKeys.language, languageCode);
  } catch {
    // The choice holds for this visit.
  }
  applyLanguage();
  showResult();
  // The language server tells its texts in the language it was started in.
  client.disconnect();
  restartLanguageServer();
  client.connect(connection.transport);
  // The diagnostics are told in the language of the run.
  assembleNow();
  if (showingShared) {
    showSharedNotice();
  }
  statusBar.textContent = statusBar.dataset.state === "idle" ? lastStatus() : texts.assembling;
});

// --- Sharing -------------------------------------------------------------------------------

function forgetFragment() {
  history.replaceState(null, "", location.pathname + location.search);
}

element("share").addEventListener("click", async () => {
  const program = currentProgram();
  const field = element("link");
  // A link of a longer program would be refused where it is opened.
  const tooLarge = (program.bytes ?? program.text).length > mostSharedCharacters;
  field.hidden = tooLarge;
  element("embed-field").hidden = tooLarge;
  if (tooLarge) {
    element("link-text").textContent = texts.tooLargeToShare(mostSharedCharacters);
    element("link-bar").hidden = false;
    return;
  }
  const link = new URL(location.href);
  link.hash = shareFragment(program);
  field.value = link.href;
  const embedLink = new URL(link.href);
  embedLink.hash = shareFragment({ ...program, embed: true });
  // As HTML writes it: the fragment's & as &amp;.
  const frame = document.createElement("iframe");
  frame.src = embedLink.href;
  frame.width = "100%";
  frame.height = "420";
  frame.title = texts.embedTitle(nameInput.value);
  element("embed-code").value = frame.outerHTML;
  element("link-bar").hidden = false;
  let copied = false;
  try {
    await navigator.clipboard.writeText(link.href);
    copied = true;
  } catch {
    // The link stays in its field, selected, to be copied by hand.
  }
  element("link-text").textContent = copied ? texts.linkCopied : texts.linkReady;
  field.focus();
  field.select();
});

function sameProgram(a, b) {
  if (a.name !== b.name) {
    return false;
  }
  if (a.bytes || b.bytes) {
    return (
      Boolean(a.bytes && b.bytes) &&
      a.bytes.length === b.bytes.length &&
      a.bytes.every((byte, i) => byte === b.bytes[i])
    );
  }
  return a.text === b.text;
}

function showSharedNotice() {
  const notice = element("shared-notice");
  element("shared-text").textContent = texts.sharedNotice(nameInput.value);
  element("keep-shared").hidden = false;
  element("back-to-mine").hidden = false;
  notice.hidden = !showingShared;
}

element("keep-shared").addEventListener("click", () => {
  showingShared = false;
  showSharedNotice();
  forgetFragment();
  keepSource();
});
element("back-to-mine").addEventListener("click", () => {
  showingShared = false;
  showSharedNotice();
  forgetFragment();
  openProgram(storedProgram());
});

// A link's program is shown; it replaces the one kept in this browser only when there is
// none, or the same, or the visitor chooses so.
function openShared(program) {
  const mine = storedProgram();
  menu.value = "";
  if (mine === null || sameProgram(mine, program)) {
    showingShared = false;
    forgetFragment();
  } else {
    showingShared = true;
  }
  showSharedNotice();
  openProgram(program);
}

// What keeps a link's program from being opened, or null.
function linkProblem(link) {
  if (link?.broken) {
    return texts.badLink;
  }
  return link?.tooLarge ? texts.linkTooLarge(mostSharedCharacters) : null;
}

function showLinkProblem(problem) {
  element("shared-text").textContent = problem;
  element("shared-notice").hidden = false;
  element("keep-shared").hidden = true;
  element("back-to-mine").hidden = true;
}

window.addEventListener("hashchange", () => {
  const link = readFragment(location.hash);
  if (embedded) {
    return;
  }
  if (link?.program) {
    openShared(link.program);
  } else if (linkProblem(link)) {
    showLinkProblem(linkProblem(link));
  }
});

// --- Start ---------------------------------------------------------------------------------

applyLanguage();
setStatus("running", texts.loading);
ask({ kind: "tables" });
document.body.classList.toggle("embed", embedded);
const stored = embedded ? null : storedProgram();
const problem = linkProblem(shared);
if (problem) {
  consoleText.textContent = problem;
}
if (embedded) {
  // Without a program in the link: the first example.
  const first = examples[0] && { name: examples[0].name, bytes: examples[0].bytes };
  openProgram(shared.program ?? ((!problem && first) || { name: "prog.asm", text: "" }));
} else if (shared?.program) {
  openShared(shared.program);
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
  showLinkProblem(problem);
}
