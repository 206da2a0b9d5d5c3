// kelm for the page: the module kelm_web.js, whose answers kelm_requests.js makes, started
// in a worker (worker.js) or on the page itself.

import { answer, languageServer } from "./kelm_requests.js";

// kelm in a worker; where the browser allows none (a page opened from a file on disk), on
// the page itself, from the same script. Gives the function that asks kelm, the one that
// gives the language server a message (its messages go to `onServerMessage`), and the one
// that has the next message go to a new server.
export function startKelm(onAnswer, onServerMessage) {
  try {
    const worker = new Worker("worker.js");
    worker.onmessage = ({ data }) =>
      data.lsp !== undefined ? onServerMessage(data.lsp) : onAnswer(data);
    return [
      (request) => worker.postMessage(request),
      (lsp) => worker.postMessage({ lsp }),
      () => worker.postMessage({ lspRestart: true }),
    ];
  } catch {
    let module = null;
    const loaded = new Promise((resolve, reject) => {
      const script = document.createElement("script");
      script.src = "kelm_web.js";
      script.onload = resolve;
      script.onerror = () => reject(new Error("kelm_web.js"));
      document.head.append(script);
    });
    const failed = (id, key, error) => {
      module = null;
      onAnswer({ id, [key]: String(error?.message ?? error) });
    };
    let server = null;
    // The server's messages come a moment later, as from a worker.
    const fromServer = (content) => setTimeout(() => onServerMessage(content));
    // A message's content, or null for a new server.
    const toLanguageServer = (content) =>
      setTimeout(async () => {
        try {
          await loaded;
          module ??= window.createKelm();
          const loadedModule = await module;
          if (content === null) {
            server = null;
            return;
          }
          server = languageServer(loadedModule, server, fromServer);
          server.receive(content);
        } catch {
          // The client's request fails by its timeout; the next message loads kelm anew.
          module = null;
        }
      });
    const ask = (request) => {
      setTimeout(async () => {
        try {
          await loaded;
          module ??= window.createKelm();
          const [result, diagnose] = answer(await module, request);
          onAnswer({ id: request.id, ...result });
          if (diagnose) {
            setTimeout(() => {
              try {
                onAnswer({ id: request.id, ...diagnose() });
              } catch (error) {
                failed(request.id, "diagnosticsFailure", error);
              }
            });
          }
        } catch (error) {
          failed(request.id, "failure", error);
        }
      });
    };
    return [ask, toLanguageServer, () => toLanguageServer(null)];
  }
}
