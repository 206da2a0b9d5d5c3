// Tokenises with the TextMate grammar as VS Code does (vscode-textmate, vscode-oniguruma):
// every statement of kelm's table must come out as a mnemonic, numbers in their radix, and
// every line of the examples as kelm reads it.
//
//   node grammar_test.mjs EDITOR_DIR EXAMPLES_DIR DERIVED_FILES_GENERATOR
//
// Exits with 77 (skipped) when the npm packages are not installed (npm ci in editor/vscode).

import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import path from 'node:path';

const [editorDir, examplesDir, generator] = process.argv.slice(2);
const extensionDir = path.resolve(editorDir, 'vscode');
const require = createRequire(path.join(extensionDir, 'package.json'));

let vsctm;
let oniguruma;
try {
  vsctm = require('vscode-textmate');
  oniguruma = require('vscode-oniguruma');
} catch {
  console.log('skipped: vscode-textmate and vscode-oniguruma are not installed; ' +
              `run npm ci in ${extensionDir}`);
  process.exit(77);
}

const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm'));
await oniguruma.loadWASM(wasm.buffer.slice(wasm.byteOffset, wasm.byteOffset + wasm.byteLength));
const grammarPath = path.join(extensionDir, 'syntaxes', 'kelm.tmLanguage.json');
const registry = new vsctm.Registry({
  onigLib: Promise.resolve({
    createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
    createOnigString: (text) => new oniguruma.OnigString(text),
  }),
  loadGrammar: async (scope) => scope === 'source.kelm'
    ? vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath)
    : null,
});
const grammar = await registry.loadGrammar('source.kelm');

// The tokens of each line: their text and their innermost scope.
function tokenise(text) {
  let state = vsctm.INITIAL;
  return text.split(/\r?\n/).map((line) => {
    const result = grammar.tokenizeLine(line, state);
    state = result.ruleStack;
    return result.tokens.map((token) => ({
      text: line.slice(token.startIndex, token.endIndex),
      scope: token.scopes[token.scopes.length - 1],
    }));
  });
}

let failures = 0;
function fail(message) {
  console.log(`FAIL: ${message}`);
  ++failures;
}

// The scope of the token that holds the text at the line's offset.
function scopeAt(tokens, line, offset) {
  let at = 0;
  for (const token of tokens) {
    if (offset < at + token.text.length) {
      return token.scope;
    }
    at += token.text.length;
  }
  return `(no token at ${offset} of "${line}")`;
}

// Every character of the text at the offset of the line has the scope; a scope that ends
// in "." is a family of scopes.
function expectScopeAt(source, lineIndex, offset, text, scope) {
  const line = source.split('\n')[lineIndex];
  const tokens = tokenise(source)[lineIndex];
  for (let i = 0; i < text.length; ++i) {
    const actual = scopeAt(tokens, line, offset + i);
    if (scope.endsWith('.') ? !actual.startsWith(scope) : actual !== scope) {
      fail(`"${text}" in "${line}" is ${actual}, not ${scope}`);
      return;
    }
  }
}

// The same for the first (or a later) place of the text in the line.
function expectScope(source, lineIndex, text, scope, occurrence = 0) {
  const line = source.split('\n')[lineIndex];
  let offset = -1;
  for (let i = 0; i <= occurrence; ++i) {
    offset = line.indexOf(text, offset + 1);
  }
  if (offset < 0) {
    fail(`"${text}" is not in line ${lineIndex + 1} of:\n${source}`);
    return;
  }
  expectScopeAt(source, lineIndex, offset, text, scope);
}

const registers = new Set();
const statements = execFileSync(generator, ['--statements'], { encoding: 'utf8' })
  .split('\n').filter((row) => row !== '').map((row) =>
    // A jump is its mnemonic followed by its blank; an instruction, its whole text.
    row.endsWith(' ') ? { kind: 'jump', text: row.trim() } : { kind: 'instruction', text: row });

// Every statement of the table, as written and in capitals with blanks beside the comma.
for (const { kind, text } of statements.filter((s) => s.kind === 'instruction')) {
  const [operation, operands = ''] = text.split(' ');
  for (const written of [text, `${operation.toUpperCase()} ${operands.toUpperCase().replace(',', ' , ')}`]) {
    const source = `!codeseg\nhere:  ${written}   ; ${kind}\n`;
    expectScope(source, 1, written.split(' ')[0], 'keyword.other.mnemonic.kelm');
    for (const register of operands.split(/[,[\]]/).filter((r) => r !== '')) {
      registers.add(register);
      expectScope(source, 1, written.includes(register) ? register : register.toUpperCase(),
                  'variable.language.register.kelm', operation.includes(register) ? 1 : 0);
    }
    expectScope(source, 1, 'here', 'entity.name.label.kelm');
    expectScope(source, 1, `; ${kind}`, 'comment.line.semicolon.kelm');
  }
}
for (const { text } of statements.filter((s) => s.kind === 'jump')) {
  const source = `!codeseg\n  ${text} far.away ; jump\n`;
  expectScope(source, 1, text, 'keyword.control.jump.kelm');
  expectScope(source, 1, 'far.away', 'variable.other.label.kelm');
}
// Texts that are no statement of the table are errors, as kelm reads them.
for (const text of ['mov al,5', 'movax,ia', 'nop x', 'mov ax,ia,bx', 'inc ax', 'jmp', 'y:nop']) {
  expectScope(`!codeseg\nx:${text}\n`, 1, text, 'invalid.illegal.statement.kelm');
}
// Outside the sections only directives stand.
expectScope('org 100h ; x\n', 0, 'org 100h', 'invalid.illegal.definition.kelm');
expectScope('!stackseg200h\n', 0, '200h', 'source.kelm');

// Numbers as kelm reads them: the first h, o or n ends a number and sets its base.
const numbers = [
  ['10', 'decimal'], ['-1', 'decimal'], ['+7', 'decimal'], ['0ah', 'hex'], ['ffh', 'hex'],
  ['0x1fh', 'hex'], ['0FFH', 'hex'], ['12hello', 'hex'], ['17o', 'octal'], ['1o0h', 'octal'],
  ['101n', 'binary'], ['19o', 'bad'], ['12a', 'bad'], ['abc', 'bad'],
];
for (const [text, radix] of numbers) {
  const scope = radix === 'bad' ? 'invalid.illegal.number.kelm' : `constant.numeric.${radix}.kelm`;
  expectScope(`!dataseg\nname 1 ${text} 2\n`, 1, text, scope);
}
expectScope('!dataseg\nbuf ?4\n', 1, '?', 'keyword.operator.reservation.kelm');
expectScope('!dataseg\nbuf ?4\n', 1, '4', 'constant.numeric.decimal.kelm');
expectScope('!dataseg\nbuf ?4\n', 1, 'buf', 'entity.name.label.data.kelm');
expectScope('!stackseg 200h\n', 0, '!stackseg', 'keyword.control.directive.kelm');
expectScope('!stackseg 200h\n', 0, '200h', 'constant.numeric.hex.kelm');
expectScope('!codeseg\nnop\n!endseg\nnop\n', 2, '!endseg', 'keyword.control.directive.kelm');
expectScope('!codeseg\nnop\n!endseg\nnop\n', 3, 'nop', 'comment.block.unread.kelm');

// Every line of the examples, read with kelm's rules: comments, directives, labels,
// statements of the table and data items.
const known = new Set(statements.map((s) => (s.kind === 'jump' ? `${s.text} ` : s.text)));
const normalise = (text) => text.toLowerCase().replace(/[ \t]+/g, ' ').trim()
  .replace(/ ?, ?/, ',').replace(/ ?: ?/, ':');
for (const name of fs.readdirSync(examplesDir).filter((file) => file.endsWith('.asm'))) {
  const source = fs.readFileSync(path.join(examplesDir, name), 'latin1');
  const lines = source.split('\n');
  let section = 'top';
  lines.forEach((line, index) => {
    const comment = line.indexOf(';');
    const code = comment < 0 ? line : line.slice(0, comment);
    if (comment >= 0) {
      expectScope(source, index, line.slice(comment), section === 'end'
        ? 'comment.block.unread.kelm' : 'comment.line.semicolon.kelm');
    }
    const text = normalise(code);
    if (text === '' || section === 'end') {
      return;
    }
    if (text.startsWith('!stackseg ')) {
      expectScope(source, index, '!stackseg', 'keyword.control.directive.kelm');
      expectScope(source, index, code.trim().split(/[ \t]+/)[1], 'constant.numeric.');
      return;
    }
    if (['!dataseg', '!codeseg', '!endseg'].includes(text)) {
      expectScope(source, index, code.trim(), 'keyword.control.directive.kelm');
      section = { '!dataseg': 'data', '!codeseg': 'code', '!endseg': 'end' }[text];
      return;
    }
    if (section === 'top') {
      expectScope(source, index, code.trim(), 'invalid.illegal.definition.kelm');
    }
    if (section === 'code') {
      const colon = text.indexOf(':');
      const statement = text.slice(colon + 1);
      if (colon >= 0) {
        expectScope(source, index, code.slice(0, code.indexOf(':')).trim(), 'entity.name.label.kelm');
      }
      const jump = [...known].find((s) => s.endsWith(' ') && statement.startsWith(s));
      const word = code.slice(code.indexOf(':') + 1).trim().split(/[ \t]/)[0];
      if (statement === '') {
        return;
      }
      if (jump) {
        expectScope(source, index, word, 'keyword.control.jump.kelm');
      } else if (known.has(statement)) {
        expectScope(source, index, word, 'keyword.other.mnemonic.kelm');
      } else {
        expectScope(source, index, word, 'invalid.illegal.statement.kelm');
      }
    } else if (section === 'data') {
      const words = [...code.matchAll(/[^ \t\r]+/g)];
      expectScopeAt(source, index, words[0].index, words[0][0], 'entity.name.label.data.kelm');
      for (const word of words.slice(1).filter((w) => !w[0].startsWith('?'))) {
        const good = /^[+-]?(\d+|(0x)?[0-9a-f]*h.*|[0-7]*o.*|[01]*n.*)$/i.test(word[0]);
        expectScopeAt(source, index, word.index, word[0],
                      good ? 'constant.numeric.' : 'invalid.illegal.number.kelm');
      }
    }
  });
}

if (failures > 0) {
  console.log(`${failures} failures`);
  process.exit(1);
}
console.log(`the grammar reads ${statements.length} statements, ${numbers.length} numbers and ` +
            `every example as kelm does`);
