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

// Every source of the end-to-end cases, as its input and setup script leave it, under the
// name its command gives it (when that is a regular file), and every example.
export function fixtureSources(root) {
  const sources = [];
  const cases = path.join(root, "tests/e2e/cases");
  for (const name of fs.readdirSync(cases).sort()) {
    const directory = path.join(cases, name);
    const commandFile = path.join(directory, "command");
    const command = fs.existsSync(commandFile)
      ? fs.readFileSync(commandFile, "latin1").split("\n")[0]
      : "prog.asm";
    if (!command || command.includes("/")) {
      continue;
    }
    const work = fs.mkdtempSync(path.join(os.tmpdir(), "kelm-case-"));
    try {
      if (fs.existsSync(path.join(directory, "input"))) {
        fs.cpSync(path.join(directory, "input"), work, { recursive: true });
      }
      const setup = path.join(directory, "setup");
      if (fs.existsSync(setup)) {
        // In a process group of its own, so that what it leaves running (a pipe's reader)
        // ends with it.
        const run = spawnSync("sh", ["-e", setup], { cwd: work, stdio: "ignore", detached: true });
        try {
          process.kill(-run.pid, "SIGKILL");
        } catch {
          // The group has ended already.
        }
        if (run.status !== 0) {
          throw new Error(`the setup script of ${name} failed`);
        }
      }
      const file = path.join(work, command);
      if (fs.existsSync(file) && fs.lstatSync(file).isFile()) {
        sources.push({ title: `case ${name}`, name: command, bytes: fs.readFileSync(file) });
      }
    } finally {
      fs.rmSync(work, { recursive: true, force: true });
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
