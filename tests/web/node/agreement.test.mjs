// The page's module under node against urlkit built from the same tree:
// for the fuzz seed lists and the URL corpus, parents (plain and --strict),
// parse, encode, decode and normalize must print what urlkit prints, byte for byte,
// with the same failed lines and messages.
//
//   URLLIST_WEB_DIR=build/web URLLIST_URLKIT=build/native/cli/urlkit node --test tests/web/node
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";

import { loadEngine } from "./load.mjs";

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");
const SEEDS = join(ROOT, "fuzz", "seeds");
const CORPUS = join(ROOT, "..", "shared", "data", "urls"); // beside the project, where CI has it
const URLKIT = process.env.URLLIST_URLKIT;

const { engine, batchEnd } = await loadEngine();

// The inputs of a seed list, \u{XXXX} taken as that code unit, without the
// ones urlkit cannot be given as UTF-8 lines (a lone surrogate, CR, LF).
function seedList(name) {
  return readFileSync(join(SEEDS, name), "utf8")
    .split("\n")
    .filter((line) => !line.startsWith("#"))
    .map((line) => line.replace(/\\u\{([0-9A-Fa-f]{1,4})\}/g, (_, hex) => String.fromCharCode(parseInt(hex, 16))))
    .filter((line) => !/[\ud800-\udfff\r\n]/.test(line));
}

// The seeds as one text whose lines end in turn with LF, CR LF and CR, as
// urlkit reads any of them.
function mixedEnds(lines) {
  const ends = ["\n", "\r\n", "\r"];
  return lines.map((line, i) => line + ends[i % 3]).join("");
}

// A corpus file as text, its byte order mark kept as the first line's
// first character, as urlkit reads it.
function corpus(name) {
  return new TextDecoder("utf-8").decode(readFileSync(join(CORPUS, name)));
}

const SOURCES = {
  "seeds/urls.txt": () => mixedEnds(seedList("urls.txt")),
  "seeds/encode.txt": () => mixedEnds(seedList("encode.txt")),
  "seeds/decode.txt": () => mixedEnds(seedList("decode.txt")),
  "seeds/fields.txt": () => mixedEnds(seedList("fields.txt")),
  "seeds/servers.txt": () => mixedEnds(seedList("servers.txt")),
  "corpus/kasztp.txt": () => corpus("kasztp.txt"),
  "corpus/nonascii.txt": () => corpus("nonascii.txt"),
};

// urlkit's stdout for the text on stdin, and its error lines.
function urlkit(args, text) {
  const build = "cmake --build --preset native --target urlkit";
  assert.ok(URLKIT && existsSync(URLKIT), `no urlkit at "${URLKIT}": build it (${build})`);
  const done = spawnSync(URLKIT, [...args, "-"], { input: Buffer.from(text, "utf8"), maxBuffer: 1 << 30 });
  assert.ok(done.status === 0 || done.status === 1, done.stderr.toString());
  const errors = done.stderr.toString("utf8").split("\n").filter((line) => line !== "");
  return { stdout: done.stdout, errors };
}

// The module's output for the whole text, batch after batch of `units`
// code units at most, with its errors as urlkit words them.
function module(text, units, run) {
  const pieces = [];
  const errors = [];
  let records = 0;
  let listed = 0;
  for (let from = 0; from < text.length; ) {
    const to = batchEnd(text, from, units);
    const result = run(from, to, listed);
    for (const e of result.errors) errors.push(`urlkit: error: line ${records + e.record + 1}: ${e.message}`);
    pieces.push(result.text);
    records += result.records;
    listed += result.text.length;
    from = to;
  }
  return { stdout: Buffer.from(pieces.join(""), "utf8"), errors };
}

// The first difference of two outputs, as text around it.
function agree(ours, theirs, what) {
  if (ours.stdout.equals(theirs.stdout)) {
    assert.deepEqual(ours.errors, theirs.errors, `${what}: error lines`);
    return;
  }
  let at = 0;
  while (at < ours.stdout.length && ours.stdout[at] === theirs.stdout[at]) at++;
  const around = (b) => JSON.stringify(b.subarray(Math.max(0, at - 80), at + 80).toString("utf8"));
  assert.fail(
    `${what}: first difference at byte ${at}\n  module: ${around(ours.stdout)}\n  urlkit: ${around(theirs.stdout)}`,
  );
}

// Each job: its name, urlkit's arguments and the module's call for a batch.
const JOBS = [
  ["parents", ["parents"], (text, f, t, listed) => engine.parents(text, f, t, { first: f === 0, listed })],
  [
    "parents --strict",
    ["parents", "--strict"],
    (text, f, t, listed) => engine.parents(text, f, t, { first: f === 0, strict: true, listed }),
  ],
  ["parse", ["parse"], (text, f, t) => engine.parse(text, f, t)],
  ["encode --path", ["encode", "--path"], (text, f, t) => engine.percent(text, "path", f, t)],
  ["encode --params", ["encode", "--params"], (text, f, t) => engine.percent(text, "params", f, t)],
  ["encode --url", ["encode", "--url"], (text, f, t) => engine.percent(text, "url", f, t)],
  ["decode", ["decode"], (text, f, t) => engine.percent(text, "decode", f, t)],
  ["encode --component", ["encode", "--component"], (text, f, t) => engine.percent(text, "component", f, t)],
  ["normalize", ["normalize"], (text, f, t) => engine.percent(text, "normalize", f, t)],
];

for (const [source, read] of Object.entries(SOURCES)) {
  const available = source.startsWith("corpus/") ? existsSync(join(CORPUS, source.slice(7))) : true;
  test(source, { skip: available ? false : "not in the URL corpus directory" }, () => {
    const text = read();
    assert.ok(text.length > 0);
    for (const [name, args, run] of JOBS) {
      const theirs = urlkit(args, text);
      // Whole batches, and batches of a few records, which end next to
      // every kind of line end.
      for (const units of [undefined, 61]) {
        const ours = module(text, units, (f, t, listed) => run(text, f, t, listed));
        agree(ours, theirs, `${name}, batches of ${units ?? "default"} units`);
      }
    }
  });
}
