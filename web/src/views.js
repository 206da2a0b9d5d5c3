// The views beside the listing, made from what the module gives as data: the errors by
// line with their meanings, the labels with their definitions and uses, the parts of the
// image, and the help with the instruction table. Each takes the texts of the chosen
// language and a function that selects a source line.

import { hexRows, imageParts } from "./outputs.js";

const make = (tag, properties = {}, ...children) => {
  const node = document.createElement(tag);
  Object.assign(node, properties);
  node.append(...children);
  return node;
};

function lineButton(texts, line, selectLine, label = texts.line(line)) {
  const button = make("button", { type: "button", className: "line" }, label);
  button.dataset.line = String(line);
  button.addEventListener("click", () => selectLine(line));
  return button;
}

// A message as text, each piece of a source in it (quoted, or a reservation such as ?4) in a
// span that does not break.
const sourcePieces = /('[^'\s][^']*'|«[^»]+»|\?[0-9A-Za-z]+)/;
function withSourcePieces(text) {
  return text
    .split(sourcePieces)
    .map((piece, index) => (index % 2 === 1 ? make("span", { className: "code" }, piece) : piece))
    .filter((piece) => piece !== "");
}

// The list shows the first rows only: a source of a hundred thousand faulty lines would
// otherwise make as many buttons. The editor marks them all.
export const mostRowsListed = 1000;

// Diagnostics: {severity, line, message, meaning, notes: [{line, message}]}, in line order. A
// row says where, kelm's message (or the warning's) and its meaning, and below it the hints
// and the related places, each line a button.
export function errorRows(texts, diagnostics, selectLine) {
  const rows = document.createDocumentFragment();
  for (const [index, diagnostic] of diagnostics.slice(0, mostRowsListed).entries()) {
    const button = lineButton(texts, diagnostic.line, selectLine, "");
    button.append(make("span", { className: "where" }, texts.line(diagnostic.line)), ": ");
    if (diagnostic.severity !== "error") {
      button.append(make("span", { className: "severity" }, texts.severity[diagnostic.severity]), ": ");
    }
    button.append(make("span", { className: "message" }, ...withSourcePieces(diagnostic.message)));
    if (diagnostic.meaning) {
      button.append(" ", make("span", { className: "meaning" }, `(${diagnostic.meaning})`));
    }
    // The item's number, beside its first line (screen readers count the items themselves).
    const number = make("span", { className: "number" }, `${index + 1}.`);
    number.setAttribute("aria-hidden", "true");
    const item = make("li", { className: diagnostic.severity }, number, button);
    for (const note of diagnostic.notes) {
      const hint = make("p", { className: "hint" });
      if (note.line !== undefined && note.line !== diagnostic.line) {
        hint.append(lineButton(texts, note.line, selectLine), ": ");
      }
      hint.append(...withSourcePieces(note.message));
      item.append(hint);
    }
    rows.append(item);
  }
  return rows;
}

// Labels: {name, definitions: [{line, isData, address}], winning, uses: [line]}, in the order
// of their first mention. The section and address are those of the definition the jumps use;
// a name that jumps name and nothing defines has none.
export function symbolTable(texts, labels, selectLine) {
  const table = make("table", { id: "symbol-table" });
  const head = make("tr");
  for (const heading of texts.symbolHeadings) {
    head.append(make("th", { scope: "col" }, heading));
  }
  table.append(make("thead", {}, head));
  const body = make("tbody");
  const mostLinesShown = 50;
  const lineList = (lines, marked) => {
    const cell = make("td");
    for (const [index, line] of lines.slice(0, mostLinesShown).entries()) {
      const button = lineButton(texts, line, selectLine, String(line));
      if (index === marked && lines.length > 1) {
        button.classList.add("winning");
        button.title = texts.winning;
        button.setAttribute("aria-description", texts.winning);
      }
      cell.append(button, " ");
    }
    if (lines.length > mostLinesShown) {
      cell.append(`… +${lines.length - mostLinesShown}`);
    }
    if (lines.length === 0) {
      cell.append(texts.unused);
    }
    return cell;
  };
  for (const label of labels.slice(0, mostRowsListed)) {
    const chosen = label.definitions[label.winning];
    const name = lineButton(texts, chosen?.line ?? label.uses[0], selectLine, label.name);
    name.classList.add("label");
    const row = make(
      "tr",
      {},
      make("th", { scope: "row" }, name),
      make("td", {}, chosen ? texts.section(chosen.isData) : texts.undefinedLabel),
      make("td", { className: "address" }, chosen ? chosen.address.toString(16) : texts.unused),
      lineList(
        label.definitions.map((definition) => definition.line),
        label.winning,
      ),
      lineList(label.uses, -1),
    );
    row.dataset.label = label.name;
    body.append(row);
  }
  table.append(body);
  const parts = [table];
  if (labels.length > mostRowsListed) {
    parts.push(make("p", {}, texts.moreSymbols(labels.length - mostRowsListed)));
  }
  return parts;
}

export function imageView(texts, image) {
  const parts = image && imageParts(image);
  if (!parts) {
    return [texts.noImage];
  }
  const section = (title, name, bytes) => {
    const heading = make("h2", {}, title);
    heading.dataset.segment = name;
    const dump = make("pre", { className: "hex" }, hexRows(bytes).join("\n"));
    dump.dataset.segment = name;
    return [heading, dump];
  };
  const stack = make("h2", {}, texts.stack(parts.stackSize));
  stack.dataset.segment = "stack";
  return [
    stack,
    ...section(texts.dataSegment(parts.data.bytes.length), "data", parts.data.bytes),
    ...section(texts.codeSegment(parts.code.bytes.length), "code", parts.code.bytes),
  ];
}

// The help: the language in brief, and the instruction table as the module gives it
// ({text, bytes, jump} for each statement), grouped by operation in the table's order.
export function helpView(texts, statements) {
  const parts = [make("h2", {}, texts.helpLanguageHeading)];
  const brief = make("ul");
  for (const paragraph of texts.helpLanguage) {
    brief.append(make("li", {}, paragraph));
  }
  const editing = make("ul");
  for (const paragraph of texts.helpEditor) {
    editing.append(make("li", {}, paragraph));
  }
  parts.push(brief, make("h2", {}, texts.helpEditorHeading), editing);
  parts.push(make("h2", {}, texts.helpInstructionsHeading));
  const instructions = statements.filter((statement) => !statement.jump);
  const jumps = statements.filter((statement) => statement.jump);
  parts.push(make("p", {}, texts.helpInstructions(instructions.length)));
  const byteText = (bytes) => bytes.map((byte) => byte.toString(16).padStart(2, "0")).join(" ");
  const operations = new Map();
  for (const statement of instructions) {
    const operation = statement.text.split(" ")[0];
    if (!operations.has(operation)) {
      operations.set(operation, []);
    }
    operations.get(operation).push(statement);
  }
  const table = make("table", { id: "instruction-table" });
  table.append(
    make(
      "thead",
      {},
      make(
        "tr",
        {},
        make("th", { scope: "col" }, texts.helpOperation),
        make("th", { scope: "col" }, texts.helpStatements),
      ),
    ),
  );
  const body = make("tbody");
  for (const [operation, rows] of operations) {
    const cell = make("td");
    for (const statement of rows) {
      cell.append(
        make("span", { className: "statement" }, make("code", {}, statement.text), " ", byteText(statement.bytes)),
        " ",
      );
    }
    body.append(make("tr", {}, make("th", { scope: "row" }, make("code", {}, operation)), cell));
  }
  for (const jump of jumps) {
    body.append(
      make(
        "tr",
        {},
        make("th", { scope: "row" }, make("code", {}, jump.text.trim())),
        make(
          "td",
          {},
          make("span", { className: "statement" }, make("code", {}, `${jump.text}${texts.helpJumpLabel}`), " ", `${byteText(jump.bytes)} d`),
        ),
      ),
    );
  }
  table.append(body);
  parts.push(table);
  return parts;
}
