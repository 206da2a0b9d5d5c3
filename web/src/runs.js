// The runs of kelm on the source: a moment after each change (`soon`), or at once (`now`);
// one request at a time, the text as it is by then going next. Each answer is shown by the
// results pane, and the status bar tells where the page is: its data-state is "pending",
// "running", "checking" (the diagnostics still to come) or "idle", its data-runs counts the
// runs shown.

const debounceMilliseconds = 300;

const element = (id) => document.getElementById(id);

function localDate() {
  const now = new Date();
  return {
    day: now.getDate(),
    month: now.getMonth() + 1,
    year: now.getFullYear(),
    hour: now.getHours(),
    minute: now.getMinutes(),
    second: now.getSeconds(),
  };
}

// `ask` sends kelm a request, whose answers go to `onAnswer`; `source` is the editor of the
// source, `results` the results pane. Before each run `beforeRun` is called, after each
// request `afterSend`; the module's tables go to `onTables`.
export function kelmRuns({ ask, source, results, language, beforeRun, afterSend, onTables }) {
  const statusBar = element("status");
  const consoleText = element("console");
  const nameInput = element("name");
  let timer = null;
  let inFlight = false;
  let wanted = false;
  let runs = 0;
  let requests = 0;
  let sentAt = 0;
  let lastStatus = () => language.texts.loading;

  function setStatus(state, text) {
    statusBar.dataset.state = state;
    statusBar.dataset.runs = String(runs);
    statusBar.textContent = text;
  }

  function send() {
    wanted = false;
    inFlight = true;
    setStatus("running", language.texts.assembling);
    const request = {
      id: ++requests,
      kind: "assemble",
      name: nameInput.value,
      date: localDate(),
      language: language.code,
    };
    if (source.bytes) {
      request.bytes = source.bytes;
    } else {
      request.text = source.text();
    }
    sentAt = performance.now();
    ask(request);
    afterSend();
  }

  function assembleNow() {
    clearTimeout(timer);
    timer = null;
    beforeRun();
    wanted = true;
    if (!inFlight) {
      send();
    }
  }

  function assembleSoon() {
    clearTimeout(timer);
    setStatus("pending", language.texts.pending);
    timer = setTimeout(assembleNow, debounceMilliseconds);
  }

  function onAnswer(data) {
    const { texts } = language;
    if (data.tables !== undefined) {
      onTables(data.tables);
      return;
    }
    // The second answer to the run shown: its diagnostics (or the errors alone, when the
    // module stopped making them). That of an earlier run is of no use.
    if (data.diagnostics !== undefined || data.diagnosticsFailure !== undefined) {
      const latest = results.latest;
      if (latest !== null && data.id === latest.id) {
        latest.diagnostics = data.diagnostics;
        latest.diagnosing = false;
        results.show();
        if (timer === null && !inFlight) {
          setStatus("idle", lastStatus());
        }
      }
      return;
    }
    inFlight = false;
    const roundTrip = performance.now() - sentAt;
    if (wanted) {
      send();
      return;
    }
    if (timer !== null) {
      return;
    }
    ++runs;
    if (data.failure !== undefined) {
      results.showAnswer(null);
      consoleText.textContent = texts.stopped(data.failure);
      lastStatus = () => language.texts.stopped(data.failure);
    } else if (data.unencodable) {
      results.showAnswer(data);
      lastStatus = () => language.texts.notAssembled;
    } else if (data.refused) {
      // The module takes a file name only, no path.
      results.showAnswer(null);
      nameInput.setAttribute("aria-invalid", "true");
      consoleText.textContent = texts.badName;
      lastStatus = () => language.texts.badName;
    } else {
      nameInput.setAttribute("aria-invalid", "false");
      results.showAnswer(data);
      lastStatus = () => language.texts.assembled(data.milliseconds);
      // The time of the run in the module, and from the request to the answer.
      statusBar.dataset.milliseconds = data.milliseconds.toFixed(1);
      statusBar.dataset.roundTrip = roundTrip.toFixed(1);
      statusBar.dataset.shown = (performance.now() - sentAt).toFixed(1);
    }
    // Idle once the diagnostics are shown too.
    setStatus(results.latest?.diagnosing ? "checking" : "idle", lastStatus());
  }

  return {
    now: assembleNow,
    soon: assembleSoon,
    onAnswer,
    // Loading: the module's tables are asked for first.
    start() {
      setStatus("running", language.texts.loading);
      ask({ kind: "tables" });
    },
    // The status again, in the page's language now.
    retell() {
      statusBar.textContent =
        statusBar.dataset.state === "idle" ? lastStatus() : language.texts.assembling;
    },
  };
}
