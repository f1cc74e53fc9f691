// The page: three views over the library, whose work runs in worker.js.
// Nothing here computes a URL; it only sends texts and shows results.

// Code units of output shown in a view; Copy and Save give all of it.
const SHOW_LIMIT = 8 * 1024 * 1024;
// Lines of an output block, and the height of one (the CSS's 14px * 1.55).
const BLOCK_LINES = 500;
const LINE_HEIGHT = 21.7;
// A pasted text longer than this is kept aside instead of going into the
// field, which shows its first lines: a text control takes about a second
// to lay out a megabyte, and holds up the page while it does.
const FIELD_LIMIT = 64 * 1024;
const PREVIEW_LINES = 200;
// A job lasting longer than this shows its progress bar and Stop.
const PROGRESS_AFTER_MS = 150;
// A stopped job that has not ended by then (one record still running) is
// ended with its worker.
const STOP_GRACE_MS = 1000;

document.documentElement.dataset.started = "true";

const $ = (id) => document.getElementById(id);
const number = new Intl.NumberFormat("en");
const plural = (n, one, many) => `${number.format(n)} ${n === 1 ? one : many}`;

// Whether a text holds more than one record: a line end before its last
// code unit.
function isList(text) {
  const end = text.search(/[\r\n]/);
  return end >= 0 && end < text.length - 1 && !(text.endsWith("\r\n") && end === text.length - 2);
}

// The worker and its jobs. Each job gets its results through onBatch and
// ends with the promise that run returns.
class Jobs {
  constructor(onFailure) {
    this.onFailure = onFailure;
    this.nextId = 1;
    this.running = new Map();
    this.start();
  }

  start() {
    this.ready = new Promise((resolve, reject) => {
      this.readyResolve = resolve;
      this.readyReject = reject;
    });
    try {
      this.worker = new Worker(new URL("worker.js", import.meta.url), { type: "module" });
    } catch (error) {
      this.fail(error.message);
      return;
    }
    this.worker.onmessage = (event) => this.receive(event.data);
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(event.message || "the worker could not be started");
    };
  }

  fail(message) {
    this.readyReject(new Error(message));
    for (const job of this.running.values()) job.reject(new Error(message));
    this.running.clear();
    this.onFailure(message);
  }

  receive(message) {
    if (message.ready) {
      this.readyResolve();
      return;
    }
    if (message.failed !== undefined && message.id === undefined) {
      this.fail(message.failed);
      return;
    }
    const job = this.running.get(message.id);
    if (!job) return;
    if (message.end) {
      this.running.delete(message.id);
      clearTimeout(job.grace);
      if (message.failed === undefined) {
        job.resolve(message);
        return;
      }
      // The module may be left unusable (its memory ran out): a new worker
      // takes the next jobs.
      job.reject(new Error(message.failed));
      this.restart();
    } else {
      job.onBatch(message);
    }
  }

  // Runs `request` ({ job, text, ... }); resolves with the end message.
  run(request, onBatch = () => {}) {
    const id = this.nextId++;
    let reject;
    const promise = new Promise((resolve, rejectJob) => {
      reject = rejectJob;
      this.running.set(id, { resolve, reject, onBatch, grace: 0 });
    });
    this.ready.then(
      () => this.worker.postMessage({ ...request, id }),
      (error) => {
        this.running.delete(id);
        reject(error);
      },
    );
    promise.id = id;
    return promise;
  }

  // Asks job `id` to stop after its batch; a job stuck in one record ends
  // with the worker, which starts anew.
  stop(id) {
    const job = this.running.get(id);
    if (!job) return;
    this.worker.postMessage({ id, stop: true });
    job.grace = setTimeout(() => {
      if (this.running.has(id)) this.restart();
    }, STOP_GRACE_MS);
  }

  // Ends the worker and the jobs it had, as stopped, and starts a new one.
  restart() {
    this.worker.terminate();
    for (const [id, job] of this.running) {
      clearTimeout(job.grace);
      job.resolve({ id, end: true, stopped: true, records: 0 });
    }
    this.running.clear();
    this.start();
  }
}

// A view of a job's text as it comes, with each failed record's message
// where its output would have stood. The text goes into blocks of a few
// hundred lines that the browser lays out only while they are on screen,
// so that a listing of a million lines costs no more to show than to fetch.
class Output {
  constructor(view, more) {
    this.view = view;
    this.more = more;
    this.clear();
  }

  clear() {
    this.chunks = [];
    this.units = 0;
    this.lines = 0;
    this.shown = 0;
    this.shownLines = 0;
    this.view.textContent = "";
    if (this.more) this.more.hidden = true;
  }

  // The whole text, without the messages: what urlkit prints.
  get text() {
    if (this.chunks.length > 1) this.chunks = [this.chunks.join("")];
    return this.chunks[0] || "";
  }

  // Adds a batch's text; `errors` are { offset, label } within it, in order.
  add(text, errors) {
    this.chunks.push(text);
    this.units += text.length;
    if (this.shown >= SHOW_LIMIT) {
      this.lines += countLines(text, 0, text.length);
      this.showMore();
      return;
    }
    let from = 0;
    let next = 0; // the next error
    do {
      const to = blockEnd(text, from);
      const block = document.createElement("div");
      block.className = "block";
      let at = from;
      let marks = 0;
      // An error at the block's end goes with it: the last of a batch shows too.
      for (; next < errors.length && errors[next].offset <= to; next++, marks++) {
        const { offset, label } = errors[next];
        if (offset > at) block.append(text.slice(at, offset));
        const mark = document.createElement("span");
        mark.className = "error";
        mark.textContent = `${label}\n`;
        block.append(mark);
        at = offset;
      }
      if (to > at) block.append(text.slice(at, to));
      const lines = countLines(text, from, to);
      block.style.containIntrinsicSize = `auto ${Math.max(1, lines + marks) * LINE_HEIGHT}px`;
      this.view.append(block);
      this.lines += lines;
      this.shownLines += lines;
      from = to;
    } while (from < text.length);
    this.shown += text.length;
    if (this.shown >= SHOW_LIMIT) this.showMore();
  }

  showMore() {
    if (!this.more) return;
    this.more.hidden = false;
    this.more.textContent =
      `Showing the first ${plural(this.shownLines, "line", "lines")} of ${number.format(this.lines)}; ` +
      "Copy and Save give all of them.";
  }
}

// A batch's failed records as Output shows them: the message, after the
// line's number when there is more than one.
const labelled = (errors, list) =>
  errors.map((e) => ({ offset: e.offset, label: list ? `line ${e.record}: ${e.message}` : e.message }));

// Line ends in text[from, to).
function countLines(text, from, to) {
  let n = 0;
  for (let at = text.indexOf("\n", from); at >= 0 && at < to; at = text.indexOf("\n", at + 1)) n++;
  return n;
}

// The end of the block that starts at `from`: after its BLOCK_LINES-th line.
function blockEnd(text, from) {
  let at = from;
  for (let n = 0; n < BLOCK_LINES; n++) {
    at = text.indexOf("\n", at) + 1;
    if (at === 0) return text.length;
  }
  return at;
}

// The clipboard API needs a secure context (HTTPS, or this machine); a
// page served over plain HTTP copies through a selected text instead.
function copyBySelection(text) {
  const box = document.createElement("textarea");
  box.value = text;
  box.setAttribute("readonly", "");
  box.className = "visually-hidden";
  document.body.append(box);
  box.select();
  const done = document.execCommand("copy");
  box.remove();
  if (!done) throw new Error("copy refused");
}

async function copyText(text, button) {
  const label = button.textContent;
  try {
    if (navigator.clipboard && window.isSecureContext) await navigator.clipboard.writeText(text);
    else copyBySelection(text);
    button.textContent = "Copied";
  } catch {
    button.textContent = "Copy failed";
  }
  setTimeout(() => {
    button.textContent = label;
  }, 1200);
}

function saveText(text, name) {
  const link = document.createElement("a");
  link.href = URL.createObjectURL(new Blob([text], { type: "text/plain;charset=utf-8" }));
  link.download = name;
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

const jobs = new Jobs((message) => {
  const banner = $("load-error");
  banner.hidden = false;
  banner.textContent = `The page could not start its worker: ${message}`;
});
jobs.ready.then(
  () => {
    // For the tests and the benchmark: when the page can take work.
    window.urllistReadyAt = performance.now();
    document.documentElement.dataset.ready = "true";
  },
  () => {},
);

// --- Tabs: arrow keys move between them, as in any tab list. ---
const tabs = [...document.querySelectorAll('[role="tab"]')];
function selectTab(tab, focus = true) {
  for (const each of tabs) {
    const selected = each === tab;
    each.setAttribute("aria-selected", String(selected));
    each.tabIndex = selected ? 0 : -1;
    $(each.getAttribute("aria-controls")).hidden = !selected;
  }
  if (focus) tab.focus();
  tab.dispatchEvent(new CustomEvent("shown"));
}
for (const tab of tabs) {
  tab.addEventListener("click", () => selectTab(tab));
  tab.addEventListener("keydown", (event) => {
    const at = tabs.indexOf(tab);
    const to = { ArrowRight: at + 1, ArrowLeft: at - 1, Home: 0, End: tabs.length - 1 }[event.key];
    if (to === undefined) return;
    event.preventDefault();
    selectTab(tabs[(to + tabs.length) % tabs.length]);
  });
}

// --- Parents ---
const url = $("url");
const parents = new Output($("parents-output"), $("parents-more"));
const parentsStatus = $("parents-status");
const progress = $("parents-progress");
const stopButton = $("parents-stop");
let listings = 0; // the number of the latest listing
let current = null; // its job while it runs

// The field grows with its lines, up to eight; counting stops there.
function fitField() {
  const value = url.value;
  let lines = 1;
  for (let at = value.indexOf("\n"); at >= 0 && lines < 8; at = value.indexOf("\n", at + 1)) lines++;
  url.rows = lines;
}

// A long pasted text, listed in place of the field's, which shows its
// start and is read-only until Clear.
let pasted = null;
const fieldText = () => (pasted === null ? url.value : pasted);

function keepAside(text) {
  pasted = text;
  let end = 0;
  for (let n = 0; n < PREVIEW_LINES && end >= 0; n++) end = text.indexOf("\n", end + 1);
  url.value = end < 0 ? text.slice(0, FIELD_LIMIT) : text.slice(0, end);
  url.readOnly = true;
  const lines = countLines(text, 0, text.length) + (text.endsWith("\n") ? 0 : 1);
  $("pasted-note").textContent =
    `Pasted ${number.format(Math.round(text.length / 1024))} K characters` +
    (lines > PREVIEW_LINES ? `, ${number.format(lines)} lines; the field shows the first ${PREVIEW_LINES}` : "") +
    ". All of it is listed. Clear to type again.";
  $("pasted").hidden = false;
  fitField();
}

function clearPasted() {
  pasted = null;
  url.readOnly = false;
  url.value = "";
  $("pasted").hidden = true;
  fitField();
  url.focus();
}

url.addEventListener("paste", (event) => {
  const text = event.clipboardData ? event.clipboardData.getData("text/plain") : "";
  if (text.length > FIELD_LIMIT) {
    event.preventDefault();
    keepAside(text);
  } else if (pasted !== null) {
    // A short text pasted over a kept one takes its place, as in a field.
    event.preventDefault();
    clearPasted();
    url.value = text;
    fitField();
  }
});
url.addEventListener("input", () => {
  if (url.value.length > FIELD_LIMIT) keepAside(url.value); // dropped or typed in by other means
  fitField();
});
url.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && !event.shiftKey && !event.isComposing) {
    event.preventDefault();
    $("parents-form").requestSubmit();
  }
});
$("pasted-clear").addEventListener("click", clearPasted);

function showRunning(running) {
  stopButton.hidden = !running;
  progress.hidden = !running;
  // A busy live region keeps its changes to itself until the end.
  parentsStatus.setAttribute("aria-busy", String(running));
}

async function listParents() {
  const mine = ++listings;
  if (current) jobs.stop(current.id);
  current = null;
  showRunning(false);
  const text = fieldText();
  const list = isList(text);
  parents.clear();
  $("parents-copy").disabled = true;
  $("parents-save").disabled = true;
  if (text.trim() === "") {
    parentsStatus.textContent = "Nothing to list: type or paste a URL.";
    return;
  }
  parentsStatus.textContent = "Listing…";
  let errors = 0;
  let lastError = "";
  const started = performance.now();
  const job = jobs.run({ job: "parents", text, strict: true }, (batch) => {
    if (mine !== listings) return; // a stopped listing's last batches
    errors += batch.errors.length;
    if (batch.errors.length > 0) lastError = batch.errors[batch.errors.length - 1].message;
    parents.add(batch.text, labelled(batch.errors, list));
    if (performance.now() - started > PROGRESS_AFTER_MS) {
      showRunning(true);
      progress.value = batch.done / batch.total;
      parentsStatus.textContent = `Listing… ${plural(batch.records, "URL", "URLs")}`;
    }
  });
  current = job;
  let end;
  try {
    end = await job;
  } catch (error) {
    end = { failed: error.message };
  }
  if (mine !== listings) return; // a newer listing has taken over
  current = null;
  showRunning(false);
  if (end.failed !== undefined) {
    parentsStatus.textContent = `Failed: ${end.failed}`;
    return;
  }
  const found = parents.lines - Math.max(0, end.records - 1); // less the empty lines between listings
  const parts = [];
  if (list) parts.push(plural(end.records, "URL", "URLs"));
  parts.push(plural(found, "parent", "parents"));
  if (errors > 0 && list) parts.push(plural(errors, "error", "errors"));
  let status = parts.join(", ");
  if (end.stopped) status = `Stopped after ${plural(end.records, "URL", "URLs")}: ${status}`;
  else if (end.limited && list) status = `Ended at the listing limit, line ${number.format(end.records)}: ${status}`;
  if (list || end.stopped) status += ` in ${((performance.now() - started) / 1000).toFixed(2)} s`;
  if (!list && lastError) status = found > 0 ? `${status}; ${lastError}` : lastError;
  parentsStatus.textContent = status;
  // For the tests and the benchmark: which listing ended last, and when.
  window.urllistListedAt = performance.now();
  document.documentElement.dataset.listed = String(job.id);
  $("parents-copy").disabled = parents.units === 0;
  $("parents-save").disabled = parents.units === 0;
}

$("parents-form").addEventListener("submit", (event) => {
  event.preventDefault();
  selectTab(tabs[0], false);
  listParents();
});
stopButton.addEventListener("click", () => {
  if (current) jobs.stop(current.id);
});
document.addEventListener("keydown", (event) => {
  if (event.key === "Escape" && current) jobs.stop(current.id);
});
$("parents-copy").addEventListener("click", (event) => copyText(parents.text, event.currentTarget));
$("parents-save").addEventListener("click", () => saveText(parents.text, "parents.txt"));

// --- Fields ---
const fieldsURL = $("fields-url");
const fieldCells = [...document.querySelectorAll("#fields-table td")];
let fieldsAsked = 0;

async function showFields() {
  const asked = ++fieldsAsked;
  let text = "";
  const end = await jobs
    .run({ job: "parse", text: fieldsURL.value }, (batch) => {
      text += batch.text;
    })
    .catch(() => null); // the banner says why
  if (asked !== fieldsAsked || !end || end.stopped) return; // or a newer one is on its way
  const line = text.split("\n")[0];
  const record = line ? JSON.parse(line) : {};
  for (const cell of fieldCells) {
    const value = record[cell.dataset.key] ?? "";
    cell.textContent = value;
    cell.classList.toggle("empty", value === "");
    if (value === "") cell.textContent = "empty";
  }
  $("fields-json").textContent = line;
}
fieldsURL.addEventListener("input", showFields);
$("fields-form").addEventListener("submit", (event) => {
  event.preventDefault();
  showFields();
});
$("fields-copy").addEventListener("click", (event) => copyText($("fields-json").textContent, event.currentTarget));
// The Fields view takes the URL of the Parents field when it shows, and
// gives it back when the field holds one URL.
let lastCarried = url.value;
tabs[1].addEventListener("shown", () => {
  const first = fieldText().split(/\r\n|\r|\n/, 1)[0];
  if (first !== lastCarried) {
    fieldsURL.value = first;
    lastCarried = first;
  }
  showFields();
});
tabs[0].addEventListener("shown", () => {
  if (pasted === null && !isList(url.value) && fieldsURL.value !== lastCarried) {
    url.value = fieldsURL.value;
    lastCarried = fieldsURL.value;
    fitField();
  }
});

// --- Encode / decode ---
const percentText = $("percent-text");
const percent = new Output($("percent-output"), null);
const percentStatus = $("percent-status");
let percentAsked = 0;

async function convert() {
  const asked = ++percentAsked;
  const mode = document.querySelector('input[name="mode"]:checked').value;
  const text = percentText.value;
  const list = isList(text);
  const pieces = [];
  let errors = 0;
  const end = await jobs
    .run({ job: "percent", text, mode }, (batch) => {
      errors += batch.errors.length;
      pieces.push(batch);
    })
    .catch(() => null);
  if (asked !== percentAsked || !end || end.stopped) return;
  percent.clear();
  for (const batch of pieces) percent.add(batch.text, labelled(batch.errors, list));
  percentStatus.textContent = list
    ? `${plural(end.records, "line", "lines")}${errors ? `, ${plural(errors, "error", "errors")}` : ""}`
    : "";
  $("percent-copy").disabled = percent.units === 0;
}
percentText.addEventListener("input", convert);
for (const radio of document.querySelectorAll('input[name="mode"]')) radio.addEventListener("change", convert);
$("percent-copy").addEventListener("click", (event) => copyText(percent.text, event.currentTarget));
tabs[2].addEventListener("shown", convert);

fitField();

// Offline once loaded: the service worker keeps a copy of the page's files.
// Browsers allow one only over HTTPS and on this machine.
if ("serviceWorker" in navigator && window.isSecureContext) {
  navigator.serviceWorker.register(new URL("sw.js", import.meta.url)).catch(() => {});
}
