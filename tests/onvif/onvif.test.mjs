// SPDX-License-Identifier: Apache-2.0
// The simulated camera's ONVIF services driven by the npm `onvif` client, a client written
// elsewhere: `luxtune-sim serve` on 127.0.0.1 with a users file, the client given that address
// and port (it never sends a WS-Discovery probe: Discovery is never called).
//
// Environment: LUXTUNE_SIM (the luxtune-sim binary; default build/tools/luxtune-sim).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, spawnSync } from 'node:child_process';
import { createHash } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import onvif from 'onvif';

const repo = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
const SIM = path.resolve(repo, process.env.LUXTUNE_SIM || 'build/tools/luxtune-sim');
const USER = 'alice';
const PASSWORD = 'correct horse';
const KEY_BRIGHTNESS = 34;

let folder;
let server;
let port;

// `luxtune-sim serve` on a free loopback port; resolves with the port of its "serving" line.
function startServer(usersFile) {
  const child = spawn(SIM, ['--lib-output', 'null', 'serve', '--listen', '127.0.0.1:0',
    '--users', usersFile], { stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (chunk) => { stderr = (stderr + chunk).slice(-8000); });
  const exited = new Promise((resolve) => child.once('exit', resolve));
  process.once('exit', () => child.kill('SIGKILL'));
  const lines = readline.createInterface({ input: child.stdout });
  const ready = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no "serving" line within 60 s\n${stderr}`)), 60_000);
    exited.then(() => reject(new Error(`luxtune-sim ended before serving\n${stderr}`)));
    lines.on('line', (line) => {
      const match = /^serving http:\/\/127\.0\.0\.1:(\d+)\/$/.exec(line);
      if (match) {
        clearTimeout(timer);
        resolve(Number(match[1]));
      }
    });
  });
  const stop = async () => {
    child.kill('SIGTERM');
    const late = setTimeout(() => child.kill('SIGKILL'), 10_000);
    await exited;
    clearTimeout(late);
  };
  return { ready, stop };
}

// A client of the camera; never probes the network, only the address and port given.
async function connect(password = PASSWORD) {
  const cam = new onvif.Cam({
    hostname: '127.0.0.1', port, username: USER, password,
    preserveAddress: true, autoconnect: false, timeout: 10_000,
  });
  cam.on('warning', () => {});
  await new Promise((resolve, reject) => cam.connect((err) => (err ? reject(err) : resolve())));
  return cam;
}

// One of the client's callback methods as a promise of { err, data, xml }.
function ask(cam, method, options) {
  return new Promise((resolve) => {
    const done = (err, data, xml) => resolve({ err, data, xml });
    if (options === undefined) cam[method](done);
    else cam[method](options, done);
  });
}

// The JSON API with HTTP Digest (MD5, qop=auth), as the server asks for it.
async function api(pathAndQuery) {
  const url = `http://127.0.0.1:${port}${pathAndQuery}`;
  const first = await fetch(url);
  if (first.status !== 401) return first.json();
  const fields = Object.fromEntries(
    [...first.headers.get('www-authenticate').matchAll(/(\w+)="?([^",]*)"?/g)].map((m) => [m[1], m[2]]));
  const md5 = (text) => createHash('md5').update(text).digest('hex');
  const cnonce = 'c0ffee', nc = '00000001';
  const ha1 = md5(`${USER}:${fields.realm}:${PASSWORD}`);
  const ha2 = md5(`GET:${pathAndQuery}`);
  const response = md5(`${ha1}:${fields.nonce}:${nc}:${cnonce}:auth:${ha2}`);
  const answer = await fetch(url, { headers: { Authorization:
    `Digest username="${USER}", realm="${fields.realm}", nonce="${fields.nonce}", uri="${pathAndQuery}", ` +
    `qop=auth, nc=${nc}, cnonce="${cnonce}", response="${response}", opaque="${fields.opaque}", algorithm=MD5` } });
  assert.equal(answer.status, 200, `${pathAndQuery}: ${answer.status}`);
  return answer.json();
}

// The ISP calls with the set option from the cursor on (0: the oldest held), read page by
// page, and the cursor past them.
async function setsSince(cursor) {
  const calls = [];
  for (;;) {
    const page = await api(`/api/trace?since=${cursor}`);
    calls.push(...page.calls.filter((c) => c.option === 'set'));
    cursor = page.next;
    if (!page.more) return { calls, next: cursor };
  }
}

before(async () => {
  folder = fs.mkdtempSync(path.join(os.tmpdir(), 'luxtune-onvif-'));
  const usersFile = path.join(folder, 'users.txt');
  const made = spawnSync(SIM, ['passwd', '--onvif', usersFile, USER], { input: `${PASSWORD}\n` });
  assert.equal(made.status, 0, String(made.stderr));
  server = startServer(usersFile);
  port = await server.ready;
});

after(async () => {
  if (server) await server.stop();
  if (folder) fs.rmSync(folder, { recursive: true, force: true });
});

test('connects: the clock, the services, the profile and the video source', async () => {
  const cam = await connect();
  assert.equal(cam.uri.imaging.pathname, '/onvif/imaging_service');
  assert.equal(cam.uri.media.pathname, '/onvif/media_service');
  assert.equal(cam.activeSource.sourceToken, 'VideoSource_1');
  assert.equal(cam.activeSource.profileToken, 'Profile_1');
  const info = await ask(cam, 'getDeviceInformation');
  assert.ifError(info.err);
  assert.equal(info.data.manufacturer, 'luxtune');
  const time = await ask(cam, 'getSystemDateAndTime');
  assert.ok(Math.abs(time.data - Date.now()) < 120_000, `device time ${time.data}`);
});

test('reads the imaging settings and their options', async () => {
  const cam = await connect();
  const settings = await ask(cam, 'getImagingSettings', {});
  assert.ifError(settings.err);
  assert.equal(typeof settings.data.brightness, 'number');
  const options = await ask(cam, 'getVideoSourceOptions', {});
  assert.ifError(options.err);
  assert.ok(options.data.brightness.min < options.data.brightness.max);
});

test('sets fields, reads them back and finds the sets in the ISP trace', async () => {
  const cam = await connect();
  const { next } = await setsSince(0);
  const set = await ask(cam, 'setImagingSettings', { brightness: 70, contrast: 40 });
  assert.ifError(set.err);
  const settings = await ask(cam, 'getImagingSettings', {});
  assert.equal(settings.data.brightness, 70);
  assert.equal(settings.data.contrast, 40);
  const { calls } = await setsSince(next);
  assert.ok(calls.some((c) => c.key === KEY_BRIGHTNESS && c.value === 70),
    JSON.stringify(calls));
});

// The request the client has no method for: SetImagingSettings with the given settings XML.
function setRaw(cam, settingsXml) {
  const body = cam._envelopeHeader() +
    '<SetImagingSettings xmlns="http://www.onvif.org/ver20/imaging/wsdl">' +
    `<VideoSourceToken>${cam.activeSource.sourceToken}</VideoSourceToken>` +
    `<ImagingSettings xmlns:tt="http://www.onvif.org/ver10/schema">${settingsXml}</ImagingSettings>` +
    '</SetImagingSettings>' + cam._envelopeFooter();
  return new Promise((resolve) => cam._request({ service: 'imaging', body },
    (err, data, xml) => resolve({ err, data, xml })));
}

// A value of the range other than the one now, never 0 (the client leaves out a 0).
function another(range, now) {
  const low = Math.max(range.min, 1);
  return now === low ? low + 1 : low;
}

test('every mapped field: set, read back, and seen in the ISP trace', async () => {
  const cam = await connect();
  const options = (await ask(cam, 'getVideoSourceOptions', {})).data;
  const now = (await ask(cam, 'getImagingSettings', {})).data;
  const { next } = await setsSince(0);
  const want = {
    brightness: another(options.brightness, now.brightness),
    colorSaturation: another(options.colorSaturation, now.colorSaturation),
    contrast: another(options.contrast, now.contrast),
    sharpness: another(options.sharpness, now.sharpness),
    irCutFilter: now.irCutFilter === 'OFF' ? 'ON' : 'OFF',
    exposure: { mode: 'AUTO', minExposureTime: options.exposure.minExposureTime.min,
      maxExposureTime: options.exposure.maxExposureTime.max },
    focus: { autoFocusMode: now.focus.autoFocusMode === 'MANUAL' ? 'AUTO' : 'MANUAL' },
  };
  const set = await ask(cam, 'setImagingSettings', want);
  assert.ifError(set.err);
  const wdrLevel = another(options.wideDynamicRange.level, now.wideDynamicRange.level);
  const blcLevel = another(options.backlightCompensation.level, now.backlightCompensation.level);
  const crGain = another(options.whiteBalance.yrGain, now.whiteBalance.crGain);
  const cbGain = another(options.whiteBalance.ybGain, now.whiteBalance.cbGain);
  const raw = await setRaw(cam,
    '<tt:BacklightCompensation><tt:Mode>ON</tt:Mode>' +
    `<tt:Level>${blcLevel}</tt:Level></tt:BacklightCompensation>` +
    '<tt:WideDynamicRange><tt:Mode>ON</tt:Mode>' +
    `<tt:Level>${wdrLevel}</tt:Level></tt:WideDynamicRange>` +
    '<tt:WhiteBalance><tt:Mode>MANUAL</tt:Mode>' +
    `<tt:CrGain>${crGain}</tt:CrGain><tt:CbGain>${cbGain}</tt:CbGain></tt:WhiteBalance>`);
  assert.ifError(raw.err);

  const got = (await ask(cam, 'getImagingSettings', {})).data;
  for (const field of ['brightness', 'colorSaturation', 'contrast', 'sharpness', 'irCutFilter']) {
    assert.equal(got[field], want[field], field);
  }
  assert.equal(got.exposure.mode, 'AUTO');
  assert.equal(got.exposure.minExposureTime, want.exposure.minExposureTime);
  assert.equal(got.exposure.maxExposureTime, want.exposure.maxExposureTime);
  assert.equal(got.focus.autoFocusMode, want.focus.autoFocusMode);
  assert.deepEqual(got.backlightCompensation, { mode: 'ON', level: blcLevel });
  assert.deepEqual(got.wideDynamicRange, { mode: 'ON', level: wdrLevel });
  assert.deepEqual([got.whiteBalance.mode, got.whiteBalance.crGain, got.whiteBalance.cbGain],
    ['MANUAL', crGain, cbGain]);

  // Each changed key went to the ISP as a set: the keys of the mapping table by name.
  const { calls } = await setsSince(next);
  const names = calls.map((c) => c.name).join(' ');
  for (const key of ['BRIGHTNESS', 'SATURATION', 'CONTRAST', 'SHARPNESS', 'DN_MODE',
    'BLC_SWITCH', 'BLC_STRG', 'WDR_STRG', 'WB_MODE', 'R_GAIN', 'B_GAIN', 'AUTO_FOCUS_MODE']) {
    assert.match(names, new RegExp(`KEY_${key}\\b`), `${key} not among the sets: ${names}`);
  }
});

test('an out-of-range value is refused with a fault and changes nothing', async () => {
  const cam = await connect();
  const before = await ask(cam, 'getImagingSettings', {});
  const { next } = await setsSince(0);
  const set = await ask(cam, 'setImagingSettings', { brightness: 100000 });
  assert.ok(set.err, 'the set was taken');
  assert.match(set.xml, /ter:InvalidArgVal/);
  assert.match(set.xml, /ter:SettingsInvalid/);
  const after = await ask(cam, 'getImagingSettings', {});
  assert.deepEqual(after.data, before.data);
  assert.deepEqual((await setsSince(next)).calls, []);
});

test('a focus move reaches the lens', async () => {
  const cam = await connect();
  const { next } = await setsSince(0);
  const move = await ask(cam, 'imagingMove', { relative: { distance: 1 } });
  assert.ifError(move.err);
  const { calls } = await setsSince(next);
  assert.ok(calls.some((c) => /FOCUS|MF_POSITION/.test(c.name)), JSON.stringify(calls));
});

// Last: each refusal counts as a failed login of this address.
test('a wrong password is refused', async () => {
  const cam = await connect('wrong horse');
  assert.equal(cam.activeSource, undefined, 'the media service answered a wrong password');
  const info = await ask(cam, 'getDeviceInformation');
  assert.ok(info.err);
  assert.match(info.xml, /ter:NotAuthorized/);
});
