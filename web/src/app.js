// The playground: an editor for a kelm source, and beside it what kelm makes of it, as the
// executable would on `kelm <name> /l`. kelm runs in a worker; the page shows its outputs
// and hands them out byte for byte.

import { basicSetup } from "codemirror";
import { EditorView, keymap } from "@codemirror/view";
import { Compartment, EditorState, Prec } from "@codemirror/state";
import { lintGutter, setDiagnostics } from "@codemirror/lint";

import examples from "kelm-examples";
import { decodeCp866, decodeSourceFile } from "./cp866.js";
import { kelmLanguage } from "./kelm_language.js";
import { hexRows, imageParts, reportedErrors, sourceLineOfListingRow } from "./outputs.js";
import { texts } from "./texts.js";

// The source's text, and its bytes while they are those of a file opened and not edited.
const storageKeys = { source: "kelm.source", bytes: "kelm.bytes", name: "kelm.name" };
const debounceMilliseconds = 300;

const element = (id) => document.getElementById(id);
const statusBar = element("status");
const consoleText = element("console");
const nameInput = element("name");

// The bytes of a file opened or an example chosen, sent as they are until the text changes.
let sourceBytes = null;
let latest = null;

// --- The editor ---------------------------------------------------------------------------

const language = new Compartment();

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
      // Before the editor's own Mod-Enter, which would insert a blank line.
      Prec.highest(keymap.of([{ key: "Mod-Enter", run: () => (assembleNow(), true) }])),
      EditorView.updateListener.of((update) => {
        if (update.docChanged && !update.transactions.some((t) => t.isUserEvent("load"))) {
          sourceBytes = null;
          assembleSoon();
        }
      }),
      EditorView.contentAttributes.of({ "aria-label": "Source" }),
    ],
  }),
});

function loadSource(text, bytes) {
  editor.dispatch({
    changes: { from: 0, to: editor.state.doc.length, insert: text },
    userEvent: "load",
  });
  sourceBytes = bytes;
  assembleNow();
}

function openBytes(name, bytes) {
  nameInput.value = name;
  // A CR LF shows as a line end; the bytes go to kelm as they are.
  loadSource(decodeSourceFile(bytes).replace(/\r\n/g, "\n"), bytes);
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
      EditorView.contentAttributes.of({ "aria-label": "Listing" }),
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

// --- Tabs ----------------------------------------------------------------------------------

const tabs = [...document.querySelectorAll("[role=tab]")];
function showTab(tab) {
  for (const other of tabs) {
    const selected = other === tab;
    other.setAttribute("aria-selected", String(selected));
    other.tabIndex = selected ? 0 : -1;
    element(other.getAttribute("aria-controls")).hidden = !selected;
  }
  showImage(latest?.image ?? null);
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

function lineDiagnostics(lines) {
  const doc = editor.state.doc;
  return lines
    .filter(({ line }) => line >= 1 && line <= doc.lines)
    .map(({ line, message }) => {
      const { from, to } = doc.line(line);
      return { from, to, severity: "error", message };
    });
}

// The list shows the first errors only: a source of a hundred thousand faulty lines would
// otherwise make as many buttons. The editor marks them all.
const mostErrorsListed = 1000;

function showErrors(errors) {
  const rows = document.createDocumentFragment();
  for (const { line, message } of errors.slice(0, mostErrorsListed)) {
    const item = document.createElement("li");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = texts.errorRow(line, message);
    button.dataset.line = String(line);
    button.addEventListener("click", () => selectSourceLine(line));
    item.append(button);
    rows.append(item);
  }
  element("error-list").replaceChildren(rows);
  const more = element("more-errors");
  more.hidden = errors.length <= mostErrorsListed;
  more.textContent = texts.moreErrors(errors.length - mostErrorsListed);
  element("no-errors").hidden = errors.length > 0;
  element("tab-errors").textContent = texts.errorsTab(errors.length);
}

// The hex dump is made when its tab is shown: a large image costs nothing until then.
let imageShown = null;
function showImage(image) {
  const view = element("image");
  if (view.hidden || image === imageShown) {
    return;
  }
  imageShown = image;
  const parts = image && imageParts(image);
  if (!parts) {
    view.replaceChildren(texts.noImage);
    return;
  }
  const section = (title, name, bytes) => {
    const heading = document.createElement("h3");
    heading.textContent = title;
    heading.dataset.segment = name;
    const dump = document.createElement("pre");
    dump.className = "hex";
    dump.dataset.segment = name;
    dump.textContent = hexRows(bytes).join("\n");
    return [heading, dump];
  };
  const stack = document.createElement("h3");
  stack.textContent = texts.stack(parts.stackSize);
  stack.dataset.segment = "stack";
  view.replaceChildren(
    stack,
    ...section(texts.dataSegment(parts.data.bytes.length), "data", parts.data.bytes),
    ...section(texts.codeSegment(parts.code.bytes.length), "code", parts.code.bytes),
  );
}

const downloads = [
  { button: element("download-listing"), output: "listing", name: "listingName" },
  { button: element("download-image"), output: "image", name: "imageName" },
  { button: element("download-report"), output: "report", name: "reportName" },
];

function showDownloads(result) {
  for (const { button, output, name } of downloads) {
    const bytes = result?.[output];
    button.disabled = !bytes;
    button.textContent = result?.[name] ?? button.dataset.extension;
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

function showRun(result) {
  latest = result;
  consoleText.textContent = decodeCp866(result.console);
  const listing = result.listing ? decodeCp866(result.listing) : "";
  listingView.dispatch({
    changes: { from: 0, to: listingView.state.doc.length, insert: listing || texts.noListing },
  });
  const errors = result.report ? reportedErrors(decodeCp866(result.report)) : [];
  editor.dispatch(setDiagnostics(editor.state, lineDiagnostics(errors)));
  showErrors(errors);
  showImage(result.image);
  showDownloads(result);
}

function showUnencodable(unencodable) {
  latest = null;
  const diagnostics = unencodable.map(({ offset, width, character }) => ({
    from: offset,
    to: offset + width,
    severity: "error",
    message: texts.unencodable(character),
  }));
  editor.dispatch(setDiagnostics(editor.state, diagnostics));
  consoleText.textContent = [texts.notAssembled, ...diagnostics.map((d) => d.message)].join("\n");
  showDownloads(null);
}

// --- Assembling ----------------------------------------------------------------------------

const worker = new Worker("worker.js");
let timer = null;
let inFlight = false;
let wanted = false;
let runs = 0;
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

function send() {
  wanted = false;
  inFlight = true;
  setStatus("running", texts.assembling);
  const request = { kind: "assemble", name: nameInput.value, date: localDate() };
  if (sourceBytes) {
    request.bytes = sourceBytes;
  } else {
    request.text = editor.state.doc.toString();
  }
  sentAt = performance.now();
  worker.postMessage(request);
}

// Keeps the source for the next visit; a source too large for the browser's storage is
// not kept, and the one kept before stays.
function keepSource() {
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

worker.onmessage = ({ data }) => {
  if (data.statements !== undefined) {
    editor.dispatch({ effects: language.reconfigure(kelmLanguage(data.statements)) });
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
    latest = null;
    consoleText.textContent = texts.stopped(data.failure);
    showDownloads(null);
    setStatus("idle", texts.stopped(data.failure));
  } else if (data.unencodable) {
    showUnencodable(data.unencodable);
    setStatus("idle", texts.notAssembled);
  } else if (data.refused) {
    // The module takes a file name only, no path.
    latest = null;
    nameInput.setAttribute("aria-invalid", "true");
    consoleText.textContent = texts.badName;
    showDownloads(null);
    setStatus("idle", texts.badName);
  } else {
    nameInput.setAttribute("aria-invalid", "false");
    showRun(data);
    setStatus("idle", texts.assembled(data.milliseconds));
    // The time of the run in the module, and from the request to the answer.
    statusBar.dataset.milliseconds = data.milliseconds.toFixed(1);
    statusBar.dataset.roundTrip = roundTrip.toFixed(1);
    statusBar.dataset.shown = (performance.now() - sentAt).toFixed(1);
  }
};

nameInput.addEventListener("input", assembleSoon);

// --- Opening sources -----------------------------------------------------------------------

const menu = element("examples");
for (const [index, example] of examples.entries()) {
  menu.add(new Option(example.name, String(index)));
}
menu.addEventListener("change", () => {
  const example = examples[Number(menu.value)];
  if (example) {
    openBytes(example.name, example.bytes);
  }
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

// --- Start ---------------------------------------------------------------------------------

setStatus("running", texts.loading);
worker.postMessage({ kind: "statements" });
const storedSource = localStorage.getItem(storageKeys.source);
const storedBytes = localStorage.getItem(storageKeys.bytes);
const storedName = localStorage.getItem(storageKeys.name) ?? "prog.asm";
if (storedSource === null && examples.length > 0) {
  menu.value = "0";
  openBytes(examples[0].name, examples[0].bytes);
} else if (storedBytes !== null) {
  openBytes(storedName, Uint8Array.from(atob(storedBytes), (c) => c.charCodeAt(0)));
} else {
  nameInput.value = storedName;
  loadSource(storedSource ?? "", null);
}
