// Assembles in the background, so that typing never waits for kelm. The module is kelm
// itself (kelm_web.js and its .wasm, beside this script); a request is the source, as the
// editor's text or as the bytes of a file, and its name and date.

import { encodeCp866 } from "./cp866.js";

self.importScripts("kelm_web.js");

let kelm = null;

function loadKelm() {
  kelm ??= self.createKelm();
  return kelm;
}

async function answer(request) {
  const module = await loadKelm();
  if (request.kind === "statements") {
    return { statements: module.statements() };
  }
  let source = request.bytes;
  if (source === undefined) {
    const encoded = encodeCp866(request.text);
    if (encoded.unencodable.length > 0) {
      return { unencodable: encoded.unencodable };
    }
    source = encoded.bytes;
  }
  const started = performance.now();
  const result = module.assemble(request.name, source, true, request.date);
  result.milliseconds = performance.now() - started;
  return result;
}

self.onmessage = async ({ data: request }) => {
  try {
    const result = await answer(request);
    const transfer = ["console", "listing", "image", "report"]
      .map((name) => result[name]?.buffer)
      .filter(Boolean);
    self.postMessage({ id: request.id, ...result }, transfer);
  } catch (error) {
    // A module that stopped is not used again: the next request loads it anew.
    kelm = null;
    self.postMessage({ id: request.id, failure: String(error?.message ?? error) });
  }
};
