// The editor of the source: its text, and the bytes of a file opened or an example chosen,
// sent to kelm as they are until the text changes, with the encoding their text is shown in.
// An edit of the visitor's calls `onEdit`; Ctrl+Enter calls `onAssemble`.

import { basicSetup } from "codemirror";
import { EditorView, keymap } from "@codemirror/view";
import { Compartment, EditorState, Prec } from "@codemirror/state";
import { lintGutter } from "@codemirror/lint";

import { columnOfByte } from "./cp866.js";

export function sourceEditor({ parent, extensions, onEdit, onAssemble }) {
  const language = new Compartment();
  let bytes = null;
  let encoding = "ibm866";

  const view = new EditorView({
    parent,
    state: EditorState.create({
      doc: "",
      extensions: [
        // kelm's lines end at a line feed only; a carriage return is a character of its line.
        EditorState.lineSeparator.of("\n"),
        basicSetup,
        language.of([]),
        lintGutter(),
        ...extensions,
        // Before the editor's own Mod-Enter, which would insert a blank line.
        Prec.highest(keymap.of([{ key: "Mod-Enter", run: () => (onAssemble(), true) }])),
        EditorView.updateListener.of((update) => {
          if (update.docChanged && !update.transactions.some((t) => t.isUserEvent("load"))) {
            bytes = null;
            encoding = "ibm866";
            onEdit();
          }
        }),
      ],
    }),
  });

  return {
    view,
    // The bytes kelm gets instead of the text, or null; the encoding of the text shown.
    get bytes() {
      return bytes;
    },
    get encoding() {
      return encoding;
    },
    text: () => view.state.doc.toString(),

    // Replaces the text, as no edit of the visitor's.
    load(text, newBytes, newEncoding = "ibm866") {
      view.dispatch({
        changes: { from: 0, to: view.state.doc.length, insert: text },
        userEvent: "load",
      });
      bytes = newBytes;
      encoding = newBytes ? newEncoding : "ibm866";
    },

    setLanguage(extension) {
      view.dispatch({ effects: language.reconfigure(extension) });
    },

    selectLine(lineNumber) {
      const doc = view.state.doc;
      if (lineNumber < 1 || lineNumber > doc.lines) {
        return;
      }
      const line = doc.line(lineNumber);
      view.dispatch({ selection: { anchor: line.from, head: line.to }, scrollIntoView: true });
      view.focus();
    },

    // A place of the source as the editor counts it: {from, to} of a line and byte offsets
    // into it; none for a line the editor does not have.
    placeOf(line, begin, end) {
      const doc = view.state.doc;
      if (line < 1 || line > doc.lines) {
        return {};
      }
      const { from, to, text } = doc.line(line);
      if (begin === undefined) {
        return { from, to };
      }
      const start = from + columnOfByte(encoding, text, begin);
      return { from: start, to: Math.max(start, from + columnOfByte(encoding, text, end)) };
    },
  };
}
