// SPDX-License-Identifier: GPL-3.0-or-later
// The site's server: it answers on 127.0.0.1 only, serves the site's files with their types, and
// nothing outside the site folder, however the path is written.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import { serve } from '../../tools/web/serve.mjs';

const get = (port, rawPath, method = 'GET') => new Promise((resolve, reject) => {
  const req = http.request({ host: '127.0.0.1', port, path: rawPath, method }, (res) => {
    let body = '';
    res.on('data', (d) => { body += d; });
    res.on('end', () => resolve({ status: res.statusCode, type: res.headers['content-type'], body }));
  });
  req.on('error', reject);
  req.end();
});

test('the site is served, and only the site', async () => {
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'druven-serve-'));
  const site = path.join(top, 'site');
  fs.mkdirSync(path.join(site, 'fonts'), { recursive: true });
  fs.writeFileSync(path.join(site, 'index.html'), '<p>page</p>');
  fs.writeFileSync(path.join(site, 'druven-web.wasm'), 'wasm');
  fs.writeFileSync(path.join(top, 'secret.txt'), 'secret');
  fs.writeFileSync(path.join(top, 'site-other.txt'), 'beside');
  const server = await serve(site, 0);
  const { address, port } = server.address();
  try {
    assert.equal(address, '127.0.0.1');
    const cases = [
      ['/', 200, 'text/html; charset=utf-8', '<p>page</p>'],
      ['/druven-web.wasm', 200, 'application/wasm', 'wasm'],
      ['/fonts', 404],
      ['/missing.js', 404],
      ['/../secret.txt', 404],
      ['/%2e%2e/secret.txt', 404],
      ['/fonts/..%2f..%2fsecret.txt', 404],
      ['/..%5csecret.txt', 404],
      ['/../site-other.txt', 404],
      ['/%00', 404],
    ];
    for (const [p, status, type, body] of cases) {
      const r = await get(port, p);
      assert.equal(r.status, status, p);
      if (type) assert.equal(r.type, type, p);
      if (body) assert.equal(r.body, body, p);
      assert.ok(!r.body.includes('secret') && !r.body.includes('beside'), p);
    }
    assert.equal((await get(port, '/', 'POST')).status, 405);
  } finally {
    server.close();
    fs.rmSync(top, { recursive: true, force: true });
  }
});
