// SPDX-License-Identifier: Apache-2.0
// The settings page of the simulated camera: the style document drawn as controls, every change
// applied through the text protocol, and the ISP calls it causes shown beside it.
//
// The style document and every other answer are untrusted input: server text only ever reaches
// the page through textContent or attribute values, never as markup.
'use strict';

const TRACE_KEEP = 500;         // lines kept in the trace list
const TRACE_POLL_MS = 1000;
const TRACE_PAGES = 20;         // pages read in one poll: a long log is caught up over a few
const STATUS_POLL_MS = 3000;    // notices scheme switches the scheduler makes on its own
const DIFF_CONTEXT = 3;         // unchanged lines kept around each change
const CAUSED_SHOWN = 60;        // calls listed under a change before the rest are summed up
const PHONE = window.matchMedia('(max-width: 720px)');  // where the tabs become a row

const $ = (selector) => document.querySelector(selector);

const state = {
  status: null,                 // last GET /api/status
  channel: 1,
  tabs: [],                     // parsed style: [{key, label, settings:[...]}]
  tab: null,                    // key of the open tab
  running: null,                // whether the shown channel was running when drawn
  controls: new Map(),          // key id (string) -> [{setting, control, output}]
  scheme: null,
  loadGen: 0,                   // newer channel loads make older ones stop
  traceNext: 0,
  videoNext: 0,
  traceEpoch: 0,                // a clear makes answers to earlier polls stale
  diff: null,
  diffView: 'merge',
  // Changes go out one at a time, in order. Each key waits at most once in the outbox, with the
  // latest value the user chose: presses made while a change is on the wire are sent as one.
  outbox: new Map(),            // key id -> {setting, value, channel}
  sending: null,                // key id of the change on the wire
  draining: false,
  inputSerial: 0,               // counts the user's inputs
  lastInput: new Map(),         // key id -> inputSerial of its latest input
  unsaved: new Set(),           // user schemes whose file does not hold what the camera holds
  saveFailure: null,            // {scheme, cause} of the last save that failed
  faultOutcome: '',             // the outcome of the armed power cut, as this page asked for it
};

// ---------------------------------------------------------------------------------------------
// Small helpers

function el(tag, props, ...children) {
  const node = document.createElement(tag);
  if (props) {
    for (const [name, value] of Object.entries(props)) {
      if (value === undefined || value === null || value === false) continue;
      if (name === 'class') node.className = value;
      else if (name === 'dataset') Object.assign(node.dataset, value);
      else if (name.startsWith('on')) node.addEventListener(name.slice(2), value);
      else node.setAttribute(name, value === true ? '' : String(value));
    }
  }
  for (const child of children) {
    if (child === undefined || child === null || child === false) continue;
    node.append(child instanceof Node ? child : document.createTextNode(String(child)));
  }
  return node;
}

async function api(method, path, body) {
  const init = { method, headers: { Accept: 'application/json' } };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const response = await fetch(path, init);
  const text = await response.text();
  let data = null;
  if (text) {
    try { data = JSON.parse(text); } catch { data = null; }
  }
  if (!response.ok) {
    const message = data && typeof data.error === 'string' ? data.error : `${response.status} ${response.statusText}`;
    const error = new Error(message);
    error.httpStatus = response.status;
    throw error;
  }
  return data;
}

const channelPath = (suffix) => `/api/channels/${state.channel}/${suffix}`;

// Changes answer with an envelope around their report; reads answer the report itself.
function resultOf(answer) {
  const wrapped = answer && typeof answer === 'object' && 'result' in answer && ('isp' in answer || 'video' in answer);
  return (wrapped ? answer.result : answer) || {};
}

function setStatus(text, kind = 'info') {
  const line = $('#status-line');
  line.textContent = text;
  line.dataset.kind = kind;
}

function describeError(error) {
  return error && error.httpStatus ? `${error.message} (HTTP ${error.httpStatus})` : String(error && error.message || error);
}

// Runs a header or panel action: errors end up in the status line instead of the console.
function guarded(action) {
  return async (event) => {
    try {
      await action(event);
    } catch (error) {
      setStatus(describeError(error), 'error');
    }
  };
}

const pad2 = (n) => String(n).padStart(2, '0');
const hhmm = (v) => `${pad2(Math.floor(v / 100))}:${pad2(v % 100)}`;

// ---------------------------------------------------------------------------------------------
// The style document

function parseStyle(text) {
  const doc = new DOMParser().parseFromString(String(text || ''), 'application/xml');
  if (doc.getElementsByTagName('parsererror').length > 0 || !doc.documentElement) {
    throw new Error('the style document is not well-formed XML');
  }
  return Array.from(doc.documentElement.children, (tabNode) => {
    const settings = [];
    collectSettings(tabNode, settings);
    const key = tabNode.getAttribute('key') || '';
    return { key, label: tabNode.getAttribute('label') || key || tabNode.localName, settings };
  });
}

// Any element with an id is a setting; its own children (menu options) are not searched.
function collectSettings(node, out) {
  for (const child of node.children) {
    if (child.hasAttribute('id')) out.push(parseSetting(child));
    else collectSettings(child, out);
  }
}

function numberAttr(node, name) {
  const raw = node.getAttribute(name);
  if (raw === null || raw.trim() === '') return null;
  const n = Number(raw);
  return Number.isFinite(n) ? n : null;
}

function parseSetting(node) {
  const type = (node.getAttribute('type') || '').toLowerCase();
  const options = Array.from(node.children)
    .filter((c) => c.localName.toLowerCase() === 'option' && c.hasAttribute('index'))
    .map((c) => ({ value: c.getAttribute('index'), label: c.getAttribute('label') || c.getAttribute('index') }));
  return {
    id: node.getAttribute('id'),
    type,
    name: node.getAttribute('name') || '',
    label: node.getAttribute('label') || node.getAttribute('name') || `Key ${node.getAttribute('id')}`,
    value: node.getAttribute('value'),
    min: numberAttr(node, 'min'),
    max: numberAttr(node, 'max'),
    unit: node.getAttribute('unit') || '',
    options,
  };
}

// ---------------------------------------------------------------------------------------------
// Settings: tabs and controls

let controlSerial = 0;

function renderSettings() {
  const tabBar = $('#tabs');
  const panels = $('#settings');
  tabBar.replaceChildren();
  panels.replaceChildren();
  state.controls.clear();

  if (!state.tabs.some((t) => t.key === state.tab)) state.tab = state.tabs.length ? state.tabs[0].key : null;

  state.tabs.forEach((tab, index) => {
    const tabId = `tab-${index}`;
    const panelId = `panel-${index}`;
    const visible = tab.settings.filter((s) => s.type !== 'hidden');
    const button = el('button', {
      type: 'button', role: 'tab', id: tabId, 'aria-controls': panelId,
      dataset: { tab: tab.key }, onclick: () => openTab(tab.key),
    }, tab.label);
    button.addEventListener('keydown', onTabKey);
    tabBar.append(button);

    const panel = el('div', { role: 'tabpanel', id: panelId, 'aria-labelledby': tabId, class: 'panel-grid', dataset: { tab: tab.key } });
    if (visible.length === 0) panel.append(el('p', { class: 'muted' }, 'Nothing to set here.'));
    for (const setting of visible) panel.append(renderSetting(setting));
    panels.append(panel);
  });
  openTab(state.tab);
}

function renderSetting(setting) {
  const domId = `set-${++controlSerial}`;
  const row = el('div', { class: 'setting', dataset: { kind: setting.type } });
  const label = el('label', { for: domId, title: `${setting.name} · key ${setting.id}` }, setting.label);
  const idTag = el('span', { class: 'key-id', 'aria-hidden': 'true' }, setting.id);
  let control;
  let output = null;

  if (setting.type === 'range') {
    control = el('input', { type: 'range', id: domId, step: 1 });
    if (setting.min !== null) control.min = String(setting.min);
    if (setting.max !== null) control.max = String(setting.max);
    output = el('output', { for: domId, class: 'num' });
    const body = el('div', { class: 'ctl range' },
      el('span', { class: 'lim' }, setting.min ?? ''), control, el('span', { class: 'lim' }, setting.max ?? ''));
    row.append(label, idTag, body, output);
    control.addEventListener('input', () => {
      control.dataset.dirty = '1';
      noteInput(setting.id);
      showNumber(setting, control, output, control.value);
    });
  } else if (setting.type === 'list') {
    control = el('select', { id: domId });
    for (const option of setting.options) control.append(el('option', { value: option.value }, option.label));
    row.append(label, idTag, el('div', { class: 'ctl' }, control), el('span', { class: 'num muted' }));
  } else {
    // A kind this page does not know: the plain number is still worth setting.
    control = el('input', { type: 'number', id: domId, step: 1, class: 'narrow' });
    row.append(label, idTag, el('div', { class: 'ctl' }, control), el('span', { class: 'num muted' }, setting.type));
  }
  control.dataset.key = setting.id;
  control.addEventListener('change', () => {
    delete control.dataset.dirty;
    queueChange(setting, control.value);
  });

  const entry = { setting, control, output };
  if (!state.controls.has(setting.id)) state.controls.set(setting.id, []);
  state.controls.get(setting.id).push(entry);
  showValue(entry, setting.value);
  return row;
}

function showNumber(setting, control, output, value) {
  if (!output) return;
  output.textContent = setting.unit ? `${value} ${setting.unit}` : String(value);
  const n = Number(value);
  const outside = (setting.min !== null && n < setting.min) || (setting.max !== null && n > setting.max);
  output.classList.toggle('outside', outside);
  output.title = outside ? 'the camera holds a value outside the slider' : '';
}

// Puts a held value into a control; a value a menu does not offer is still shown, marked.
function showValue(entry, value) {
  const { setting, control, output } = entry;
  if (value === null || value === undefined) return;
  const text = String(value);
  if (setting.type === 'list') {
    for (const stray of control.querySelectorAll('option[data-extra]')) stray.remove();
    if (!setting.options.some((o) => o.value === text)) {
      control.append(el('option', { value: text, dataset: { extra: '1' } }, `${text} (not in the menu)`));
    }
    control.value = text;
  } else {
    control.value = text;
    showNumber(setting, control, output, text);
  }
}

function openTab(key) {
  state.tab = key;
  for (const button of $('#tabs').children) {
    const on = button.dataset.tab === key;
    button.setAttribute('aria-selected', on ? 'true' : 'false');
    button.tabIndex = on ? 0 : -1;
    // In the sideways row the chosen tab must not sit behind the edge.
    if (on && PHONE.matches) button.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  }
  for (const panel of $('#settings').children) panel.hidden = panel.dataset.tab !== key;
}

// Down the left on a wide screen, a row on a phone: the arrows of both ways always work.
function orientTabs() {
  $('#tabs').setAttribute('aria-orientation', PHONE.matches ? 'horizontal' : 'vertical');
}

function onTabKey(event) {
  const buttons = Array.from($('#tabs').children);
  const at = buttons.indexOf(event.currentTarget);
  let next = null;
  if (event.key === 'ArrowDown' || event.key === 'ArrowRight') next = buttons[(at + 1) % buttons.length];
  else if (event.key === 'ArrowUp' || event.key === 'ArrowLeft') next = buttons[(at - 1 + buttons.length) % buttons.length];
  else if (event.key === 'Home') next = buttons[0];
  else if (event.key === 'End') next = buttons[buttons.length - 1];
  if (!next) return;
  event.preventDefault();
  openTab(next.dataset.tab);
  next.focus();
}

async function refreshValues() {
  const gen = state.loadGen;
  const asked = state.inputSerial;
  const answer = await api('GET', channelPath('values'));
  if (gen !== state.loadGen) return;
  applyValues(answer, asked);
}

// A key the user touched after the read was asked for, or whose change is still waiting, keeps
// what the user chose: the answer is older than the hand.
function userIsAhead(key, asked) {
  return state.outbox.has(key) || state.sending === key || (state.lastInput.get(key) || 0) > asked;
}

function applyValues(answer, asked = state.inputSerial) {
  const held = new Map();
  for (const item of (answer && answer.keys) || []) {
    if (item && item.ok !== false) held.set(String(item.key), item.value);
  }
  for (const [key, entries] of state.controls) {
    if (userIsAhead(key, asked)) continue;
    for (const entry of entries) {
      // A slider still being dragged keeps what the hand says until it is let go.
      if (entry.control.dataset.dirty && document.activeElement === entry.control) continue;
      showValue(entry, held.has(key) ? held.get(key) : entry.setting.value);
    }
  }
  if (answer && typeof answer.scheme === 'number') setSchemeShown(answer.scheme);
}

function noteInput(key) {
  state.inputSerial += 1;
  state.lastInput.set(key, state.inputSerial);
}

function markPending(key, on) {
  for (const entry of state.controls.get(key) || []) entry.control.classList.toggle('pending', on);
}

// A key already waiting keeps its place in the order and takes the newer value.
function queueChange(setting, value) {
  noteInput(setting.id);
  state.outbox.set(setting.id, { setting, value, channel: state.channel });
  markPending(setting.id, true);
  if (!state.draining) drainChanges();
}

async function drainChanges() {
  state.draining = true;
  try {
    while (state.outbox.size > 0) {
      const [key, change] = state.outbox.entries().next().value;
      state.outbox.delete(key);
      state.sending = key;
      await applyChange(change);
      state.sending = null;
      if (!state.outbox.has(key)) markPending(key, false);
    }
  } finally {
    state.sending = null;
    state.draining = false;
  }
  await afterChanges(state.channel);
}

// Whatever happened, the controls show what the camera now holds (a refusal puts it back), and
// the unsaved marker what its files hold.
async function afterChanges(channel) {
  if (channel !== state.channel) return;
  try {
    await refreshValues();
    await loadUnsaved();
  } catch (error) {
    setStatus(`reading the values back failed: ${describeError(error)}`, 'error');
  }
}

async function applyChange({ setting, value, channel }) {
  const what = `${setting.label} (${setting.id}) = ${value}`;
  setStatus(`Applying ${what}…`, 'busy');
  try {
    const envelope = await api('POST', `/api/channels/${channel}/text`, { text: `(${setting.id},${value})`, cache: true });
    const report = (envelope && envelope.result) || {};
    const warnings = (report.warnings || []).join('; ');
    if (report.status === 0) {
      setStatus(`${what}: status 0${warnings ? ` — ${warnings}` : ''}`, warnings ? 'warn' : 'ok');
    } else {
      const failed = report.failedKey ? `, failed key ${report.failedKey}` : '';
      setStatus(`${what} refused: status ${report.status}${failed}${warnings ? ` — ${warnings}` : ''}`, 'error');
    }
    showCaused(what, envelope);
  } catch (error) {
    setStatus(`${what} refused: ${describeError(error)}`, 'error');
    showCaused(what, null);
  }
}

// "This change caused …": the ISP calls and video notifications one request made.
function showCaused(what, envelope) {
  const box = $('#caused');
  const isp = (envelope && envelope.isp) || [];
  const video = (envelope && envelope.video) || [];
  const parts = [];
  if (isp.length) parts.push(`${isp.length} ISP call${isp.length === 1 ? '' : 's'}`);
  if (video.length) parts.push(`${video.length} video notification${video.length === 1 ? '' : 's'}`);
  const head = el('p', { class: 'caused-head' },
    el('span', { class: 'muted' }, 'this change caused '),
    el('strong', null, parts.length ? parts.join(' and ') : 'no ISP call and no video notification'),
    el('span', { class: 'muted' }, ` — ${what}`));
  // It scrolls when long: focusable, so the keyboard can scroll it too.
  const list = el('ul', { class: 'caused-list mono', tabindex: 0, 'aria-label': 'ISP calls and notifications of the last change' });
  const all = [...isp.map((c) => traceRow(c, 'li')), ...video.map((v) => videoRow(v, 'li'))];
  all.slice(0, CAUSED_SHOWN).forEach((row) => list.append(row));
  if (all.length > CAUSED_SHOWN) list.append(el('li', { class: 'muted' }, `… and ${all.length - CAUSED_SHOWN} more (see the trace)`));
  box.replaceChildren(head, list);
}

// ---------------------------------------------------------------------------------------------
// Trace

// Queries (range, get, correct, exec-status) come from reads: the page's own refreshes of the
// style, the export and the ranges make dozens. Sets are what a change did.
const isQuery = (call) => call.option !== 'set';

function traceRow(call, tag = 'li') {
  const failed = Number(call.status) !== 0;
  const option = String(call.option || '').replace(/[^a-z-]/g, '');
  const row = el(tag, { class: `tr isp op-${option}${failed ? ' failed' : ''}` });
  // What the ISP kept matters only where a set was clamped or ignored.
  const kept = call.option === 'set' && call.kept !== undefined && call.kept !== call.value ? ` kept ${call.kept}` : '';
  const words = Array.isArray(call.words) && call.words.length ? ` [${call.words.join(' ')}]` : '';
  row.append(
    el('span', { class: 'c-ch', title: 'ISP channel' }, `isp${call.channel}`),
    el('span', { class: 'c-key', title: `key ${call.key}` }, `${call.name || call.key} `, el('span', { class: 'muted' }, `#${call.cmd}`)),
    el('span', { class: 'c-op' }, call.option),
    el('span', { class: 'c-val' }, `${call.value}${kept}${words}`),
    el('span', { class: 'c-st', title: 'status' }, failed ? `✗ ${call.status}` : '0'),
    el('span', { class: 'c-rep', title: 'repeats' }, call.repeat > 1 ? `×${call.repeat}` : ''),
  );
  row.dataset.search = `isp${call.channel} ${call.name} ${call.key} #${call.cmd} ${call.option} ${call.value}`.toLowerCase();
  Object.assign(row.dataset, { cmd: call.cmd, option: call.option, value: call.value });
  return row;
}

function videoRow(note, tag = 'li') {
  const row = el(tag, { class: 'tr video' });
  row.append(
    el('span', { class: 'c-ch', title: 'channel' }, `ch${note.channel}`),
    el('span', { class: 'c-key', title: `key ${note.key}` }, `${note.name || note.key} `, el('span', { class: 'muted' }, `#${note.key}`)),
    el('span', { class: 'c-op' }, 'video'),
    el('span', { class: 'c-val' }, note.value),
    el('span', { class: 'c-st' }, ''),
    el('span', { class: 'c-rep' }, ''),
  );
  row.dataset.search = `ch${note.channel} ${note.name} ${note.key} video ${note.value}`.toLowerCase();
  Object.assign(row.dataset, { videoKey: note.key, value: note.value });
  return row;
}

function traceFilterText() {
  return $('#trace-filter').value.trim().toLowerCase();
}

function matchesFilter(row, filter) {
  return filter === '' || (row.dataset.search || '').includes(filter);
}

function addTraceRows(rows) {
  const list = $('#trace');
  const filter = traceFilterText();
  for (const row of rows.slice(-TRACE_KEEP)) {
    row.hidden = !matchesFilter(row, filter);
    if (row.classList.contains('query')) addQueryRow(list, row);
    else list.prepend(row);
  }
  while (list.childElementCount > TRACE_KEEP) list.lastElementChild.remove();
}

// Newest first: a run of queries sits under one line that counts them by option, and that line
// stays on top while the run goes on.
function addQueryRow(list, row) {
  let group = list.firstElementChild;
  if (!group || !group.classList.contains('tr-group')) {
    group = el('li', { class: 'tr-group' }, el('button', {
      type: 'button', 'aria-controls': 'trace', onclick: () => showQueries(true),
    }));
    group.counts = {};
    list.prepend(group);
  }
  group.after(row);
  group.counts[row.dataset.option] = (group.counts[row.dataset.option] || 0) + 1;
  const total = Object.values(group.counts).reduce((a, b) => a + b, 0);
  const parts = Object.entries(group.counts).map(([option, n]) => `${option} ×${n}`).join(', ');
  group.firstElementChild.textContent = `${total} quer${total === 1 ? 'y' : 'ies'} from reads (${parts}) · show`;
}

function showQueries(on) {
  $('#trace-queries').checked = on;
  $('#trace').classList.toggle('show-queries', on);
}

// The server answers a page at a time and says when more is waiting; only the latest lines are
// kept, so only those are drawn.
async function pollTrace() {
  try {
    const epoch = state.traceEpoch;
    for (let page = 0; page < TRACE_PAGES && !$('#trace-pause').checked; page += 1) {
      const answer = await api('GET', `/api/trace?since=${state.traceNext}&videoSince=${state.videoNext}`);
      if (!answer || epoch !== state.traceEpoch) break;
      const calls = (answer.calls || []).slice(-TRACE_KEEP);
      const video = (answer.video || []).slice(-TRACE_KEEP);
      const rows = [...calls.map((c) => traceRow(c)), ...video.map((v) => videoRow(v))];
      for (const [i, call] of calls.entries()) if (isQuery(call)) rows[i].classList.add('query');
      if (rows.length) addTraceRows(rows);
      if (typeof answer.next === 'number') state.traceNext = answer.next;
      if (typeof answer.videoNext === 'number') state.videoNext = answer.videoNext;
      if (!answer.more && !answer.videoMore) break;
    }
  } catch (error) {
    setStatus(`trace: ${describeError(error)}`, 'error');
  } finally {
    setTimeout(pollTrace, TRACE_POLL_MS);
  }
}

async function clearTrace() {
  state.traceEpoch += 1;
  await api('DELETE', '/api/trace');
  $('#trace').replaceChildren();
  // Counting from the start again sees every later call, however the log numbers them.
  state.traceNext = 0;
  state.videoNext = 0;
  setStatus('trace cleared', 'ok');
}

function filterTrace() {
  const filter = traceFilterText();
  for (const row of $('#trace').children) row.hidden = !matchesFilter(row, filter);
}

// The page's trace starts again from what the server logs next, the server's log untouched (other
// clients may be reading it): a new variant's trace is not mixed with the old one's.
async function restartTraceView() {
  state.traceEpoch += 1;
  $('#trace').replaceChildren();
  const end = await api('GET', '/api/trace?since=1000000000000&videoSince=1000000000000&limit=1');
  if (typeof end.next === 'number') state.traceNext = end.next;
  if (typeof end.videoNext === 'number') state.videoNext = end.videoNext;
  // A poll that started while the cursors were read used the old ones.
  state.traceEpoch += 1;
}

// ---------------------------------------------------------------------------------------------
// Device, channel, scheme and switching (whether the scheduler may switch schemes)

// Refills a chooser only when its entries changed, so a status poll never closes an open list.
function fillSelect(select, items, chosen) {
  const same = select.options.length === items.length && items.every(({ value, label }, i) =>
    select.options[i].value === String(value) && select.options[i].textContent === String(label));
  if (!same) {
    // New labels (a scheme marked unsaved) must not move the choice of a list in use.
    const before = select.value;
    select.replaceChildren(...items.map(({ value, label }) => el('option', { value }, label)));
    if (items.some((i) => String(i.value) === before)) select.value = before;
  }
  if (chosen !== undefined && chosen !== null && document.activeElement !== select) select.value = String(chosen);
}

function showStatus(status) {
  state.status = status;
  const device = status.device || {};
  fillSelect($('#device'), (status.devices || []).map((d) => ({ value: d, label: d })), device.name);
  const channels = status.channels || [];
  if (!channels.some((c) => c.channel === state.channel) && channels.length) state.channel = channels[0].channel;
  fillSelect($('#channel'), channels.map((c) => ({
    value: c.channel, label: `${c.channel}${c.running ? '' : ' (stopped)'}`,
  })), state.channel);
  const facts = [device.model && `model ${device.model}`, device.type !== undefined && `type ${device.type}`,
    device.code && `code ${device.code}`].filter(Boolean).join(' · ');
  const info = $('#device-info');
  info.textContent = [facts, device.description].filter(Boolean).join(' — ');
  info.title = [device.description, status.root && `root ${status.root}`].filter(Boolean).join('\n');
  // The scheme shown comes from the values it goes with, never from a status read on its own.
  const mine = channels.find((c) => c.channel === state.channel);
  if (mine && typeof mine.mode === 'number' && document.activeElement !== $('#switching')) $('#switching').value = String(mine.mode);
  showClock(status.clock, status.realClock);
  return mine;
}

function setSchemeShown(scheme) {
  state.scheme = scheme;
  const select = $('#scheme');
  if (!Array.from(select.options).some((o) => o.value === String(scheme))) {
    select.append(el('option', { value: scheme }, `${scheme}`));
  }
  select.value = String(scheme);
  showUnsaved();
}

async function loadSchemes() {
  const answer = await api('GET', channelPath('schemes'));
  if (typeof answer.current === 'number') state.scheme = answer.current;
  if (typeof answer.mode === 'number') $('#switching').value = String(answer.mode);
  showSchemes(answer);
}

// The schemes answer also says which files lag behind the camera; the scheme it calls current
// is left to the values read with it (see setSchemeShown).
async function loadUnsaved() {
  const channel = state.channel;
  const answer = await api('GET', channelPath('schemes'));
  if (channel === state.channel) showSchemes(answer);
}

function showSchemes(answer) {
  const schemes = (answer.schemes || []).map((s) => ({ value: s.scheme, factory: !!s.factory }));
  state.unsaved = new Set((answer.unsaved || []).filter((n) => typeof n === 'number'));
  if (state.saveFailure && !state.unsaved.has(state.saveFailure.scheme)) state.saveFailure = null;
  fillSelect($('#scheme'), schemes.map(({ value, factory }) => ({
    value, label: `${value}${factory ? ' · factory' : ''}${state.unsaved.has(value) ? ' · unsaved' : ''}`,
  })), state.scheme);
  showUnsaved();
}

// The marker beside Save and Revert: the current scheme first, then any other scheme that would
// be lost on a restart.
function showUnsaved() {
  const marker = $('#unsaved');
  const others = [...state.unsaved].filter((n) => n !== state.scheme).sort((a, b) => a - b);
  const also = others.length ? `; scheme${others.length > 1 ? 's' : ''} ${others.join(', ')} too` : '';
  const failure = state.saveFailure && state.saveFailure.scheme === state.scheme ? state.saveFailure : null;
  let text = 'Saved';
  let kind = 'saved';
  if (failure) {
    [text, kind] = [`● Scheme ${state.scheme} not saved: ${failure.cause}${also}`, 'failed'];
  } else if (state.unsaved.has(state.scheme)) {
    [text, kind] = [`● Scheme ${state.scheme} has unsaved changes${also}`, 'unsaved'];
  } else if (others.length) {
    [text, kind] = [`● Unsaved changes in scheme${others.length > 1 ? 's' : ''} ${others.join(', ')}`, 'unsaved'];
  }
  marker.textContent = text;
  marker.dataset.state = kind;
  marker.dataset.schemes = [...state.unsaved].sort((a, b) => a - b).join(' ');
  marker.title = kind === 'saved' ? 'Every scheme file holds what the camera holds'
    : 'Lost on a restart unless saved; Save writes the current scheme, Revert reads its file back';
}

// Loads everything that belongs to the chosen channel: style, schemes, values, open panels.
async function loadChannel() {
  const gen = ++state.loadGen;
  const mine = ((state.status && state.status.channels) || []).find((c) => c.channel === state.channel);
  state.running = !mine || mine.running !== false;
  if (!state.running) {
    showStopped();
    return;
  }
  setStatus(`Loading channel ${state.channel}…`, 'busy');
  const style = await api('GET', channelPath('style'));
  if (gen !== state.loadGen) return;
  state.tabs = parseStyle(style.text);
  renderSettings();
  await loadSchemes();
  if (gen !== state.loadGen) return;
  const values = await api('GET', channelPath('values'));
  if (gen !== state.loadGen) return;
  applyValues(values);
  setStatus(`Channel ${state.channel}: ${state.tabs.length} tabs, scheme ${state.scheme}`, 'ok');
  $('#settings').dataset.loaded = String(state.channel);
  refreshOpenPanels();
}

// A stopped channel has no style or values to show; it can be started from here.
function showStopped() {
  state.tabs = [];
  state.controls.clear();
  $('#tabs').replaceChildren();
  const start = el('button', { type: 'button', id: 'start-channel' }, `Start channel ${state.channel}`);
  start.addEventListener('click', guarded(async () => {
    const envelope = await api('POST', channelPath('init'), {});
    showCaused(`start of channel ${state.channel}`, envelope);
    await loadAll();
  }));
  $('#settings').replaceChildren(el('div', { class: 'stopped' },
    el('p', null, `Channel ${state.channel} is stopped: its controller is not running.`), start));
  $('#settings').dataset.loaded = '';
  setStatus(`Channel ${state.channel} is stopped`, 'warn');
}

async function loadAll() {
  showStatus(await api('GET', '/api/status'));
  await loadChannel();
}

async function changeDevice() {
  const select = $('#device');
  const name = select.value;
  setStatus(`Switching to ${name}…`, 'busy');
  await settled();
  await restartTraceView();
  try {
    const envelope = await api('POST', '/api/device', { name });
    showCaused(`device ${name}`, envelope);
  } catch (error) {
    // A refused switch may still have stopped channels: show the camera as it now is.
    try { await loadAll(); } catch { /* the refusal below says more */ }
    if (state.status && state.status.device) select.value = state.status.device.name;
    throw error;
  }
  await loadAll();
  setStatus(`Device ${name}: every channel restarted`, 'ok');
}

async function changeChannel() {
  state.channel = Number($('#channel').value);
  const mine = (state.status && state.status.channels || []).find((c) => c.channel === state.channel);
  if (mine && typeof mine.mode === 'number') $('#switching').value = String(mine.mode);
  await loadChannel();
}

async function changeScheme() {
  const scheme = Number($('#scheme').value);
  await settled();
  setStatus(`Switching to scheme ${scheme}…`, 'busy');
  let envelope;
  try {
    envelope = await api('POST', channelPath('scheme'), { scheme });
  } catch (error) {
    if (state.scheme !== null) setSchemeShown(state.scheme);
    throw error;
  }
  const report = (envelope && envelope.result) || {};
  showCaused(`scheme ${report.before} → ${report.after}`, envelope);
  if (typeof report.after === 'number') setSchemeShown(report.after);
  await refreshValues();
  await loadUnsaved();
  if (report.ok === false) setStatus(`Scheme ${scheme} refused; still scheme ${report.after}`, 'error');
  else setStatus(`Scheme ${report.before} → ${report.after}`, 'ok');
  refreshOpenPanels();
}

// Switching is the library's parameter mode: 1 lets the scheduler switch schemes.
async function changeSwitching() {
  const mode = Number($('#switching').value);
  const envelope = await api('POST', channelPath('mode'), { mode });
  const report = (envelope && envelope.result) || {};
  if (typeof report.mode === 'number') $('#switching').value = String(report.mode);
  const state = report.mode === 1 ? 'on' : 'off';
  setStatus(`Switching ${state}`, 'ok');
  showCaused(`switching ${state}`, envelope);
  refreshOpenPanels();
}

// What a flush answered, in words: saved, nothing to save (the factory scheme has no file), or
// not saved and why (the answer's cause: the window, or the fault that kept the disk from the write).
function flushOutcome(r) {
  if (r.written) return { text: `Scheme ${r.scheme} saved to ${r.file} (status ${r.status})`, ok: true };
  if (r.hasFile === false && r.status === 0 && !r.cause) {
    return { text: `Scheme ${r.scheme} has no file: nothing saved (status ${r.status})`, ok: true };
  }
  const why = r.cause || `${r.file || 'its file'} does not hold it`;
  const where = r.file ? `${r.file}, ` : '';
  return { text: `Scheme ${r.scheme} not saved: ${why} (${where}status ${r.status})`, ok: false };
}

// Save (flush), Revert (reload) and Reset. Changes still waiting go first: a save must hold them.
function channelAction(name) {
  return async () => {
    await settled();
    setStatus(`${ACTION_WORDS[name]}…`, 'busy');
    let envelope;
    try {
      envelope = await api('POST', channelPath(name), {});
    } catch (error) {
      if (name === 'flush') noteSaveFailure(state.scheme, describeError(error));
      throw error;
    }
    const r = (envelope && envelope.result) || {};
    let text;
    let ok;
    if (name === 'flush') {
      ({ text, ok } = flushOutcome(r));
      if (ok) state.saveFailure = null;
      else noteSaveFailure(r.scheme, r.cause || 'the file does not hold it');
    } else {
      text = `${name === 'reload' ? 'Revert' : 'Reset'} of scheme ${r.scheme}: ${r.ok ? 'done' : 'failed'}`;
      ok = r.ok !== false;
    }
    setStatus(text, ok ? 'ok' : 'error');
    showCaused(ACTION_WORDS[name].toLowerCase(), envelope);
    if (name !== 'flush') await refreshValues();
    await loadUnsaved();
    refreshOpenPanels();
  };
}

const ACTION_WORDS = { flush: 'Save', reload: 'Revert', reset: 'Reset' };

function noteSaveFailure(scheme, cause) {
  state.saveFailure = { scheme, cause };
  showUnsaved();
}

// Resolves once no change is waiting or on the wire.
async function settled() {
  while (state.draining) await new Promise((resolve) => setTimeout(resolve, 20));
}

// Follows what changes without this page: the scheduler switching schemes, another client.
async function pollStatus() {
  try {
    const status = await api('GET', '/api/status');
    const before = state.status;
    if (before && before.device && status.device && before.device.name !== status.device.name) {
      // Another client switched the variant: what the old one logged no longer applies.
      state.traceEpoch += 1;
      $('#trace').replaceChildren();
      await loadAll();
    } else {
      const mine = showStatus(status);
      if (mine && mine.running !== state.running) {
        await loadChannel();
      } else if (mine && mine.running && state.tabs.length) {
        if (mine.scheme !== state.scheme && !state.draining) await refreshValues();
        // Another client, or the scheduler, may have changed or saved a scheme.
        await loadUnsaved();
      }
    }
  } catch {
    // The next round tries again; the trace poll reports a server that went away.
  } finally {
    setTimeout(pollStatus, STATUS_POLL_MS);
  }
}

// ---------------------------------------------------------------------------------------------
// Scheduler

// Times are HH:MM on the 24-hour clock everywhere: the server's own text, never the browser's
// locale (a time input would show "04:08 AM").
const CLOCK_TEXT = /^([01][0-9]|2[0-3]):[0-5][0-9]$/;

function showClock(time, real) {
  if (typeof time !== 'string') return;
  $('#clock-state').textContent = real ? `${time} (real clock)` : `${time} (fixed)`;
  const input = $('#clock-time');
  if (document.activeElement !== input) input.value = time;
}

async function loadScheduler() {
  const [clock, daynight, schedule] = await Promise.all([
    api('GET', '/api/clock'), api('GET', channelPath('daynight')), api('GET', channelPath('schedule'))]);
  showClock(clock.time, clock.real);
  $('#night').checked = !!daynight.night;

  const summary = $('#schedule-summary');
  const wanted = schedule.wanted < 0 ? 'none' : schedule.wanted;
  const pairs = [
    ['Selection', schedule.selection], ['Rule', schedule.rule], ['Current', schedule.current],
    ['Wanted', wanted], ['Pending', schedule.pending ? 'yes' : 'no'], ['Night', schedule.night ? 'yes' : 'no'],
    ['Switching', schedule.mode === 1 ? 'on' : 'off'],
  ];
  summary.replaceChildren(...pairs.map(([k, v]) => el('div', null, el('dt', null, k), el('dd', null, v))));

  const body = $('#schedule-windows tbody');
  body.replaceChildren(...(schedule.windows || []).map((w) => el('tr', { class: w.holdsNow ? 'holds' : '' },
    el('td', null, w.scheme), el('td', null, `${hhmm(w.start)}–${hhmm(w.end)}`),
    el('td', null, w.valid ? 'yes' : 'no'), el('td', null, w.holdsNow ? 'yes' : 'no'), el('td', null, w.why))));
}

async function afterSchedulerAction(text, envelope) {
  setStatus(text, 'ok');
  if (envelope) showCaused(text, envelope);
  const mine = showStatus(await api('GET', '/api/status'));
  if (mine && mine.scheme !== state.scheme) await refreshValues();
  await loadScheduler();
}

function clockTyped() {
  const text = $('#clock-time').value.trim();
  if (!CLOCK_TEXT.test(text)) throw new Error(`"${text}" is not a time: HH:MM, 00:00 to 23:59`);
  return { time: text };
}

async function setClock(body) {
  const answer = resultOf(await api('POST', '/api/clock', body));
  showClock(answer.time, answer.real);
  await afterSchedulerAction(answer.real ? `Clock follows the real time (${answer.time})` : `Clock fixed at ${answer.time}`, null);
}

async function setNight() {
  const night = $('#night').checked;
  const envelope = await api('POST', channelPath('daynight'), { night });
  await afterSchedulerAction(`ISP reports ${night ? 'night' : 'day'}`, envelope);
}

async function runSeconds() {
  const seconds = Number($('#run-seconds').value);
  setStatus(`Running ${seconds} simulated seconds…`, 'busy');
  const envelope = await api('POST', '/api/run', { seconds });
  const r = (envelope && envelope.result) || {};
  const moves = (r.channels || []).map((c) => `ch${c.channel} ${c.before}→${c.after}`).join(', ');
  await afterSchedulerAction(`Ran ${r.seconds} simulated s${moves ? `: ${moves}` : ''}`, envelope);
}

async function tick() {
  const envelope = await api('POST', channelPath('tick'), { passes: 1 });
  const r = (envelope && envelope.result) || {};
  const c = r.change || {};
  await afterSchedulerAction(`Tick: scheme ${c.before}→${c.after}`, envelope);
}

// ---------------------------------------------------------------------------------------------
// Export, ranges, style diff, faults

async function loadExport() {
  const answer = await api('GET', channelPath('export'));
  $('#export-text').textContent = answer.text || '';
}

function rangeText(kind, min, max, count) {
  if (kind === 'menu' || kind === 'list') return `menu, ${count} entries`;
  if (kind === 'range') return `${min}…${max}`;
  return kind || '—';
}

async function loadRanges() {
  const answer = await api('GET', channelPath('ranges'));
  const body = $('#ranges-table tbody');
  body.replaceChildren(...(answer.ranges || []).map((r) => {
    const isp = r.isp || {};
    const style = r.style || {};
    const ispText = !isp.listed ? 'not listed'
      : (isp.items && isp.items.length ? `${isp.items.length} items` : `${isp.min}…${isp.max}`) + `, default ${isp.defaultValue}`;
    const hostText = !r.hostQuery ? '—' : (r.hostAnswered ? `${r.hostRange || '?'}, default ${r.hostDefault}` : 'no answer');
    const row = el('tr', null, el('td', null, r.key), el('td', null, r.name), el('td', null, r.command),
      el('td', null, rangeText(style.kind, style.min, style.max, (style.entries || []).length)),
      el('td', null, ispText), el('td', null, hostText));
    row.dataset.search = `${r.key} ${r.name} ${r.command}`.toLowerCase();
    return row;
  }));
  filterRanges();
}

function filterRanges() {
  const filter = $('#ranges-filter').value.trim().toLowerCase();
  for (const row of $('#ranges-table tbody').children) row.hidden = filter !== '' && !row.dataset.search.includes(filter);
}

async function loadDiff() {
  state.diff = await api('GET', channelPath('style/diff'));
  renderDiff();
}

function diffLine(item) {
  const op = item.op === '+' || item.op === '-' ? item.op : '=';
  const cls = op === '+' ? 'add' : op === '-' ? 'del' : 'same';
  return el('span', { class: `dl ${cls}` }, `${op === '=' ? ' ' : op} ${item.line}\n`);
}

function renderDiff() {
  const diff = state.diff;
  const view = $('#diff-view');
  if (!diff) { view.replaceChildren(); return; }
  const merge = state.diffView === 'merge';
  $('#diff-merge').setAttribute('aria-pressed', String(merge));
  $('#diff-adapt').setAttribute('aria-pressed', String(!merge));
  const lines = (merge ? diff.merge : diff.adapt) || [];
  const from = merge ? diff.generic && diff.generic.file : diff.merged && diff.merged.file;
  const to = merge ? diff.merged && diff.merged.file : 'dynamic style';
  const added = lines.filter((l) => l.op === '+').length;
  const removed = lines.filter((l) => l.op === '-').length;
  $('#diff-files').textContent = `${from || '?'} → ${to || '?'}: +${added} −${removed}`;

  const full = $('#diff-full').checked;
  const out = [];
  let i = 0;
  while (i < lines.length) {
    if (lines[i].op !== '=') { out.push(diffLine(lines[i])); i += 1; continue; }
    let j = i;
    while (j < lines.length && lines[j].op === '=') j += 1;
    const run = lines.slice(i, j);
    const keepHead = i === 0 ? 0 : DIFF_CONTEXT;
    const keepTail = j === lines.length ? 0 : DIFF_CONTEXT;
    if (full || run.length <= keepHead + keepTail + 1) {
      run.forEach((l) => out.push(diffLine(l)));
    } else {
      run.slice(0, keepHead).forEach((l) => out.push(diffLine(l)));
      const hidden = run.slice(keepHead, run.length - keepTail);
      const fold = el('button', { type: 'button', class: 'fold' }, `⋯ ${hidden.length} unchanged lines`);
      fold.addEventListener('click', () => fold.replaceWith(...hidden.map(diffLine)));
      out.push(fold, document.createTextNode('\n'));
      run.slice(run.length - keepTail).forEach((l) => out.push(diffLine(l)));
    }
    i = j;
  }
  if (lines.length === 0) out.push(el('span', { class: 'muted' }, 'no lines'));
  else if (added + removed === 0) out.unshift(el('span', { class: 'muted' }, 'no difference\n'));
  view.replaceChildren(...out);
}

// One line a fault in force, each with the button that lifts it alone.
function faultItems(f) {
  const items = (f.isp || []).map((i) => ({
    text: `ISP cmd ${i.cmd < 0 ? 'any' : i.cmd} (${i.name || '?'}), option ${i.option} → status ${i.status}`,
    clear: { isp: { cmd: i.cmd, option: i.option === 'any' ? -1 : i.option, status: 0 } },
  }));
  if (f.disk && f.disk !== 'ok') {
    items.push({ text: `disk ${f.disk === 'ro' ? 'read-only' : f.disk}`, clear: { disk: 'ok' } });
  }
  if (f.powercut === true) {
    items.push({ text: 'power is cut: every file operation fails', clear: { powercut: { at: 0 } }, lift: 'Restore power' });
  } else if (f.powercutAt) {
    const outcome = state.faultOutcome ? `, unsynced data ${state.faultOutcome}` : '';
    items.push({ text: `power cut armed at disk operation ${f.powercutAt}${outcome} (${f.diskOperations} so far)`,
      clear: { powercut: { at: 0 } }, lift: 'Disarm' });
  }
  if (f.unreadable) items.push({ text: `unreadable: paths holding "${f.unreadable}"`, clear: { unreadable: '' } });
  return items;
}

function showFaults(f) {
  const items = faultItems(f);
  const list = $('#faults-state');
  // Redrawn only when something changed: a refresh must not take a button from under a finger.
  const key = JSON.stringify(items.map((i) => i.text));
  if (list.dataset.shown === key) return;
  list.dataset.shown = key;
  list.replaceChildren(...items.map(({ text, clear, lift }) => el('li', { class: 'active' }, text,
    el('button', { type: 'button', 'aria-label': `${lift || 'Clear'}: ${text}`,
      onclick: guarded(() => postFault(clear, `lifted: ${text}`)) }, lift || 'Clear'))));
  if (items.length === 0) list.append(el('li', null, 'none: every ISP call answers its own status, the disk is ok'));
  if (typeof f.disk === 'string' && document.activeElement !== $('#fault-disk')) $('#fault-disk').value = f.disk;
}

async function loadFaults() {
  showFaults(await api('GET', '/api/faults'));
}

async function postFault(body, text) {
  showFaults(resultOf(await api('POST', '/api/faults', body)));
  setStatus(text, 'ok');
}

function faultIsp() {
  const option = $('#fault-option').value;
  const isp = { cmd: Number($('#fault-cmd').value), option: option === '-1' ? -1 : option, status: Number($('#fault-status').value) };
  return postFault({ isp }, `ISP cmd ${isp.cmd} option ${option === '-1' ? 'any' : option} now answers status ${isp.status}`);
}

function faultPowerCut() {
  const at = Number($('#fault-cut-at').value);
  const outcome = $('#fault-cut-outcome').value;
  state.faultOutcome = outcome;
  return postFault({ powercut: { at, outcome } }, `power cut armed at disk operation ${at} (unsynced data ${outcome})`);
}

function faultUnreadable() {
  const part = $('#fault-unreadable').value;
  return postFault({ unreadable: part }, part ? `paths holding "${part}" cannot be read` : 'every file readable again');
}

const panelLoaders = {
  'scheduler-panel': loadScheduler,
  'export-panel': loadExport,
  'ranges-panel': loadRanges,
  'diff-panel': loadDiff,
  'faults-panel': loadFaults,
};

function refreshOpenPanels() {
  for (const [id, load] of Object.entries(panelLoaders)) {
    if (document.getElementById(id).open) guarded(load)();
  }
}

// ---------------------------------------------------------------------------------------------
// Wiring

function wire() {
  orientTabs();
  PHONE.addEventListener('change', orientTabs);
  $('#device').addEventListener('change', guarded(changeDevice));
  $('#channel').addEventListener('change', guarded(changeChannel));
  $('#scheme').addEventListener('change', guarded(changeScheme));
  $('#switching').addEventListener('change', guarded(changeSwitching));
  for (const name of ['flush', 'reload', 'reset']) $(`#${name}`).addEventListener('click', guarded(channelAction(name)));

  $('#trace-clear').addEventListener('click', guarded(clearTrace));
  $('#trace-filter').addEventListener('input', filterTrace);
  $('#trace-queries').addEventListener('change', () => showQueries($('#trace-queries').checked));

  $('#clock-set').addEventListener('click', guarded(() => setClock(clockTyped())));
  $('#clock-real').addEventListener('click', guarded(() => setClock({ real: true })));
  $('#night').addEventListener('change', guarded(setNight));
  $('#run').addEventListener('click', guarded(runSeconds));
  $('#tick').addEventListener('click', guarded(tick));

  $('#export-refresh').addEventListener('click', guarded(loadExport));
  $('#ranges-refresh').addEventListener('click', guarded(loadRanges));
  $('#ranges-filter').addEventListener('input', filterRanges);
  $('#diff-merge').addEventListener('click', () => { state.diffView = 'merge'; renderDiff(); });
  $('#diff-adapt').addEventListener('click', () => { state.diffView = 'adapt'; renderDiff(); });
  $('#diff-full').addEventListener('change', renderDiff);

  $('#fault-isp').addEventListener('click', guarded(faultIsp));
  $('#fault-disk').addEventListener('change', guarded(() => postFault({ disk: $('#fault-disk').value }, `disk ${$('#fault-disk').value}`)));
  $('#fault-cut').addEventListener('click', guarded(faultPowerCut));
  $('#fault-unreadable-set').addEventListener('click', guarded(faultUnreadable));
  $('#fault-clear').addEventListener('click', guarded(() => postFault({ clear: true }, 'every fault cleared')));

  for (const [id, load] of Object.entries(panelLoaders)) {
    const panel = document.getElementById(id);
    panel.addEventListener('toggle', () => { if (panel.open) guarded(load)(); });
  }
}

async function start() {
  wire();
  try {
    await loadAll();
  } catch (error) {
    setStatus(`Loading failed: ${describeError(error)}`, 'error');
  }
  pollTrace();
  setTimeout(pollStatus, STATUS_POLL_MS);
}

start();
