// The page's module and engine.js as the page has them, from the folder
// that URLLIST_WEB_DIR names (build/web by default). Under node the
// module is given its bytes: its runtime would fetch them, and knows no
// fetch of node's.
import { readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const ROOT = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "..");

export async function loadEngine(dir = process.env.URLLIST_WEB_DIR || join(ROOT, "build", "web")) {
  const folder = resolve(dir);
  const { default: createUrllist } = await import(pathToFileURL(join(folder, "urllist.js")).href);
  const engineModule = await import(pathToFileURL(join(folder, "engine.js")).href);
  const module = await createUrllist({ wasmBinary: readFileSync(join(folder, "urllist.wasm")) });
  return { ...engineModule, engine: new engineModule.Engine(module), folder };
}
