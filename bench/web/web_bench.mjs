// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition in headless Chromium on localhost: what the page downloads, how long it takes from
// the start of the page's load to the painted main menu, and how long each scene switch takes the
// browser. Run by hand:
//   scripts/web.sh build
//   node bench/web/web_bench.mjs build-web/site build-web/npm/node_modules [ROUNDS]   (default 20)
// Each round is a new page with an empty picture cache (a fresh load), so each scene is met the first
// time. The switches are real clicks: NEW (menu -> ground floor), the stairs (-> upper corridor),
// the classroom door (-> classroom, the save question answered "Нет"). Each is timed twice: the
// game's handling of the press (the handler and every drawing call of the windows it changes), and
// from the press's event to the end of the next frame the browser paints after it.
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { launchChromium } from '../../tools/web/browser.mjs';
import { serve } from '../../tools/web/serve.mjs';

const [siteDir, nodeModules, roundsArg] = process.argv.slice(2);
if (!siteDir || !nodeModules) {
  console.error('usage: node web_bench.mjs SITE_DIR NODE_MODULES_DIR [ROUNDS]');
  process.exit(2);
}
const rounds = Number(roundsArg || 20);
const require = createRequire(path.join(path.resolve(nodeModules), 'package.json'));
const puppeteer = require('puppeteer-core');
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
const quantile = (v, q) => {
  const s = [...v].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.max(0, Math.ceil(q * s.length) - 1))];
};
const ms = (x) => x.toFixed(1) + ' ms';

// ---- Download size: every file the page fetches, raw and as a web host gzips it ----
function sizes(files) {
  let raw = 0, gz = 0;
  for (const f of files) {
    const b = fs.readFileSync(path.join(siteDir, f));
    raw += b.length;
    gz += zlib.gzipSync(b, { level: 9 }).length;
  }
  return { raw, gz };
}
const mb = (n) => (n / 1e6).toFixed(2) + ' MB';

const server = await serve(siteDir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const chromium = await launchChromium(puppeteer);
const { browser } = chromium;

const ready = [];
const handled = { nothing: [], NEW: [], stairs: [], door: [] };
const framed = { nothing: [], NEW: [], stairs: [], door: [] };
let fetchedBefore = null, fetchedAfter = null;
try {
  for (let round = 0; round <= rounds; ++round) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1024, height: 768 });
    await page.setCacheEnabled(false);
    const fetched = new Set();
    page.on('requestfinished', (r) => fetched.add(new URL(r.url()).pathname.replace(/^\//, '') || 'index.html'));
    await page.goto(url);
    await page.waitForFunction(() => typeof Druven !== 'undefined' && Druven.test.menuPaintedAt() > 0, { timeout: 20000 });
    if (round > 0) ready.push(await page.evaluate(() => Druven.test.menuPaintedAt()));
    if (round === 0) fetchedBefore = [...fetched];
    // The player reads the menu a moment, and looks at each scene before the next click.
    await sleep(2000);
    const point = (f, n) => page.evaluate((f, n) => Druven.test.pointOf(f, n), f, n);
    const state = () => page.evaluate(() => Druven.test.state());
    async function timed(name, form, comp, until) {
      await page.evaluate(() => {
        window.__switch = new Promise((resolve) => {
          const on = (e) => {
            document.removeEventListener('pointerdown', on, true);
            const t0 = e.timeStamp;
            const n0 = Druven.test.paintTimes().length;
            // After the release: a button acts when let go, a picture when pressed.
            const after = () => setTimeout(() => {
              const handledMs = Druven.test.paintTimes().slice(n0).reduce((a, b) => a + b, 0);
              requestAnimationFrame(() => setTimeout(() => resolve({ handledMs, framedMs: performance.now() - t0 }), 0));
            }, 0);
            document.addEventListener('pointerup', after, { capture: true, once: true });
          };
          document.addEventListener('pointerdown', on, true);
        });
      });
      const p = await point(form, comp);
      // The press and the release go to the game; the switch happens on the one it acts on.
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      await page.mouse.up();
      const r = await page.evaluate(() => window.__switch);
      for (let i = 0; i < 200 && !until(await state()); ++i) await sleep(20);
      await sleep(500);
      if (round > 0) {
        handled[name].push(r.handledMs);
        framed[name].push(r.framedMs);
      }
    }
    // The floor of the measure: a press on the menu's frame, which changes nothing.
    await timed('nothing', 'Form5', 'Panel1', () => true);
    await timed('NEW', 'Form5', 'Button1', (s) => s.windows.Form1.visible && !s.windows.Form1.minimized);
    await timed('stairs', 'Form1', 'lestn', (s) => s.windows.Form1.components.otlichnik.shown);
    const answerNo = page.waitForFunction(() => Druven.test.box(), { timeout: 5000 }).then(() => page.keyboard.press('Escape'));
    await timed('door', 'Form1', 'dvercor', (s) => s.state.testStage === 1);
    await answerNo;
    if (round === 0) fetchedAfter = [...fetched];
    await page.close();
  }
} finally {
  await chromium.close();
  server.close();
}

const all = fs.readdirSync(siteDir, { recursive: true }).filter((f) => fs.statSync(path.join(siteDir, f)).isFile());
const toMenu = sizes(fetchedBefore.filter((f) => all.includes(f)));
const music = sizes(fetchedAfter.filter((f) => all.includes(f) && !fetchedBefore.includes(f) && f !== 'TimGM6mb.sf2'));
const soundfont = sizes(['TimGM6mb.sf2']);
console.log(`download to the menu: ${mb(toMenu.raw)} (${mb(toMenu.gz)} gzipped): ${fetchedBefore.join(' ')}`);
console.log(`the synthesizer, after the first click: ${mb(music.raw)} (${mb(music.gz)} gzipped); the soundfont ${mb(soundfont.raw)} (${mb(soundfont.gz)} gzipped)`);
console.log(`page load to the painted menu, ${ready.length} loads: median ${ms(quantile(ready, 0.5))}, min ${ms(Math.min(...ready))}, max ${ms(Math.max(...ready))}`);
const switches = ['NEW', 'stairs', 'door'];
const allHandled = switches.flatMap((n) => handled[n]), allFramed = switches.flatMap((n) => framed[n]);
for (const name of Object.keys(handled))
  console.log(`${name.padEnd(7)} handled median ${ms(quantile(handled[name], 0.5))} p99 ${ms(quantile(handled[name], 0.99))}; to the next frame median ${ms(quantile(framed[name], 0.5))} p99 ${ms(quantile(framed[name], 0.99))}`);
console.log(`all switches (${allHandled.length}, the floor aside): handled p99 ${ms(quantile(allHandled, 0.99))}, to the next frame p99 ${ms(quantile(allFramed, 0.99))}`);
