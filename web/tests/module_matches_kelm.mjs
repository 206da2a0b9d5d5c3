// Runs every end-to-end fixture source and every example through the playground's module and
// through the executable, with and without the listing, and compares what they give: status,
// console text and each output, byte for byte. The module's listing carries the date of the
// executable's. The errors the module gives as data are those of the executable's report,
// in line order, and its diagnostics (with the listing) hold the same errors. The language
// server of the module publishes for the same source, decoded from code page 866, what the
// page marks of its diagnostics: each error and warning on its line, of its severity, with
// its text and its notes, in either language.
//
//   node module_matches_kelm.mjs --kelm build/kelm --site build/web/site --root .

import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

import { firstDifference, fixtureSources, listingDate, options, outputs, runNative } from "./kelm_runs.mjs";

const named = options(process.argv);
const [kelm, site, root] = [named.kelm, named.site, named.root].map((p) => path.resolve(p));
const require = createRequire(import.meta.url);
const createKelm = require(path.resolve(site, "kelm_web.js"));
const module = await createKelm();

const errorTexts = module.errorTexts();

// The module's language server in each of the page's languages, and what each published
// last of each document.
const servers = Object.fromEntries(
  ["en", "ru"].map((language) => {
    const published = new Map();
    const server = new module.LanguageServer((content) => {
      const message = JSON.parse(content);
      if (message.method === "textDocument/publishDiagnostics") {
        published.set(message.params.uri, message.params.diagnostics);
      }
    });
    const send = (message) => server.receive(JSON.stringify({ jsonrpc: "2.0", ...message }));
    // As the page starts it: kelm runs on the text in code page 866.
    send({ id: 1, method: "initialize", params: { capabilities: {}, locale: language, initializationOptions: { encoding: "cp866" } } });
    send({ method: "initialized", params: {} });
    return [language, { published, send }];
  }),
);

// The server's diagnostics of `bytes` in `language` against the page's markers of the
// module's diagnostics, as "line severity text, notes" rows.
const severities = { error: 1, warning: 2, note: 3 };
function serverProblems(title, bytes, language) {
  const { published, send } = servers[language];
  const uri = `file:///${encodeURIComponent(title)}`;
  // As the browser decodes it: its ASCII half as ASCII (Node.js's decoder takes 1Ah for 1Ch).
  const upper = new TextDecoder("ibm866");
  const text = Array.from(bytes, (byte) => (byte < 0x80 ? String.fromCharCode(byte) : upper.decode(Uint8Array.of(byte)))).join("");
  send({ method: "textDocument/didOpen", params: { textDocument: { uri, languageId: "kelm", version: 1, text } } });
  const got = (published.get(uri) ?? []).map(
    (d) =>
      `${d.range.start.line + 1} ${d.severity} ${d.message}, notes: ` +
      (d.relatedInformation ?? []).map((n) => `${n.location.range.start.line + 1} ${n.message}`).join("; "),
  );
  send({ method: "textDocument/didClose", params: { textDocument: { uri } } });
  const marked = JSON.parse(module.diagnostics(bytes, language)).map(
    (d) =>
      `${d.line} ${severities[d.severity]} ${d.meaning ? `${d.message} (${d.meaning})` : d.message}, notes: ` +
      d.notes.map((n) => `${n.line} ${n.message}`).join("; "),
  );
  const first = got.findIndex((row, index) => row !== marked[index]);
  if (got.length === marked.length && first === -1) {
    return [];
  }
  return [
    `server (${language}): ${got.length} diagnostics, the page ${marked.length}; first apart: ${got[first]} | ${marked[first]}`,
  ];
}

// The errors of a report, as "line message" rows.
function reportRows(report) {
  return new TextDecoder("ibm866")
    .decode(report)
    .split("\r\n")
    .filter(Boolean)
    .map((row) => row.replace(/^Строка (\d+) Ошибка : (.*?)\t*$/, "$1 $2"));
}

function errorProblems(native, errors) {
  const lines = errors.map((error) => error.line);
  if (lines.some((line, index) => index > 0 && line < lines[index - 1])) {
    return [`errors: not in line order: ${lines.join(" ")}`];
  }
  const given = errors.map((error) => `${error.line} ${errorTexts[error.code].message}`).sort();
  if (native.report !== null) {
    const reported = reportRows(native.report).sort();
    if (given.join("\n") !== reported.join("\n")) {
      return [`errors: expected ${reported.length} as reported, got ${given.length}: ${given.slice(0, 5).join(", ")}`];
    }
  } else if (native.status === 0 && given.length > 0) {
    return [`errors: none reported, got ${given.slice(0, 5).join(", ")}`];
  }
  return [];
}

const fallbackDate = { day: 1, month: 1, year: 2000, hour: 0, minute: 0, second: 0 };
let passed = 0;
let failed = 0;
// A source named as one of its outputs: the run refuses to write over it and stops there.
const withErrors = fs.readFileSync(path.join(root, "examples/errors.asm"));
const overTheSource = ["prog.lst", "prog.bin", "prog.err"].map((name) => ({
  title: `a source named ${name}`,
  name,
  bytes: withErrors,
}));
for (const source of [...fixtureSources(root), ...overTheSource]) {
  for (const listing of [true, false]) {
    const native = runNative(kelm, source.name, source.bytes, listing);
    const date = (native.listing && listingDate(native.listing)) ?? fallbackDate;
    const bytes = new Uint8Array(source.bytes);
    const web = module.assemble(source.name, bytes, listing, date, listing);
    web.errors = JSON.parse(web.errors);
    const problems = errorProblems(native, web.errors);
    if (listing) {
      // The diagnostics the page lists hold the same errors, with the warnings among them.
      const told = JSON.parse(module.diagnostics(bytes, "en")).filter((d) => d.severity === "error");
      const key = (errors) => errors.map((e) => `${e.line}:${e.code}`).join(" ");
      if (key(told) !== key(web.errors)) {
        problems.push(`diagnostics: errors ${key(told).slice(0, 80)}, expected ${key(web.errors).slice(0, 80)}`);
      }
      for (const language of ["en", "ru"]) {
        problems.push(...serverProblems(source.title, bytes, language));
      }
    }
    if (web.status !== native.status) {
      problems.push(`status: expected ${native.status}, got ${web.status}`);
    }
    for (const part of ["console", ...outputs]) {
      const difference = firstDifference(native[part], web[part]);
      if (difference) {
        problems.push(`${part}: ${difference}`);
      }
    }
    const title = `${source.title}${listing ? " /l" : ""}`;
    if (problems.length === 0) {
      ++passed;
      console.log(`ok ${title}`);
    } else {
      ++failed;
      console.log(`FAILED ${title}\n  ${problems.join("\n  ")}`);
    }
  }
}
console.log(`module against kelm: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
