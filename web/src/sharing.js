// Sharing: the Share button, which gives the link of the program and the HTML that embeds it
// (share.js makes the fragment), and the program of a link opened, shown beside the one kept
// in this browser until the visitor chooses; a link that cannot be opened says why.

import { mostSharedCharacters, readFragment, shareFragment } from "./share.js";

const element = (id) => document.getElementById(id);

function forgetFragment() {
  history.replaceState(null, "", location.pathname + location.search);
}

function sameProgram(a, b) {
  if (a.name !== b.name) {
    return false;
  }
  if (a.bytes || b.bytes) {
    return (
      Boolean(a.bytes && b.bytes) &&
      a.bytes.length === b.bytes.length &&
      a.bytes.every((byte, i) => byte === b.bytes[i])
    );
  }
  return a.text === b.text;
}

// `currentProgram` gives the program in the editor ({name, text} or {name, bytes}),
// `openProgram` shows one, `storedProgram` gives the one kept, `keepSource` keeps the editor's,
// `onOpen` is called before a link's program is shown.
export function sharing({
  language,
  embedded,
  currentProgram,
  openProgram,
  storedProgram,
  keepSource,
  onOpen,
}) {
  // Showing a shared program beside one kept: nothing is kept until the visitor chooses.
  let showingShared = false;

  element("share").addEventListener("click", async () => {
    const { texts } = language;
    const program = currentProgram();
    const field = element("link");
    // A link of a longer program would be refused where it is opened.
    const tooLarge = (program.bytes ?? program.text).length > mostSharedCharacters;
    field.hidden = tooLarge;
    element("embed-field").hidden = tooLarge;
    if (tooLarge) {
      element("link-text").textContent = texts.tooLargeToShare(mostSharedCharacters);
      element("link-bar").hidden = false;
      return;
    }
    const link = new URL(location.href);
    link.hash = shareFragment(program);
    field.value = link.href;
    const embedLink = new URL(link.href);
    embedLink.hash = shareFragment({ ...program, embed: true });
    // As HTML writes it: the fragment's & as &amp;.
    const frame = document.createElement("iframe");
    frame.src = embedLink.href;
    frame.width = "100%";
    frame.height = "420";
    frame.title = texts.embedTitle(program.name);
    element("embed-code").value = frame.outerHTML;
    element("link-bar").hidden = false;
    let copied = false;
    try {
      await navigator.clipboard.writeText(link.href);
      copied = true;
    } catch {
      // The link stays in its field, selected, to be copied by hand.
    }
    const { linkCopied, linkReady } = language.texts;
    element("link-text").textContent = copied ? linkCopied : linkReady;
    field.focus();
    field.select();
  });

  function showSharedNotice() {
    const notice = element("shared-notice");
    element("shared-text").textContent = language.texts.sharedNotice(element("name").value);
    element("keep-shared").hidden = false;
    element("back-to-mine").hidden = false;
    notice.hidden = !showingShared;
  }

  element("keep-shared").addEventListener("click", () => {
    showingShared = false;
    showSharedNotice();
    forgetFragment();
    keepSource();
  });
  element("back-to-mine").addEventListener("click", () => {
    showingShared = false;
    showSharedNotice();
    forgetFragment();
    openProgram(storedProgram());
  });

  // A link's program is shown; it replaces the one kept in this browser only when there is
  // none, or the same, or the visitor chooses so.
  function openShared(program) {
    const mine = storedProgram();
    onOpen();
    if (mine === null || sameProgram(mine, program)) {
      showingShared = false;
      forgetFragment();
    } else {
      showingShared = true;
    }
    showSharedNotice();
    openProgram(program);
  }

  // What keeps a link's program from being opened, or null.
  function linkProblem(link) {
    if (link?.broken) {
      return language.texts.badLink;
    }
    return link?.tooLarge ? language.texts.linkTooLarge(mostSharedCharacters) : null;
  }

  function showLinkProblem(problem) {
    element("shared-text").textContent = problem;
    element("shared-notice").hidden = false;
    element("keep-shared").hidden = true;
    element("back-to-mine").hidden = true;
  }

  window.addEventListener("hashchange", () => {
    const link = readFragment(location.hash);
    if (embedded) {
      return;
    }
    if (link?.program) {
      openShared(link.program);
    } else if (linkProblem(link)) {
      showLinkProblem(linkProblem(link));
    }
  });

  return {
    get showingShared() {
      return showingShared;
    },
    showSharedNotice,
    openShared,
    linkProblem,
    showLinkProblem,
  };
}
