// The page: three views over the library, whose work runs in worker.js.
// Nothing here computes a URL; it only sends texts and shows results.

// Code units of output shown in a view; Copy and Save give all of it. A
// pre of a few million characters still scrolls smoothly, tens of
// millions do not.
const SHOW_LIMIT = 2 * 1024 * 1024;
// A job lasting longer than this shows its progress bar and Stop.
const PROGRESS_AFTER_MS = 150;
// A stopped job that has not ended by then (one record still running) is
// ended with its worker.
const STOP_GRACE_MS = 1000;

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
    this.worker = new Worker(new URL("worker.js", import.meta.url), { type: "module" });
    this.ready = new Promise((resolve, reject) => {
      this.readyResolve = resolve;
      this.readyReject = reject;
    });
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
      job.resolve(message);
    } else {
      job.onBatch(message);
    }
  }

  // Runs `request` ({ job, text, ... }); resolves with the end message.
  run(request, onBatch = () => {}) {
    const id = this.nextId++;
    const promise = new Promise((resolve, reject) => {
      this.running.set(id, { resolve, reject, onBatch, grace: 0 });
    });
    this.ready.then(() => this.worker.postMessage({ ...request, id }), () => {});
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
      if (!this.running.has(id)) return;
      this.worker.terminate();
      for (const [other, each] of this.running) {
        clearTimeout(each.grace);
        each.resolve({ id: other, end: true, stopped: true, records: 0 });
      }
      this.running.clear();
      this.start();
    }, STOP_GRACE_MS);
  }
}

// A pre that shows a job's text as it comes, with each failed record's
// message where its output would have stood, up to SHOW_LIMIT.
class Output {
  constructor(pre, more) {
    this.pre = pre;
    this.more = more;
    this.clear();
  }

  clear() {
    this.chunks = [];
    this.units = 0;
    this.lines = 0;
    this.shown = 0;
    this.shownLines = 0;
    this.pre.textContent = "";
    if (this.more) this.more.hidden = true;
  }

  get text() {
    if (this.chunks.length > 1) this.chunks = [this.chunks.join("")];
    return this.chunks[0] || "";
  }

  // Adds a batch's text; `errors` are { offset, label } within it.
  add(text, errors) {
    this.chunks.push(text);
    this.units += text.length;
    let lines = 0;
    for (let at = text.indexOf("\n"); at >= 0; at = text.indexOf("\n", at + 1)) lines++;
    this.lines += lines;
    if (this.shown >= SHOW_LIMIT) {
      this.showMore();
      return;
    }
    const piece = document.createDocumentFragment();
    let from = 0;
    for (const error of errors) {
      if (error.offset > from) piece.append(text.slice(from, error.offset));
      const mark = document.createElement("span");
      mark.className = "error";
      mark.textContent = `${error.label}\n`;
      piece.append(mark);
      from = error.offset;
    }
    if (from < text.length) piece.append(from === 0 ? text : text.slice(from));
    this.pre.append(piece);
    this.shown += text.length;
    this.shownLines += lines;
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

async function copyText(text, button) {
  const label = button.textContent;
  try {
    await navigator.clipboard.writeText(text);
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
  banner.textContent =
    location.protocol === "file:"
      ? "Open this page from a web server (any static one will do, on this machine too): " +
        "a page opened as a file may not start its worker."
      : `The page could not start its worker: ${message}`;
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
let current = null; // the running listing's promise

// The field grows with its lines, up to eight; counting stops there, so
// that a pasted megabyte costs nothing here.
function fitField() {
  let lines = 1;
  for (let at = url.value.indexOf("\n"); at >= 0 && lines < 8; at = url.value.indexOf("\n", at + 1)) lines++;
  url.rows = lines;
}
url.addEventListener("input", fitField);
url.addEventListener("keydown", (event) => {
  if (event.key === "Enter" && !event.shiftKey && !event.isComposing) {
    event.preventDefault();
    $("parents-form").requestSubmit();
  }
});

function showRunning(running) {
  stopButton.hidden = !running;
  progress.hidden = !running;
  url.closest("form").setAttribute("aria-busy", String(running));
}

async function listParents() {
  if (current) jobs.stop(current.id);
  const text = url.value;
  const list = isList(text);
  parents.clear();
  $("parents-copy").disabled = true;
  $("parents-save").disabled = true;
  parentsStatus.textContent = "Listing…";
  let errors = 0;
  let lastError = "";
  const started = performance.now();
  const job = jobs.run({ job: "parents", text, strict: true }, (batch) => {
    if (current !== job) return; // a stopped listing's last batches
    errors += batch.errors.length;
    if (batch.errors.length > 0) lastError = batch.errors[batch.errors.length - 1].message;
    parents.add(
      batch.text,
      batch.errors.map((e) => ({ offset: e.offset, label: list ? `line ${e.record}: ${e.message}` : e.message })),
    );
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
    parentsStatus.textContent = `Failed: ${error.message}`;
    return;
  } finally {
    if (current === job) {
      current = null;
      showRunning(false);
    }
  }
  if (current !== null) return; // a newer listing has taken over
  const found = parents.lines - Math.max(0, end.records - 1); // less the empty lines between listings
  const parts = [];
  if (list) parts.push(plural(end.records, "URL", "URLs"));
  parts.push(plural(found, "parent", "parents"));
  if (errors > 0 && list) parts.push(plural(errors, "error", "errors"));
  let status = parts.join(", ");
  if (end.stopped) status = `Stopped after ${plural(end.records, "URL", "URLs")}: ${status}`;
  if (list || end.stopped) status += ` in ${((performance.now() - started) / 1000).toFixed(2)} s`;
  if (!list && lastError) status = found > 0 ? `${status}; ${lastError}` : lastError;
  parentsStatus.textContent = status;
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
$("parents-copy").addEventListener("click", (event) => copyText(parents.text, event.currentTarget));
$("parents-save").addEventListener("click", () => saveText(parents.text, "parents.txt"));

// --- Fields ---
const fieldsURL = $("fields-url");
const fieldCells = [...document.querySelectorAll("#fields-table td")];
let fieldsAsked = 0;

async function showFields() {
  const asked = ++fieldsAsked;
  let text = "";
  const end = await jobs.run({ job: "parse", text: fieldsURL.value }, (batch) => {
    text += batch.text;
  });
  if (asked !== fieldsAsked || end.stopped) return; // a newer one is on its way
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
  const first = url.value.split(/\r\n|\r|\n/)[0];
  if (first !== lastCarried) {
    fieldsURL.value = first;
    lastCarried = first;
  }
  showFields();
});
tabs[0].addEventListener("shown", () => {
  if (!isList(url.value) && fieldsURL.value !== lastCarried) {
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
  const end = await jobs.run({ job: "percent", text, mode }, (batch) => {
    errors += batch.errors.length;
    pieces.push(batch);
  });
  if (asked !== percentAsked || end.stopped) return;
  percent.clear();
  for (const batch of pieces) {
    percent.add(
      batch.text,
      batch.errors.map((e) => ({ offset: e.offset, label: list ? `line ${e.record}: ${e.message}` : e.message })),
    );
  }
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
