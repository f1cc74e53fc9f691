// The page's module from an unpacked copy of the web zip, at work: prints
// the parents of each URL given, as the page lists them.
//
//   node tests/web/check_unpacked.mjs FOLDER URL...
import { loadEngine } from "./node/load.mjs";

const [folder, ...urls] = process.argv.slice(2);
const { engine } = await loadEngine(folder);
const text = urls.join("\n");
process.stdout.write(engine.parents(text, 0, text.length, { strict: true }).text);
