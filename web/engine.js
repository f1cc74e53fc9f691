// The library's jobs over JavaScript strings: the module's C functions
// (web/Exports.cpp) fed in batches of whole records. Used by the worker
// and, under Node, by the tests and the benchmark.

// Code units per batch: enough records that the crossing into the module
// costs little beside them, few enough that a batch takes a few
// milliseconds, so that progress moves and a stop is seen soon.
export const BATCH_UNITS = 64 * 1024;

const PERCENT_MODES = { path: 0, params: 1, url: 2, decode: 3, component: 4, normalize: 5 };

// The end of the batch that starts at `from`: after the last line end
// within BATCH_UNITS of it, so that no record (nor a CR LF) is cut; a
// record longer than that is a batch of its own.
export function batchEnd(text, from, units = BATCH_UNITS) {
  if (text.length - from <= units) return text.length;
  let end = from + units;
  if (text.charCodeAt(end - 1) === 13 && text.charCodeAt(end) === 10) return end + 1;
  for (let i = end - 1; i >= from; i--) {
    const c = text.charCodeAt(i);
    if (c === 10 || c === 13) return i + 1;
  }
  // One record longer than a batch: it ends at its own line end.
  for (end = from + units; end < text.length; end++) {
    const c = text.charCodeAt(end);
    if (c === 10) return end + 1;
    if (c === 13) return text.charCodeAt(end + 1) === 10 ? end + 2 : end + 1;
  }
  return text.length;
}

export class Engine {
  // `module` is the instantiated module of urllist.js.
  constructor(module) {
    this.module = module;
    this.encoder = new TextEncoder();
    // Byte order marks are text here: the first of a corpus is urlkit's too.
    this.decoder = new TextDecoder("utf-8", { ignoreBOM: true });
  }

  // Writes text[from, to) into the module's input buffer as UTF-8, a lone
  // surrogate as U+FFFD; returns the bytes written.
  put(text, from, to) {
    const m = this.module;
    const piece = from === 0 && to === text.length ? text : text.slice(from, to);
    const room = piece.length * 3; // the most UTF-8 bytes a code unit takes
    const at = m._urllist_input(room);
    if (at === 0) throw new RangeError("out of memory");
    // After the call: a grown memory has new views.
    return this.encoder.encodeInto(piece, m.HEAPU8.subarray(at, at + room)).written;
  }

  // The TResult at `at`: its text, failed records and counts.
  take(at) {
    const m = this.module;
    const words = m.HEAPU32.subarray(at >>> 2, (at >>> 2) + 6);
    const read = (ptr, size) => (size === 0 ? "" : this.decoder.decode(m.HEAPU8.subarray(ptr, ptr + size)));
    const errors = [];
    for (const line of read(words[2], words[3]).split("\n")) {
      if (line === "") continue;
      const [record, offset] = line.split("\t", 2);
      const message = line.slice(record.length + offset.length + 2);
      errors.push({ record: Number(record), offset: Number(offset), message });
    }
    return { text: read(words[0], words[1]), errors, records: words[4], stopped: words[5] !== 0 };
  }

  // urlkit parents (with --strict when `strict`) over text[from, to):
  // `first` when it holds the job's first record, `listed` the code units
  // the job listed before it.
  parents(text, from, to, { first = true, strict = false, listed = 0 } = {}) {
    const bytes = this.put(text, from, to);
    return this.take(this.module._urllist_parents(bytes, first ? 1 : 0, strict ? 1 : 0, listed));
  }

  // urlkit parse over text[from, to): one JSON object per record and line.
  parse(text, from = 0, to = text.length) {
    return this.take(this.module._urllist_parse(this.put(text, from, to)));
  }

  // urlkit encode --path, --params, --url or --component, decode, or
  // normalize (`mode` "path", "params", "url", "component", "decode" or
  // "normalize") over text[from, to).
  percent(text, mode, from = 0, to = text.length) {
    const code = PERCENT_MODES[mode];
    if (code === undefined) throw new RangeError(`unknown mode ${mode}`);
    return this.take(this.module._urllist_percent(this.put(text, from, to), code));
  }
}
