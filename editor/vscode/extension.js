// The build task of the kelm extension: kelm-check on the source in the editor, its errors
// read into the Problems view by the extension's problem matcher.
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

function activate(context) {
  context.subscriptions.push(vscode.tasks.registerTaskProvider(TYPE, {
    provideTasks() {
      return [checkTask({ type: TYPE, file: '${file}' })];
    },
    resolveTask(task) {
      return task.definition.file ? checkTask(task.definition, task.scope) : undefined;
    },
  }));
}

function deactivate() {}

module.exports = { activate, deactivate };
