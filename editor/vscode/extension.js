// The kelm extension: the language client of kelm-lsp for kelm sources (errors and warnings
// as you type, hovers with addresses and bytes, the live listing as inlay hints, labels),
// and the build task, kelm-check on the source in the editor, its errors read into the
// Problems view by the extension's problem matcher. The task provider is registered as soon
// as the extension starts (at the latest once VS Code has started), before any kelm file is
// open; the server is started with the first kelm source.
const vscode = require('vscode');

const TYPE = 'kelm-check';

function checkTask(definition, scope) {
  const args = [definition.file];
  if (definition.listing) {
    args.push('/l');
  }
  const task = new vscode.Task(definition, scope || vscode.TaskScope.Workspace,
                               `check ${definition.file}`, TYPE,
                               new vscode.ProcessExecution('kelm-check', args),
                               ['$kelm-check']);
  task.group = vscode.TaskGroup.Build;
  return task;
}

// The language client package, which the .vsix brings; a copy of the extension's folder
// without it keeps the colours and the build task.
function languageClientClass() {
  try {
    return require('vscode-languageclient/node').LanguageClient;
  } catch (error) {
    return undefined;
  }
}

// The encoding VS Code saves kelm sources in (its setting files.encoding, for the language
// kelm), which is what kelm reads: kelm-lsp assembles the same bytes.
function savedEncoding() {
  return vscode.workspace.getConfiguration('files', { languageId: 'kelm' }).get('encoding', 'utf8');
}

// The language client of kelm-lsp, on its standard input and output.
function serverClient(LanguageClient) {
  const settings = vscode.workspace.getConfiguration('kelm');
  const command = settings.get('server.path') || 'kelm-lsp';
  return new LanguageClient('kelm', 'kelm-lsp', { command, args: [] }, {
    documentSelector: [{ scheme: 'file', language: 'kelm' },
                       { scheme: 'untitled', language: 'kelm' }],
    initializationOptions: { encoding: savedEncoding() },
  });
}

let client;
let clientMissingTold = false;

function startServer() {
  if (client || !vscode.workspace.getConfiguration('kelm').get('server.enabled', true)) {
    return;
  }
  const LanguageClient = languageClientClass();
  if (!LanguageClient) {
    if (!clientMissingTold) {
      clientMissingTold = true;
      vscode.window.showWarningMessage(
        'This copy of the kelm extension has no language client (vscode-languageclient): ' +
        'install kelm.vsix for kelm-lsp\'s errors as you type');
    }
    return;
  }
  client = serverClient(LanguageClient);
  client.start().catch((error) => {
    vscode.window.showWarningMessage(
      `kelm-lsp could not be started (${error.message}); install it, or name it in the ` +
      'setting kelm.server.path');
    client = undefined;
  });
}

function activate(context) {
  context.subscriptions.push(vscode.tasks.registerTaskProvider(TYPE, {
    provideTasks() {
      return [checkTask({ type: TYPE, file: '${file}' })];
    },
    resolveTask(task) {
      return task.definition.file ? checkTask(task.definition, task.scope) : undefined;
    },
  }));

  const isKelm = (document) => document.languageId === 'kelm';
  if (vscode.workspace.textDocuments.some(isKelm)) {
    startServer();
  }
  context.subscriptions.push(vscode.workspace.onDidOpenTextDocument((document) => {
    if (isKelm(document)) {
      startServer();
    }
  }));
}

function deactivate() {
  return client ? client.stop() : undefined;
}

module.exports = { activate, deactivate };
