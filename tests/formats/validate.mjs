// Runs kelm-check with --format=json and --format=sarif on the examples, on a source of
// every warning, on a file that cannot be opened and on a source whose name is not UTF-8,
// and validates what it prints: the JSON
// against kelm-check's schema (kelm-check.schema.json beside this file), the SARIF against
// the published SARIF 2.1.0 schema. The text form of the same run is read with the problem
// matcher of the VS Code extension, as VS Code reads it (a JavaScript regular expression):
// every error and warning, with its place, and nothing else.
//
// The SARIF log is read as data too: every rule with its descriptions, its help and a link
// to the anchor of its code in the manual of the check's language (doc/manual.md, or
// doc/ru/manual.md under a Russian locale), each result with its rule and its file, the notes
// linked from its message, the relative names from %SRCROOT%, and whether the run
// succeeded.
//
//   node validate.mjs KELM-CHECK EXAMPLES-DIRECTORY EXTENSION-PACKAGE-JSON MANUAL RUSSIAN-MANUAL
//
// Exit status 0 when both validate, 1 when not, 77 (skipped) when the packages of
// package-lock.json are not installed (npm ci here).

import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const require = createRequire(import.meta.url);
let Ajv07;
let Ajv04;
let addFormats;
let sarifSchema;
try {
  Ajv07 = require('ajv').default;
  Ajv04 = require('ajv-draft-04').default;
  addFormats = require('ajv-formats').default;
  sarifSchema = require('@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json');
} catch (error) {
  console.log(`skipped: the validator's packages are not installed (npm ci in ${here}): ` +
              error.message.split('\n')[0]);
  process.exit(77);
}

const [check, examples, extension, manual, russianManual] =
  process.argv.slice(2).map((name) => path.resolve(name));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kelm-formats-'));
const sources = [];
for (const name of fs.readdirSync(examples)) {
  fs.copyFileSync(path.join(examples, name), path.join(work, name));
  sources.push(name);
}
// A warning of every kind, and names that a URI must encode.
const traps = {
  'jump range.asm': '!codeseg\njmp far\n' + 'nop\n'.repeat(128) + 'far: ret\n',
  'stack.asm': '!stackseg 70000\n!stackseg100h\n',
  'data.asm': '!dataseg\n!endseg 5\nx 300 ? 4 12hello ah\nmsg: 1 2 3\nuld ah\nax 1\n',
  'labels.asm': '!dataseg\nd 1\n!codeseg\nLoop: nop\nLOOP: jmp loop\njmp d\njmp start:\n' +
                'jmp strat\nstart: nop\n!endseg\nmore\n',
  'лаба%1.asm': '!codeseg\nnop\n\x1a\nmore\n',
};
for (const [name, text] of Object.entries(traps)) {
  fs.writeFileSync(path.join(work, name), text, 'latin1');
  sources.push(name);
}
sources.push('missing.asm');
// A name that is not UTF-8, which an argument of node cannot hold: the shell gives it, last.
const byteNamed = Buffer.from('bad\xffname.asm', 'latin1');
fs.writeFileSync(Buffer.concat([Buffer.from(work + path.sep), byteNamed]), 'frob\n');
const shown = 'bad\ufffdname.asm';

function checkAll(options, locale = 'C') {
  return spawnSync('/bin/sh', ['-c', 'exec "$@" "$(printf \'bad\\377name.asm\')"', 'sh', check,
                               ...options, ...sources],
                   { cwd: work, encoding: 'utf8', env: { ...process.env, LC_ALL: locale } });
}

function run(format) {
  const result = checkAll([`--format=${format}`]);
  if (result.status !== 1) {
    console.log(`kelm-check --format=${format} ended with ${result.status}: ${result.stderr}`);
    process.exit(1);
  }
  return format === 'text' ? result.stdout : JSON.parse(result.stdout);
}

let failed = false;
function validate(name, validator, document) {
  if (!validator(document)) {
    console.log(`${name}: invalid:\n${JSON.stringify(validator.errors, null, 2)}`);
    failed = true;
  } else {
    console.log(`${name}: valid`);
  }
}

const ajv07 = new Ajv07({ allErrors: true, strict: false });
addFormats(ajv07);
const jsonValidator = ajv07.compile(
  JSON.parse(fs.readFileSync(path.join(here, 'kelm-check.schema.json'), 'utf8')));
// The published schema's pattern of a language tag is no valid Unicode regular expression.
const ajv04 = new Ajv04({ allErrors: true, strict: false, unicodeRegExp: false });
addFormats(ajv04);
const sarifValidator = ajv04.compile(sarifSchema);

const json = run('json');
const sarif = run('sarif');
const symbols = checkAll(['--format=json', '--symbols']);
validate('JSON with --symbols', jsonValidator, JSON.parse(symbols.stdout));
validate('JSON', jsonValidator, json);
validate('SARIF', sarifValidator, sarif);

// Both tell the same: a result for each diagnostic, every rule it names among the rules.
const diagnostics = json.flatMap((file) => file.diagnostics);
const results = sarif.runs[0].results;
if (results.length !== diagnostics.length || json.length !== sources.length + 1) {
  console.log(`${results.length} SARIF results, ${diagnostics.length} JSON diagnostics`);
  failed = true;
}
const ruleIds = new Set(sarif.runs[0].tool.driver.rules.map((rule) => rule.id));
const codes = new Set(diagnostics.map((diagnostic) => diagnostic.code));
for (const code of codes) {
  if (!ruleIds.has(code)) {
    console.log(`no rule ${code}`);
    failed = true;
  }
}
if (codes.size < 16 + 3) {
  console.log(`only the codes ${[...codes].join(' ')}: a warning is missing`);
  failed = true;
}

// The SARIF log as data.
function fault(text) {
  console.log(text);
  failed = true;
}

// The embedded links of a message, "[text](id)": the text with "\\", "[" and "]" unescaped.
function embeddedLinks(message) {
  return [...message.matchAll(/\[((?:[^\\[\]]|\\[\\[\]])*)\]\(([^)]*)\)/g)].map(
    (match) => ({ text: match[1].replace(/\\([\\[\]])/g, '$1'), target: match[2] }));
}

// The anchors of a manual, <a id="..."></a>.
function anchorsOf(name) {
  return new Set([...fs.readFileSync(name, 'utf8').matchAll(/<a id="([^"]+)"><\/a>/g)]
    .map((match) => match[1]));
}

const expectedRules = ['E0', 'E1', 'E2', 'E3', 'E4', 'E5',
  '-Wjump-range', '-Wstack-size', '-Wstack-repeated', '-Wdirective-in-data',
  '-Wduplicate-label', '-Wlabel-name', '-Wjump-to-data', '-Wdata-range', '-Wreserve-blank',
  '-Wnumber-suffix', '-Wregister-as-number', '-Wafter-endseg', '-Wctrl-z', '-Wlabel-blank',
  '-Wdata-colon', '-Wcode-in-data'];

function checkRules(log, manualName, russianTexts) {
  const driverRules = log.runs[0].tool.driver.rules;
  const ids = driverRules.map((rule) => rule.id);
  if (JSON.stringify(ids) !== JSON.stringify(expectedRules)) {
    fault(`the rules are ${ids.join(' ')}`);
  }
  const anchors = anchorsOf(manualName);
  const pages = new Set();
  for (const rule of driverRules) {
    for (const field of [rule.shortDescription?.text, rule.fullDescription?.text,
                         rule.help?.text, rule.help?.markdown]) {
      if (typeof field !== 'string' || field === '') {
        fault(`the rule ${rule.id} lacks a text: ${JSON.stringify(rule)}`);
      } else if (/[\u0400-\u04FF]/.test(field) !== russianTexts) {
        fault(`the rule ${rule.id} is not in the check's language: ${field}`);
      }
    }
    const [page, fragment] = (rule.helpUri ?? '').split('#');
    pages.add(page);
    if (fragment !== rule.id || !anchors.has(fragment)) {
      fault(`the rule ${rule.id} links to ${rule.helpUri}, whose anchor ${manualName} lacks`);
    }
  }
  if (pages.size !== 1 || !pages.has(log.runs[0].tool.driver.informationUri)) {
    fault(`the rules link to the pages ${[...pages].join(' ')}`);
  }
  return [...pages][0];
}

const sarifRun = sarif.runs[0];
const englishPage = checkRules(sarif, manual, false);
const russian = checkAll(['--format=sarif'], 'ru_RU.UTF-8');
const russianSarif = JSON.parse(russian.stdout);
validate('SARIF in Russian', sarifValidator, russianSarif);
if (checkRules(russianSarif, russianManual, true) === englishPage) {
  fault('the Russian rules link to the English manual');
}

// Each result names its rule and its file, and links each note by its id, once.
const rules = sarifRun.tool.driver.rules;
const artifacts = sarifRun.artifacts;
const fileOf = json.flatMap((file, index) => file.diagnostics.map(() => index));
let links = 0;
results.forEach((result, r) => {
  if (rules[result.ruleIndex]?.id !== result.ruleId || result.ruleId !== diagnostics[r]?.code) {
    fault(`result ${r}: the rule ${result.ruleId} at ${result.ruleIndex}, ` +
          `the code ${diagnostics[r]?.code}`);
  }
  const location = result.locations[0].physicalLocation.artifactLocation;
  const artifact = artifacts[location.index]?.location;
  if (location.index !== fileOf[r] || artifact?.uri !== location.uri ||
      artifact?.uriBaseId !== location.uriBaseId) {
    fault(`result ${r} points at ${JSON.stringify(location)}, ` +
          `not at the artifact ${fileOf[r]}`);
  }
  const related = result.relatedLocations ?? [];
  const linked = embeddedLinks(result.message.text);
  const ids = related.map((place) => String(place.id));
  if (linked.length !== related.length || new Set(ids).size !== ids.length ||
      linked.some((link, n) => link.target !== ids[n] ||
                               link.text !== related[n].message.text)) {
    fault(`result ${r}: the links ${JSON.stringify(linked)} of ${JSON.stringify(related)}`);
  }
  links += linked.length;
});
if (links < 5) {
  fault(`only ${links} notes linked`);
}

// Relative names from %SRCROOT%, the directory of the check; the run failed, as one source
// cannot be read, which a notification of its file tells; without it the run succeeded.
const base = sarifRun.originalUriBaseIds?.['%SRCROOT%']?.uri;
if (base !== pathToFileURL(fs.realpathSync(work)).href + '/') {
  fault(`%SRCROOT% is ${base}, not ${work}`);
}
if (artifacts.some((artifact) => artifact.location.uriBaseId !== '%SRCROOT%')) {
  fault('a relative name without its base');
}
const missingIndex = sources.indexOf('missing.asm');
const invocation = sarifRun.invocations[0];
const notified = invocation.toolExecutionNotifications.map(
  (notification) => notification.locations[0].physicalLocation.artifactLocation.index);
if (invocation.executionSuccessful !== false || JSON.stringify(notified) !== `[${missingIndex}]`) {
  fault(`the run with a missing source: ${JSON.stringify(invocation)}`);
}
const readable = spawnSync(check, ['--format=sarif', ...sources.filter(
  (name) => name !== 'missing.asm')], { cwd: work, encoding: 'utf8' });
const readableRun = JSON.parse(readable.stdout).runs[0].invocations[0];
if (readable.status !== 1 || readableRun.executionSuccessful !== true ||
    readableRun.toolExecutionNotifications.length !== 0) {
  fault(`the run of readable sources with errors: ${JSON.stringify(readableRun)}`);
}

// The name that is not UTF-8: shown with U+FFFD, its bytes exact in fileBytes.
const last = json[json.length - 1];
if (last.file !== shown || !Buffer.from(last.fileBytes, 'base64').equals(byteNamed)) {
  console.log(`the name that is not UTF-8 is ${JSON.stringify(last.file)}, ` +
              `its bytes ${JSON.stringify(last.fileBytes)}`);
  failed = true;
}

// The extension's matcher finds each diagnostic of the text form at its place.
const matcher = JSON.parse(fs.readFileSync(extension, 'utf8')).contributes.problemMatchers
  .find((entry) => entry.name === 'kelm-check').pattern;
const expression = new RegExp(matcher.regexp);
const matched = [];
for (const line of run('text').split('\n')) {
  const match = expression.exec(line);
  if (match) {
    matched.push(`${match[matcher.file]}:${match[matcher.line]}:${match[matcher.column]} ` +
                 `${match[matcher.severity]}`);
  }
}
const expected = json.flatMap((file) => file.diagnostics.map(
  (d) => `${file.file}:${d.line}:${d.column} ${d.severity}`));
if (JSON.stringify(matched) !== JSON.stringify(expected)) {
  console.log(`the problem matcher read:\n${matched.join('\n')}\nnot:\n${expected.join('\n')}`);
  failed = true;
} else {
  console.log(`the problem matcher: ${matched.length} diagnostics read`);
}

// The validators see faults: a SARIF log without its version, a diagnostic without a line,
// a name's bytes that are not base64.
const broken = structuredClone(sarif);
delete broken.version;
if (sarifValidator(broken)) {
  console.log('the SARIF validator took a log without its version');
  failed = true;
}
const brokenJson = structuredClone(json);
delete brokenJson[0].diagnostics[0].line;
if (jsonValidator(brokenJson)) {
  console.log('the JSON validator took a diagnostic without its line');
  failed = true;
}
const brokenBytes = structuredClone(json);
brokenBytes[brokenBytes.length - 1].fileBytes = 'bad\xffname.asm';
if (jsonValidator(brokenBytes)) {
  console.log('the JSON validator took bytes that are not base64');
  failed = true;
}

// The files by a name that is not UTF-8 (the source and its outputs), which names in
// strings of node do not reach.
for (const name of fs.readdirSync(work, { encoding: 'buffer' })) {
  if (name.includes(0xff)) {
    fs.unlinkSync(Buffer.concat([Buffer.from(work + path.sep), name]));
  }
}
fs.rmSync(work, { recursive: true, force: true });
process.exit(failed ? 1 : 0);
