// The colouring of a kelm source: directives, mnemonics, registers, numbers, labels and
// comments. The mnemonics and registers come from the assembler's own instruction table,
// as the module gives it: each statement's text, and whether it is a jump (whose text is
// its mnemonic and a blank).

import { StreamLanguage } from "@codemirror/language";

function vocabulary(statements) {
  const mnemonics = new Set();
  const jumps = new Set();
  const registers = new Set();
  for (const { text, jump } of statements) {
    const [mnemonic, operands] = text.trim().split(" ");
    (jump ? jumps : mnemonics).add(mnemonic);
    for (const operand of (operands ?? "").split(",")) {
      const register = operand.replace(/[[\]]/g, "");
      if (register) {
        registers.add(register);
      }
    }
  }
  return { mnemonics, jumps, registers };
}

const wordEnd = /[ \t;,:]/;

function readWord(stream) {
  let word = "";
  while (!stream.eol() && !wordEnd.test(stream.peek())) {
    word += stream.next();
  }
  return word;
}

// Sections as the first pass sees them: outside, data, code, and after !endseg (not read).
export function kelmLanguage(statements) {
  const { mnemonics, jumps, registers } = vocabulary(statements);
  return StreamLanguage.define({
    name: "kelm",
    startState: () => ({ section: "outside", place: "start" }),
    copyState: (state) => ({ ...state }),
    token(stream, state) {
      if (stream.sol()) {
        state.place = "start";
      }
      if (stream.eatSpace()) {
        return null;
      }
      if (stream.peek() === ";") {
        stream.skipToEnd();
        return "comment";
      }
      if (state.section === "ended") {
        stream.skipToEnd();
        return null;
      }
      if (stream.peek() === "," || stream.peek() === ":") {
        stream.next();
        return "punctuation";
      }
      const atStart = state.place === "start";
      if (atStart && stream.peek() === "!") {
        const directive = readWord(stream).toLowerCase();
        const next = { "!dataseg": "data", "!codeseg": "code", "!endseg": "ended" }[directive];
        state.place = "operands";
        if (next) {
          state.section = next;
          return "meta";
        }
        return directive === "!stackseg" ? "meta" : "invalid";
      }
      const word = readWord(stream);
      if (!word) {
        stream.next();
        return null;
      }
      const lower = word.toLowerCase();
      if (state.section === "data") {
        if (atStart) {
          state.place = "operands";
          return "labelName";
        }
        return /^[?+-]?[0-9]/.test(word) || word === "?" ? "number" : "invalid";
      }
      if (state.section === "code") {
        if (atStart && stream.match(/^[ \t]*:/, false)) {
          state.place = "label";
          return "labelName";
        }
        if (atStart || state.place === "label") {
          state.place = jumps.has(lower) ? "target" : "operands";
          return mnemonics.has(lower) || jumps.has(lower) ? "keyword" : "invalid";
        }
        if (state.place === "target") {
          return "labelName";
        }
        return registers.has(lower) ? "atom" : "invalid";
      }
      // Outside the sections only the directives stand; !stackseg takes a number.
      return /^[0-9+-]/.test(word) ? "number" : "invalid";
    },
  });
}
