// The page's worker: runs the library's jobs off the page's thread, so that
// a pasted megabyte never holds up typing, scrolling or painting.
//
// Messages in:  { id, job: "parents", text, strict } | { id, job: "parse", text }
//               | { id, job: "percent", text, mode } | { id, stop: true }
// Messages out: { ready: true } | { failed: message } once, at the start;
//               { id, text, errors, records, done, total } per batch (errors
//               with record numbers counted from 1 over the whole job);
//               { id, end: true, records, stopped, limited, ms } at the end
//               (limited: the listing limit ended it), or { id, end: true,
//               failed: message } when the module failed.
import createUrllist from "./urllist.js";
import { BATCH_UNITS, Engine, batchEnd } from "./engine.js";

// What a batch should list at most, in code units: the page shows each
// batch's result in one task.
const OUTPUT_UNITS = 128 * 1024;
// How long a job runs between looks at its messages (a stop, another
// job's), in milliseconds: a look costs a round trip through the event
// loop, as long as a few batches of short URLs.
const LOOK_MS = 8;

// The module's bytes are fetched here and handed over, as under node, so
// that both load it the same way.
const engine = (async () => {
  const response = await fetch(new URL("urllist.wasm", import.meta.url));
  if (!response.ok) throw new Error(`urllist.wasm: ${response.status} ${response.statusText}`);
  return new Engine(await createUrllist({ wasmBinary: await response.arrayBuffer() }));
})();

// Jobs asked to stop. A job runs batch by batch and looks here now and
// then between batches, when the message that asks has had its turn.
const stopped = new Set();

// Lets the messages that came in meanwhile run, without the clamping of
// nested timers.
function yieldToMessages() {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}

async function run({ id, job, text, strict, mode }) {
  const e = await engine;
  const started = performance.now();
  let records = 0;
  let listed = 0;
  let halted = false;
  let limited = false;
  let from = 0;
  let units = BATCH_UNITS;
  let looked = started;
  while (from < text.length) {
    if (stopped.has(id)) {
      halted = true;
      break;
    }
    const to = batchEnd(text, from, units);
    let result;
    if (job === "parents") result = e.parents(text, from, to, { first: from === 0, strict, listed });
    else if (job === "parse") result = e.parse(text, from, to);
    else result = e.percent(text, mode, from, to);
    for (const error of result.errors) error.record += records + 1;
    records += result.records;
    listed += result.text.length;
    // Inputs that list long get shorter batches, so that the page takes
    // each result in a short task.
    units = Math.max(1024, Math.min(BATCH_UNITS, Math.floor((units * OUTPUT_UNITS) / Math.max(1, result.text.length))));
    // The listing limit ends the job at the record that reached it.
    limited = result.stopped;
    from = limited ? text.length : to;
    self.postMessage({ id, text: result.text, errors: result.errors, records, done: from, total: text.length });
    if (from < text.length && performance.now() - looked >= LOOK_MS) {
      await yieldToMessages();
      looked = performance.now();
    }
  }
  stopped.delete(id);
  self.postMessage({ id, end: true, records, stopped: halted, limited, ms: performance.now() - started });
}

self.onmessage = (event) => {
  const message = event.data;
  if (message.stop) stopped.add(message.id);
  else {
    run(message).catch((error) => {
      self.postMessage({ id: message.id, end: true, failed: String(error.message || error) });
    });
  }
};

engine.then(
  () => self.postMessage({ ready: true }),
  (error) => self.postMessage({ failed: String(error && error.message ? error.message : error) }),
);
