// Beside the source, what the last answer of kelm shows: the console, the listing, the markers
// in the editor, and the tabs of the errors, the labels, the image and the help; and the
// buttons of its outputs. Each is told in the page's language (`language`: {code, texts}).

import { decodeAs, decodeCp866 } from "./cp866.js";
import { downloadButtons } from "./downloads.js";
import { editorMarkers } from "./markers.js";
import { readableListing } from "./outputs.js";
import { errorRows, helpView, imageView, mostRowsListed, symbolTable } from "./views.js";

const element = (id) => document.getElementById(id);

// `source` is the editor of the source (source_editor.js), `listing` the listing's view.
export function resultsPane({ source, listing, language }) {
  const consoleText = element("console");
  // The last answer shown, and the tables of the module.
  let latest = null;
  let tables = null;
  const showMarkers = editorMarkers(source.view, language);
  const showDownloads = downloadButtons(() => latest);
  const selectLine = (line) => source.selectLine(line);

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

  // The diagnostics of the last answer, in line order: {severity, line, from, to, message,
  // meaning, notes: [{line, message}]}: kelm's errors with their meanings and hints, and the
  // warnings; or the characters that kept the source from being assembled.
  function describedErrors(result) {
    if (!result) {
      return [];
    }
    if (result.unencodable) {
      return result.unencodable.map(({ offset, width, character }) => ({
        line: source.view.state.doc.lineAt(offset).number,
        from: offset,
        to: offset + width,
        severity: "error",
        message: language.texts.unencodable(character),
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
        meaning: tables?.errorTexts[error.code].meanings[language.code] ?? "",
        notes: [],
      }));
    return diagnostics.map((diagnostic) => ({
      ...diagnostic,
      ...source.placeOf(diagnostic.line, diagnostic.begin, diagnostic.end),
    }));
  }

  function showErrors(diagnostics) {
    const { texts } = language;
    element("error-list").replaceChildren(errorRows(texts, diagnostics, selectLine));
    const more = element("more-errors");
    more.hidden = diagnostics.length <= mostRowsListed;
    more.textContent = texts.moreErrors(diagnostics.length - mostRowsListed);
    element("no-errors").hidden = diagnostics.length > 0;
    const errors = diagnostics.filter((diagnostic) => diagnostic.severity === "error").length;
    const warnings = diagnostics.length - errors;
    element("tab-errors").textContent =
      warnings === 0 ? texts.errorsTab(errors) : texts.errorsAndWarningsTab(errors, warnings);
  }

  // The labels of the last run in the order of their first mention, named as the source
  // shows them.
  function describedLabels(result) {
    return (result?.labels ?? []).map((label) => ({
      ...label,
      name: decodeAs(source.encoding, label.name),
    }));
  }

  // The symbols, the hex dump and the help are made when their tab is shown: a large source
  // costs nothing there until then.
  const shownViews = new Map();
  function showLazyViews() {
    const { texts } = language;
    const views = {
      symbols: () => {
        const labels = describedLabels(latest);
        element("no-symbols").hidden = labels.length > 0;
        const table = labels.length > 0 ? symbolTable(texts, labels, selectLine) : [];
        element("symbol-list").replaceChildren(...table);
      },
      image: () => element("image").replaceChildren(...imageView(texts, latest?.image ?? null)),
      help: () =>
        element("help").replaceChildren(...(tables ? helpView(texts, tables.statements) : [])),
    };
    for (const [id, show] of Object.entries(views)) {
      const key = id === "help" ? tables : latest;
      const shownFor = shownViews.get(id);
      if (!element(id).hidden && (shownFor?.key !== key || shownFor?.language !== language.code)) {
        shownViews.set(id, { key, language: language.code });
        show();
      }
    }
  }

  // Everything the last answer shows, in the page's language.
  let listingShown = "";
  function showResult() {
    const { texts } = language;
    const result = latest;
    let text = "";
    if (result?.unencodable) {
      consoleText.textContent = [
        texts.notAssembled,
        ...result.unencodable.map(({ character }) => texts.unencodable(character)),
      ].join("\n");
      text = texts.notAssembled;
    } else if (result?.console) {
      consoleText.textContent = decodeCp866(result.console);
      text = result.listing
        ? readableListing(decodeCp866(result.listing), result.listingName, decodeCp866)
        : texts.noListing;
    }
    if (text !== listingShown) {
      listingShown = text;
      listing.show(text);
    }
    const errors = describedErrors(result);
    showMarkers(errors, result?.diagnostics !== undefined);
    showErrors(errors);
    element("tab-symbols").textContent = texts.symbolsTab(result?.labels?.length ?? 0);
    showLazyViews();
    showDownloads(result);
  }

  return {
    // The last answer shown: its diagnostics come to it.
    get latest() {
      return latest;
    },
    setTables(moduleTables) {
      tables = moduleTables;
    },
    show: showResult,
    // Shows an answer: a run, the characters that kept the source from one, or nothing (null).
    showAnswer(result) {
      latest = result;
      showResult();
    },
  };
}
