// Runs every end-to-end fixture source and every example through the playground's module and
// through the executable, with and without the listing, and compares what they give: status,
// console text and each output, byte for byte. The module's listing carries the date of the
// executable's.
//
//   node module_matches_kelm.mjs --kelm build/kelm --site build/web/site --root .

import fs from "node:fs";
import path from "node:path";
import { createRequire } from "node:module";

import { firstDifference, fixtureSources, listingDate, options, outputs, runNative } from "./kelm_runs.mjs";

const named = options(process.argv);
const [kelm, site, root] = [named.kelm, named.site, named.root].map((p) => path.resolve(p));
const require = createRequire(import.meta.url);
const createKelm = require(path.resolve(site, "kelm_web.js"));
// The loader would fetch the .wasm by its URL; under Node.js it is handed the bytes.
const module = await createKelm({ wasmBinary: fs.readFileSync(path.join(site, "kelm_web.wasm")) });

const fallbackDate = { day: 1, month: 1, year: 2000, hour: 0, minute: 0, second: 0 };
let passed = 0;
let failed = 0;
for (const source of fixtureSources(root)) {
  for (const listing of [true, false]) {
    const native = runNative(kelm, source.name, source.bytes, listing);
    const date = (native.listing && listingDate(native.listing)) ?? fallbackDate;
    const web = module.assemble(source.name, new Uint8Array(source.bytes), listing, date);
    const problems = [];
    if (web.status !== native.status) {
      problems.push(`status: expected ${native.status}, got ${web.status}`);
    }
    for (const part of ["console", ...outputs]) {
      const difference = firstDifference(native[part], web[part]);
      if (difference) {
        problems.push(`${part}: ${difference}`);
      }
    }
    const title = `${source.title}${listing ? " /l" : ""}`;
    if (problems.length === 0) {
      ++passed;
      console.log(`ok ${title}`);
    } else {
      ++failed;
      console.log(`FAILED ${title}\n  ${problems.join("\n  ")}`);
    }
  }
}
console.log(`module against kelm: ${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
