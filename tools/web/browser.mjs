// SPDX-License-Identifier: GPL-3.0-or-later
// Debian's Chromium, headless, for the web edition's test and benchmark: found on PATH (nothing is
// downloaded), with a new empty profile of its own that close() removes.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(':'))
    for (const n of names) {
      const p = path.join(dir, n);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch {}
    }
  return null;
}

export async function launchChromium(puppeteer) {
  const executablePath = onPath(['chromium', 'chromium-browser']);
  if (!executablePath) throw new Error('no chromium on PATH');
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'druven-browser-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`];
  // The sandbox cannot start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, headless: true, args, pipe: true });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}
