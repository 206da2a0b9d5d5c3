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
        // Reached by Tab, as its scroller holds it: the scroller itself need not be.
        EditorView.contentAttributes.of({ tabindex: "0" }),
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
    // Replaces the rows that differ only: a keystroke changes a row or two of a listing, and
    // the view redraws only those. (The view counts a line end as one position.)
    show(text) {
      const doc = view.state.doc;
      const rows = text.split("\r\n");
      const most = Math.min(doc.lines, rows.length);
      let same = 0;
      while (same < most && doc.line(same + 1).text === rows[same]) {
        ++same;
      }
      let sameAtEnd = 0;
      while (
        sameAtEnd < most - same &&
        doc.line(doc.lines - sameAtEnd).text === rows[rows.length - 1 - sameAtEnd]
      ) {
        ++sameAtEnd;
      }
      if (same === rows.length && same === doc.lines) {
        return;
      }
      // From the end of the last row kept before to the start of the first kept after.
      const from = same === 0 ? 0 : doc.line(same).to;
      const to = sameAtEnd === 0 ? doc.length : doc.line(doc.lines - sameAtEnd + 1).from;
      const middle = rows.slice(same, rows.length - sameAtEnd);
      // The rows between, each parted from its neighbours by a line end.
      const parts = [...(same > 0 ? [""] : []), ...middle, ...(sameAtEnd > 0 ? [""] : [])];
      const insert = middle.length === 0 && same > 0 && sameAtEnd > 0 ? "\r\n" : parts.join("\r\n");
      view.dispatch({ changes: { from, to, insert } });
    },
  };
}
