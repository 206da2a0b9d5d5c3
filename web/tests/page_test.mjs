// The playground in headless Chromium: the first visit, a program typed in the editor, the
// console, the listing, the error marker, the hex dump, every download against the
// executable's output for the same source, a character without a byte in code page 866, a
// local file opened, the source kept over a reload, and no request beyond the page's server.
//
//   node page_test.mjs --kelm build/kelm --site build/web/site --root .
//        [--screenshot web/screenshot.png] [--speed SOURCE]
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

const context = await browser.newContext({ viewport: { width: 1400, height: 850 } });
const foreignRequests = [];
await context.route("**/*", (route) => {
  if (route.request().url().startsWith(origin + "/")) {
    return route.continue();
  }
  foreignRequests.push(route.request().url());
  return route.abort();
});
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
const errorRows = await page.$$eval("#error-list button", (rows) => rows.map((r) => r.textContent));
check(
  "the error list gives the line and the message",
  errorRows.length === 1 && errorRows[0].startsWith("line 7: Неверная команда"),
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
await page.fill("#name", "prog.asm");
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

// Over a reload, the file's bytes stay as they were: its label is UTF-8 in the listing.
runs = 0;
await page.reload();
await assembled(page, runs);
await checkDownloads(page, "the UTF-8 file after a reload", utf8Native, {
  listing: "lab3.lst",
  image: "lab3.bin",
  report: "lab3.err",
});

// An example from the menu: opened under its name and assembled.
const errorsExample = fs.readFileSync(path.join(named.root, "examples/errors.asm"), "latin1");
runs = await runsOf(page);
await page.selectOption("#examples", { label: "errors.asm" });
await assembled(page, runs);
check("the menu opens an example under its name", (await page.inputValue("#name")) === "errors.asm");
check(
  "the example is shown and assembled",
  (await editorLines(page, "editor"))[0] === errorsExample.split("\n")[0] &&
    (await page.textContent("#console")).startsWith("Ошибки : 5\n"),
);
if (named.screenshot) {
  await page.screenshot({ path: named.screenshot });
}

// The source stays over a reload.
runs = 0;
await page.reload();
await assembled(page, runs);
check("a reload keeps the source name", (await page.inputValue("#name")) === "errors.asm");
check(
  "a reload keeps the source",
  (await editorLines(page, "editor")).join("\n") === errorsExample.replace(/\r\n/g, "\n"),
);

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

await browser.close();
server.close();
console.log(`page test: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
