// The playground in headless Chromium: the first visit, a program typed in the editor, the
// console, the listing, the error marker, the errors by line with their meanings, the labels,
// the hex dump, every download against the executable's output for the same source, a
// character without a byte in code page 866, a local file opened, an example over edited
// work, a Cyrillic source name, the source kept over a reload, a link to share opened in a
// fresh browser and beside a program kept, the embedded page, the Russian interface, the
// help, the phone's width, the printed page, the page opened from a file on disk, what the
// language server gives the editor (hover, completion, go to definition, a quick fix, markup
// in a label's name kept out of the page), the page's Content-Security-Policy (nothing planted
// in the page runs, nothing of the page's own is blocked), the links of programs over the
// limit refused, and no request beyond the page's server.
//
//   node page_test.mjs --kelm build/kelm --site build/web/site --root .
//        [--screenshots web/screenshots] [--speed SOURCE]
// The browser is the system's Chromium, found on the PATH; NODE_MODULES names the folder of
// the npm packages (playwright-core). With --speed, the page assembles SOURCE a few times
// and the times are set beside the executable's.

import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";

import { firstDifference, listingDate, options, runNative } from "./kelm_runs.mjs";

const named = options(process.argv);
const [kelm, site] = [named.kelm, named.site].map((p) => path.resolve(p));
const require = createRequire(path.join(path.resolve(process.env.NODE_MODULES ?? "."), "x.js"));

function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    const found = spawnSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" });
    if (found.status === 0) {
      return found.stdout.trim();
    }
  }
  return null;
}

const executablePath = findChromium();
if (!executablePath) {
  console.log("page test: skipped, no chromium on the PATH");
  process.exit(0);
}
const { chromium } = require("playwright-core");
const LZString = require("lz-string");

// --- The page's server ---------------------------------------------------------------------

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
};
const server = http.createServer((request, response) => {
  const name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
  const file = path.join(site, name === "/" ? "index.html" : name);
  if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { "Content-Type": types[path.extname(file)] ?? "application/octet-stream" });
  response.end(fs.readFileSync(file));
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const origin = `http://127.0.0.1:${server.address().port}`;

const browser = await chromium.launch({
  executablePath,
  args: [
    "--headless",
    "--disable-gpu",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
  ],
});

// --- Shared steps --------------------------------------------------------------------------

const cp866 = (text) => new Uint8Array(execFileSync("iconv", ["-f", "utf-8", "-t", "cp866"], { input: text }));
const decode = (bytes) => new TextDecoder("ibm866").decode(bytes);

let passed = 0;
let failed = 0;
function check(title, condition, detail = "") {
  if (condition) {
    ++passed;
    console.log(`ok ${title}`);
  } else {
    ++failed;
    console.log(`FAILED ${title}${detail ? `\n  ${detail}` : ""}`);
  }
}

// Waits until the page has shown a run that began after `runs` runs.
async function assembled(page, runs) {
  await page.waitForFunction(
    (before) => {
      const status = document.getElementById("status");
      return status.dataset.state === "idle" && Number(status.dataset.runs) > before;
    },
    runs,
    { timeout: 60000 },
  );
}
const runsOf = async (page) => Number(await page.getAttribute("#status", "data-runs"));

async function editorLines(page, pane) {
  return page.$$eval(`#${pane} .cm-line`, (lines) => lines.map((line) => line.textContent));
}

const activeLine = (page) => page.textContent("#editor .cm-activeLine");

// The middle of the first character of `word` in the editor's line `lineNumber` (from 1).
function wordPoint(page, lineNumber, word) {
  return page.evaluate(
    ([lineNumber, word]) => {
      const line = document.querySelectorAll("#editor .cm-line")[lineNumber - 1];
      const at = line.textContent.indexOf(word);
      const walker = document.createTreeWalker(line, NodeFilter.SHOW_TEXT);
      for (let node = walker.nextNode(), offset = 0; node; offset += node.length, node = walker.nextNode()) {
        if (at < offset + node.length) {
          const range = document.createRange();
          range.setStart(node, at - offset);
          range.setEnd(node, at - offset + 1);
          const box = range.getBoundingClientRect();
          return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
        }
      }
      return null;
    },
    [lineNumber, word],
  );
}

// The editor's hover tooltip over `word` of line `lineNumber`, as text ("" when none comes).
async function hoverText(page, lineNumber, word) {
  await page.mouse.move(0, 0);
  await page.waitForSelector("#editor .cm-tooltip-hover", { state: "detached" });
  const { x, y } = await wordPoint(page, lineNumber, word);
  await page.mouse.move(x, y);
  const tooltip = await page.waitForSelector("#editor .cm-tooltip-hover", { timeout: 10000 }).catch(() => null);
  return tooltip ? tooltip.innerText() : "";
}

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
  return {
    name: download.suggestedFilename(),
    bytes: new Uint8Array(fs.readFileSync(await download.path())),
  };
}

// Each download of the page against the executable's output of the same name and bytes.
async function checkDownloads(page, title, native, names) {
  for (const [output, button, name] of [
    ["listing", "#download-listing", names.listing],
    ["image", "#download-image", names.image],
    ["report", "#download-report", names.report],
  ]) {
    if (native[output] === null) {
      check(`${title}: no ${name} to download`, await page.isDisabled(button));
      continue;
    }
    const file = await downloaded(page, button);
    check(`${title}: the download is named ${name}`, file.name === name, `got ${file.name}`);
    const difference = firstDifference(native[output], file.bytes);
    check(`${title}: ${name} is the executable's, byte for byte`, difference === null, difference);
  }
}

// Sets the page's clock to the date of a listing of the executable, so that the page's
// listing is dated alike.
async function dateLike(page, listing) {
  const date = listingDate(listing);
  await page.clock.setFixedTime(
    new Date(date.year, date.month - 1, date.day, date.hour, date.minute, date.second),
  );
}

// --- The checks ----------------------------------------------------------------------------

// What the page's Content-Security-Policy blocks, as each page of a browser reports it: the
// event on the page, and the browser's own message. The pages of the ordinary run report
// nothing.
const policyViolations = [];
async function watchPolicy(context, into = policyViolations) {
  await context.addInitScript(() =>
    document.addEventListener("securitypolicyviolation", (event) =>
      console.error(`policy violation: ${event.violatedDirective} (${event.blockedURI})`),
    ),
  );
  context.on("console", (message) => {
    if (/policy violation:|Content Security Policy/.test(message.text())) {
      into.push(message.text());
    }
  });
}

const foreignRequests = [];
// A fresh browser: its own storage, English unless told otherwise.
async function freshContext({ width = 1400, height = 850, locale = "en-US", violations } = {}) {
  const context = await browser.newContext({ viewport: { width, height }, locale });
  await watchPolicy(context, violations);
  await context.route("**/*", (route) => {
    if (route.request().url().startsWith(origin + "/")) {
      return route.continue();
    }
    foreignRequests.push(route.request().url());
    return route.abort();
  });
  return context;
}
async function openPage(context, address = origin + "/") {
  const page = await context.newPage();
  page.on("pageerror", (error) => check(`no script error (${error.message})`, false));
  await page.goto(address);
  await assembled(page, 0);
  return page;
}

const context = await freshContext();
const page = await context.newPage();
page.on("pageerror", (error) => check(`no script error (${error.message})`, false));
await page.clock.install();
await page.goto(origin + "/");

// A first visit opens the first example, assembled.
await assembled(page, 0);
check("a first visit opens first.asm", (await page.inputValue("#name")) === "first.asm");
check(
  "the first example is shown in the editor",
  (await editorLines(page, "editor"))[0].startsWith("; first.asm"),
);
check(
  "the first example is assembled",
  (await page.textContent("#console")) === "Трансляция завершена успешно.\n",
);
const menu = await page.$$eval("#examples option", (options) => options.map((o) => o.textContent));
check(
  "the examples menu holds every example",
  ["errors.asm", "first.asm", "loop.asm", "subroutine.asm"].every((name) => menu.includes(name)),
  menu.join(", "),
);

// A program typed in the editor, with an error on line 7.
const typed = [
  "; проба: a program typed in the page",
  "!stackseg 20h",
  "!dataseg",
  "vals 1 2 0ffh",
  "!codeseg",
  "start:mov ax,ia",
  "mov al,5",
  "jne start",
  "ret",
  "!endseg",
  "",
].join("\n");
const typedNative = runNative(kelm, "prog.asm", cp866(typed), true);
await dateLike(page, typedNative.listing);
await page.fill("#name", "prog.asm");
await page.click("#editor .cm-content");
await page.keyboard.press("Control+A");
await page.keyboard.press("Delete");
let runs = await runsOf(page);
await page.keyboard.type(typed);
await assembled(page, runs);

check(
  "the console shows the error count",
  (await page.textContent("#console")) ===
    "Ошибки : 1\n - Все ошибки пропущенны\n\nТрансляция завершена успешно.\n",
  JSON.stringify(await page.textContent("#console")),
);
const listing = await editorLines(page, "listing");
check("the listing names prog.lst", listing[2] === "Файл:prog.lst", listing[2]);
check(
  "the listing shows the error in place of line 7",
  listing.includes("   7 Ошибка : Неверная команда\t\t\tmov al,5"),
  JSON.stringify(listing.slice(12, 16)),
);
check(
  "the listing shows the jump back to start",
  listing.includes("   8    2\tc2 fc\t\t\t\tjne start"),
  JSON.stringify(listing.slice(12, 16)),
);
const marked = await page.$$eval("#editor .cm-line", (lines) =>
  lines.flatMap((line, index) => (line.querySelector(".cm-lintRange-error") ? [index + 1] : [])),
);
check("the error is marked on line 7 alone", marked.join() === "7", `marked: ${marked.join()}`);
await page.click("#tab-errors");
const errorRows = await page.$$eval("#error-list > li > button", (rows) => rows.map((r) => r.textContent));
check(
  "the error list gives the line, the message and its meaning",
  errorRows.length === 1 && errorRows[0] === "line 7: Неверная команда (bad command)",
  errorRows.join(" | "),
);
await page.click("#error-list button");
check("clicking the error selects line 7", (await activeLine(page)) === "mov al,5");
await page.click("#tab-image");
const image = await page.$$eval("#image h3", (headings) => headings.map((h) => h.textContent));
check(
  "the image shows the stack and both segments with their sizes",
  image.join() === "Stack: 32 bytes,Data segment: 3 bytes,Code segment: 5 bytes",
  image.join(),
);
const dumps = await page.$$eval("#image pre", (pres) => pres.map((pre) => pre.textContent));
check("the data segment's bytes", dumps[0]?.startsWith("0000  01 02 ff "), dumps[0]);
check("the code segment's bytes", dumps[1]?.startsWith("0000  45 03 c2 fc d9 "), dumps[1]);
await page.click("#tab-listing");
const row = page.locator("#listing .cm-line", { hasText: "vals 1 2 0ffh" });
await row.click();
check("clicking a listing row selects its source line", (await activeLine(page)) === "vals 1 2 0ffh");
// From the keyboard: into the listing, down to the row of line 6 (after six header rows).
await page.focus("#listing .cm-content");
await page.keyboard.press("Control+Home");
for (let row = 0; row < 11; ++row) {
  await page.keyboard.press("ArrowDown");
}
await page.keyboard.press("Enter");
check("Enter on a listing row selects its source line", (await activeLine(page)) === "start:mov ax,ia");
await checkDownloads(page, "typed", typedNative, {
  listing: "prog.lst",
  image: "prog.bin",
  report: "prog.err",
});

// A source name with a directory is refused, and nothing is offered for download.
runs = await runsOf(page);
await page.fill("#name", "lab/prog.asm");
await assembled(page, runs);
check(
  "a source name with a directory is refused",
  (await page.textContent("#console")).startsWith("The source name must be a file name") &&
    (await page.isDisabled("#download-image")),
  await page.textContent("#console"),
);
runs = await runsOf(page);
await page.fill("#name", "my.asm");
await assembled(page, runs);

// Ctrl+Enter assembles at once, with no change to wait for.
await page.click("#editor .cm-content");
runs = await runsOf(page);
await page.keyboard.press("Control+Enter");
await assembled(page, runs);
check("Ctrl+Enter assembles the source", (await runsOf(page)) === runs + 1);

// A character that code page 866 lacks is reported, and nothing is assembled.
await page.click("#editor .cm-line >> nth=0");
await page.keyboard.press("End");
runs = await runsOf(page);
await page.keyboard.type(" €");
await assembled(page, runs);
check(
  "a character without a byte in code page 866 is reported",
  (await page.textContent("#console")).includes("«€» (U+20AC) has no byte in code page 866"),
  await page.textContent("#console"),
);
const euroMarked = await page.$$eval("#editor .cm-line", (lines) =>
  lines.flatMap((line, index) => (line.querySelector(".cm-lintRange-error") ? [index + 1] : [])),
);
check("the character is marked on its line", euroMarked.join() === "1", euroMarked.join());
check("nothing is offered for download then", await page.isDisabled("#download-image"));
check(
  "the buttons still name the source's outputs",
  (await page.textContent("#download-image")) === "my.bin" &&
    (await page.textContent("#download-listing")) === "my.lst",
  await page.textContent("#download-image"),
);
const staleListing = await editorLines(page, "listing");
check(
  "the listing of the earlier run is not shown",
  staleListing.join("\n") === "Not assembled: the source has characters without a byte in code page 866.",
  staleListing.slice(0, 3).join(" | "),
);
check(
  "the errors tab lists the character instead of the earlier errors",
  (await page.textContent("#tab-errors")) === "Errors (1)" &&
    (await page.$$eval("#error-list > li > button", (rows) => rows.map((r) => r.textContent))).join() ===
      "line 1: The character «€» (U+20AC) has no byte in code page 866",
);
runs = await runsOf(page);
await page.keyboard.press("Backspace");
await page.keyboard.press("Backspace");
await assembled(page, runs);
check("without it the program assembles again", !(await page.isDisabled("#download-image")));

// A local file in code page 866 (no valid UTF-8): shown decoded, assembled as its bytes.
const fileText = "; лаба: опечатка\r\n!dataseg\r\nx 1 2\r\n!codeseg\r\njmp nowhere\r\nret\r\n!endseg\r\n";
const fileBytes = cp866(fileText);
const fileNative = runNative(kelm, "lab2.asm", fileBytes, true);
await dateLike(page, fileNative.listing);
const upload = path.join(fs.mkdtempSync(path.join(os.tmpdir(), "kelm-page-")), "lab2.asm");
fs.writeFileSync(upload, fileBytes);
runs = await runsOf(page);
await page.setInputFiles("#file", upload);
await assembled(page, runs);
check("an opened file sets the source name", (await page.inputValue("#name")) === "lab2.asm");
check(
  "an opened file in code page 866 is shown decoded",
  (await editorLines(page, "editor"))[0] === "; лаба: опечатка",
  (await editorLines(page, "editor"))[0],
);
await checkDownloads(page, "opened file", fileNative, {
  listing: "lab2.lst",
  image: "lab2.bin",
  report: "lab2.err",
});

// A local file in UTF-8: shown as UTF-8, assembled as its bytes.
const utf8Text = "; лаба по-русски\n!dataseg\nметка 1\n!codeseg\nret\n!endseg\n";
const utf8Bytes = new TextEncoder().encode(utf8Text);
const utf8Native = runNative(kelm, "lab3.asm", utf8Bytes, true);
await dateLike(page, utf8Native.listing);
const utf8Upload = path.join(path.dirname(upload), "lab3.asm");
fs.writeFileSync(utf8Upload, utf8Bytes);
runs = await runsOf(page);
await page.setInputFiles("#file", utf8Upload);
await assembled(page, runs);
check(
  "an opened file in UTF-8 is shown as UTF-8",
  (await editorLines(page, "editor")).join("\n") === utf8Text,
);
await checkDownloads(page, "opened UTF-8 file", utf8Native, {
  listing: "lab3.lst",
  image: "lab3.bin",
  report: "lab3.err",
});
// Shared, the file goes as its bytes (its label in UTF-8): the listing from the link is the
// executable's from its second line on (the first holds the date).
await page.click("#share");
await page.waitForFunction(() => document.getElementById("link-text").textContent !== "");
const fileLink = await page.inputValue("#link");
check("a file opened and not edited is shared as its bytes", new URL(fileLink).hash.includes("&bytes="));
const fileVisitor = await openPage(await freshContext(), fileLink);
const sharedListing = await downloaded(fileVisitor, "#download-listing");
const afterTitle = (bytes) => bytes.subarray(bytes.indexOf(0x0a) + 1);
check(
  "the listing of a shared file is the executable's, byte for byte",
  sharedListing.name === "lab3.lst" &&
    firstDifference(afterTitle(utf8Native.listing), afterTitle(sharedListing.bytes)) === null,
  firstDifference(afterTitle(utf8Native.listing), afterTitle(sharedListing.bytes)),
);
await fileVisitor.context().close();
await page.click("#tab-symbols");
check(
  "a label's name is shown as the file's text shows it",
  (await page.textContent("#symbol-table tbody th")) === "метка",
  await page.textContent("#symbol-table tbody th"),
);
await page.click("#tab-listing");

// Over a reload, the file's bytes stay as they were: its label is UTF-8 in the listing.
runs = 0;
await page.reload();
await assembled(page, runs);
await checkDownloads(page, "the UTF-8 file after a reload", utf8Native, {
  listing: "lab3.lst",
  image: "lab3.bin",
  report: "lab3.err",
});

// An example from the menu over a program of the visitor's own: asked first, and the work
// stays when the answer is no.
const errorsExample = fs.readFileSync(path.join(named.root, "examples/errors.asm"), "latin1");
let question = null;
page.once("dialog", (dialog) => {
  question = dialog.message();
  dialog.dismiss();
});
await page.selectOption("#examples", { label: "errors.asm" });
check(
  "an example over the visitor's work asks first",
  question?.includes("errors.asm"),
  String(question),
);
check(
  "answered no, the work stays and the menu names no example",
  (await editorLines(page, "editor")).join("\n") === utf8Text &&
    (await page.inputValue("#name")) === "lab3.asm" &&
    (await page.inputValue("#examples")) === "",
);
page.once("dialog", (dialog) => dialog.accept());
runs = await runsOf(page);
await page.selectOption("#examples", { label: "errors.asm" });
await assembled(page, runs);
check("the menu opens an example under its name", (await page.inputValue("#name")) === "errors.asm");
check(
  "the example is shown and assembled",
  (await editorLines(page, "editor"))[0] === errorsExample.split("\n")[0] &&
    (await page.textContent("#console")).startsWith("Ошибки : 5\n"),
);

// Its errors in line order, each with kelm's message and its meaning (the example's own
// comment lists them).
await page.click("#tab-errors");
const exampleErrors = await page.$$eval("#error-list > li > button", (rows) => rows.map((r) => r.textContent));
check(
  "the errors are listed by line",
  exampleErrors.join(" | ") ===
    [
      "line 14: Непонятное определение (unknown definition)",
      "line 19: Число задано неверно (bad number)",
      "line 20: Неверное описание данных (bad data description)",
      "line 25: Неверная команда (bad command)",
      "line 26: Метка отсутсвует (missing label)",
    ].join(" | "),
  exampleErrors.join(" | "),
);
check("the tab counts them", (await page.textContent("#tab-errors")) === "Errors (5)");
// The hint of the missing label names the label of a similar name, and where it stands.
const hints = await page.$$eval("#error-list > li:nth-child(5) .hint", (notes) => notes.map((n) => n.textContent));
check(
  "a missing label's hint names the similar label",
  hints.join() === "line 24: did you mean 'loop'?",
  hints.join(" | "),
);
if (hints.length > 0) {
  await page.click("#error-list > li:nth-child(5) .hint button");
}
check("clicking the hint's line selects it", (await activeLine(page)) === "loop:   inc ia");
// Marked where the error is: the bad number, not its whole line.
const markedRanges = await page.$$eval("#editor .cm-lintRange-error", (ranges) => ranges.map((r) => r.textContent));
check("an error is marked where it is in its line", markedRanges.includes("1012n"), markedRanges.join(" | "));
await page.click("#tab-listing");

// Typing into the example: the menu no longer names it.
await page.click("#editor .cm-line >> nth=0");
await page.keyboard.press("End");
runs = await runsOf(page);
await page.keyboard.type(" ");
await assembled(page, runs);
check("an edited example is no longer named by the menu", (await page.inputValue("#examples")) === "");
runs = await runsOf(page);
await page.keyboard.press("Backspace");
await assembled(page, runs);

// The source stays over a reload.
runs = 0;
await page.reload();
await assembled(page, runs);
check("a reload keeps the source name", (await page.inputValue("#name")) === "errors.asm");
check(
  "a reload keeps the source",
  (await editorLines(page, "editor")).join("\n") === errorsExample.replace(/\r\n/g, "\n"),
);

// Replaces the editor's text by typing, and waits for its run.
async function typeProgram(page, text) {
  await page.click("#editor .cm-content");
  await page.keyboard.press("Control+A");
  await page.keyboard.press("Delete");
  const before = await runsOf(page);
  await page.keyboard.insertText(text);
  await assembled(page, before);
}
const tableRows = (page, selector) =>
  page.$$eval(`${selector} tbody tr`, (rows) =>
    rows.map((row) => [...row.children].map((cell) => cell.textContent.trim().replace(/\s+/g, " "))),
  );

// The labels: a data label, a label defined twice (the jumps take the later one), its uses.
const labelled = [
  "!dataseg",
  "x 1 2",
  "y ?3",
  "!codeseg",
  "top: nop",
  "again: inc ia",
  "jne again",
  "again: ret",
  "jmp top",
  "je again",
  "!endseg",
  "",
].join("\n");
await typeProgram(page, labelled);
check("the symbols tab counts the labels", (await page.textContent("#tab-symbols")) === "Symbols (4)");
// The label defined twice is a trap kelm says nothing of: a warning, marked as such.
check(
  "the tab counts the warning",
  (await page.textContent("#tab-errors")) === "Errors (0), warnings (1)",
  await page.textContent("#tab-errors"),
);
await page.click("#tab-errors");
const warning = await page.$$eval("#error-list li", (rows) => rows.map((r) => r.innerText.replace(/\n+/g, " / ")));
check(
  "the warning is listed with its note",
  warning.join() ===
    "line 8: warning: the label 'again' is defined again: the jumps to it go to this later definition / line 6: 'again' was first defined here",
  warning.join(),
);
const warned = await page.$$eval("#editor .cm-line", (lines) =>
  lines.flatMap((line, index) => [...line.querySelectorAll(".cm-lintRange-warning")].map((r) => `${index + 1}:${r.textContent}`)),
);
check("the warning is marked as a warning, on the label", warned.join() === "8:again", warned.join());
await page.click("#tab-symbols");
const symbols = await tableRows(page, "#symbol-table");
// nop 0, inc ia 1, jne 2, ret 4, jmp 5, je 7; x at 0 and y at 2 of the data.
check(
  "each label with its section, address, definitions and uses",
  JSON.stringify(symbols) ===
    JSON.stringify([
      ["x", "data", "0", "2", "—"],
      ["y", "data", "2", "3", "—"],
      ["top", "code", "0", "5", "9"],
      ["again", "code", "4", "6 8", "7 10"],
    ]),
  JSON.stringify(symbols),
);
const winning = await page.$$eval("#symbol-table button.winning", (marks) =>
  marks.map((mark) => `${mark.closest("tr").dataset.label}:${mark.textContent}`),
);
check("of two definitions, the one the jumps use is marked", winning.join() === "again:8", winning.join());
await page.click('#symbol-table tr[data-label="again"] button.label');
check("clicking a label selects the line of its definition", (await activeLine(page)) === "again: ret");
await page.click('#symbol-table tr[data-label="again"] td:last-child button >> nth=1');
check("clicking a use selects its line", (await activeLine(page)) === "je again");

// The sizes of the image, a single byte among them.
await typeProgram(page, "!stackseg 1\n!dataseg\nx 7\n!codeseg\nret\n!endseg\n");
await page.click("#tab-image");
check(
  "the image's sizes name a single byte as such",
  (await page.$$eval("#image h3", (h) => h.map((x) => x.textContent))).join() ===
    "Stack: 1 byte,Data segment: 1 byte,Code segment: 1 byte",
);
await page.click("#tab-listing");

// A Cyrillic source name: readable on the listing's "Файл:" line, byte-exact in the download.
const cyrillic = "; лаба\n!codeseg\nret\n!endseg\n";
const cyrillicNative = runNative(kelm, "лаба.asm", cp866(cyrillic), true);
await dateLike(page, cyrillicNative.listing);
await typeProgram(page, cyrillic);
runs = await runsOf(page);
await page.fill("#name", "лаба.asm");
await assembled(page, runs);
check(
  "a Cyrillic listing name is shown readably",
  (await editorLines(page, "listing"))[2] === "Файл:лаба.lst",
  (await editorLines(page, "listing"))[2],
);
await checkDownloads(page, "a Cyrillic name", cyrillicNative, {
  listing: "лаба.lst",
  image: "лаба.bin",
  report: "лаба.err",
});

// Share: the link holds the program and its name; a fresh browser opens it.
const shared = [
  "; a shared program",
  ...Array.from({ length: 200 }, (_, i) => `l${i}: inc ia`),
  "!endseg",
  "",
].join("\n").replace("; a shared program", "; a shared program\n!codeseg");
await typeProgram(page, shared);
runs = await runsOf(page);
await page.fill("#name", "shared.asm");
await assembled(page, runs);
await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin });
await page.click("#share");
await page.waitForFunction(() => document.getElementById("link-text").textContent !== "");
const link = await page.inputValue("#link");
check("the link is copied", (await page.evaluate(() => navigator.clipboard.readText())) === link, link.slice(0, 80));
check("a 200-line program fits a link", link.length < 8000, `${link.length} characters`);
const embedCode = await page.inputValue("#embed-code");
check(
  "the page offers the HTML that embeds the program",
  embedCode ===
    `<iframe src="${link.replace("#", "#embed&").replaceAll("&", "&amp;")}" width="100%" height="420" title="kelm: shared.asm"></iframe>`,
  embedCode.slice(0, 120),
);
const fresh = await freshContext();
const visitor = await openPage(fresh, link);
check(
  "a shared link opens its program and name in a fresh browser",
  (await visitor.inputValue("#name")) === "shared.asm" &&
    (await editorLines(visitor, "editor"))[0] === "; a shared program",
);
check(
  "and its listing",
  (await editorLines(visitor, "listing"))[2] === "Файл:shared.lst" &&
    (await visitor.textContent("#console")) === "Трансляция завершена успешно.\n",
);
check(
  "with nothing kept before, the shared program is kept, whole",
  (await visitor.evaluate(() => localStorage.getItem("kelm.name"))) === "shared.asm" &&
    (await visitor.evaluate(() => localStorage.getItem("kelm.source"))) === shared &&
    (await visitor.$eval("#shared-notice", (n) => n.hidden)),
);

// Beside a program kept in the browser: shown, and the kept one stays until the visitor chooses.
await visitor.evaluate(() => {
  localStorage.setItem("kelm.source", "; mine\n");
  localStorage.setItem("kelm.name", "mine.asm");
});
const beside = await openPage(fresh, origin + "/" + new URL(link).hash.replace("name=shared.asm", "name=other.asm"));
check(
  "a link beside a kept program shows the link's program",
  (await beside.inputValue("#name")) === "other.asm" && !(await beside.$eval("#shared-notice", (n) => n.hidden)),
);
// Edited too: still not kept.
await beside.click("#editor .cm-line >> nth=0");
runs = await runsOf(beside);
await beside.keyboard.type("x");
await assembled(beside, runs);
check(
  "and does not overwrite the kept one",
  (await beside.evaluate(() => [localStorage.getItem("kelm.name"), localStorage.getItem("kelm.source")])).join() ===
    "mine.asm,; mine\n",
);
runs = await runsOf(beside);
await beside.click("#back-to-mine");
await assembled(beside, runs);
check(
  "back to the visitor's own program",
  (await beside.inputValue("#name")) === "mine.asm" && (await editorLines(beside, "editor"))[0] === "; mine",
);
const keeping = await openPage(fresh, origin + "/" + new URL(link).hash);
await keeping.click("#keep-shared");
check(
  "kept when the visitor chooses",
  (await keeping.evaluate(() => [localStorage.getItem("kelm.name"), localStorage.getItem("kelm.source")])).join() ===
    `shared.asm,${shared}` && !keeping.url().includes("#"),
);
const broken = await openPage(await freshContext(), origin + "/#name=x.asm&code=" + "%E2%80%94broken");
check(
  "a damaged link says so",
  (await broken.textContent("#shared-text")).startsWith("The program of this link cannot be read"),
  await broken.textContent("#shared-text"),
);

// A link holds a program of 2,000,000 characters (a file's bytes) at most; one of more is
// refused, and the page opens what it would open without the link.
const mostShared = 2_000_000;
const refusedText =
  "The program of this link is not opened: it is longer than 2,000,000 characters, the most a link may hold.";
const tooLargeToShare =
  "This program is longer than 2,000,000 characters, the most a link may hold: it cannot be shared by a link.";
const linkOf = (name, field, packed) => `${origin}/#name=${encodeURIComponent(name)}&${field}=${packed}`;
// The form of a text of one character, `;`, repeated, written code by code: after the
// character itself, each code names the dictionary's next entry, the last one and its first
// character, so that `codes` codes unpack to (codes + 1)(codes + 2) / 2 characters.
function repeatedCharacterForm(codes) {
  const bits = [];
  const put = (value, count) => {
    for (let bit = 0; bit < count; ++bit) {
      bits.push((value >> bit) & 1);
    }
  };
  put(0, 2);
  put(0x3b, 8);
  let entries = 4;
  let width = 3;
  let untilWider = 4;
  for (let code = 0; code < codes; ++code) {
    put(entries++, width);
    if (--untilWider === 0) {
      untilWider = 2 ** width;
      ++width;
    }
  }
  put(2, width);
  const alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-$";
  let form = "";
  for (let at = 0; at < bits.length; at += 6) {
    const value = bits.slice(at, at + 6).reduce((sum, bit, index) => sum | (bit << (5 - index)), 0);
    form += alphabet[value];
  }
  return form;
}
check(
  "the repeated character's form is lz-string's",
  LZString.decompressFromEncodedURIComponent(repeatedCharacterForm(100)) === ";".repeat(101 * 51),
);
// 33,000 codes: 545 million characters, more than a string of the browser may hold, so that
// a page that unpacked it whole before looking at its length could not refuse it.
const bombForm = repeatedCharacterForm(33000);
const bomb = await openPage(await freshContext(), linkOf("bomb.asm", "code", bombForm));
check(
  `a link of ${bombForm.length} characters that would unpack to 545 million is refused`,
  (await bomb.textContent("#shared-text")) === refusedText &&
    !(await bomb.isHidden("#shared-notice")) &&
    (await bomb.isHidden("#keep-shared")),
  await bomb.textContent("#shared-text"),
);
check("the page opens the first example instead", (await bomb.inputValue("#name")) === "first.asm");
await typeProgram(bomb, "!codeseg\nret\n!endseg\n");
check(
  "and works on",
  (await bomb.textContent("#console")) === "Трансляция завершена успешно.\n" &&
    (await bomb.textContent("#tab-symbols")) === "Symbols (0)",
  await bomb.textContent("#console"),
);
// Given to the open page, a damaged link and then this one are told of alike.
const noticeSays = (text) =>
  bomb
    .waitForFunction((text) => document.getElementById("shared-text").textContent === text, text, { timeout: 10000 })
    .then(() => true)
    .catch(() => false);
await bomb.evaluate(() => (location.hash = "#name=x.asm&code=%E2%80%94broken"));
const damagedTold = await noticeSays("The program of this link cannot be read: the link is cut or damaged.");
await bomb.evaluate((form) => (location.hash = `#name=bomb.asm&code=${form}`), bombForm);
check(
  "a link given to the open page is refused alike",
  damagedTold && (await noticeSays(refusedText)) && (await bomb.inputValue("#name")) === "first.asm",
  await bomb.textContent("#shared-text"),
);
await bomb.context().close();

// At the limit and one past it: a text of comment lines (Cyrillic among them, characters of
// 16 bits in the form), and a file's bytes.
const longLine = "; проба: a long program\n";
const longText = (length) =>
  longLine.repeat(Math.floor(length / longLine.length)) + ";".repeat(length % longLine.length);
// As the link holds them: one character per byte.
const longBytes = (length) => {
  const line = Buffer.from(cp866(longLine));
  const lines = Array(Math.floor(length / line.length)).fill(line);
  return Buffer.concat([...lines, Buffer.alloc(length % line.length, ";")]).toString("latin1");
};
// In Russian, the number as Russian writes it.
const refusedInRussian =
  "Программа из этой ссылки не открыта: в ней больше 2\u00a0000\u00a0000 символов, а ссылка может содержать не больше.";
const limitRows = [
  { title: "a text at the limit", field: "code", text: longText(mostShared), opens: true },
  { title: "a text one past the limit", field: "code", text: longText(mostShared + 1), refused: refusedText },
  {
    title: "a file's bytes one past the limit, in Russian",
    field: "bytes",
    text: longBytes(mostShared + 1),
    locale: "ru-RU",
    refused: refusedInRussian,
  },
];
for (const row of limitRows) {
  const address = linkOf("long.asm", row.field, LZString.compressToEncodedURIComponent(row.text));
  const longPage = await openPage(await freshContext({ locale: row.locale }), address);
  if (!row.opens) {
    check(
      `${row.title}: refused`,
      (await longPage.textContent("#shared-text")) === row.refused &&
        (await longPage.inputValue("#name")) === "first.asm",
      await longPage.textContent("#shared-text"),
    );
    await longPage.context().close();
    continue;
  }
  check(`${row.title}: opened`, (await longPage.inputValue("#name")) === "long.asm");
  // Shared again, whole: the same link.
  await longPage.click("#share");
  await longPage.waitForFunction(() => document.getElementById("link-text").textContent !== "");
  check(`${row.title}: shared again, whole`, (await longPage.inputValue("#link")) === address);
  // One more character, and Share says why it gives no link.
  await longPage.click("#editor .cm-content");
  await longPage.keyboard.press("Control+End");
  runs = await runsOf(longPage);
  await longPage.keyboard.type(";");
  await assembled(longPage, runs);
  await longPage.click("#share");
  check(
    `${row.title}, and one more character: Share gives no link`,
    (await longPage.textContent("#link-text")) === tooLargeToShare &&
      (await longPage.isHidden("#link")) &&
      (await longPage.isHidden("#embed-code")),
    await longPage.textContent("#link-text"),
  );
  await longPage.context().close();
}

// Embedded: the editor and the listing, the way to the playground, and nothing kept.
const embedContext = await freshContext({ width: 800, height: 500 });
const embedded = await openPage(embedContext, origin + "/" + new URL(link).hash.replace("#", "#embed&"));
const visible = async (selector) => embedded.isVisible(selector);
check(
  "the embedded page shows the editor and the listing only",
  (await visible("#editor")) &&
    (await visible("#listing")) &&
    !(await visible("header")) &&
    !(await visible("[role=tablist]")) &&
    !(await visible("#console")) &&
    !(await visible("#status")),
);
const inFrame = await embedded.evaluate(() =>
  ["#editor", "#listing"].map((pane) => document.querySelector(pane).getBoundingClientRect().bottom),
);
check(
  "the editor and the listing fit the frame",
  inFrame.every((bottom) => bottom <= 500) &&
    (await embedded.evaluate(() => document.documentElement.scrollHeight)) <= 500,
  JSON.stringify(inFrame),
);
const playgroundLink = await embedded.getAttribute("#open-in-playground", "href");
check(
  "its link opens the program in the playground",
  (await visible("#open-in-playground")) &&
    !new URL(playgroundLink).hash.includes("embed") &&
    new URL(playgroundLink).hash === new URL(link).hash,
  playgroundLink.slice(0, 80),
);
check("the embedded page keeps nothing", (await embedded.evaluate(() => localStorage.length)) === 0);
const embeddedAlone = await openPage(embedContext, origin + "/#embed");
check(
  "embedded without a program, the page opens the first example",
  (await embeddedAlone.inputValue("#name")) === "first.asm" &&
    (await editorLines(embeddedAlone, "listing"))[2] === "Файл:first.lst",
);

// In Russian when the browser prefers it; the switch changes it.
const russianPage = await openPage(await freshContext({ locale: "ru-RU" }));
check(
  "the interface is Russian when the browser prefers Russian",
  (await russianPage.textContent("#tab-listing")) === "Листинг" &&
    (await russianPage.getAttribute("html", "lang")) === "ru" &&
    (await russianPage.textContent("#open")) === "Открыть .asm…" &&
    (await russianPage.getAttribute("#editor .cm-content", "aria-label")) === "Исходный текст",
);
await russianPage.click("#tab-image");
check(
  "the sizes in Russian",
  (await russianPage.$$eval("#image h3", (h) => h.map((x) => x.textContent))).join() ===
    "Стек: 64 байта,Сегмент данных: 16 байт,Сегмент кода: 11 байт",
  (await russianPage.$$eval("#image h3", (h) => h.map((x) => x.textContent))).join(),
);
await typeProgram(russianPage, "!codeseg\nmov al,5\n!endseg\n");
await russianPage.click("#tab-errors");
check(
  "the meanings in Russian",
  (await russianPage.textContent("#error-list button")) === "строка 2: Неверная команда (такой команды нет в таблице)",
  await russianPage.textContent("#error-list button"),
);
runs = await runsOf(russianPage);
await russianPage.selectOption("#language", "en");
await assembled(russianPage, runs);
check(
  "and in English after the switch",
  (await russianPage.textContent("#error-list button")) === "line 2: Неверная команда (bad command)",
  await russianPage.textContent("#error-list button"),
);
russianPage.once("dialog", (dialog) => dialog.accept());
runs = await runsOf(russianPage);
await russianPage.selectOption("#examples", { label: "first.asm" });
await assembled(russianPage, runs);
await russianPage.click("#tab-image");
check(
  "the switch changes the language, and it is kept",
  (await russianPage.textContent("#tab-image")) === "Image" &&
    (await russianPage.textContent("#image h3")) === "Stack: 64 bytes" &&
    (await russianPage.evaluate(() => localStorage.getItem("kelm.language"))) === "en",
);

// The help, made from the instruction table.
await russianPage.click("#tab-help");
const help = await tableRows(russianPage, "#instruction-table");
const helpRow = (name) => help.find((row) => row[0] === name)?.[1] ?? "";
check(
  "the help holds the instruction table",
  (await russianPage.textContent("#help")).includes("242 statements") &&
    helpRow("nop") === "nop 00" &&
    helpRow("call") === "call ia cf" &&
    helpRow("mov").includes("mov ax,ia 45 03") &&
    helpRow("jne") === "jne label c2 d",
  JSON.stringify(help.slice(0, 3)),
);

// A phone: the header on two rows at most, the listing scrolling within its pane.
const phone = await openPage(await freshContext({ width: 390, height: 844, locale: "ru-RU" }));
// Items whose tops lie within 12 pixels of each other stand on one row.
const headerRows = await phone.$$eval("header > *", (items) => {
  const tops = items
    .filter((item) => item.offsetParent !== null)
    .map((item) => item.getBoundingClientRect().top)
    .sort((a, b) => a - b);
  return tops.filter((top, index) => index === 0 || top - tops[index - 1] > 12).length;
});
check("on a phone the header takes two rows at most", headerRows <= 2, `${headerRows} rows`);
const widths = await phone.evaluate(() => {
  const scroller = document.querySelector("#listing .cm-scroller");
  return {
    page: document.documentElement.scrollWidth,
    pane: scroller.clientWidth,
    listing: scroller.scrollWidth,
  };
});
check(
  "on a phone the listing scrolls within its pane, not the page",
  widths.page <= 390 && widths.listing > widths.pane && widths.pane <= 390,
  JSON.stringify(widths),
);

// Printed: the source and the listing whole, without the controls.
const printed = await openPage(await freshContext());
await typeProgram(printed, shared);
await printed.emulateMedia({ media: "print" });
await printed.waitForFunction(() => document.getElementById("print-listing").textContent.length > 0);
const print = await printed.evaluate(() => ({
  header: getComputedStyle(document.querySelector("header")).display,
  tabs: getComputedStyle(document.querySelector("[role=tablist]")).display,
  source: document.getElementById("print-source").textContent,
  sourceShown: getComputedStyle(document.getElementById("print-source")).display,
  listing: document.getElementById("print-listing").textContent,
  renderedLines: document.querySelectorAll("#editor .cm-line").length,
}));
check(
  "the printed page has no controls",
  print.header === "none" && print.tabs === "none",
  JSON.stringify([print.header, print.tabs]),
);
check(
  "the printed page holds the whole source and the whole listing",
  print.sourceShown === "block" &&
    print.source === shared &&
    print.listing.includes("\n 202   c7\t2f\t\t\t\tl199:inc ia\n") &&
    print.listing.endsWith("Размер сегмента кода   : 200 байт\n\n"),
  JSON.stringify(print.listing.slice(-120)),
);

// What the language server gives the editor, on a program with two traps: a reservation
// written "? 4" and a label defined twice. nop 0, inc ia 1, jne 2 (C2, then the displacement
// from 4), ret 4, jmp 5 (C0, then the displacement from 7); the jumps take the later "again".
const trapped = [
  "!dataseg",
  "x ? 4",
  "!codeseg",
  "top: nop",
  "again: inc ia",
  "jne again",
  "again: ret",
  "jmp top",
  "!endseg",
  "",
].join("\n");
// In a browser of its own: the main page's fixed clock would hold every hover back.
const serverContext = await freshContext();
const served = await openPage(serverContext);
await typeProgram(served, trapped);
const trapMarks = await served.$$eval("#editor .cm-line", (lines) =>
  lines.flatMap((line, index) =>
    [...line.querySelectorAll(".cm-lintRange-warning, .cm-lintRange-error, .cm-lintRange-info")].map(
      (r) => `${index + 1}:${r.className.match(/cm-lintRange-(\w+)/)[1]}:${r.textContent}`,
    ),
  ),
);
check("both traps are marked as warnings", trapMarks.join() === "2:warning:? 4,7:warning:again", trapMarks.join());
const jumpHover = await hoverText(served, 6, "jne");
check(
  "hover on a jump: its line's address and bytes, and its target",
  jumpHover.includes("code address 0002h, bytes C2 00") && jumpHover.includes("target address 0004h"),
  JSON.stringify(jumpHover),
);
const backHover = await hoverText(served, 8, "jmp");
check("hover on a jump backwards: its displacement byte", backHover.includes("code address 0005h, bytes C0 F9"), JSON.stringify(backHover));
const labelHover = await hoverText(served, 5, "again");
check(
  "hover on a label: each definition, the one the jumps go to named",
  labelHover.includes("line 5: code section, address 0001h\n") &&
    labelHover.includes("line 7: code section, address 0004h (jumps go here)"),
  JSON.stringify(labelHover),
);
// A label's name is the source's own text, which may be a shared link's: markup in it is
// shown, never made part of the page.
await typeProgram(served, "!codeseg\na`<iframe>: nop\njmp a`<iframe>\n!endseg\n");
const markupHover = await hoverText(served, 2, "a");
const frames = await served.$$eval("#editor .cm-tooltip-hover iframe", (found) => found.length);
check("markup in a label's name makes no element of the hover", markupHover.startsWith("label a") && frames === 0, `${frames} frames: ${JSON.stringify(markupHover)}`);
await typeProgram(served, trapped);
await served.mouse.move(0, 0);
// Go to the definition (F12) from the jump's label: the later definition, the winning one.
const againInJump = await wordPoint(served, 6, "again");
await served.mouse.click(againInJump.x, againInJump.y);
await served.keyboard.press("F12");
await served.waitForFunction(() => document.querySelector("#editor .cm-activeLine")?.textContent === "again: ret", null, {
  timeout: 10000,
}).catch(() => {});
check("go to definition goes to the definition the jump uses", (await activeLine(served)) === "again: ret", await activeLine(served));
// Completion after a jump's mnemonic: the labels.
await served.click("#editor .cm-content");
const endOfJump = await wordPoint(served, 8, "top");
await served.mouse.click(endOfJump.x, endOfJump.y);
await served.keyboard.press("End");
await served.keyboard.press("Enter");
await served.keyboard.type("je ");
const offered = await served
  .waitForSelector("#editor .cm-tooltip-autocomplete", { timeout: 10000 })
  .then(() => served.$$eval("#editor .cm-tooltip-autocomplete .cm-completionLabel", (labels) => labels.map((l) => l.textContent)))
  .catch(() => []);
check("completion after a jump offers its labels", offered.includes("top") && offered.includes("again"), offered.join());
await served.keyboard.press("Escape");
await served.waitForSelector("#editor .cm-tooltip-autocomplete", { state: "detached" });
// And of a statement: the instructions it may begin.
await served.keyboard.press("End");
await served.keyboard.press("Enter");
await served.keyboard.type("inc i");
const statements = await served
  .waitForSelector("#editor .cm-tooltip-autocomplete", { timeout: 10000 })
  .then(() => served.$$eval("#editor .cm-tooltip-autocomplete .cm-completionLabel", (labels) => labels.map((l) => l.textContent)))
  .catch(() => []);
check("completion of a statement offers the instructions", statements.includes("inc ia") && statements.includes("inc ib"), statements.join());
await served.keyboard.press("Escape");
// The quick fix of "? 4": offered on its warning (the lint panel, Ctrl+Shift+M), applied.
await typeProgram(served, trapped);
await served.keyboard.press("Control+Shift+KeyM");
const fix = await served
  .waitForSelector("#editor .cm-panel-lint .cm-diagnosticAction", { timeout: 10000 })
  .catch(() => null);
check("the reservation's warning offers a quick fix", fix !== null);
if (fix) {
  runs = await runsOf(served);
  await fix.click();
  await assembled(served, runs);
  check("the quick fix makes \"? 4\" \"?4\"", (await editorLines(served, "editor"))[1] === "x ?4", (await editorLines(served, "editor"))[1]);
  check(
    "once fixed, only the label's warning is left",
    (await served.textContent("#tab-errors")) === "Errors (0), warnings (1)",
    await served.textContent("#tab-errors"),
  );
}
await served.keyboard.press("Escape");
// Format: kelm-fmt's layout through the server; the line with an error stays as written,
// and a second press changes nothing.
await typeProgram(served, "!CodeSeg\nStart :  MOV AX , IA ; go\n\tfrob\n  RET\n");
runs = await runsOf(served);
await served.click("#format");
await assembled(served, runs);
const laidOut = await editorLines(served, "editor");
check(
  "Format lays the source out as kelm-fmt does",
  JSON.stringify(laidOut) ===
    JSON.stringify(["!codeseg", "start:  mov ax,ia" + " ".repeat(15) + "; go", "\tfrob", "        ret", ""]),
  JSON.stringify(laidOut),
);
await served.click("#format");
check("Format on a laid-out source changes nothing", JSON.stringify(await editorLines(served, "editor")) === JSON.stringify(laidOut));
await typeProgram(served, trapped);
// The server's texts follow the interface's language, switched either way.
await served.selectOption("#language", "ru");
const russianHover = await hoverText(served, 6, "jne");
check("in Russian, the hover is Russian", russianHover.includes("адрес в коде 0002h, байты C2 00"), JSON.stringify(russianHover));
await served.selectOption("#language", "en");
const englishHover = await hoverText(served, 6, "jne");
check("back in English, the hover is English", englishHover.includes("code address 0002h, bytes C2 00"), JSON.stringify(englishHover));
await serverContext.close();

// The page's Content-Security-Policy: in a copy of the page with script, a style, a base
// address and a form planted behind the policy, nothing planted runs or applies, each is
// reported, and the page works as ever.
const planted = fs
  .readFileSync(path.join(site, "index.html"), "utf8")
  .replace(
    /(<meta http-equiv="Content-Security-Policy"[^>]*>)/,
    `$1
    <base href="http://elsewhere.invalid/" />
    <script>window.planted = "an inline script";</script>
    <script src="http://elsewhere.invalid/planted.js"></script>`,
  )
  .replace(
    "<body>",
    `<body>
    <img src="data:," onerror="window.planted = 'a handler'" />
    <a id="planted-link" href="javascript:void (window.planted = 'a javascript: address')">x</a>
    <form id="planted-form" action="http://elsewhere.invalid/" method="post"><button>x</button></form>
    <p id="planted-style" style="color: rgb(255, 0, 0)">x</p>`,
  );
check("the copy of the page has its plants", planted.includes("planted-style") && planted.includes("planted.js"));
const plantedViolations = [];
const plantedContext = await freshContext({ violations: plantedViolations });
await plantedContext.route(`${origin}/planted.html`, (route) =>
  route.fulfill({ body: planted, contentType: "text/html; charset=utf-8" }),
);
const plantedPage = await openPage(plantedContext, `${origin}/planted.html`);
// The link followed and the form sent, each once its report is awaited.
const reported = (directive) =>
  plantedPage
    .waitForEvent("console", {
      predicate: (message) => message.text().startsWith(`policy violation: ${directive} `),
      timeout: 10000,
    })
    .catch(() => null);
const linkReported = reported("script-src-elem");
await plantedPage.click("#planted-link");
await linkReported;
const formReported = reported("form-action");
await plantedPage.$eval("#planted-form", (form) => form.requestSubmit());
await formReported;
check(
  "nothing planted in the page runs",
  (await plantedPage.evaluate(() => window.planted)) === undefined,
  String(await plantedPage.evaluate(() => window.planted)),
);
check(
  "nor does a planted style apply",
  (await plantedPage.$eval("#planted-style", (p) => getComputedStyle(p).color)) !== "rgb(255, 0, 0)",
);
const plants = [
  "base-uri (http://elsewhere.invalid/)",
  "script-src-elem (inline)",
  "script-src-elem (http://elsewhere.invalid/planted.js)",
  "script-src-attr (inline)",
  "style-src-attr (inline)",
  "form-action (http://elsewhere.invalid/)",
];
check(
  "the policy reports each plant",
  plants.every((plant) => plantedViolations.includes(`policy violation: ${plant}`)),
  plantedViolations.filter((text) => text.startsWith("policy violation:")).join(" | "),
);
check(
  "and the page works as ever",
  (await plantedPage.textContent("#console")) === "Трансляция завершена успешно.\n" &&
    (await editorLines(plantedPage, "listing"))[2] === "Файл:first.lst",
  await plantedPage.textContent("#console"),
);
await plantedContext.close();

// A link's program with markup in its comments, its names and its statements: shown as text
// wherever the page shows it (the editor, the listing, the errors with their hints, the
// labels), never made part of the page.
const markup = [
  '; <script>window.planted = "a comment"</script>',
  "!dataseg",
  "<img/src=x/onerror=window.planted=1> 1",
  "!codeseg",
  "<script>window.planted=2</script>: nop",
  "jmp <script>window.planted=3</script>",
  "mov <img/src=x/onerror=window.planted=4>",
  "!endseg",
  "",
].join("\n");
const markupPage = await openPage(
  await freshContext(),
  linkOf("markup.asm", "code", LZString.compressToEncodedURIComponent(markup)),
);
for (const tab of ["#tab-errors", "#tab-symbols", "#tab-image", "#tab-help", "#tab-listing"]) {
  await markupPage.click(tab);
}
const markupShown = await markupPage.evaluate(() => ({
  planted: window.planted,
  made: document.querySelectorAll("img, iframe, object, embed, script:not([src])").length,
  errors: document.getElementById("error-list").textContent,
  labels: document.getElementById("symbol-list").textContent,
}));
check(
  "markup in a link's program is shown, never run",
  markupShown.planted === undefined &&
    markupShown.made === 0 &&
    markupShown.errors.includes("did you mean '<script>window.planted=2</script>'?") &&
    markupShown.labels.includes("<img/src=x/onerror=window.planted=1>"),
  JSON.stringify(markupShown).slice(0, 300),
);
await markupPage.context().close();

// Opened from a file on disk: a browser gives such a page no worker; kelm runs on the page.
const copy = fs.mkdtempSync(path.join(os.tmpdir(), "kelm-site-"));
fs.cpSync(site, copy, { recursive: true });
const onDisk = await browser.newContext({ viewport: { width: 1200, height: 800 } });
await watchPolicy(onDisk);
const diskPage = await onDisk.newPage();
diskPage.on("pageerror", (error) => check(`no script error on disk (${error.message})`, false));
await diskPage.goto(`file://${copy}/index.html${new URL(link).hash}`);
await assembled(diskPage, 0);
check(
  "a page opened from a file assembles a shared program",
  (await editorLines(diskPage, "listing"))[2] === "Файл:shared.lst" &&
    (await diskPage.textContent("#console")) === "Трансляция завершена успешно.\n",
  await diskPage.textContent("#console"),
);
const diskHover = await hoverText(diskPage, 4, "inc");
check("a page opened from a file has the language server too", diskHover.includes("code address 0001h, bytes 2F"), JSON.stringify(diskHover));
await onDisk.close();
fs.rmSync(copy, { recursive: true, force: true });

// The manual's pictures: a laptop (an example's errors, in English), a tablet (the labels, in
// Russian) and a phone (the listing, in Russian).
if (named.screenshots) {
  fs.mkdirSync(named.screenshots, { recursive: true });
  const shots = [
    { file: "laptop.png", width: 1366, height: 768, locale: "en-US", example: "errors.asm", tab: "#tab-errors" },
    { file: "tablet.png", width: 820, height: 1100, locale: "ru-RU", example: "loop.asm", tab: "#tab-symbols" },
    { file: "phone.png", width: 390, height: 844, locale: "ru-RU", example: "first.asm", tab: "#tab-listing" },
  ];
  for (const shot of shots) {
    const shotContext = await freshContext(shot);
    const shotPage = await openPage(shotContext);
    if (shot.example !== "first.asm") {
      runs = await runsOf(shotPage);
      await shotPage.selectOption("#examples", { label: shot.example });
      await assembled(shotPage, runs);
    }
    await shotPage.click(shot.tab);
    await shotPage.screenshot({ path: path.join(named.screenshots, shot.file) });
    await shotContext.close();
  }
}

// The speed of the page on a large source, against the executable.
if (named.speed) {
  const bytes = fs.readFileSync(named.speed);
  const rounds = Number(named.rounds ?? 5);
  const nativeTimes = [];
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "kelm-speed-"));
  fs.writeFileSync(path.join(directory, "prog.asm"), bytes);
  for (let round = 0; round <= rounds; ++round) {
    const started = performance.now();
    spawnSync(kelm, ["prog.asm", "/l"], { cwd: directory });
    if (round > 0) {
      nativeTimes.push(performance.now() - started);
    }
  }
  const upload = path.join(directory, "big.asm");
  fs.writeFileSync(upload, bytes);
  runs = await runsOf(page);
  await page.setInputFiles("#file", upload);
  await assembled(page, runs);
  const moduleTimes = [];
  const roundTrips = [];
  const shownTimes = [];
  for (let round = 0; round < rounds; ++round) {
    runs = await runsOf(page);
    await page.click("#assemble");
    await assembled(page, runs);
    moduleTimes.push(Number(await page.getAttribute("#status", "data-milliseconds")));
    roundTrips.push(Number(await page.getAttribute("#status", "data-round-trip")));
    shownTimes.push(Number(await page.getAttribute("#status", "data-shown")));
  }
  const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
  if (named.verbose) {
    console.log(`rounds: kelm ${nativeTimes.map(Math.round)}, page ${roundTrips.map(Math.round)}`);
  }
  const [nativeMs, moduleMs, pageMs, shownMs] = [nativeTimes, moduleTimes, roundTrips, shownTimes].map(median);
  console.log(
    `speed: ${bytes.length} bytes with the listing: kelm ${nativeMs.toFixed(1)} ms, ` +
      `the page's module ${moduleMs.toFixed(1)} ms, request to answer ${pageMs.toFixed(1)} ms ` +
      `(${(pageMs / nativeMs).toFixed(2)} × kelm), shown ${shownMs.toFixed(1)} ms`,
  );
  fs.rmSync(directory, { recursive: true, force: true });
}

check("no request beyond the page's own server", foreignRequests.length === 0, foreignRequests.join(" "));
check(
  "nothing of the page's own is blocked by its policy",
  policyViolations.length === 0,
  policyViolations.slice(0, 5).join(" | "),
);

await browser.close();
server.close();
console.log(`page test: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
