// The VS Code extension without VS Code: extension.js loaded with stand-ins for the
// `vscode` module and the language client, then activated as VS Code would. Checks that
// the build task is served before any kelm source is open, that the language client of
// kelm-lsp starts with the first kelm source (once), that a folder's settings cannot name
// the server, and that the manifest has what the .vsix needs: licence, icon, repository, the
// pinned vscode-languageclient.
//   node extension_test.cjs EDITOR_DIR
const assert = require('assert');
const fs = require('fs');
const path = require('path');
const Module = require('module');

const dir = path.resolve(process.argv[2], 'vscode');
const manifest = JSON.parse(fs.readFileSync(path.join(dir, 'package.json'), 'utf8'));
const lock = JSON.parse(fs.readFileSync(path.join(dir, 'package-lock.json'), 'utf8'));

const failures = [];
function check(name, test) {
  try {
    test();
  } catch (error) {
    failures.push(`${name}: ${error.message}`);
  }
}

check('manifest', () => {
  assert.strictEqual(manifest.license, 'MIT');
  assert.ok(fs.existsSync(path.join(dir, '..', '..', 'LICENSE')), 'the licence to copy');
  assert.match(manifest.scripts.package, /copyFileSync\('..\/..\/LICENSE', 'LICENSE'\)/);
  assert.doesNotMatch(manifest.scripts.package, /--skip-license|--allow-missing-repository/);
  const icon = fs.readFileSync(path.join(dir, manifest.icon));
  assert.deepStrictEqual([...icon.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a],
                         'the icon is a PNG');
  assert.ok(icon.readUInt32BE(16) >= 128 && icon.readUInt32BE(20) >= 128, 'at least 128 pixels');
  assert.strictEqual(manifest.repository.type, 'git');
  assert.ok(manifest.repository.url);
  assert.ok(manifest.activationEvents.includes('onStartupFinished'));
  const pinned = manifest.dependencies['vscode-languageclient'];
  assert.match(pinned, /^\d+\.\d+\.\d+$/, 'an exact version');
  assert.strictEqual(lock.packages['node_modules/vscode-languageclient'].version, pinned);
  const scope = manifest.contributes.configuration.properties['kelm.server.path'].scope;
  assert.strictEqual(scope, 'machine', 'only a user setting names the program to run');
  assert.ok(manifest.contributes.problemMatchers.some((m) => m.name === 'kelm-check'));
});

// The stand-ins, recording what the extension does.
const events = [];
let openListener;
const textDocuments = [];
const vscode = {
  TaskScope: { Workspace: 'workspace' },
  TaskGroup: { Build: 'build' },
  Task: class { constructor(definition, scope, name, source, execution, matchers) {
    Object.assign(this, { definition, scope, name, source, execution, matchers });
  } },
  ProcessExecution: class { constructor(command, args) { Object.assign(this, { command, args }); } },
  tasks: { registerTaskProvider(type, provider) {
    events.push(['task provider', type, provider]);
    return { dispose() {} };
  } },
  workspace: {
    textDocuments,
    // The user's settings by section and key, `files.encoding` for the language kelm apart.
    settings: {},
    getConfiguration(section, scope) {
      return { get: (key, fallback) => {
        const name = `${section}.${key}`;
        const forKelm = scope && scope.languageId === 'kelm'
          ? vscode.workspace.settings[`[kelm] ${name}`] : undefined;
        const given = forKelm === undefined ? vscode.workspace.settings[name] : forKelm;
        return given === undefined ? fallback : given;
      } };
    },
    onDidOpenTextDocument(listener) { openListener = listener; return { dispose() {} }; },
  },
  window: { showWarningMessage(text) { events.push(['warning', text]); } },
};
class LanguageClient {
  constructor(id, name, server, options) {
    events.push(['client', id, server, options.documentSelector, options.initializationOptions]);
  }
  start() { events.push(['start']); return Promise.resolve(); }
  stop() { events.push(['stop']); return Promise.resolve(); }
}
let clientInstalled = true;
const load = Module._load;
Module._load = function (request, ...rest) {
  if (request === 'vscode') {
    return vscode;
  }
  if (request === 'vscode-languageclient/node') {
    if (!clientInstalled) {
      throw new Error(`Cannot find module '${request}'`);
    }
    return { LanguageClient };
  }
  return load.call(this, request, ...rest);
};

check('activation', () => {
  const extension = require(path.join(dir, 'extension.js'));
  const context = { subscriptions: [] };
  extension.activate(context);
  assert.deepStrictEqual(events.map((e) => e[0]), ['task provider'], 'a task provider, no server yet');
  const [, type, provider] = events[0];
  assert.strictEqual(type, 'kelm-check');
  const [task] = provider.provideTasks();
  assert.strictEqual(task.execution.command, 'kelm-check');
  assert.deepStrictEqual(task.execution.args, ['${file}']);
  assert.deepStrictEqual(task.matchers, ['$kelm-check']);
  const listed = provider.resolveTask({ definition: { type, file: 'a.asm', listing: true } });
  assert.deepStrictEqual(listed.execution.args, ['a.asm', '/l']);

  openListener({ languageId: 'plaintext' });
  assert.strictEqual(events.length, 1, 'no server for other files');
  openListener({ languageId: 'kelm' });
  openListener({ languageId: 'kelm' });
  assert.deepStrictEqual(events.slice(1).map((e) => e[0]), ['client', 'start'], 'one server');
  const [, id, server, selector, initialization] = events[1];
  assert.strictEqual(id, 'kelm');
  assert.deepStrictEqual(server, { command: 'kelm-lsp', args: [] });
  assert.ok(selector.some((s) => s.language === 'kelm' && s.scheme === 'file'));
  assert.deepStrictEqual(initialization, { encoding: 'utf8' }, 'VS Code saves UTF-8 unless set');
  extension.deactivate();
  assert.strictEqual(events[events.length - 1][0], 'stop');
});

// The server is told the encoding VS Code saves kelm sources in: the language's own setting
// first.
check('the encoding of the saved files', () => {
  for (const [settings, expected] of [
    [{ 'files.encoding': 'cp866' }, 'cp866'],
    [{ 'files.encoding': 'utf8', '[kelm] files.encoding': 'cp866' }, 'cp866'],
    [{ 'files.encoding': 'cp866', '[kelm] files.encoding': 'utf8' }, 'utf8'],
  ]) {
    const file = path.join(dir, 'extension.js');
    delete require.cache[require.resolve(file)];
    events.length = 0;
    vscode.workspace.settings = settings;
    const extension = require(file);
    extension.activate({ subscriptions: [] });
    openListener({ languageId: 'kelm' });
    assert.deepStrictEqual(events[1][4], { encoding: expected }, JSON.stringify(settings));
    extension.deactivate();
  }
  vscode.workspace.settings = {};
});

// A copy of the extension's folder without its node_modules: the build task stays, and the
// missing client is told once.
check('without the language client', () => {
  const file = path.join(dir, 'extension.js');
  delete require.cache[require.resolve(file)];
  events.length = 0;
  clientInstalled = false;
  const extension = require(file);
  extension.activate({ subscriptions: [] });
  openListener({ languageId: 'kelm' });
  openListener({ languageId: 'kelm' });
  assert.deepStrictEqual(events.map((e) => e[0]), ['task provider', 'warning']);
  assert.match(events[1][1], /kelm\.vsix/);
});

if (failures.length) {
  console.error(failures.join('\n'));
  process.exit(1);
}
console.log('the extension and its manifest: ok');
