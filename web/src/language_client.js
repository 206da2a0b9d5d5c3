// The editor's hover, completion, go to a label's definition (F12), quick fixes and the
// layout of the Format button, as
// kelm-lsp gives them: its language server runs beside kelm, in the worker or on the page
// itself, and the editor speaks the Language Server Protocol with it through
// @codemirror/lsp-client over the worker's messages. Nothing goes over the network. The
// markers of the errors and warnings are the page's own (the same diagnostics, made by the
// same code as the server's); the server's quick fixes are offered on them.

import {
  LSPClient,
  LSPPlugin,
  hoverTooltips,
  jumpToDefinitionKeymap,
  serverCompletion,
} from "@codemirror/lsp-client";
import { keymap } from "@codemirror/view";
import DOMPurify from "dompurify";

// The editor's document, as the server knows it.
export const documentUri = "file:///playground/source.asm";

// A transport for the client: `post` carries a message's content to the server; `deliver`
// hands the content of one of the server's messages to the client. The initialize request
// gets the interface's language, `locale()`, which the server's texts follow, and the
// encoding of the text kelm runs on: the page runs kelm on what is typed in code page 866.
export function messageTransport(post, locale) {
  const handlers = new Set();
  return {
    transport: {
      send(content) {
        if (/^\{[^{]*"method":"initialize"/.test(content)) {
          const message = JSON.parse(content);
          message.params.locale = locale();
          message.params.initializationOptions = { encoding: "cp866" };
          content = JSON.stringify(message);
        }
        post(content);
      },
      subscribe: (handler) => handlers.add(handler),
      unsubscribe: (handler) => handlers.delete(handler),
    },
    deliver(content) {
      for (const handler of handlers) {
        handler(content);
      }
    },
  };
}

// The client, with the editor's extensions of the features above (add
// `client.plugin(documentUri)` to the editor, and connect it to the transport).
export function languageClient() {
  return new LSPClient({
    // The server works between kelm's runs, which come first in the worker.
    timeout: 30000,
    // The server's texts hold the source's own (a label's name, from a shared link perhaps)
    // inside Markdown: what that makes of HTML is cleaned before it is shown.
    sanitizeHTML: (html) => DOMPurify.sanitize(html),
    extensions: [hoverTooltips(), serverCompletion(), keymap.of(jumpToDefinitionKeymap)],
    // The page marks the diagnostics itself, from its own run.
    notificationHandlers: { "textDocument/publishDiagnostics": () => true },
  });
}

// The server's quick fixes for the editor's text as it is now: [{line (from 1), title,
// changes}], the changes as the editor takes them; [] when the text changed before the
// answer came, or the editor has no client.
export async function quickFixes(view) {
  const plugin = LSPPlugin.get(view);
  if (!plugin) {
    return [];
  }
  const doc = view.state.doc;
  plugin.client.sync();
  const actions = await plugin.client.request("textDocument/codeAction", {
    textDocument: { uri: plugin.uri },
    range: { start: { line: 0, character: 0 }, end: plugin.toPosition(doc.length, doc) },
    context: { diagnostics: [] },
  });
  if (view.state.doc !== doc || !Array.isArray(actions)) {
    return [];
  }
  return actions.flatMap((action) => {
    const edits = action.edit?.changes?.[plugin.uri] ?? [];
    if (edits.length === 0) {
      return [];
    }
    const changes = edits.map(({ range, newText }) => ({
      from: plugin.fromPosition(range.start, doc),
      to: plugin.fromPosition(range.end, doc),
      insert: newText,
    }));
    return [{ line: doc.lineAt(changes[0].from).number, title: action.title, changes }];
  });
}

// The source laid out as kelm-fmt lays it out, by the server's formatting (the same code):
// the changes as the editor takes them, [] when nothing changes, the text changed before the
// answer came, or the editor has no client.
export async function layoutChanges(view) {
  const plugin = LSPPlugin.get(view);
  if (!plugin) {
    return [];
  }
  const doc = view.state.doc;
  plugin.client.sync();
  const edits = await plugin.client.request("textDocument/formatting", {
    textDocument: { uri: plugin.uri },
    options: { tabSize: 8, insertSpaces: true },
  });
  if (view.state.doc !== doc || !Array.isArray(edits)) {
    return [];
  }
  return edits.map(({ range, newText }) => ({
    from: plugin.fromPosition(range.start, doc),
    to: plugin.fromPosition(range.end, doc),
    insert: newText,
  }));
}
