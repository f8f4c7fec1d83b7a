// SPDX-License-Identifier: GPL-3.0-or-later
// The web edition played in headless Chromium by real mouse clicks and keys: from the main menu up
// the stairs, a conversation with the top student, the card game, the classroom and the save
// question; the page reloaded, the saved game loaded, and on to the professor, a failed bribe, the
// mark, the poor student's drinking and the results; then a second game to the desk and its popup
// menu of verbs. What the game shows is checked through the
// page's test hook and screenshots; the music must start after the first click, the game's clocks
// must stand while the tab is hidden, and the page must fit the browser's window.
//
// node browser_test.mjs SITE_DIR NODE_MODULES_DIR [SHOTS_DIR]
import { createRequire } from 'node:module';
import fs from 'node:fs';
import path from 'node:path';
import { launchChromium } from '../../tools/web/browser.mjs';
import { serve } from '../../tools/web/serve.mjs';

const [siteDir, nodeModules, shotsArg] = process.argv.slice(2);
if (!siteDir || !nodeModules) {
  console.error('usage: node browser_test.mjs SITE_DIR NODE_MODULES_DIR [SHOTS_DIR]');
  process.exit(2);
}
const require = createRequire(path.join(path.resolve(nodeModules), 'package.json'));
const puppeteer = require('puppeteer-core');
const shots = path.resolve(shotsArg || path.join(siteDir, '..', 'test-shots'));
fs.mkdirSync(shots, { recursive: true });

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let passed = 0;
function check(ok, what, found) {
  if (!ok) throw new Error(`${what}${found === undefined ? '' : ': found ' + JSON.stringify(found)}`);
  ++passed;
  console.log('ok -', what);
}

const server = await serve(siteDir, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const chromium = await launchChromium(puppeteer);
const { browser } = chromium;

let page;
const errors = [];
// The game in Russian unless another language is asked for (the browser here speaks English).
async function open(width, height, hasTouch = false, query = '?lang=ru') {
  page = await browser.newPage();
  await page.setViewport({ width, height, hasTouch });
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url + query);
  await page.waitForFunction(() => typeof Druven !== 'undefined' && Druven.test.menuPaintedAt() > 0, { timeout: 20000 });
}

const state = () => page.evaluate(() => Druven.test.state());
const box = () => page.evaluate(() => Druven.test.box());
async function waitFor(what, test, timeout = 45000) {
  const until = Date.now() + timeout;
  let last;
  for (;;) {
    last = await state();
    if (last && (await test(last))) return last;
    if (Date.now() > until) throw new Error(`timed out waiting for ${what}`);
    await sleep(50);
  }
}
async function waitForBox(text) {
  const until = Date.now() + 45000;
  for (;;) {
    const b = await box();
    if (b) {
      check(text instanceof RegExp ? text.test(b.text) : b.text === text, `box "${b.text.slice(0, 60)}"`, b.text);
      return b;
    }
    if (Date.now() > until) throw new Error(`timed out waiting for the box ${text}`);
    await sleep(50);
  }
}
const comp = (st, form, name) => st.windows[form].components[name];
const shown = (form, name) => (st) => st.windows[form].visible && comp(st, form, name).shown;
const usable = (form, name) => (st) =>
  shown(form, name)(st) && st.windows[form].enabled && !st.windows[form].minimized && comp(st, form, name).enabled;

// A real press of the mouse over a component of a window (its centre, or a point of it).
async function click(form, name, button = 'left') {
  const p = await page.evaluate((f, n) => Druven.test.pointOf(f, n), form, name);
  if (!p) throw new Error(`${form}.${name} is not on the page`);
  await page.mouse.move(p.x, p.y);
  await page.mouse.click(p.x, p.y, { button });
  await sleep(60);
}
// A finger on a touch screen: a tap, or a touch held for a second.
async function touch(form, name, holdMs = 0) {
  const p = await page.evaluate((f, n) => Druven.test.pointOf(f, n), form, name);
  if (!p) throw new Error(`${form}.${name} is not on the page`);
  await page.touchscreen.touchStart(p.x, p.y);
  await sleep(holdMs);
  await page.touchscreen.touchEnd();
  await sleep(60);
}
async function clickWhenShown(form, name, button) {
  await waitFor(`${form}.${name} shown`, usable(form, name));
  await click(form, name, button);
}
// Answers the open box with a real click on its button.
async function answerByMouse(caption) {
  const p = await page.evaluate((c) => {
    const b = [...document.querySelectorAll('.box button')].find((x) => x.textContent === c);
    if (!b) return null;
    const r = b.getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, caption);
  if (!p) throw new Error(`no button ${caption} in the box`);
  await page.mouse.click(p.x, p.y);
  await sleep(60);
}
async function shot(name) {
  const file = path.join(shots, name + '.png');
  await page.screenshot({ path: file });
  console.log('screenshot', file);
}
// How many different colours a window's canvas shows on a grid of points: a painted scene has many.
const colours = (form) => page.evaluate((f) => {
  const w = [...document.querySelectorAll('.window')].find((e) => e.dataset.name === f);
  const c = w.querySelector('canvas');
  const data = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const seen = new Set();
  for (let y = 0; y < c.height; y += 7) for (let x = 0; x < c.width; x += 7) {
    const i = (y * c.width + x) * 4;
    seen.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
  }
  return seen.size;
}, form);

// Picks reply n in the conversation window and waits for what follows it.
async function reply(n) {
  const before = await state();
  const line = comp(before, 'Form2', 'Label1').caption;
  await clickWhenShown('Form2', 'RadioButton' + n);
  await waitFor(`the conversation to go on after reply ${n}`, async (st) =>
    !st.windows.Form2.visible || comp(st, 'Form2', 'Label1').caption !== line || (await box()) !== null);
  await sleep(100);
}
const status = (st) => comp(st, 'Form1', 'Label1').caption;
const CARD_FRAMES = { 1: 'Image1', 2: 'Image2', 3: 'Image3', 4: 'Image4', 5: 'Image6', 6: 'Image7', 7: 'Image8', 8: 'Image9' };

try {
  // ---- The menu, and the page fitted to the window ----
  await open(900, 760);
  let st = await state();
  check(st.windows.Form5.visible && st.windows.Form1.minimized, 'the menu over the minimized main window');
  check((await colours('Form5')) > 40, 'the menu is painted');
  const scale = await page.evaluate(() => Druven.test.scale());
  check(Math.abs(scale - Math.min(900 / 656, 760 / 590)) < 1e-6, 'the desktop scaled to the largest size that fits', scale);
  let music = await page.evaluate(() => Druven.test.music());
  check(!music.unlocked && !music.sounding, 'no sound before the first click', music);
  await shot('01-menu');

  // ---- NEW: the corridor, music after the first click, hints ----
  await click('Form5', 'Button1');
  st = await waitFor('the corridor', (s) => s.windows.Form1.visible && !s.windows.Form1.minimized && !s.windows.Form5.visible);
  check(st.music.toLowerCase() === 'music\\mus1.mid' && st.musicPlaying, 'the corridor music is asked for', st.music);
  const until = Date.now() + 20000;
  while (!(music = await page.evaluate(() => Druven.test.music())).sounding && Date.now() < until) await sleep(100);
  check(music.unlocked && music.context === 'running' && music.sounding, 'the music sounds after the first click', music);
  const lestn = comp(st, 'Form1', 'lestn');
  const p = await page.evaluate(() => Druven.test.pointOf('Form1', 'lestn'));
  await page.mouse.move(p.x - 3, p.y);
  await page.mouse.move(p.x, p.y);
  await sleep(900);
  check(lestn.hint !== '' && (await page.evaluate(() => Druven.test.hint())) === lestn.hint, 'the hint shows on hover', lestn.hint);
  const hand = await page.evaluate(() => document.querySelector('.window[data-name="Form1"] canvas').style.cursor);
  check(hand === 'pointer', 'the hand pointer over the stairs', hand);
  await shot('02-corridor');

  // ---- Keys into the main window: the hidden options' code, and Esc ----
  await page.keyboard.type('vexlor');
  st = await waitFor('the hidden options', (s) => s.windows.Form4.visible);
  check(!st.windows.Form1.enabled, 'the code opens the hidden options over the disabled main window');
  await shot('02b-options');
  await clickWhenShown('Form4', 're');
  await clickWhenShown('Form4', 'BitBtn1');
  await waitFor('the options closed', (s) => !s.windows.Form4.visible && s.windows.Form1.enabled);
  await page.keyboard.press('Escape');
  await waitForBox('Выйти из игры?');
  await page.keyboard.press('Escape');
  check((await box()) === null && !(await state()).ended, 'Esc answers "Нет" and the game goes on');

  // ---- Up the stairs, and a conversation with the top student ----
  await click('Form1', 'lestn');
  await waitFor('the upper corridor', shown('Form1', 'otlichnik'));
  await click('Form1', 'SpeedButton3');
  await click('Form1', 'otlichnik');
  st = await waitFor('the conversation window', (s) => s.windows.Form2.visible);
  check(comp(st, 'Form2', 'Label1').caption !== '', 'the top student speaks', comp(st, 'Form2', 'Label1').caption);
  await shot('03-conversation');
  await reply(1);
  await reply(1);
  await reply(3);

  // ---- The card game: its rules answered by the keyboard, four strangers found ----
  await waitForBox(/^Правила игры/);
  await page.keyboard.press('Enter');
  check((await box()) === null, 'Enter closes the message');
  await clickWhenShown('Form3', 'Button1');
  for (let turn = 1; turn <= 4; ++turn) {
    st = await waitFor(`turn ${turn} dealt`, (s) => {
      const n = s.state['Form3.newCardPos'];
      return s.windows.Form3.visible && n >= 1 && n <= 8 && comp(s, 'Form3', CARD_FRAMES[n]).shown;
    });
    if (turn === 1) {
      await shot('04-cards');
      // The tab hidden behind another: the game's clocks stand, and go on when it is shown again.
      const other = await browser.newPage();
      await other.bringToFront();
      const hiddenLeft = (await state()).state['Form3.timeLeft'];
      check(await page.evaluate(() => document.hidden && !Druven.test.clockRunning()), 'the clocks stand while the tab is hidden');
      await sleep(1500);
      check((await state()).state['Form3.timeLeft'] === hiddenLeft, 'no time of the card game passes while hidden', hiddenLeft);
      await page.bringToFront();
      await other.close();
      check(await page.evaluate(() => !document.hidden && Druven.test.clockRunning()), 'the clocks go on when the tab is shown');
      st = await state();
    }
    const score = st.state['Form3.cardScore'];
    await click('Form3', CARD_FRAMES[st.state['Form3.newCardPos']]);
    await waitFor(`the stranger of turn ${turn} counted`, (s) => s.state['Form3.cardScore'] !== score);
  }
  await waitFor('the talk after the game', (s) => !s.windows.Form3.visible && s.windows.Form2.visible);
  await reply(2);
  await reply(2);
  await reply(2);
  st = await waitFor('a draw', (s) => status(s) === 'Ничья');
  await waitFor('the talk going on', shown('Form2', 'RadioButton3'));
  await reply(3);
  await reply(3);
  await reply(1);
  st = await waitFor('the conversation closed', (s) => !s.windows.Form2.visible);
  check(st.state.otlichnikHelps === true, 'the top student will help');

  // ---- The classroom and the save question, answered by a click on "Да" ----
  await click('Form1', 'SpeedButton2');
  await click('Form1', 'dvercor');
  await waitForBox('Сохранить игру?');
  await shot('05-save-question');
  await answerByMouse('Да');
  st = await waitFor('the classroom', (s) => s.state.testStage === 1);
  check(await page.evaluate(() => Druven.test.storeIdle()), 'the saved game is in the store');
  await shot('06-classroom');
  check(errors.length === 0, 'no error on the page', errors);

  // ---- Reloaded in a window of another shape: the saved game is still there ----
  await page.close();
  await open(1280, 640);
  const scale2 = await page.evaluate(() => Druven.test.scale());
  check(Math.abs(scale2 - Math.min(1280 / 656, 640 / 590)) < 1e-6, 'the desktop fits the new window', scale2);
  st = await state();
  check(comp(st, 'Form5', 'Button5').enabled, 'LOAD is offered after the reload');
  // The music switched off in the options: the game goes on silent.
  await click('Form5', 'Button4');
  await clickWhenShown('Form5', 'RadioButton2');
  await click('Form5', 'Button5');
  st = await waitFor('the loaded game', (s) => s.windows.Form1.visible && !s.windows.Form5.visible);
  check(st.state.testStage === 1, 'the game goes on in the classroom', st.state.testStage);
  const ready = Date.now() + 20000;
  while (!(music = await page.evaluate(() => Druven.test.music())).ready && Date.now() < ready) await sleep(100);
  await sleep(500);
  music = await page.evaluate(() => Druven.test.music());
  check(st.state.musicOn === false && music.ready && !music.sounding, 'no music with the music option off', music);
  await shot('07-loaded');

  // ---- The professor, the briefcase, the failed bribe ----
  await sleep(2100);
  await click('Form1', 'SpeedButton3');
  await click('Form1', 'prepod');
  await waitFor('the professor speaks', (s) => s.windows.Form2.visible);
  for (const n of [2, 3, 2, 2]) await reply(n);
  await waitFor('the professor done', (s) => !s.windows.Form2.visible);
  await click('Form1', 'SpeedButton2');
  for (let i = 0; i < 3; ++i) await click('Form1', 'portf');
  await clickWhenShown('Form1', 'dengi', 'right');
  st = await state();
  const pointer = await page.evaluate(() => Druven.test.pointer());
  check(st.pointer !== '' && pointer.startsWith('url(data:image/png'), 'the money is the pointer, from its cursor file', st.pointer);
  await shot('08-money-in-hand');
  await click('Form1', 'prepod');
  st = await waitFor('the bribe refused', (s) => status(s) === 'Подкупить?');

  // ---- The mark, the epilogue, the drinking and the results ----
  st = await waitFor('the mark picture', (s) => s.windows.Form5.visible && comp(s, 'Form5', 'Image3').shown);
  await shot('09-mark');
  await waitFor('the epilogue', shown('Form1', 'dvoechnik2'), 20000);
  await click('Form1', 'SpeedButton3');
  await click('Form1', 'dvoechnik2');
  await waitFor('the poor student speaks', (s) => s.windows.Form2.visible);
  await reply(1);
  await waitForBox('Взятка не удалась. Профессор не берёт — он принимает. Почувствуйте разницу.');
  await shot('10-results');
  await answerByMouse('OK');
  await waitForBox('Сдал на 2');
  await page.keyboard.press('Enter');
  await waitForBox('Настроение отличное');
  await page.keyboard.press('Escape');
  st = await waitFor('the results read', (s) => comp(s, 'Form5', 'Button1').caption === 'OK');
  await click('Form5', 'Button1');
  await page.waitForFunction(() => Druven.isEnded && !document.getElementById('ended').hidden, { timeout: 5000 });
  check(true, 'the game has ended');
  await shot('11-ended');
  check(errors.length === 0, 'no error on the page', errors);

  // ---- A second game, on a touch screen at first: the desk and its popup menu of verbs ----
  await page.close();
  await open(1024, 768, true);
  await touch('Form5', 'Button1');
  await waitFor('the corridor', (s) => s.windows.Form1.visible && !s.windows.Form1.minimized);
  await click('Form1', 'lestn');
  await clickWhenShown('Form1', 'dvercor');
  await waitForBox('Сохранить игру?');
  await answerByMouse('Нет');
  await waitFor('the classroom', (s) => s.state.testStage === 1);
  // Something written on the board, so that the desk shows it.
  await clickWhenShown('Form1', 'melondoska');
  await clickWhenShown('Form1', 'mel');
  await click('Form1', 'dosugol');
  check((await state()).state.wroteOnBoard === true, 'written on the board');
  await click('Form1', 'SpeedButton2');
  await click('Form1', 'portf');
  await click('Form1', 'portf');
  // The professor hands out the ticket minutes later in the game's time: its clocks are hurried.
  await page.evaluate(() => Druven.test.clockRate(25));
  await waitFor('the ticket handed out', (s) => s.state.testStage === 2, 30000);
  await page.evaluate(() => Druven.test.clockRate(1));
  await waitFor('the desk', shown('Form1', 'fuckoff'));
  // A tap chooses the top student; a tap on the desk opens nothing, a touch held there is the
  // right button, which opens the verbs' menu.
  await touch('Form1', 'otlichnik2');
  await touch('Form1', 'fuckoff');
  check((await page.evaluate(() => Druven.test.menu())) === null, 'a tap is the left button');
  await touch('Form1', 'fuckoff', 1000);
  const items = await page.evaluate(() => Druven.test.menu());
  check(JSON.stringify(items) === JSON.stringify(['Использовать', 'Посмотреть', 'Кинуть', 'Отдать', 'Взять']), 'a touch held opens the verbs in a popup menu', items);
  await shot('12-desk-menu');
  const item = await page.evaluate(() => {
    const r = [...document.querySelectorAll('.popup .item')].find((e) => e.textContent === 'Использовать').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  });
  await page.mouse.click(item.x, item.y);
  await waitFor('the verb used on the top student', (s) => status(s) === 'Я вам не извращенец какой-нибудь!');
  check((await page.evaluate(() => Druven.test.menu())) === null, 'the menu chooses the verb and closes');
  await click('Form1', 'fuckoff', 'right');
  await page.keyboard.press('Escape');
  check((await page.evaluate(() => Druven.test.menu())) === null, 'Esc closes the popup menu');
  check(errors.length === 0, 'no error on the page', errors);
  await page.close();

  // ---- The browser's language, and the switch to the other one ----
  await open(900, 760, false, '');
  check(await page.evaluate(() => Druven.language) === 'en', 'an English browser gets the English edition');
  await click('Form5', 'Button1');
  st = await waitFor('the corridor', (s) => s.windows.Form1.visible && !s.windows.Form1.minimized);
  check(comp(st, 'Form1', 'SpeedButton3').hint === 'Talk', 'the verbs are English', comp(st, 'Form1', 'SpeedButton3').hint);
  await page.keyboard.press('Escape');
  await waitForBox('Quit the game?');
  const buttons = await page.evaluate(() => [...document.querySelectorAll('.box button')].map((b) => b.textContent));
  check(JSON.stringify(buttons) === JSON.stringify(['Yes', 'No']), 'the box answers in English', buttons);
  await page.keyboard.press('Escape');
  await shot('13-english');
  const sw = await page.evaluate(() => { const a = document.getElementById('language'); return { text: a.textContent, href: a.getAttribute('href') }; });
  check(sw.text === 'Русский' && sw.href === '?lang=ru', 'the page offers Russian', sw);
  await Promise.all([page.waitForNavigation(), page.click('#language')]);
  await page.waitForFunction(() => typeof Druven !== 'undefined' && Druven.test.menuPaintedAt() > 0, { timeout: 20000 });
  check(await page.evaluate(() => Druven.language) === 'ru', 'the switch brings the Russian edition');
  await page.goto(url);
  await page.waitForFunction(() => typeof Druven !== 'undefined' && Druven.test.menuPaintedAt() > 0, { timeout: 20000 });
  check(await page.evaluate(() => Druven.language) === 'ru', 'and the page keeps the choice for the next visit');
  check(errors.length === 0, 'no error on the page', errors);
  console.log(`${passed} passed, 0 failed`);
} catch (e) {
  console.error('FAILED:', e.message);
  if (page) await shot('failure').catch(() => {});
  console.log(`${passed} passed, 1 failed`);
  process.exitCode = 1;
} finally {
  await chromium.close();
  server.close();
}
