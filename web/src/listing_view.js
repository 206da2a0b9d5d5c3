// The listing as kelm writes it (made readable: outputs.js), read-only; a click on a row, or
// Enter on it, selects the row's source line through `selectSourceLine`.

import { EditorView, keymap } from "@codemirror/view";
import { EditorState } from "@codemirror/state";

import { sourceLineOfListingRow } from "./outputs.js";

function listingRowLine(view, position) {
  const doc = view.state.doc;
  return sourceLineOfListingRow((row) => doc.line(row + 1).text, doc.lineAt(position).number - 1);
}

export function listingView(parent, selectSourceLine) {
  const view = new EditorView({
    parent,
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
  return {
    view,
    text: () => view.state.doc.toString(),
    show(text) {
      view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
    },
  };
}
