// engine.js and the module's C functions on what the comparison with
// urlkit does not reach: batch ends, the listing limit of a job, texts
// with lone surrogates, where a failed record's message goes.
import assert from "node:assert/strict";
import { test } from "node:test";

import { loadEngine } from "./load.mjs";

const { engine, batchEnd } = await loadEngine();

test("batchEnd cuts after a line end, never inside a CR LF or a record", () => {
  // text, from, units, end
  const rows = [
    ["", 0, 4, 0],
    ["abc", 0, 4, 3],
    ["ab\ncd\nef", 0, 4, 3],
    ["ab\ncd\nef", 3, 4, 6],
    ["ab\ncd\nef", 6, 4, 8],
    ["ab\r\ncd", 0, 3, 4], // the cut would fall between CR and LF
    ["ab\rcd\ref", 0, 4, 3],
    ["a\r\n\r\nb", 0, 4, 5],
    ["abcdefgh\nij", 0, 4, 9], // a record longer than a batch: its own
    ["abcdefgh\r\nij", 0, 4, 10],
    ["abcdefgh\rij", 0, 4, 9],
    ["abcdefghij", 0, 4, 10],
  ];
  for (const [text, from, units, end] of rows) {
    assert.equal(batchEnd(text, from, units), end, JSON.stringify([text, from]));
  }
});

test("a job stops at its listing limit, with the window's message, its lines so far kept", () => {
  const segments = 6000;
  const deep = `http://h/${"a/".repeat(segments)}`;
  const text = `${deep}\nhttp://h/a/b`;
  const r = engine.parents(text, 0, text.length, { strict: true });
  assert.equal(r.stopped, true);
  assert.equal(r.records, 1); // the second record never ran
  assert.deepEqual(
    r.errors.map((e) => [e.record, e.message]),
    [[0, "一覧が長すぎるため、途中で打ち切りました (1 行は 1048576 文字まで、全体で 33554432 文字まで)"]],
  );
  assert.equal(r.errors[0].offset, r.text.length);
  let expected = "";
  for (let k = segments - 1; k >= 0 && expected.length + 10 + 2 * k <= 1 << 25; k--) {
    expected += `http://h/${"a/".repeat(k)}\n`;
  }
  assert.ok(expected.length < 1 << 25 && expected.length > (1 << 25) - 12100);
  assert.equal(r.text, expected);

  // What the job listed before counts: near the limit, the next line fails.
  const next = engine.parents("http://h/a/b", 0, 12, { first: false, listed: (1 << 25) - 8 });
  assert.equal(next.stopped, true);
  assert.equal(next.text, "\n");
  assert.equal(next.errors.length, 1);
});

test("a lone surrogate crosses into the module as U+FFFD, as a UTF-8 line carries it", () => {
  // job, text, output, [record, message]...
  const rows = [
    ["path", "a\ud800b\nc", "a%EF%BF%BDb\nc\n"],
    ["params", "x\nab\udc00", "x\nab%EF%BF%BD\n"],
    ["decode", "%41\ud800", "A\ufffd\n"],
    ["parents", "http://h/\ud800/x", "http://h/\ufffd/\nhttp://h/\n"],
    ["parents", "http://h/\ud83d\ude00/\ud83d", "http://h/\ud83d\ude00/\nhttp://h/\n"], // a pair stays one
  ];
  for (const [job, text, output, ...errors] of rows) {
    const r = job === "parents" ? engine.parents(text, 0, text.length) : engine.percent(text, job);
    assert.equal(r.text, output, `${job} ${JSON.stringify(text)}`);
    assert.deepEqual(r.errors.map((e) => [e.record, e.message]), errors, `${job} ${JSON.stringify(text)}`);
  }
});

test("error offsets count UTF-16 code units of the text, whatever its bytes", () => {
  // Non-ASCII listings before a failed record: its message stands where
  // the page's string has its empty line.
  const text = "http://h/ä/€/😀/x\nnot a url\nhttp://h/a/b";
  const r = engine.parents(text, 0, text.length, { strict: true });
  assert.equal(r.errors.length, 1);
  const { offset } = r.errors[0];
  assert.equal(r.text.slice(0, offset), "http://h/ä/€/😀/\nhttp://h/ä/€/\nhttp://h/ä/\nhttp://h/\n\n");
  assert.equal(r.text.slice(offset), "\nhttp://h/a/\nhttp://h/\n");
});

test("records end at LF, CR LF or CR, a last one without its end too; the empty text has none", () => {
  // text, records
  const rows = [
    ["", 0],
    ["\n", 1],
    ["a", 1],
    ["a\r\n", 1],
    ["a\r\rb", 3],
    ["a\n\r\nb\r", 3],
  ];
  for (const [text, records] of rows) assert.equal(engine.parse(text).records, records, JSON.stringify(text));
});
