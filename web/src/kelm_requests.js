// What the page asks of kelm, answered by the module: the tables the page shows (the
// statements kelm knows and the texts of its errors), and runs of kelm on a source, as the
// editor's text (in code page 866, "?" standing for a character it lacks) or as the bytes of
// a file, with its name and date. A run is answered twice:
// first what kelm writes and the errors and labels, then the diagnostics in the page's
// language (kelm's errors with their meanings and hints, and the warnings, as kelm-check
// tells them), which take longer. Answered in a Web Worker (worker.js), or on the page
// itself where the browser allows no worker (a page opened from a file on disk).

import { encodeCp866 } from "./cp866.js";

// The answer to a request, and the work that makes its second answer (null when it has none).
export function answer(module, request) {
  if (request.kind === "tables") {
    const tables = { statements: module.statements(), errorTexts: module.errorTexts() };
    return [{ tables }, null];
  }
  // The names of the outputs, or null for a name that is no file name.
  const names = module.outputNames(request.name);
  // The editor's text in code page 866; a character it has no byte for is read as "?" and
  // told of with the answer (`unencodable`).
  let source = request.bytes;
  let unencodable = [];
  if (source === undefined) {
    ({ bytes: source, unencodable } = encodeCp866(request.text));
  }
  const started = performance.now();
  const result = module.assemble(request.name, source, true, request.date, true);
  result.milliseconds = performance.now() - started;
  result.unencodable = unencodable;
  if (result.refused) {
    return [result, null];
  }
  result.errors = JSON.parse(result.errors);
  result.labels = labelsFromJson(result.labels);
  result.diagnosing = true;
  const diagnose = () => ({
    diagnostics: JSON.parse(module.diagnostics(source, request.language)),
  });
  return [result, diagnose];
}

// The module's labels as the page uses them: {name (its bytes), definitions: [{line, isData,
// address}], winning, uses}.
function labelsFromJson(json) {
  return JSON.parse(json).map(({ name, definitions, winning, uses }) => ({
    name: Uint8Array.from(name, (character) => character.charCodeAt(0)),
    definitions: definitions.map(([line, isData, address]) => ({
      line,
      isData: isData === 1,
      address,
    })),
    winning,
    uses,
  }));
}

// The buffers of an answer that can move to the page instead of being copied.
export function transferables(result) {
  return ["console", "listing", "image", "report"]
    .map((name) => result[name]?.buffer)
    .filter(Boolean);
}

// The language server of `module`, which sends its messages' contents to `send`: `server`
// when it is that module's, a new one otherwise (a module loaded anew after one stopped).
export function languageServer(module, server, send) {
  return server?.module === module ? server : { module, receive: receiverOf(module, send) };
}

function receiverOf(module, send) {
  const server = new module.LanguageServer(send);
  return (content) => server.receive(content);
}
