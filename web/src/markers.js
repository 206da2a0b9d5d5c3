// The diagnostics of a run as markers in the editor, with the language server's quick fixes
// on those of the lines it can mend.

import { setDiagnostics } from "@codemirror/lint";

import { quickFixes } from "./language_client.js";

// Shows diagnostics {from, to, severity, message, meaning, notes} on the EditorView `editor`,
// in the texts of `language`; with `final`, the last of their run, which the fixes come to.
export function editorMarkers(editor, language) {
  // The markers shown last; the quick fixes of the server come to them.
  let markersShown = [];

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

  return function showMarkers(diagnostics, final) {
    const { texts } = language;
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
  };
}
