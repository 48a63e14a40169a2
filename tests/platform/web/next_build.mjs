// The next build of a site folder, written as the build writes one: its
// style sheet changed (a new hashed name), the page naming it (and, with
// `title`, a title that says so), and the worker listing both new digests
// under another version; every other file as it was. For the tests and
// benches that follow a returning visitor. Gives the sheet's new name.
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';

const digest = (file) => createHash('sha256').update(fs.readFileSync(file)).digest('hex');

export function nextBuild(dir, { version = 'next', title = 'Next build: ' } = {}) {
  const sheet = fs.readdirSync(dir).find((n) => /^page\.[0-9a-f]{16}\.css$/.test(n));
  if (!sheet) throw new Error(`no page.HASH.css in ${dir}`);
  fs.appendFileSync(path.join(dir, sheet), `\n/* the build ${version} */\n`);
  const sheetDigest = digest(path.join(dir, sheet));
  const newSheet = `page.${sheetDigest.slice(0, 16)}.css`;
  fs.renameSync(path.join(dir, sheet), path.join(dir, newSheet));
  const index = path.join(dir, 'index.html');
  const oldPage = digest(index);
  fs.writeFileSync(index, fs.readFileSync(index, 'utf8').replace('<title>', `<title>${title}`)
      .replaceAll(sheet, newSheet));
  const worker = path.join(dir, 'sw.js');
  const text = fs.readFileSync(worker, 'utf8');
  const next = text.replace(/const VERSION = `\$\{PREFIX\}[0-9a-f]+`/, `const VERSION = \`\${PREFIX}${version}\``)
      .replace(new RegExp(`\\['${sheet.replaceAll('.', '\\.')}', '[0-9a-f]+'\\]`),
          `['${newSheet}', '${sheetDigest}']`)
      .replace(`['./', '${oldPage}']`, `['./', '${digest(index)}']`);
  const changed = next.split('\n').filter((line, i) => line !== text.split('\n')[i]).length;
  if (changed !== 3) throw new Error(`the worker's list was not rewritten (${changed} lines)`);
  fs.writeFileSync(worker, next);
  return newSheet;
}
