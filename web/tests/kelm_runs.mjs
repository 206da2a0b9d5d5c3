// What the checks share: the native kelm run in a fresh directory, the sources to try, and a
// readable first difference between two byte strings.

import { spawnSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";

export function options(argv) {
  const named = {};
  for (let i = 2; i < argv.length; i += 2) {
    named[argv[i].replace(/^--/, "")] = argv[i + 1];
  }
  return named;
}

const outputExtensions = { listing: "lst", image: "bin", report: "err" };

// The output name as the executable forms it, for finding its files on the disk.
function outputName(sourceName, extension) {
  const dot = sourceName.indexOf(".");
  return (dot < 0 ? sourceName : sourceName.slice(0, dot)) + "." + extension;
}

// kelm <name> [/l] on `bytes` in a fresh directory: its console bytes, its status and the
// bytes of each output it wrote (null for one it did not write).
export function runNative(kelm, name, bytes, listing) {
  const directory = fs.mkdtempSync(path.join(os.tmpdir(), "kelm-web-"));
  try {
    fs.writeFileSync(path.join(directory, name), bytes);
    const run = spawnSync(kelm, listing ? [name, "/l"] : [name], { cwd: directory });
    const result = { status: run.status, console: new Uint8Array(run.stdout) };
    for (const [output, extension] of Object.entries(outputExtensions)) {
      const file = path.join(directory, outputName(name, extension));
      result[output] =
        file !== path.join(directory, name) && fs.existsSync(file)
          ? new Uint8Array(fs.readFileSync(file))
          : null;
    }
    return result;
  } finally {
    fs.rmSync(directory, { recursive: true, force: true });
  }
}

// The date of a listing's title line, "Кросс-ассемблер версия 2.0\t\tD.M.YYYY h:m:s", in
// code page 866: the listing of the other run is dated with it.
export function listingDate(listing) {
  const title = Buffer.from(listing.subarray(0, 200)).toString("latin1").split("\r\n")[0];
  const match = /(\d+)\.(\d+)\.(\d+) (\d+):(\d+):(\d+)$/.exec(title);
  if (!match) {
    return null;
  }
  const [day, month, year, hour, minute, second] = match.slice(1).map(Number);
  return { day, month, year, hour, minute, second };
}

// Every source of the end-to-end cases (under the name its command gives it, when that is a
// file of its input) and every example.
export function fixtureSources(root) {
  const sources = [];
  const cases = path.join(root, "tests/e2e/cases");
  for (const name of fs.readdirSync(cases).sort()) {
    const commandFile = path.join(cases, name, "command");
    const command = fs.existsSync(commandFile)
      ? fs.readFileSync(commandFile, "latin1").split("\n")[0]
      : "prog.asm";
    const file = path.join(cases, name, "input", command);
    if (command && !command.includes("/") && fs.existsSync(file) && fs.statSync(file).isFile()) {
      sources.push({ title: `case ${name}`, name: command, bytes: fs.readFileSync(file) });
    }
  }
  const examples = path.join(root, "examples");
  for (const name of fs.readdirSync(examples).sort()) {
    if (name.endsWith(".asm")) {
      sources.push({
        title: `example ${name}`,
        name,
        bytes: fs.readFileSync(path.join(examples, name)),
      });
    }
  }
  return sources;
}

// Where two byte strings first differ, shown as code page 866 text around it; null when equal.
export function firstDifference(expected, actual) {
  if (expected === null || actual === null) {
    return expected === actual ? null : `expected ${expected ? "a file" : "none"}, got ${actual ? "a file" : "none"}`;
  }
  const length = Math.min(expected.length, actual.length);
  let at = 0;
  while (at < length && expected[at] === actual[at]) {
    ++at;
  }
  if (at === length && expected.length === actual.length) {
    return null;
  }
  const around = (bytes) =>
    JSON.stringify(new TextDecoder("ibm866").decode(bytes.subarray(Math.max(0, at - 30), at + 30)));
  return `byte ${at} of ${expected.length} (got ${actual.length}): expected ${around(expected)}, got ${around(actual)}`;
}

export const outputs = Object.keys(outputExtensions);
