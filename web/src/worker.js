// Assembles in the background, so that typing never waits for kelm. The module is kelm
// itself (kelm_web.js, beside this script). The second answer to a run is made once the
// first is sent, unless a new request comes first.

import { answer, transferables } from "./kelm_requests.js";

self.importScripts("kelm_web.js");

let kelm = null;
let second = null;

// Sends what `work` gives, or, when the module stops, its message under `failure`.
function reply(id, work, failure) {
  try {
    const result = work();
    self.postMessage({ id, ...result }, transferables(result));
    return true;
  } catch (error) {
    // A module that stopped is not used again: the next request loads it anew.
    kelm = null;
    self.postMessage({ id, [failure]: String(error?.message ?? error) });
    return false;
  }
}

self.onmessage = async ({ data: request }) => {
  clearTimeout(second);
  let module = null;
  try {
    kelm ??= self.createKelm();
    module = await kelm;
  } catch (error) {
    kelm = null;
    self.postMessage({ id: request.id, failure: String(error?.message ?? error) });
    return;
  }
  let diagnose = null;
  const sent = reply(
    request.id,
    () => {
      const [result, then] = answer(module, request);
      diagnose = then;
      return result;
    },
    "failure",
  );
  if (sent && diagnose) {
    second = setTimeout(() => reply(request.id, diagnose, "diagnosticsFailure"));
  }
};
