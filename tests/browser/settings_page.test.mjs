// SPDX-License-Identifier: Apache-2.0
// The settings page in a real browser: the simulated camera serves it, headless Chromium drives
// it with real input events, and every claim is checked back through the HTTP API.
//
// Environment: LUXTUNE_SIM (the luxtune-sim binary), CHROMIUM (default /usr/bin/chromium),
// BROWSER_ARTIFACTS (screenshots, default build/browser-artifacts), UPDATE_SCREENSHOT=1 (also
// rewrite docs/settings-page.png and docs/settings-page-phone.png).
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import crypto from 'node:crypto';
import { createRequire } from 'node:module';
import puppeteer from 'puppeteer-core';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const SIM = path.resolve(repo, process.env.LUXTUNE_SIM || 'build/tools/luxtune-sim');
const CHROMIUM = process.env.CHROMIUM || '/usr/bin/chromium';
const ARTIFACTS = path.resolve(repo, process.env.BROWSER_ARTIFACTS || 'build/browser-artifacts');
const UPDATE_SCREENSHOT = process.env.UPDATE_SCREENSHOT === '1';
const DOCS_PICTURE = path.join(repo, 'docs', 'settings-page.png');
const DOCS_PHONE_PICTURE = path.join(repo, 'docs', 'settings-page-phone.png');
const AXE_SOURCE = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');
// A phone held upright; touch input, as a finger gives it.
const PHONE = { width: 375, height: 812, deviceScaleFactor: 1, isMobile: true, hasTouch: true };

// A slow CI machine: waits are long, and only ever end early.
const WAIT = 30_000;
const VARIANT_TIMEOUT = 300_000;

// Starts `luxtune-sim serve` on a free port in a fresh root; its "serving" line names the URL.
async function startServer(device, serveOptions = []) {
  // A temporary working root (the program removes it when it ends): the device chooser may
  // then switch variants, which a persistent root refuses.
  const child = spawn(SIM, ['--device', device, '--lib-output', 'null',
    'serve', '--listen', '127.0.0.1:0', ...serveOptions], { stdio: ['ignore', 'pipe', 'pipe'] });
  const server = { child, stderr: '', exited: null };
  child.stderr.on('data', (chunk) => { server.stderr = (server.stderr + chunk).slice(-8000); });
  const exited = new Promise((resolve) => child.once('exit', (code, signal) => {
    server.exited = { code, signal };
    resolve();
  }));
  server.stop = async () => {
    if (!server.exited) {
      child.kill('SIGTERM');
      const late = setTimeout(() => child.kill('SIGKILL'), 10_000);
      await exited;
      clearTimeout(late);
    }
  };
  process.once('exit', () => { if (!server.exited) child.kill('SIGKILL'); });

  const lines = readline.createInterface({ input: child.stdout });
  try {
    server.url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error('no "serving" line within 60 s')), 60_000);
      child.once('error', reject);
      exited.then(() => reject(new Error(`luxtune-sim ended before serving: ${JSON.stringify(server.exited)}`)));
      // `--device` has its own line (the variant's description) before the server's.
      lines.on('line', (line) => {
        const match = /^serving (http:\/\/127\.0\.0\.1:\d+\/)$/.exec(line);
        if (match) {
          clearTimeout(timer);
          resolve(match[1]);
        }
      });
    });
  } catch (error) {
    await server.stop();
    throw new Error(`${error.message}\n${server.stderr}`);
  }
  return server;
}

async function call(server, method, route, body) {
  const response = await fetch(new URL(route, server.url), {
    method,
    headers: body === undefined ? {} : { 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
    signal: AbortSignal.timeout(WAIT),
  });
  const data = await response.json();
  assert.ok(response.ok, `${method} ${route} answered ${response.status}: ${JSON.stringify(data)}`);
  return data;
}

// The style document read independently of the page: tabs, and the settings a person sees.
function expectedTabs(page, styleText) {
  return page.evaluate((text) => {
    const doc = new DOMParser().parseFromString(text, 'application/xml');
    const settingsOf = (node, out) => {
      for (const child of node.children) {
        if (child.hasAttribute('id')) out.push(child);
        else settingsOf(child, out);
      }
      return out;
    };
    return Array.from(doc.documentElement.children, (tab) => ({
      key: tab.getAttribute('key') || '',
      settings: settingsOf(tab, [])
        .filter((s) => s.getAttribute('type') !== 'hidden')
        .map((s) => {
          const kind = s.getAttribute('type');
          const setting = { id: s.getAttribute('id'), kind, label: s.getAttribute('label') || s.getAttribute('name') };
          if (kind === 'range') Object.assign(setting, { min: s.getAttribute('min'), max: s.getAttribute('max') });
          if (kind === 'list') {
            setting.options = Array.from(s.children).filter((o) => o.localName === 'Option').map((o) => o.getAttribute('index'));
          }
          return setting;
        }),
    }));
  }, styleText);
}

// What the page shows: tab buttons in order, and each panel's controls.
function shownTabs(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll('#tabs [data-tab]'), (button) => {
    const panel = document.getElementById(button.getAttribute('aria-controls'));
    return {
      key: button.dataset.tab,
      settings: Array.from(panel.querySelectorAll('#settings [data-key]'), (control) => {
        const kind = control.tagName === 'SELECT' ? 'list' : control.type === 'range' ? 'range' : control.type;
        const label = document.querySelector(`label[for="${control.id}"]`);
        const setting = { id: control.dataset.key, kind, label: label ? label.textContent : null };
        if (kind === 'range') Object.assign(setting, { min: control.getAttribute('min'), max: control.getAttribute('max') });
        if (kind === 'list') {
          setting.options = Array.from(control.options).filter((o) => !o.dataset.extra).map((o) => o.value);
        }
        return setting;
      }),
    };
  }));
}

const control = (id) => `[data-key="${id}"]`;
const valueOf = (page, id) => page.$eval(control(id), (c) => c.value);

// What a control shows for a held value: a slider cannot go past its ends.
function shownFor(setting, value) {
  if (setting.kind !== 'range') return String(value);
  return String(Math.min(Number(setting.max), Math.max(Number(setting.min), value)));
}

async function heldValues(server) {
  const answer = await call(server, 'GET', '/api/channels/1/values');
  return { scheme: answer.scheme, values: new Map(answer.keys.filter((k) => k.ok).map((k) => [String(k.key), k.value])) };
}

// Polls a check of the camera until it holds; gives up after WAIT.
async function waitFor(check, what) {
  const end = Date.now() + WAIT;
  while (!(await check())) {
    if (Date.now() > end) throw new Error(`not within ${WAIT / 1000} s: ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function waitForControl(page, id, expected) {
  await page.waitForFunction((selector, want) => {
    const c = document.querySelector(selector);
    return c && c.value === want;
  }, { timeout: WAIT }, control(id), String(expected));
}

// The status line settles on the change's outcome (not "Applying …").
async function waitForOutcome(page, id, value) {
  await page.waitForFunction((want) => {
    const line = document.querySelector('#status-line');
    return line.dataset.kind !== 'busy' && line.textContent.includes(want);
  }, { timeout: WAIT }, `(${id}) = ${value}`);
  return page.$eval('#status-line', (line) => ({ kind: line.dataset.kind, text: line.textContent }));
}

// The page has nothing waiting: no change queued or on the wire, the status line settled.
async function waitIdle(page) {
  await page.waitForFunction(() => !document.querySelector('#settings .pending')
    && document.querySelector('#status-line').dataset.kind !== 'busy', { timeout: WAIT });
}

// A click on the element's middle, the element first brought to the middle of the screen: a
// control at the top edge would sit under the header, which stays in sight.
async function press(page, selector) {
  await page.$eval(selector, (e) => e.scrollIntoView({ block: 'center' }));
  await page.click(selector);
}

// Clicks a button and answers the status line it settles on, once it names `word`.
async function clickFor(page, selector, word) {
  await page.evaluate(() => { document.querySelector('#status-line').textContent = ''; });
  await press(page, selector);
  const settled = await page.waitForFunction((want) => {
    const line = document.querySelector('#status-line');
    return line.dataset.kind !== 'busy' && line.textContent.includes(want)
      && { kind: line.dataset.kind, text: line.textContent };
  }, { timeout: WAIT }, word);
  return settled.jsonValue();
}

// The unsaved marker as the page shows it: its state, text and the schemes it names.
function marker(page) {
  return page.$eval('#unsaved', (m) => ({
    state: m.dataset.state, text: m.textContent,
    schemes: m.dataset.schemes ? m.dataset.schemes.split(' ').map(Number) : [],
  }));
}

// Waits until the marker names (or no longer names) the scheme as unsaved.
async function waitForUnsaved(page, scheme, unsaved) {
  await page.waitForFunction((n, want) => {
    const m = document.querySelector('#unsaved');
    const named = (m.dataset.schemes || '').split(' ').filter(Boolean).map(Number).includes(n);
    return named === want;
  }, { timeout: WAIT }, scheme, unsaved);
  return marker(page);
}

// Every control under `scope` a finger must reach, brought into view in turn: inside the
// screen's width, at least 44 px each way (a checkbox together with its label), enabled, and what
// a tap on its middle hits. Answers how many there were and what fell short.
function touchProblems(page, scope) {
  return page.evaluate((scopeSelector, screenWidth) => {
    const problems = [];
    const targets = Array.from(document.querySelectorAll(`${scopeSelector} :is(button, select, input, summary, textarea)`))
      .filter((t) => t.getClientRects().length > 0);
    for (const target of targets) {
      target.scrollIntoView({ block: 'center', inline: 'center' });
      const text = (target.getAttribute('aria-label') || target.textContent || '').trim().slice(0, 40);
      const name = target.id ? `#${target.id}` : `${target.tagName.toLowerCase()} "${text}"`;
      const label = target.type === 'checkbox' ? document.querySelector(`label[for="${target.id}"]`) : null;
      const own = target.getBoundingClientRect();
      const box = label ? label.closest('.field').getBoundingClientRect() : own;
      if (own.left < -0.5 || own.right > screenWidth + 0.5) {
        problems.push(`${name} lies outside the screen (${Math.round(own.left)}..${Math.round(own.right)} px)`);
      }
      if (box.width < 44 || box.height < 44) problems.push(`${name} is ${Math.round(box.width)}×${Math.round(box.height)} px`);
      const hit = document.elementFromPoint(own.left + own.width / 2, own.top + own.height / 2);
      if (!hit || !(target.contains(hit) || (label && label.contains(hit)))) {
        problems.push(`${name}: a tap on its middle hits ${hit ? `${hit.tagName}${hit.id ? `#${hit.id}` : ''}` : 'nothing'}`);
      }
      if (target.disabled) problems.push(`${name} is disabled`);
    }
    return { count: targets.length, problems };
  }, scope, PHONE.width);
}

// axe-core's rules on the page as it stands; answers the serious and critical violations.
async function accessibilityViolations(page) {
  await page.evaluate(AXE_SOURCE);
  const found = await page.evaluate(async () => {
    const result = await window.axe.run(document, { resultTypes: ['violations'] });
    return result.violations.map((v) => ({ id: v.id, impact: v.impact, help: v.help,
      nodes: v.nodes.slice(0, 5).map((n) => n.target.join(' ')) }));
  });
  return found.filter((v) => v.impact === 'serious' || v.impact === 'critical');
}

async function openAllPanels(page) {
  await page.$$eval('details', (all) => all.forEach((d) => { d.open = true; }));
  await page.waitForFunction(() => document.querySelectorAll('#schedule-windows tbody tr').length > 0
    && document.querySelector('#export-text').textContent.startsWith('(')
    && document.querySelectorAll('#ranges-table tbody tr').length > 0
    && document.querySelector('#diff-view').childElementCount > 0
    && document.querySelector('#faults-state').childElementCount > 0, { timeout: WAIT });
}

// A change the page made must reach the ISP as a set of the key's command with the new value,
// show in the trace panel and in "this change caused", and be what the current scheme holds.
async function assertApplied(server, page, key, value, traceFrom) {
  const trace = await call(server, 'GET', `/api/trace?since=${traceFrom}&videoSince=0`);
  const sets = trace.calls.filter((c) => c.cmd === key.command && c.option === 'set');
  assert.ok(sets.some((c) => c.value === value),
    `no ISP set of cmd ${key.command} with ${value} for key ${key.id}: ${JSON.stringify(sets)}`);
  const held = await call(server, 'GET', `/api/channels/1/values?keys=${key.id}`);
  assert.equal(held.keys[0].value, value);
  const row = `li[data-cmd="${key.command}"][data-option="set"][data-value="${value}"]`;
  assert.ok(await page.$(`#caused ${row}`), `"this change caused" lists the set of cmd ${key.command}`);
  await page.waitForSelector(`#trace ${row}`, { timeout: WAIT });
}

// A server and a browser with the page loaded; closeSession undoes whatever part of it was made.
async function openSession(device, session) {
  session.pageErrors = [];
  session.server = await startServer(device);
  session.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'luxtune-chromium-'));
  session.browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true, // the new headless mode (--headless=new)
    userDataDir: session.profile,
    protocolTimeout: 120_000,
    args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  session.page = await loadPage(session, { width: 1366, height: 900 });
}

// Another tab of the session's browser with the page loaded in the given viewport.
async function loadPage(session, viewport) {
  const page = await session.browser.newPage();
  page.setDefaultTimeout(WAIT);
  page.on('console', (message) => {
    if (message.type() === 'error') session.pageErrors.push(`console: ${message.text()} (${message.location().url || 'page'})`);
  });
  page.on('pageerror', (error) => session.pageErrors.push(`uncaught: ${error.message}`));
  await page.setViewport(viewport);
  await page.goto(session.server.url, { waitUntil: 'load', timeout: 60_000 });
  await page.waitForSelector('#settings[data-loaded="1"]', { timeout: 60_000 });
  return page;
}

async function closeSession(session, picture) {
  try {
    if (session.page && picture) {
      fs.mkdirSync(ARTIFACTS, { recursive: true });
      // From the top, so the sticky header sits where it belongs in the long picture.
      await session.page.evaluate(() => window.scrollTo(0, 0));
      await session.page.screenshot({ path: path.join(ARTIFACTS, picture), fullPage: true });
    }
  } finally {
    if (session.browser) await session.browser.close();
    if (session.profile) fs.rmSync(session.profile, { recursive: true, force: true });
    if (session.server) await session.server.stop();
  }
}

for (const device of ['bullet', 'dome']) {
  describe(`settings page on the ${device}`, { timeout: VARIANT_TIMEOUT }, () => {
    const session = {};
    let server = null;
    let page = null;
    let style = null;     // the tabs as the style document has them
    let keys = null;      // key id -> the key's facts (ISP command, menu, ISP limits)

    // Settings the ISP lists take a set of their own command, so the trace shows them.
    const drivesIsp = (s) => keys.get(s.id)?.isp?.listed && keys.get(s.id).command > 0;
    const noPageErrors = () => assert.deepEqual(session.pageErrors, [], 'console errors or uncaught exceptions');
    const openTabOf = async (id) => {
      const tab = style.find((t) => t.settings.some((s) => s.id === id));
      await page.click(`#tabs [data-tab="${tab.key}"]`);
      await page.waitForSelector(`${control(id)}`, { visible: true, timeout: WAIT });
    };

    before(async () => {
      await openSession(device, session);
      ({ server, page } = session);
      const answer = await call(server, 'GET', '/api/channels/1/style');
      style = await expectedTabs(page, answer.text);
      const list = await call(server, 'GET', '/api/channels/1/keys');
      keys = new Map(list.keys.map((k) => [String(k.id), k]));
    });

    after(() => closeSession(session, `settings-${device}.png`));

    test('tabs and controls follow the dynamic style, filled with the current scheme', async () => {
      assert.ok(style.length > 0, 'the style document has tabs');
      assert.deepEqual(await shownTabs(page), style);

      const held = await heldValues(server);
      assert.equal(await page.$eval('#scheme', (s) => s.value), String(held.scheme));
      const shown = await page.$$eval('#settings [data-key]', (all) => all.map((c) => [c.dataset.key, c.value]));
      const settings = new Map(style.flatMap((t) => t.settings).map((s) => [s.id, s]));
      for (const [id, value] of shown) {
        assert.ok(held.values.has(id), `key ${id} has a value in the current scheme`);
        assert.equal(value, shownFor(settings.get(id), held.values.get(id)), `control of key ${id}`);
      }
      noPageErrors();
    });

    test('a menu pick and a keyboard slider move reach the ISP and the current scheme', async () => {
      const settings = style.flatMap((t) => t.settings);
      const held = (await heldValues(server)).values;

      // A menu entry the ISP accepts, other than the one held.
      const menu = settings.find((s) => s.kind === 'list' && drivesIsp(s) && s.options.length > 1);
      assert.ok(menu, 'the style has a menu that drives the ISP');
      const items = keys.get(menu.id).isp.items || [];
      const pick = menu.options.find((o) => o !== String(held.get(menu.id)) && (items.length === 0 || items.includes(Number(o))));
      let from = (await call(server, 'GET', '/api/trace?since=0')).next;
      await openTabOf(menu.id);
      await page.select(control(menu.id), pick);
      const menuOutcome = await waitForOutcome(page, menu.id, pick);
      assert.equal(menuOutcome.kind, 'ok', menuOutcome.text);
      await assertApplied(server, page, keys.get(menu.id), Number(pick), from);

      // A slider moved one step with the keyboard fires real input and change events.
      const slider = settings.find((s) => s.kind === 'range' && drivesIsp(s) && Number(s.max) > Number(s.min));
      assert.ok(slider, 'the style has a slider that drives the ISP');
      from = (await call(server, 'GET', '/api/trace?since=0')).next;
      await openTabOf(slider.id);
      const before = Number(await valueOf(page, slider.id));
      await page.focus(control(slider.id));
      const up = before < Number(slider.max);
      await page.keyboard.press(up ? 'ArrowRight' : 'ArrowLeft');
      const moved = before + (up ? 1 : -1);
      assert.equal(Number(await valueOf(page, slider.id)), moved);
      const sliderOutcome = await waitForOutcome(page, slider.id, moved);
      assert.equal(sliderOutcome.kind, 'ok', sliderOutcome.text);
      await assertApplied(server, page, keys.get(slider.id), moved, from);
      // The number beside the slider follows it.
      const beside = await page.$eval(control(slider.id), (c) => c.closest('.setting').querySelector('output').textContent);
      assert.match(beside, new RegExp(`^${moved}\\b`));

      if (UPDATE_SCREENSHOT && device === 'bullet') {
        await page.evaluate(() => window.scrollTo(0, 0));
        await page.screenshot({ path: DOCS_PICTURE });
      }
      noPageErrors();
    });

    test('switching scheme in the header shows that scheme\'s values', async () => {
      const slider = style.flatMap((t) => t.settings).find((s) => s.kind === 'range' && drivesIsp(s) && Number(s.max) - Number(s.min) >= 2);
      const min = Number(slider.min);
      const span = Number(slider.max) - min + 1;
      const inZero = (await heldValues(server)).values.get(slider.id);
      const inOne = min + ((Number(inZero) - min + 1 + Math.floor(span / 2)) % span);
      assert.notEqual(inOne, inZero);

      // Scheme 1 gets its own value behind the page's back; the page still shows scheme 0.
      await call(server, 'POST', '/api/channels/1/scheme', { scheme: 1 });
      await call(server, 'POST', '/api/channels/1/text', { text: `(${slider.id},${inOne})` });
      await call(server, 'POST', '/api/channels/1/scheme', { scheme: 0 });
      await openTabOf(slider.id);
      await waitForControl(page, slider.id, inZero);
      await page.waitForFunction(() => document.querySelector('#scheme').value === '0', { timeout: WAIT });

      await page.select('#scheme', '1');
      await waitForControl(page, slider.id, inOne);
      const held = await heldValues(server);
      assert.equal(held.scheme, 1, 'the page switched the camera to scheme 1');
      const settings = new Map(style.flatMap((t) => t.settings).map((s) => [s.id, s]));
      await page.waitForFunction(() => !document.querySelector('#status-line').textContent.includes('…'), { timeout: WAIT });
      for (const [id, value] of await page.$$eval('#settings [data-key]', (all) => all.map((c) => [c.dataset.key, c.value]))) {
        assert.equal(value, shownFor(settings.get(id), held.values.get(id)), `control of key ${id} in scheme 1`);
      }

      await page.select('#scheme', '0');
      await waitForControl(page, slider.id, inZero);
      assert.equal((await heldValues(server)).scheme, 0);
      noPageErrors();
    });

    test('a change the ISP refuses is reported and the control shows what the camera holds', async () => {
      const slider = style.flatMap((t) => t.settings).find((s) => s.kind === 'range' && drivesIsp(s));
      const key = keys.get(slider.id);
      await call(server, 'POST', '/api/faults', { isp: { cmd: key.command, option: -1, status: -5 } });
      try {
        await openTabOf(slider.id);
        const before = Number(await valueOf(page, slider.id));
        await page.focus(control(slider.id));
        const up = before < Number(slider.max);
        await page.keyboard.press(up ? 'ArrowRight' : 'ArrowLeft');
        const outcome = await waitForOutcome(page, slider.id, before + (up ? 1 : -1));
        assert.equal(outcome.kind, 'error');
        assert.match(outcome.text, /refused/);
        const held = (await heldValues(server)).values.get(slider.id);
        await waitForControl(page, slider.id, shownFor(slider, held));
      } finally {
        await call(server, 'POST', '/api/faults', { clear: true });
      }
      noPageErrors();
    });

    test('five fast arrow presses move the camera and the page by five; a drag ends where it was let go', async () => {
      const slider = style.flatMap((t) => t.settings).find((s) => s.kind === 'range' && drivesIsp(s) && Number(s.max) - Number(s.min) >= 20);
      assert.ok(slider, 'the style has a slider with room for five steps');
      await openTabOf(slider.id);
      await waitIdle(page);
      const before = Number(await valueOf(page, slider.id));
      const up = before + 5 <= Number(slider.max);
      const target = before + (up ? 5 : -5);
      await page.focus(control(slider.id));
      // No pause between presses: the first change is still on the wire when the others come.
      for (let i = 0; i < 5; i += 1) await page.keyboard.press(up ? 'ArrowRight' : 'ArrowLeft');
      await waitIdle(page);
      await waitForControl(page, slider.id, target);
      assert.equal((await heldValues(server)).values.get(slider.id), target, 'the camera holds all five steps');

      // Two presses, then at once a drag across the slider: the drag's end is what stays.
      await page.$eval(control(slider.id), (c) => c.scrollIntoView({ block: 'center' }));
      const box = await (await page.$(control(slider.id))).boundingBox();
      const y = box.y + box.height / 2;
      await page.keyboard.press('ArrowLeft');
      await page.keyboard.press('ArrowLeft');
      await page.mouse.move(box.x + box.width * 0.2, y);
      await page.mouse.down();
      await page.mouse.move(box.x + box.width * 0.65, y, { steps: 12 });
      await page.mouse.up();
      const chosen = await valueOf(page, slider.id);
      await waitIdle(page);
      await new Promise((resolve) => setTimeout(resolve, 1500)); // room for a stale answer to land
      assert.equal(await valueOf(page, slider.id), chosen, 'the page still shows where the drag ended');
      assert.equal(String((await heldValues(server)).values.get(slider.id)), chosen, 'the camera holds it');
      noPageErrors();
    });

    test('the unsaved marker follows a change; Save clears it, Revert goes back to the file', async () => {
      const slider = style.flatMap((t) => t.settings).find((s) => s.kind === 'range' && drivesIsp(s) && Number(s.max) > Number(s.min));
      const unsavedOnCamera = async () => (await call(server, 'GET', '/api/channels/1/schemes')).unsaved;
      const scheme = (await heldValues(server)).scheme;
      const saved = await clickFor(page, '#flush', 'saved');
      assert.equal(saved.kind, 'ok', saved.text);
      assert.ok(!(await unsavedOnCamera()).includes(scheme));
      assert.ok(!(await waitForUnsaved(page, scheme, false)).text.includes(`Scheme ${scheme} has unsaved`));

      const step = async () => {
        await openTabOf(slider.id);
        const before = Number(await valueOf(page, slider.id));
        await page.focus(control(slider.id));
        await page.keyboard.press(before < Number(slider.max) ? 'ArrowRight' : 'ArrowLeft');
        await waitIdle(page);
        return before;
      };
      const kept = await step();
      const shown = await waitForUnsaved(page, scheme, true);
      assert.equal(shown.state, 'unsaved');
      assert.match(shown.text, new RegExp(`Scheme ${scheme} has unsaved changes`));
      assert.deepEqual((await unsavedOnCamera()).includes(scheme), true);
      assert.match(await page.$eval('#scheme', (s) => s.selectedOptions[0].textContent), /unsaved/);

      const again = await clickFor(page, '#flush', 'saved');
      assert.equal(again.kind, 'ok', again.text);
      await waitForUnsaved(page, scheme, false);
      assert.ok(!(await unsavedOnCamera()).includes(scheme));
      const savedValue = (await heldValues(server)).values.get(slider.id);
      assert.notEqual(savedValue, kept);

      await step();
      await waitForUnsaved(page, scheme, true);
      const reverted = await clickFor(page, '#reload', 'Revert');
      assert.equal(reverted.kind, 'ok', reverted.text);
      await waitForUnsaved(page, scheme, false);
      assert.equal((await heldValues(server)).values.get(slider.id), savedValue, 'the file\'s value is back');
      await waitForControl(page, slider.id, shownFor(slider, savedValue));
      noPageErrors();
    });

    test('a save the disk refuses names why, on the status line and beside Save', async () => {
      const slider = style.flatMap((t) => t.settings).find((s) => s.kind === 'range' && drivesIsp(s) && Number(s.max) > Number(s.min));
      await page.$eval('#faults-panel', (d) => { d.open = true; });
      await page.waitForFunction(() => document.querySelector('#faults-state').childElementCount > 0, { timeout: WAIT });
      // Each fault set through the panel, as a person would.
      const faults = [
        { cause: 'disk full', inject: () => page.select('#fault-disk', 'full'), held: (f) => f.disk === 'full' },
        { cause: 'read-only disk', inject: () => page.select('#fault-disk', 'ro'), held: (f) => f.disk === 'ro' },
        {
          cause: 'power cut',
          inject: async () => {
            await page.$eval('#fault-cut-at', (i) => { i.value = '1'; });
            await page.select('#fault-cut-outcome', 'kept');
            await press(page, '#fault-cut');
          },
          held: (f) => f.powercutAt === 1,
        },
      ];
      for (const fault of faults) {
        await openTabOf(slider.id);
        const before = Number(await valueOf(page, slider.id));
        await page.focus(control(slider.id));
        await page.keyboard.press(before < Number(slider.max) ? 'ArrowRight' : 'ArrowLeft');
        await waitIdle(page);
        await fault.inject();
        await waitFor(async () => fault.held(await call(server, 'GET', '/api/faults')), `${fault.cause} in force`);
        const refused = await clickFor(page, '#flush', 'saved');
        assert.equal(refused.kind, 'error', refused.text);
        assert.match(refused.text, new RegExp(`^Scheme \\d+ not saved: ${fault.cause} \\(`));
        const shown = await marker(page);
        assert.equal(shown.state, 'failed', shown.text);
        assert.match(shown.text, new RegExp(`not saved: ${fault.cause}`));

        // The fault's own button in the panel lifts it; the next save goes through.
        await press(page, '#faults-state li.active button');
        await waitFor(async () => {
          const f = await call(server, 'GET', '/api/faults');
          return f.disk === 'ok' && !f.powercut && f.powercutAt === 0;
        }, `${fault.cause} lifted`);
        const saved = await clickFor(page, '#flush', 'saved');
        assert.equal(saved.kind, 'ok', saved.text);
        assert.match(saved.text, /^Scheme \d+ saved to \/mnt\/mtd\/code\/config_file\/sensor1_\d\.cfg \(status 0\)$/);
        const after = await waitForUnsaved(page, (await heldValues(server)).scheme, false);
        assert.notEqual(after.state, 'failed', after.text);
      }
      noPageErrors();
    });

    test('the faults panel sets and lifts every fault the camera takes', async () => {
      await page.$eval('#faults-panel', (d) => { d.open = true; });
      const faults = () => call(server, 'GET', '/api/faults');
      try {
        await page.$eval('#fault-cmd', (i) => { i.value = '34'; });
        await page.select('#fault-option', 'set');
        await page.$eval('#fault-status', (i) => { i.value = '-7'; });
        await press(page, '#fault-isp');
        await page.$eval('#fault-cmd', (i) => { i.value = '-1'; });
        await page.select('#fault-option', 'range');
        await page.$eval('#fault-status', (i) => { i.value = '-3'; });
        await press(page, '#fault-isp');
        await page.$eval('#fault-unreadable', (i) => { i.value = 'sensor1_2'; });
        await press(page, '#fault-unreadable-set');
        await page.$eval('#fault-cut-at', (i) => { i.value = '40'; });
        await page.select('#fault-cut-outcome', 'torn');
        await press(page, '#fault-cut');
        await waitFor(async () => (await faults()).powercutAt === 40, 'the power cut armed');
        const f = await faults();
        assert.deepEqual(f.isp.map((i) => [i.cmd, i.option, i.status]).sort(), [[-1, 'range', -3], [34, 'set', -7]]);
        assert.equal(f.unreadable, 'sensor1_2');
        await page.waitForFunction(() => document.querySelectorAll('#faults-state li.active').length === 4, { timeout: WAIT });

        // Each line's button lifts that fault alone; the list is redrawn from the answer.
        const lift = async (which, left) => {
          await press(page, `#faults-state li.active button[aria-label*="${which}"]`);
          await page.waitForFunction((n) => document.querySelectorAll('#faults-state li.active').length === n, { timeout: WAIT }, left);
        };
        await lift('cmd 34', 3);
        assert.equal((await faults()).isp.length, 1, 'the cmd 34 fault lifted');
        await lift('unreadable', 2);
        assert.equal((await faults()).unreadable, '', 'every file readable again');
        await lift('power cut', 1);
        assert.equal((await faults()).powercutAt, 0, 'the power cut disarmed');
        assert.deepEqual((await faults()).isp.map((i) => i.cmd), [-1]);

        await page.select('#fault-disk', 'ro');
        await waitFor(async () => (await faults()).disk === 'ro', 'a read-only disk');
        await clickFor(page, '#fault-clear', 'cleared');
        const clear = await faults();
        assert.deepEqual([clear.isp, clear.disk, clear.powercutAt, clear.unreadable], [[], 'ok', 0, '']);
        await page.waitForFunction(() => document.querySelectorAll('#faults-state li.active').length === 0, { timeout: WAIT });
      } finally {
        await call(server, 'POST', '/api/faults', { clear: true });
      }
      noPageErrors();
    });

    test('the trace sums up the queries of reads and shows the user\'s sets', async () => {
      await page.$eval('#diff-panel', (d) => { d.open = false; });
      await page.$eval('#diff-panel', (d) => { d.open = true; }); // a style read: a range query a key
      await page.waitForSelector('#trace .tr-group', { visible: true, timeout: WAIT });
      const visibleQueries = () => page.$$eval('#trace .tr.query', (rows) => rows.filter((r) => r.getClientRects().length > 0).length);
      assert.equal(await visibleQueries(), 0, 'queries are summed up, not listed');
      assert.match(await page.$eval('#trace .tr-group', (g) => g.textContent), /^\d+ quer(y|ies) from reads \(.*range ×\d+/);
      // The user's own sets stay in sight.
      assert.ok(await page.$$eval('#trace .tr.op-set', (rows) => rows.some((r) => r.getClientRects().length > 0)));

      await press(page, '#trace .tr-group button');
      assert.equal(await page.$eval('#trace-queries', (c) => c.checked), true);
      assert.ok(await visibleQueries() > 0, 'the queries are listed once asked for');
      await press(page, '#trace-queries');
      assert.equal(await visibleQueries(), 0);
      noPageErrors();
    });

    test('the clock is set and shown in 24-hour time', async () => {
      await page.$eval('#scheduler-panel', (d) => { d.open = true; });
      await page.$eval('#clock-time', (i) => { i.focus(); i.select(); });
      await page.keyboard.type('16:08');
      const set = await clickFor(page, '#clock-set', 'Clock');
      assert.equal(set.kind, 'ok', set.text);
      assert.equal((await call(server, 'GET', '/api/clock')).time, '16:08');
      const shown = await page.$eval('#clock-state', (e) => e.textContent);
      assert.match(shown, /^16:08\b/);
      assert.doesNotMatch(shown, /AM|PM/i);

      await page.$eval('#clock-time', (i) => { i.focus(); i.select(); });
      await page.keyboard.type('4:08 PM');
      const refused = await clickFor(page, '#clock-set', 'HH:MM');
      assert.equal(refused.kind, 'error', refused.text);
      assert.equal((await call(server, 'GET', '/api/clock')).time, '16:08', 'a time not in HH:MM changes nothing');
      noPageErrors();
    });

    test('the scheduler, export, ranges, style diff and faults panels fill in', async () => {
      await openAllPanels(page);

      const schedule = await call(server, 'GET', '/api/channels/1/schedule');
      assert.equal(await page.$$eval('#schedule-windows tbody tr', (rows) => rows.length), schedule.windows.length);
      const exported = await call(server, 'GET', '/api/channels/1/export');
      assert.equal(await page.$eval('#export-text', (e) => e.textContent), exported.text);

      // Folding unchanged runs never hides a changed line, in either view.
      const diff = await call(server, 'GET', '/api/channels/1/style/diff');
      for (const [view, lines] of [['#diff-merge', diff.merge], ['#diff-adapt', diff.adapt]]) {
        await page.click(view);
        const shown = await page.$eval('#diff-view', (v) => ({
          add: v.querySelectorAll('.dl.add').length, del: v.querySelectorAll('.dl.del').length,
          same: v.querySelectorAll('.dl.same').length,
        }));
        assert.equal(shown.add, lines.filter((l) => l.op === '+').length, `${view} added lines`);
        assert.equal(shown.del, lines.filter((l) => l.op === '-').length, `${view} removed lines`);
        assert.ok(shown.same <= lines.filter((l) => l.op === '=').length);
      }
      noPageErrors();
    });

    test('no serious or critical accessibility violation, every panel open', async () => {
      await openAllPanels(page);
      assert.deepEqual(await accessibilityViolations(page), []);
    });

    test('on a 375 px phone every control of every tab can be seen, reached and used', async () => {
      const phone = await loadPage(session, PHONE);
      try {
        if (UPDATE_SCREENSHOT && device === 'bullet') await phone.screenshot({ path: DOCS_PHONE_PICTURE });
        await openAllPanels(phone);
        // A page wider than the screen widens a phone's layout viewport: the width tells.
        const wide = await phone.evaluate(() => Math.max(document.documentElement.scrollWidth, window.innerWidth));
        assert.ok(wide <= PHONE.width, `the page is ${wide} px wide: it scrolls sideways`);
        // The header, the panels and the trace, with the first tab open.
        const around = await touchProblems(phone, 'body');
        assert.deepEqual(around.problems, []);

        for (const tab of style) {
          await phone.tap(`#tabs [data-tab="${tab.key}"]`);
          const scope = `#settings [role="tabpanel"][data-tab="${tab.key}"]`;
          await phone.waitForFunction((sel) => !document.querySelector(sel).hidden, { timeout: WAIT }, scope);
          const found = await touchProblems(phone, scope);
          assert.equal(found.count, tab.settings.length, `every setting of tab "${tab.key}" has its control`);
          assert.deepEqual(found.problems, [], `tab "${tab.key}"`);
        }

        // A finger's tap on a slider's track moves the camera there.
        const slider = style.flatMap((t) => t.settings).find((s) => s.kind === 'range' && drivesIsp(s) && Number(s.max) - Number(s.min) >= 4);
        const tab = style.find((t) => t.settings.includes(slider));
        await phone.tap(`#tabs [data-tab="${tab.key}"]`);
        const handle = await phone.$(control(slider.id));
        await handle.evaluate((c) => c.scrollIntoView({ block: 'center' }));
        const before = Number(await handle.evaluate((c) => c.value));
        const mid = (Number(slider.min) + Number(slider.max)) / 2;
        const box = await handle.boundingBox();
        await phone.touchscreen.tap(box.x + box.width * (before > mid ? 0.15 : 0.85), box.y + box.height / 2);
        await phone.waitForFunction((sel, was) => document.querySelector(sel).value !== was, { timeout: WAIT }, control(slider.id), String(before));
        await waitIdle(phone);
        const shown = await handle.evaluate((c) => c.value);
        assert.equal(String((await heldValues(server)).values.get(slider.id)), shown);
        assert.deepEqual(await accessibilityViolations(phone), [], 'on the phone');

        await phone.evaluate(() => window.scrollTo(0, 0));
        fs.mkdirSync(ARTIFACTS, { recursive: true });
        await phone.screenshot({ path: path.join(ARTIFACTS, `phone-${device}.png`), fullPage: true });
      } finally {
        await phone.close();
      }
      noPageErrors();
    });
  });
}

describe('device chooser', { timeout: VARIANT_TIMEOUT }, () => {
  const session = {};
  before(() => openSession('bullet', session));
  after(() => closeSession(session, 'device-chooser.png'));

  test('picking another variant restarts the camera as that variant and redraws its style', async () => {
    const { server, page } = session;
    // Rows the bullet logged are marked; none may be left once the variant changed.
    await page.waitForSelector('#trace li', { timeout: WAIT });
    await page.$$eval('#trace li', (rows) => rows.forEach((r) => { r.dataset.before = '1'; }));
    await page.select('#device', 'thermal');
    const outcome = await page.waitForFunction(() => {
      const line = document.querySelector('#status-line');
      return (line.textContent.startsWith('Device thermal') || line.dataset.kind === 'error') && line.textContent;
    }, { timeout: 60_000 });
    assert.match(await outcome.jsonValue(), /^Device thermal/);
    const status = await call(server, 'GET', '/api/status');
    assert.equal(status.device.name, 'thermal');
    assert.ok(status.channels.every((c) => c.running), 'every channel runs again');
    const answer = await call(server, 'GET', '/api/channels/1/style');
    assert.deepEqual(await shownTabs(page), await expectedTabs(page, answer.text));
    assert.equal(await page.$eval('#device', (d) => d.value), 'thermal');
    assert.equal(await page.$$eval('#trace li[data-before]', (rows) => rows.length), 0, 'the old variant\'s trace is gone');
    assert.deepEqual(session.pageErrors, []);
  });
});

// A users file as `luxtune-sim passwd` writes it: the digests only, readable by its owner alone.
function writeUsersFile(dir, user, password) {
  const digest = (algorithm) => crypto.createHash(algorithm)
    .update(`${user}:luxtune-sim:${password}`).digest('hex');
  const file = path.join(dir, 'users.txt');
  fs.writeFileSync(file, `${user}:luxtune-sim:${digest('md5')}:${digest('sha256')}\n`, { mode: 0o600 });
  return file;
}

describe('with credentials', { timeout: VARIANT_TIMEOUT }, () => {
  const session = {};
  const user = 'alice';
  const password = 'lab camera 7';
  before(async () => {
    session.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'luxtune-users-'));
    session.server = await startServer('bullet', ['--users', writeUsersFile(session.dir, user, password)]);
    session.profile = fs.mkdtempSync(path.join(os.tmpdir(), 'luxtune-chromium-'));
    session.browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      userDataDir: session.profile,
      protocolTimeout: 120_000,
      args: ['--no-sandbox', '--disable-gpu', '--disable-dev-shm-usage', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync'],
    });
  });
  after(async () => {
    await closeSession(session, null);
    fs.rmSync(session.dir, { recursive: true, force: true });
  });

  test('the page asks who is there, and a wrong password gets nothing', async () => {
    const response = await fetch(session.server.url, { signal: AbortSignal.timeout(WAIT) });
    assert.equal(response.status, 401);
    assert.match(response.headers.get('www-authenticate') || '', /^Digest .*realm="luxtune-sim"/);
    const page = await session.browser.newPage();
    await page.authenticate({ username: user, password: 'not it' });
    const refused = await page.goto(session.server.url, { waitUntil: 'load', timeout: 60_000 });
    assert.equal(refused.status(), 401);
    await page.close();
  });

  test('logged in, the page loads its style and applies a change', async () => {
    const page = await session.browser.newPage();
    page.setDefaultTimeout(WAIT);
    await page.authenticate({ username: user, password });
    const answer = await page.goto(session.server.url, { waitUntil: 'load', timeout: 60_000 });
    assert.equal(answer.status(), 200);
    await page.waitForSelector('#settings[data-loaded="1"]', { timeout: 60_000 });
    // The tab that holds the brightness slider, then one step with the keyboard.
    await page.$$eval('#tabs [data-tab]', (buttons) => {
      const holder = buttons.find((b) => document.getElementById(b.getAttribute('aria-controls'))
        .querySelector('[data-key="34"]'));
      holder.click();
    });
    const start = Number(await valueOf(page, 34));
    await page.focus(control(34));
    await page.keyboard.press(start < 100 ? 'ArrowRight' : 'ArrowLeft');
    const target = start < 100 ? start + 1 : start - 1;
    const outcome = await waitForOutcome(page, 34, target);
    assert.equal(outcome.kind, 'ok', outcome.text);
    await page.close();
  });
});
