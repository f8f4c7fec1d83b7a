// SPDX-License-Identifier: GPL-3.0-or-later
// The page's half of the web edition: the game's windows as canvases on one desktop, scaled to fit
// the browser's window; the drawing calls of the game's painter; the pointer, hints, popup menus and
// boxes; the timers on the page's clock (stopped while the tab is hidden); the music in the
// synthesizer, started by the player's first click; the saved game kept in the browser's store.
'use strict';

const Druven = (() => {
  const D = {};
  const SCREEN_W = 656;
  const SCREEN_H = 590;
  const FRAME = { left: 4, top: 27, right: 4, bottom: 4 };

  let desktop = null;
  let scale = 1;
  const windows = new Map(); // window number -> { el, title, canvas, ctx, width, height, look }
  const pictures = new Map(); // picture number -> canvas
  let fontString = '12px "DejaVu Sans"';
  const measure = document.createElement('canvas').getContext('2d');
  D.ctx = measure;
  let started = false;
  let Module = null; // the game, once loaded
  const paintTimes = []; // how long each event took the game, painting included (ms)
  let menuPaintedAt = 0;

  // ---- The language: the page's own choice (?lang= or the switch), else the browser's ----

  // The first of the browser's languages that the game speaks decides, as LANGUAGE does on the
  // desktop; Russian for Russian, English for any other.
  D.pickLanguage = (search, stored, preferred) => {
    const asked = new URLSearchParams(search).get('lang');
    if (asked === 'ru' || asked === 'en') return asked;
    if (stored === 'ru' || stored === 'en') return stored;
    for (const l of preferred || []) {
      const base = String(l).toLowerCase().split(/[-_]/)[0];
      if (base === 'ru' || base === 'en') return base;
    }
    return (preferred || []).length ? 'en' : 'ru';
  };
  const storedLanguage = () => { try { return localStorage.getItem('druven.lang'); } catch (e) { return null; } };
  const language = D.pickLanguage(location.search, storedLanguage(), navigator.languages || [navigator.language]);
  D.language = language;
  const PAGE_TEXTS = {
    ru: {
      loading: 'Загрузка…', failed: 'Не удалось загрузить игру. Обновите страницу.', ended: 'Игра окончена.',
      again: 'Играть снова', yes: 'Да', no: 'Нет', other: 'English', otherTitle: 'Play in English (the game starts again)',
    },
    en: {
      loading: 'Loading…', failed: 'The game could not be loaded. Reload the page.', ended: 'Game over.',
      again: 'Play again', yes: 'Yes', no: 'No', other: 'Русский', otherTitle: 'Играть по-русски (игра начнётся заново)',
    },
  };
  const T = PAGE_TEXTS[language];
  D.pageTexts = T;

  const color = (rgb) => '#' + (rgb & 0xffffff).toString(16).padStart(6, '0');
  const call = (name, ...args) => {
    if (!started || box.open || D.isEnded) return;
    const t0 = performance.now();
    Module['_' + name](...args);
    paintTimes.push(performance.now() - t0);
    if (paintTimes.length > 5000) paintTimes.splice(0, 1000);
  };

  // ---- The desktop and its scale ----

  function fit() {
    const s = Math.min(window.innerWidth / SCREEN_W, window.innerHeight / SCREEN_H);
    scale = s > 0 ? s : 1;
    desktop.style.transform = `scale(${scale})`;
    desktop.style.left = Math.max(0, (window.innerWidth - SCREEN_W * scale) / 2) + 'px';
    desktop.style.top = Math.max(0, (window.innerHeight - SCREEN_H * scale) / 2) + 'px';
    for (const w of windows.values()) sizeCanvas(w);
    repaint();
  }

  // A canvas given a new size has lost its picture: the game paints every window again, at once or,
  // while a box waits for its answer, once the box is closed.
  let repaintWanted = false;
  function repaint() {
    repaintWanted = true;
    if (!started || box.open) return;
    repaintWanted = false;
    call('druven_repaint');
  }

  function sizeCanvas(w) {
    // The canvas holds as many pixels as it covers on the screen, so text and lines stay sharp at
    // any scale; the game draws in its own pixels through the context's transform.
    const k = scale * (window.devicePixelRatio || 1);
    const pw = Math.max(1, Math.round(w.width * k));
    const ph = Math.max(1, Math.round(w.height * k));
    if (w.canvas.width !== pw || w.canvas.height !== ph) {
      w.canvas.width = pw;
      w.canvas.height = ph;
    }
    w.canvas.style.width = w.width + 'px';
    w.canvas.style.height = w.height + 'px';
    // The canvas gets its pixels now rather than at its first picture, which then draws sooner.
    w.ctx.font = fontString;
    w.ctx.fillStyle = '#000';
    w.ctx.fillRect(0, 0, 1, 1);
  }

  // The point of a pointer event in the client-area pixels of the window it is over.
  function gamePoint(w, e) {
    const r = w.canvas.getBoundingClientRect();
    const x = Math.floor(((e.clientX - r.left) * w.width) / r.width);
    const y = Math.floor(((e.clientY - r.top) * w.height) / r.height);
    return [Math.min(Math.max(x, 0), w.width - 1), Math.min(Math.max(y, 0), w.height - 1)];
  }

  // ---- Windows ----

  function makeWindow(id, name) {
    const el = document.createElement('div');
    el.className = 'window';
    el.dataset.name = name;
    const title = document.createElement('div');
    title.className = 'title';
    const canvas = document.createElement('canvas');
    canvas.className = 'client';
    el.append(title, canvas);
    desktop.append(el);
    const w = { id, name, el, title, canvas, ctx: canvas.getContext('2d'), width: 0, height: 0 };
    // A finger has one button: a touch is a left click when it is let go, a touch held for half a
    // second is the right button (the verbs' menu, the item picked up).
    let touch = null;
    canvas.addEventListener('pointerdown', (e) => {
      e.preventDefault();
      unlockSound();
      menu.close(false);
      canvas.setPointerCapture(e.pointerId);
      const [x, y] = gamePoint(w, e);
      if (e.pointerType === 'touch') {
        clearTimeout(touch && touch.timer);
        touch = { x, y, timer: setTimeout(() => {
          touch = null;
          call('druven_mouse_down', id, x, y, 2);
        }, 500) };
        return;
      }
      call('druven_mouse_down', id, x, y, e.button);
    });
    canvas.addEventListener('pointerup', (e) => {
      const [x, y] = gamePoint(w, e);
      if (e.pointerType === 'touch') {
        if (!touch) return;
        clearTimeout(touch.timer);
        touch = null;
        call('druven_mouse_down', id, x, y, 0);
        call('druven_mouse_up', id, x, y, 0);
        return;
      }
      call('druven_mouse_up', id, x, y, e.button);
    });
    canvas.addEventListener('pointercancel', () => {
      if (touch) clearTimeout(touch.timer);
      touch = null;
    });
    canvas.addEventListener('pointermove', (e) => {
      hint.at(e.clientX, e.clientY);
      const [x, y] = gamePoint(w, e);
      call('druven_mouse_move', id, x, y);
    });
    canvas.addEventListener('pointerleave', () => hint.hide());
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener('wheel', (e) => {
      e.preventDefault();
      const [x, y] = gamePoint(w, e);
      const lines = e.deltaMode === 1 ? e.deltaY : e.deltaY / 40;
      call('druven_wheel', id, x, y, Math.round(lines * 40));
    }, { passive: false });
    windows.set(id, w);
    return w;
  }

  D.window = (id, name, caption, left, top, width, height, flags, layer, raised) => {
    const w = windows.get(id) || makeWindow(id, name);
    const visible = !!(flags & 1), minimized = !!(flags & 2), enabled = !!(flags & 4);
    const borderless = !!(flags & 8), active = !!(flags & 16);
    w.el.classList.toggle('borderless', borderless);
    w.el.classList.toggle('active', active);
    w.el.classList.toggle('disabled', !enabled);
    w.el.style.display = visible && !minimized ? '' : 'none';
    w.el.style.left = left + 'px';
    w.el.style.top = top + 'px';
    w.el.style.zIndex = String(layer * 100000 + raised);
    w.title.textContent = caption;
    if (w.width !== width || w.height !== height) {
      w.width = width;
      w.height = height;
      sizeCanvas(w);
    }
    w.look = { visible, minimized, enabled, left, top, width, height };
  };

  // Once the menu is on the screen, the pictures of the game are decoded one by one while the page
  // has nothing else to do, so that the scenes only need drawing when the player gets there.
  function decodeAhead() {
    const idle = window.requestIdleCallback || ((f) => setTimeout(() => f({ timeRemaining: () => 50 }), 16));
    idle((deadline) => {
      let more = true;
      while (more && deadline.timeRemaining() > 10) {
        if (!started || D.isEnded) return;
        if (box.open || document.hidden) break;
        more = Module._druven_decode_ahead() !== 0;
      }
      if (more) setTimeout(decodeAhead, 50);
    });
  }

  // ---- Drawing ----

  let painting = null;
  D.beginPaint = (id) => {
    painting = windows.get(id);
    const c = painting.ctx;
    c.setTransform(painting.canvas.width / painting.width, 0, 0, painting.canvas.height / painting.height, 0, 0);
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = 'high';
    c.textBaseline = 'alphabetic';
    c.font = fontString;
    D.ctx = c;
  };
  D.endPaint = () => {
    if (painting && painting.name === 'Form5' && !menuPaintedAt) {
      menuPaintedAt = performance.now();
      performance.mark('druven-menu-painted');
      setTimeout(decodeAhead, 300);
    }
    painting = null;
    D.ctx = measure;
    measure.font = fontString;
  };
  D.save = () => D.ctx.save();
  // The context's font is the painter's current one, whatever the state put aside held.
  D.restore = () => {
    D.ctx.restore();
    D.ctx.font = fontString;
  };
  D.fillRect = (x, y, w, h, rgb) => {
    D.ctx.fillStyle = color(rgb);
    D.ctx.fillRect(x, y, w, h);
  };
  D.drawPicture = (n, x, y, opacity) => {
    const p = pictures.get(n);
    if (!p) return;
    D.ctx.globalAlpha = opacity;
    D.ctx.drawImage(p, x, y);
    D.ctx.globalAlpha = 1;
  };
  // A condensed font is the face narrowed to three quarters, as the desktop's font engine narrows
  // a face asked for condensed.
  let stretch = 1;
  D.font = (px, bold, italic, mono, condensed) => {
    const face = mono ? 'DejaVu Sans Mono' : 'DejaVu Sans';
    fontString = `${italic ? 'italic ' : ''}${bold ? 'bold ' : ''}${px}px "${face}"`;
    stretch = condensed ? 0.75 : 1;
    D.ctx.font = fontString;
  };
  // Text is set as the desktop's font engine sets it: each letter advances by its width rounded to
  // whole pixels, so that a line is as wide as on the desktop and fits or wraps alike.
  const advances = new Map(); // font and narrowing -> letter -> advance
  function advance(ch) {
    const key = fontString + '/' + stretch;
    let of = advances.get(key);
    if (!of) advances.set(key, (of = new Map()));
    let a = of.get(ch);
    if (a === undefined) {
      a = Math.round(D.ctx.measureText(ch).width * stretch);
      of.set(ch, a);
    }
    return a;
  }
  D.textWidth = (text) => {
    let w = 0;
    for (const ch of text) w += advance(ch);
    return w;
  };
  D.fillText = (text, x, y, rgb) => {
    const c = D.ctx;
    c.fillStyle = color(rgb);
    c.save();
    c.translate(x, y);
    c.scale(stretch, 1);
    let at = 0;
    for (const ch of text) {
      if (ch !== ' ') c.fillText(ch, at / stretch, 0);
      at += advance(ch);
    }
    c.restore();
  };
  D.shape = (ellipse, x, y, w, h, fill, fillRgb, pen, penRgb, penWidth, dashed) => {
    const c = D.ctx;
    c.beginPath();
    if (ellipse) c.ellipse(x + w / 2, y + h / 2, Math.max(0, w / 2), Math.max(0, h / 2), 0, 0, 2 * Math.PI);
    else c.rect(x, y, w, h);
    if (fill) {
      c.fillStyle = color(fillRgb);
      c.fill();
    }
    if (pen) {
      c.strokeStyle = color(penRgb);
      c.lineWidth = penWidth;
      c.lineCap = 'butt';
      c.setLineDash(dashed ? [4 * penWidth, 2 * penWidth] : []);
      c.stroke();
      c.setLineDash([]);
    }
  };
  D.arc = (x, y, w, h, start, span, rgb) => {
    const c = D.ctx;
    c.beginPath();
    const rad = Math.PI / 180;
    c.ellipse(x + w / 2, y + h / 2, w / 2, h / 2, 0, -start * rad, -(start + span) * rad, true);
    c.strokeStyle = color(rgb);
    c.lineWidth = 1;
    c.stroke();
  };
  const canvasOf = (w, h, rgba) => {
    const c = document.createElement('canvas');
    c.width = w;
    c.height = h;
    c.getContext('2d').putImageData(new ImageData(new Uint8ClampedArray(rgba.buffer), w, h), 0, 0);
    return c;
  };
  D.picture = (n, w, h, rgba) => pictures.set(n, canvasOf(w, h, rgba));

  // ---- The pointer and hints ----

  D.pointerSlot = (w, h, rgba, hx, hy) => {
    const url = w > 0 ? `url(${canvasOf(w, h, rgba).toDataURL('image/png')}) ${hx} ${hy}, default` : 'default';
    document.documentElement.style.setProperty('--game-pointer', url);
    D.pointerUrl = url;
  };
  D.programPointer = (custom) => document.body.classList.toggle('game-pointer', custom);

  const hint = (() => {
    const el = document.createElement('div');
    el.className = 'hint';
    let text = '', timer = 0, mx = 0, my = 0, shownText = '';
    // Below the pointer, kept inside the desktop.
    const place = () => {
      const dr = desktop.getBoundingClientRect();
      const x = (mx - dr.left) / scale, y = (my - dr.top) / scale + 22;
      el.style.left = Math.max(0, Math.min(x, SCREEN_W - el.offsetWidth)) + 'px';
      el.style.top = (y + el.offsetHeight > SCREEN_H ? y - 44 - el.offsetHeight : y) + 'px';
    };
    return {
      el,
      at(x, y) { mx = x; my = y; },
      set(t) {
        if (t === text) return;
        text = t;
        clearTimeout(timer);
        el.style.display = 'none';
        shownText = '';
        if (!t) return;
        timer = setTimeout(() => {
          el.textContent = t;
          shownText = t;
          el.style.display = 'block';
          place();
        }, 600);
      },
      hide() { this.set(''); },
      shown: () => shownText,
    };
  })();

  const POINTERS = ['default', 'pointer', 'wait'];
  D.hover = (id, pointer, text) => {
    const w = windows.get(id);
    if (w) w.canvas.style.cursor = POINTERS[pointer] || 'default';
    hint.set(text);
  };

  // ---- Popup menus ----

  const menu = (() => {
    const el = document.createElement('div');
    el.className = 'popup';
    let number = 0;
    return {
      el,
      show(m, id, x, y, captions) {
        el.replaceChildren();
        number = m;
        if (!m) { el.style.display = 'none'; return; }
        const w = windows.get(id);
        captions.forEach((caption, i) => {
          const item = document.createElement('div');
          item.className = 'item';
          item.textContent = caption;
          item.addEventListener('pointerdown', (e) => e.stopPropagation());
          item.addEventListener('click', (e) => {
            e.stopPropagation();
            el.style.display = 'none';
            number = 0;
            call('druven_menu_chosen', m, i);
          });
          el.append(item);
        });
        const fx = w ? w.look.left + (w.el.classList.contains('borderless') ? 0 : FRAME.left) : 0;
        const fy = w ? w.look.top + (w.el.classList.contains('borderless') ? 0 : FRAME.top) : 0;
        el.style.display = 'block';
        // At the pointer, kept inside the desktop as a desktop keeps a menu on its screen.
        el.style.left = Math.max(0, Math.min(fx + x, SCREEN_W - el.offsetWidth)) + 'px';
        el.style.top = Math.max(0, Math.min(fy + y, SCREEN_H - el.offsetHeight)) + 'px';
      },
      close(tell) {
        if (!number) return;
        number = 0;
        el.style.display = 'none';
        if (tell) call('druven_menu_dismissed');
      },
      open: () => number !== 0,
    };
  })();
  D.popupMenu = (m, id, x, y, captions) => menu.show(m, id, x, y, captions);

  // ---- Boxes ----

  const box = {
    open: false,
    kind: -1,
    text: '',
  };
  const BOX_BUTTONS = [[['OK', 1]], [[T.yes, 1], [T.no, 0]], [['OK', 1]]];
  D.box = (kind, text) => new Promise((resolve) => {
    hint.hide();
    menu.close(false);
    box.open = true;
    box.kind = kind;
    box.text = text;
    clock.pause('box');
    const shade = document.createElement('div');
    shade.className = 'shade';
    const dlg = document.createElement('div');
    dlg.className = 'box' + (kind === 2 ? ' warning' : kind === 1 ? ' question' : '');
    dlg.setAttribute('role', kind === 1 ? 'alertdialog' : 'dialog');
    const title = document.createElement('div');
    title.className = 'title';
    title.textContent = 'DRUVEN2002';
    const body = document.createElement('div');
    body.className = 'text';
    body.textContent = text;
    const row = document.createElement('div');
    row.className = 'buttons';
    const answer = (value) => {
      shade.remove();
      document.removeEventListener('keydown', onKey, true);
      box.open = false;
      box.kind = -1;
      box.text = '';
      clock.resume('box');
      resolve(value);
      if (repaintWanted) setTimeout(repaint, 0);
    };
    const buttons = BOX_BUTTONS[kind].map(([caption, value]) => {
      const b = document.createElement('button');
      b.textContent = caption;
      b.dataset.answer = String(value);
      b.addEventListener('click', () => answer(value));
      row.append(b);
      return b;
    });
    // The keyboard answers as on the desktop: Enter the focused button, Esc "No" (or closes a
    // message), the arrows and Tab move between the buttons.
    const onKey = (e) => {
      const i = buttons.indexOf(document.activeElement);
      if (e.key === 'Escape') answer(kind === 1 ? 0 : 1);
      else if (e.key === 'Enter' || e.key === ' ') answer(Number((buttons[i] || buttons[0]).dataset.answer));
      else if (['ArrowLeft', 'ArrowRight', 'Tab'].includes(e.key)) {
        const step = e.key === 'ArrowLeft' || (e.key === 'Tab' && e.shiftKey) ? -1 : 1;
        buttons[(Math.max(i, 0) + step + buttons.length) % buttons.length].focus();
      } else return;
      e.preventDefault();
      e.stopPropagation();
    };
    document.addEventListener('keydown', onKey, true);
    dlg.append(title, body, row);
    shade.append(dlg);
    shade.addEventListener('pointerdown', (e) => { unlockSound(); if (e.target === shade) e.preventDefault(); });
    desktop.append(shade);
    // Centred on the window it speaks for: the active one, else the main window.
    const over = [...windows.values()].find((w) => w.el.classList.contains('active') && w.look.visible && !w.look.minimized) ||
      [...windows.values()].find((w) => w.name === 'Form1' && w.look.visible && !w.look.minimized);
    const cx = over ? over.look.left + over.look.width / 2 : SCREEN_W / 2;
    const cy = over ? over.look.top + over.look.height / 2 : SCREEN_H / 2;
    const bw = dlg.offsetWidth, bh = dlg.offsetHeight;
    dlg.style.left = Math.round(Math.min(Math.max(cx - bw / 2, 0), SCREEN_W - bw)) + 'px';
    dlg.style.top = Math.round(Math.min(Math.max(cy - bh / 2, 0), SCREEN_H - bh)) + 'px';
    buttons[0].focus();
  });

  // ---- Timers on the page's clock ----
  // Each timer keeps its next due time; the earliest one due is fired first. While the tab is
  // hidden or a box is open, the clock stands: every timer keeps what was left of its interval.

  const clock = (() => {
    const timers = new Map(); // number -> { interval, due, left }
    const reasons = new Set();
    let handle = 0;
    let rate = 1; // game milliseconds a millisecond of the page (1 but for the test hook)
    const now = () => performance.now();
    function schedule() {
      clearTimeout(handle);
      handle = 0;
      if (reasons.size || !timers.size) return;
      let due = Infinity;
      for (const t of timers.values()) due = Math.min(due, t.due);
      handle = setTimeout(tick, Math.max(0, due - now()));
    }
    function tick() {
      handle = 0;
      for (let fired = 0; fired < 64 && !reasons.size; ++fired) {
        const at = now();
        let next = null, id = 0;
        for (const [n, t] of timers) if (t.due <= at && (!next || t.due < next.due)) { next = t; id = n; }
        if (!next) break;
        // A timer that fell behind by more than its interval takes up its beat from now.
        next.due += next.interval / rate;
        if (next.due <= at) next.due = at + next.interval / rate;
        call('druven_timer', id);
      }
      schedule();
    }
    return {
      start(n, interval) {
        const t = { interval, due: now() + interval / rate, left: interval / rate };
        timers.set(n, t);
        schedule();
      },
      stop(n) {
        timers.delete(n);
        schedule();
      },
      pause(reason) {
        if (!reasons.size) for (const t of timers.values()) t.left = Math.max(0, t.due - now());
        reasons.add(reason);
        schedule();
      },
      resume(reason) {
        if (!reasons.delete(reason) || reasons.size) return;
        for (const t of timers.values()) t.due = now() + t.left;
        schedule();
      },
      running: () => !reasons.size,
      clear() { timers.clear(); schedule(); },
      list: () => [...timers.entries()].map(([n, t]) => ({ n, interval: t.interval })),
      setRate(r) {
        const at = now();
        for (const t of timers.values()) {
          t.due = at + ((t.due - at) * rate) / r;
          t.left = (t.left * rate) / r;
        }
        rate = r;
        schedule();
      },
    };
  })();
  D.clock = clock;
  // A timer started while the clock stands waits its whole interval once the clock goes again.
  D.timerStart = (n, interval) => clock.start(n, interval);
  D.timerStop = (n) => clock.stop(n);

  // ---- Music: FluidSynth in the page, the General MIDI soundfont, after the player's first click ----

  let audio = null;
  let synth = null;
  let soundReady = null;
  const music = {
    bytes: null, // the open file
    wanted: false, // the game has asked it to play
    fresh: true, // it starts from the beginning when played
    queue: Promise.resolve(),
    sounding: false,
    error: '',
  };
  const loadScript = (src) => new Promise((resolve, reject) => {
    const s = document.createElement('script');
    s.src = src;
    s.onload = resolve;
    s.onerror = () => reject(new Error(src + ' did not load'));
    document.head.append(s);
  });
  function unlockSound() {
    if (soundReady) return;
    // Browsers let a page sound only after the player's gesture: the audio context is made here.
    try {
      audio = new AudioContext();
    } catch (e) {
      music.error = String(e);
      soundReady = Promise.resolve();
      return;
    }
    audio.resume();
    soundReady = (async () => {
      try {
        await loadScript('synth/libfluidsynth.js');
        await loadScript('synth/js-synthesizer.min.js');
        await JSSynth.waitForReady();
        JSSynth.disableLogging();
        const sf = await fetch('TimGM6mb.sf2');
        if (!sf.ok) throw new Error('the soundfont did not load');
        const s = new JSSynth.Synthesizer();
        // The desktop's level: the same gain, and a ceiling a little under full scale that holds
        // the loudest chords down instead of letting them clip.
        s.init(audio.sampleRate, { initialGain: 1.37 });
        const node = s.createAudioNode(audio, 4096);
        const ceiling = audio.createDynamicsCompressor();
        ceiling.threshold.value = -3.1;
        ceiling.knee.value = 0;
        ceiling.ratio.value = 20;
        ceiling.attack.value = 0.001;
        ceiling.release.value = 0.1;
        node.connect(ceiling);
        ceiling.connect(audio.destination);
        await s.loadSFont(await sf.arrayBuffer());
        synth = s;
        apply();
      } catch (e) {
        // Without sound the game goes on silent.
        music.error = String(e);
      }
    })();
  }
  function apply() {
    music.queue = music.queue.then(async () => {
      if (!synth) return;
      if (music.wanted && music.bytes) {
        if (music.fresh || !synth.isPlayerPlaying()) {
          if (music.fresh) {
            await synth.resetPlayer();
            await synth.addSMFDataToPlayer(music.bytes.slice().buffer);
            music.fresh = false;
          }
          await synth.playPlayer();
        }
      } else {
        synth.stopPlayer();
        synth.midiAllNotesOff();
        if (music.fresh) await synth.resetPlayer();
      }
      music.sounding = synth.isPlayerPlaying();
    }).catch((e) => { music.error = String(e); });
  }
  D.music = {
    open(bytes) { music.bytes = bytes; music.fresh = true; music.wanted = false; apply(); },
    close() { music.bytes = null; music.fresh = true; music.wanted = false; apply(); },
    play() { music.wanted = true; apply(); },
    stop() { music.wanted = false; apply(); },
    rewind() { music.wanted = false; music.fresh = true; apply(); },
    status: async () => {
      await music.queue;
      return {
        unlocked: !!audio,
        ready: !!synth,
        context: audio ? audio.state : 'none',
        sounding: !!(synth && synth.isPlayerPlaying()),
        wanted: music.wanted,
        error: music.error,
      };
    },
  };

  // ---- The saved game in the browser's store ----
  // Each file is one record, replaced whole in one transaction: a write that fails or is cut off
  // leaves the previous record as it was. Writes are done in the order the game made them.

  const store = (() => {
    let db = null;
    let chain = Promise.resolve();
    let pending = 0;
    const open = () => new Promise((resolve) => {
      if (!('indexedDB' in window)) return resolve(null);
      let req;
      try {
        req = indexedDB.open('druven2002', 1);
      } catch (e) {
        return resolve(null);
      }
      req.onupgradeneeded = () => req.result.createObjectStore('files');
      req.onsuccess = () => resolve(req.result);
      req.onerror = () => resolve(null);
      req.onblocked = () => resolve(null);
    });
    const keyOf = (name) => name.toLowerCase();
    // Only plain file names are taken back from the store.
    const plain = (name) => typeof name === 'string' && /^[a-z0-9_][a-z0-9_.-]{0,63}$/.test(name);
    const run = (mode, work) => new Promise((resolve) => {
      if (!db) return resolve(undefined);
      let result;
      try {
        const tx = db.transaction('files', mode);
        const req = work(tx.objectStore('files'));
        if (req) req.onsuccess = () => { result = req.result; };
        tx.oncomplete = () => resolve(result);
        tx.onerror = tx.onabort = () => resolve(undefined);
      } catch (e) {
        resolve(undefined);
      }
    });
    const queued = (work) => {
      ++pending;
      chain = chain.then(work).finally(() => --pending);
      return chain;
    };
    return {
      async load() {
        db = await open();
        if (!db) return [];
        const keys = (await run('readonly', (s) => s.getAllKeys())) || [];
        const out = [];
        for (const k of keys) {
          if (!plain(k)) continue;
          const v = await run('readonly', (s) => s.get(k));
          if (v instanceof Uint8Array) out.push([k, v]);
          else if (v instanceof ArrayBuffer) out.push([k, new Uint8Array(v)]);
        }
        return out;
      },
      keep(name, bytes) { if (plain(keyOf(name))) queued(() => run('readwrite', (s) => s.put(bytes, keyOf(name)))); },
      forget(name) { if (plain(keyOf(name))) queued(() => run('readwrite', (s) => s.delete(keyOf(name)))); },
      idle: () => chain.then(() => pending === 0),
      pending: () => pending,
    };
  })();
  D.store = store;

  // ---- The end ----

  D.isEnded = false;
  D.ended = () => {
    D.isEnded = true;
    clock.clear();
    hint.hide();
    menu.close(false);
    for (const w of windows.values()) w.el.style.display = 'none';
    if (synth) { synth.stopPlayer(); synth.midiAllNotesOff(); }
    document.getElementById('ended').hidden = false;
  };

  // ---- Keys: typed into the game's window that has the focus ----

  document.addEventListener('keydown', (e) => {
    if (!started || box.open || e.ctrlKey || e.metaKey || e.altKey) return;
    unlockSound();
    if (e.key === 'Escape') {
      if (menu.open()) { menu.close(true); e.preventDefault(); return; }
      call('druven_key', 27);
    } else if (e.key.length === 1 || (e.key.length === 2 && e.key.codePointAt(0) > 0xffff)) {
      call('druven_key', e.key.codePointAt(0));
    } else {
      return;
    }
    e.preventDefault();
  });

  // ---- Start ----

  D.start = async () => {
    desktop = document.getElementById('desktop');
    document.documentElement.lang = language;
    document.getElementById('loading').textContent = T.loading;
    document.querySelector('#ended p').textContent = T.ended;
    document.querySelector('#ended button').textContent = T.again;
    // The switch to the other language: the choice is kept for the next visit, and the game
    // starts again in it (a saved game stays in the browser's store).
    const other = language === 'ru' ? 'en' : 'ru';
    const sw = document.getElementById('language');
    sw.textContent = T.other;
    sw.title = T.otherTitle;
    sw.lang = other;
    sw.href = '?lang=' + other;
    sw.addEventListener('click', () => { try { localStorage.setItem('druven.lang', other); } catch (e) { /* private mode */ } });
    desktop.append(hint.el, menu.el);
    desktop.addEventListener('pointerdown', (e) => {
      unlockSound();
      if (e.target === desktop) menu.close(true);
    });
    fit();
    window.addEventListener('resize', fit);
    // Browsers slow a hidden tab's timers down at will: the game's clocks stop instead, and go on
    // where they were when the tab is shown again.
    // The music rests with them: a hidden game sounds nothing.
    document.addEventListener('visibilitychange', () => {
      if (document.hidden) {
        clock.pause('hidden');
        if (audio) audio.suspend();
      } else {
        clock.resume('hidden');
        if (audio) audio.resume();
      }
    });
    if (document.hidden) clock.pause('hidden');
    const faces = [];
    for (const face of ['DejaVu Sans', 'DejaVu Sans Mono'])
      for (const style of ['', 'bold ', 'italic ', 'italic bold ']) faces.push(`${style}12px "${face}"`);
    const [saved] = await Promise.all([store.load(), Promise.all(faces.map((f) => document.fonts.load(f)))]);
    try {
      await loadScript('druven-web.js');
    } catch (e) {
      document.getElementById('loading').textContent = T.failed;
      throw e;
    }
    const game = {
      preRun: [() => {
        game.FS.mkdir('/save');
        for (const [name, bytes] of saved) game.FS.writeFile('/save/' + name, bytes);
      }],
      onRuntimeInitialized: () => {
        started = true;
        const loading = document.getElementById('loading');
        if (loading) loading.remove();
      },
      arguments: ['--language', language],
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
    };
    Module = game;
    try {
      await DruvenGame(game);
    } catch (e) {
      const loading = document.getElementById('loading');
      if (loading) loading.textContent = T.failed;
      throw e;
    }
  };

  // ---- The test hook: what the game shows, for the browser test ----

  D.test = {
    started: () => started,
    state() {
      if (!started) return null;
      if (box.open || D.isEnded) return D.test.last || null;
      D.test.last = JSON.parse(Module.UTF8ToString(Module._druven_state()));
      return D.test.last;
    },
    box: () => (box.open ? { kind: ['message', 'confirm', 'error'][box.kind], text: box.text } : null),
    hint: () => hint.shown(),
    menu: () => (menu.open() ? [...menu.el.children].map((c) => c.textContent) : null),
    music: () => D.music.status(),
    storeIdle: () => store.idle(),
    timers: () => clock.list(),
    clockRunning: () => clock.running(),
    // For the browser test only: the game's clocks run so many times faster than the page's.
    clockRate: (r) => clock.setRate(r > 0 ? r : 1),
    // Where a component of a window lies on the screen (CSS pixels of the page), for a real click.
    pointOf(form, name, dx, dy) {
      const st = D.test.state();
      const f = st && st.windows[form];
      const c = f && f.components[name];
      const w = f && windows.get(f.id);
      if (!w) return null;
      const r = w.canvas.getBoundingClientRect();
      const x = c ? c.left + (dx === undefined ? c.width / 2 : dx) : dx;
      const y = c ? c.top + (dy === undefined ? c.height / 2 : dy) : dy;
      return { x: r.left + ((x + 0.5) * r.width) / w.width, y: r.top + ((y + 0.5) * r.height) / w.height };
    },
    menuPaintedAt: () => menuPaintedAt,
    paintTimes: () => paintTimes.slice(),
    scale: () => scale,
    pointer: () => (document.body.classList.contains('game-pointer') ? D.pointerUrl : ''),
  };

  return D;
})();

window.addEventListener('DOMContentLoaded', () => Druven.start());
