// Assembles in the background, so that typing never waits for kelm. The module is kelm
// itself (kelm_web.js, beside this script).

import { answer, transferables } from "./kelm_requests.js";

self.importScripts("kelm_web.js");

let kelm = null;

self.onmessage = async ({ data: request }) => {
  try {
    kelm ??= self.createKelm();
    const result = answer(await kelm, request);
    self.postMessage({ id: request.id, ...result }, transferables(result));
  } catch (error) {
    // A module that stopped is not used again: the next request loads it anew.
    kelm = null;
    self.postMessage({ id: request.id, failure: String(error?.message ?? error) });
  }
};
