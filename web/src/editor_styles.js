// The editor's styles, in the empty <style> element of index.html. CodeMirror makes its
// styles in script (style-mod's StyleModule) and would put them into a <style> element of
// its own, whose text the page's Content-Security-Policy keeps from applying; rules added
// through the CSSOM are the script's own and apply. The element stands before style.css, as
// style-mod's own would, so that the page's rules win over the editor's of the same weight.
// Imported before any editor is made.

import { StyleModule } from "style-mod";

const sheet = document.getElementById("editor-styles").sheet;
const mounted = [];
const mountElsewhere = StyleModule.mount;

// In the order StyleModule.mount keeps: each module after the one before it in `modules`, so
// that the rules of a later one take precedence.
StyleModule.mount = (root, modules, options) => {
  if (root !== document) {
    mountElsewhere(root, modules, options);
    return;
  }
  let changed = false;
  let next = 0;
  for (const module of Array.isArray(modules) ? modules : [modules]) {
    let index = mounted.indexOf(module);
    if (index >= 0 && index < next) {
      mounted.splice(index, 1);
      --next;
      index = -1;
    }
    if (index < 0) {
      mounted.splice(next++, 0, module);
      changed = true;
    } else {
      next = index + 1;
    }
  }
  if (changed) {
    while (sheet.cssRules.length > 0) {
      sheet.deleteRule(0);
    }
    for (const rule of mounted.flatMap((module) => module.rules)) {
      try {
        sheet.insertRule(rule, sheet.cssRules.length);
      } catch {
        // A rule this browser cannot read is left out, as a style element would leave it.
      }
    }
  }
};
