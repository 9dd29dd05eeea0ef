// The configuration page: data sets and transmitters, the root menu as the component computes
// it for the current values, edits checked by the server as `hartdd set` checks them.
import { api } from './api.js';
import { editField, el } from './fields.js';
import { LiveView } from './live.js';
import { methodDialog } from './dialog.js';
import { compareBox } from './compare.js';

// `dataset` or `device` names what is open (one of them). `devices`: the transmitters offered,
// each {device: the name requests use, shown: how the page shows it}.
const state = {
  dataset: null, device: null, view: null, tab: null, lang: 'en', devices: [], transfer: null,
  live: null,
};
const LIVE_MENU = 'Measured_Values';

const main = () => document.getElementById('main');

function show(error) {
  const m = main();
  m.replaceChildren(el('p', { class: 'error', role: 'alert' }, error));
}

// A link in the list on the left that opens what it names, showing `text`.
function sourceLink(list, attr, name, open, text = name) {
  const a = el('a', { href: '#', [attr]: name }, text);
  a.addEventListener('click', (ev) => {
    ev.preventDefault();
    open(name);
  });
  list.append(el('li', {}, undefined));
  list.lastChild.append(a);
}

async function loadSources() {
  const doc = await api.datasets();
  const list = document.getElementById('datasets');
  list.replaceChildren();
  for (const d of doc.datasets) sourceLink(list, 'data-dataset', d.name, openDataSet);
  if (!doc.datasets.length) list.append(el('li', { class: 'hint' }, `no data sets in ${doc.folder}`));
  const devices = document.getElementById('devices');
  devices.replaceChildren();
  state.devices = doc.devices.map((d) => ({ device: d.device, shown: d.shown }));
  state.datasets = doc.datasets.map((d) => d.name);
  for (const d of state.devices) sourceLink(devices, 'data-device', d.device, openDevice, d.shown);
  if (!doc.devices.length) devices.append(el('li', { class: 'hint' }, 'none (hartdd serve --device ADDR)'));
}

// While the page fetches what it shows next, <main> carries data-busy (for tests and users'
// own automation: the elements shown now are about to be replaced).
async function busy(work) {
  const m = main();
  m.dataset.busy = String(Number(m.dataset.busy || 0) + 1);
  try {
    await work();
  } finally {
    const left = Number(m.dataset.busy) - 1;
    if (left > 0) m.dataset.busy = String(left);
    else delete m.dataset.busy;
  }
}

// Shows what `load()` answers, unless something else was opened meanwhile (`current()`).
function openView(load, current, changes) {
  return busy(async () => {
    try {
      state.view = await load();
    } catch (e) {
      show(e.message);
      return;
    }
    if (current()) render(changes);
  });
}

function openDataSet(name, changes) {
  if (state.dataset !== name) state.transfer = null;
  stopLive();
  state.dataset = name;
  state.device = null;
  return openView(() => api.view(name, state.lang), () => state.dataset === name, changes);
}

// A transmitter: its online menus with the values read from it, live values on a timer.
function openDevice(address, changes) {
  if (state.device !== address) {
    stopLive();
    show(`reading ${shownDevice(address)}…`);
  }
  state.device = address;
  state.dataset = null;
  return openView(() => api.deviceView(address, state.lang), () => state.device === address,
    changes);
}

// How the page shows a transmitter offered: its tag, address and polling address when known.
function shownDevice(name) {
  const d = state.devices.find((x) => x.device === name);
  return d ? d.shown : name;
}

function stopLive() {
  if (state.live) state.live.stop();
  state.live = null;
}

// The variables on screen a live read asks for: the measured values, then the dynamic values
// of the open tab (those the transmitter changes by itself).
function liveNames() {
  const names = [];
  for (const e of document.querySelectorAll('#live .shown[data-variable], #main section.panel .var[data-live] .shown[data-variable]')) {
    const n = e.getAttribute('data-variable');
    if (!names.includes(n)) names.push(n);
  }
  return names;
}

function reopen(changes) {
  return state.device ? openDevice(state.device, changes) : openDataSet(state.dataset, changes);
}

// ---------------------------------------------------------------- rendering

function variableRow(node, view) {
  const d = view.variables[node.name] || {};
  const row = el('div', { class: 'var', 'data-item': node.name });
  if (state.device && d.dynamic) row.dataset.live = '';
  const label = el('label', { class: 'label', title: d.help || '' }, node.label);
  if (d.help) label.append(el('span', { class: 'help', title: d.help, tabindex: '0' }, '?'));
  row.append(label);
  const cell = el('div', { class: 'value' });
  if (!node.readOnly && d.writable) {
    const { field, hint } = editField(node.name, d, node.value, (value) => edit(node.name, value, row));
    field.id = `field-${node.name}`;
    label.setAttribute('for', field.id);
    cell.append(field);
    if (d.unit) cell.append(el('span', { class: 'unit' }, d.unit));
    if (hint) cell.append(el('span', { class: 'hint' }, hint));
  } else {
    cell.append(el('span', { class: 'shown', 'data-variable': node.name }, node.shown));
    row.classList.add('readonly');
    cell.append(el('span', { class: 'ro' }, `read-only: ${d.readOnlyReason || 'not writable'}`));
  }
  if (!node.valid) row.classList.add('invalid');
  row.append(cell);
  row.append(el('div', { class: 'refusal', role: 'alert' }));
  return row;
}

function itemNode(node, view, depth) {
  if (node.kind === 'variable') return variableRow(node, view);
  if (node.kind === 'menu') {
    const box = el('fieldset', { class: 'menu', 'data-item': node.name });
    box.append(el('legend', {}, node.label));
    for (const c of node.items) box.append(itemNode(c, view, depth + 1));
    if (node.readOnly) box.classList.add('readonly');
    return box;
  }
  const other = el('div', { class: node.kind, 'data-item': node.name });
  if (node.kind === 'method') {
    const b = el('button', { type: 'button', 'data-method': node.name }, node.label);
    if (state.device && node.valid !== false) {
      const device = state.device;
      b.addEventListener('click', () => {
        if (state.live) state.live.stop();
        methodDialog(device, node.name, state.lang, () => openDevice(device));
      });
    } else {
      b.disabled = true;
      b.title = 'methods run on a transmitter: open one under Transmitters';
    }
    other.append(b);
  } else {
    other.append(el('span', {}, node.label));
  }
  return other;
}

function render(changes) {
  const view = state.view;
  const root = view.tree;
  const m = main();
  m.replaceChildren();
  const head = el('div', { class: 'title' });
  head.append(el('h2', { 'data-item': root.name }, `${root.label} – ${state.dataset || shownDevice(state.device)}`));
  if (state.device) head.append(el('span', { class: 'badge online', id: 'online' }, 'online'));
  if (view.writeProtected) head.append(el('span', { class: 'badge', id: 'write-protected' }, 'write protected'));
  m.append(head);
  if (state.dataset && state.devices.length) m.append(transferBox());
  if (state.dataset) {
    m.append(compareBox(state.dataset, (state.datasets || []).filter((n) => n !== state.dataset),
      state.devices, () => state.lang));
  }
  m.append(changesBox(changes));
  // Online the measured values stand above the tabs, read on a timer.
  const liveMenu = state.device && root.items.find((i) => i.kind === 'menu' && i.name === LIVE_MENU);
  if (liveMenu) {
    if (!state.live) state.live = new LiveView(state.device, liveNames, () => state.lang);
    m.append(state.live.panel(liveMenu, view));
  }
  // Menus of the root menu become tabs; other items stand above them.
  const tabs = root.items.filter((i) => i.kind === 'menu' && i !== liveMenu);
  const loose = root.items.filter((i) => i.kind !== 'menu');
  for (const i of loose) m.append(itemNode(i, view, 1));
  if (!tabs.some((t) => t.name === state.tab)) state.tab = tabs.length ? tabs[0].name : null;
  const bar = el('div', { class: 'tabs', role: 'tablist' });
  for (const t of tabs) {
    const b = el('button', { type: 'button', role: 'tab', 'data-tab': t.name,
      'aria-selected': String(t.name === state.tab) }, t.label);
    b.addEventListener('click', () => {
      state.tab = t.name;
      render();
    });
    bar.append(b);
  }
  m.append(bar);
  const current = tabs.find((t) => t.name === state.tab);
  if (current) {
    const panel = el('section', { class: 'panel', role: 'tabpanel', 'data-item': current.name });
    for (const c of current.items) panel.append(itemNode(c, view, 2));
    m.append(panel);
  }
  if (state.live) state.live.start();
}

// Upload and download between the open data set and a transmitter, with a progress bar fed by
// the server's events and the summary at the end.
function transferBox() {
  const box = el('section', { id: 'transfer' });
  const device = el('select', { id: 'transfer-device' });
  for (const d of state.devices) device.append(el('option', { value: d.device }, d.shown));
  if (state.transfer) device.value = state.transfer.device;
  const download = el('button', { type: 'button', id: 'download' }, 'Download to transmitter');
  const upload = el('button', { type: 'button', id: 'upload' }, 'Upload from transmitter');
  const bar = el('progress', { id: 'transfer-progress', max: '1', value: '0' });
  const phase = el('span', { id: 'transfer-phase' });
  const summary = el('p', { id: 'transfer-summary', 'aria-live': 'polite' });
  if (state.transfer) {
    bar.max = state.transfer.total || 1;
    bar.value = state.transfer.done;
    phase.textContent = state.transfer.phaseText || '';
    summary.textContent = state.transfer.summaryText || '';
    if (state.transfer.failed) summary.classList.add('error');
  }
  const run = async (kind) => {
    download.disabled = upload.disabled = true;
    const t = { device: device.value, done: 0, total: 1, phaseText: '', summaryText: '' };
    state.transfer = t;
    summary.textContent = '';
    summary.classList.remove('error');
    try {
      await api.transfer(state.dataset, kind, device.value, (name, data) => {
        if (name === 'progress') {
          t.done = data.done;
          t.total = data.total;
          bar.max = data.total || 1;
          bar.value = data.done;
          t.phaseText = phase.textContent = `${data.phase}: ${data.done}/${data.total} ${data.variable}`;
        } else if (name === 'summary') {
          t.failed = !data.ok;
          t.summaryText = data.ok
            ? `${kind} done: ${data.variables} variables, ${data.commands} commands, ` +
              `${(data.milliseconds / 1000).toFixed(2)} s`
            : `${kind} stopped: ${data.abortCode ? `${data.abortMessage} (process code ${data.abortCode})` : data.error}` +
              `${data.restored ? '; the transmitter was put back as it was' : ''}; the data set is unchanged`;
          for (const msg of data.messages || []) t.summaryText += ` — ${msg}`;
        } else if (name === 'error') {
          t.failed = true;
          t.summaryText = data.error;
        }
      });
    } catch (e) {
      t.failed = true;
      t.summaryText = e.message;
    }
    await openDataSet(state.dataset);
  };
  download.addEventListener('click', () => run('download'));
  upload.addEventListener('click', () => run('upload'));
  box.append(el('label', {}, 'Transmitter '), device, download, upload, bar, phase, summary);
  box.firstChild.append(device);
  return box;
}

function changesBox(changes) {
  const box = el('section', { id: 'changes', 'aria-live': 'polite' });
  if (!changes) return box;
  const names = Object.keys(changes.changed);
  box.append(el('h3', {}, names.length ? 'Changed' : 'No value changed'));
  const list = el('ul');
  for (const name of names) {
    const [before, after] = changes.changed[name];
    list.append(el('li', { 'data-item': name }, `${name}: ${JSON.stringify(before)} → ${JSON.stringify(after)}`));
  }
  box.append(list);
  for (const msg of changes.messages || []) box.append(el('p', { class: 'message' }, msg));
  return box;
}

function edit(name, value, row) {
  return busy(async () => {
    const refusal = row.querySelector('.refusal');
    refusal.textContent = '';
    try {
      const changes = state.device
        ? await api.deviceSet(state.device, { [name]: value })
        : await api.set(state.dataset, { [name]: value });
      await reopen(changes);
    } catch (e) {
      // The value is put back as the data set (or the transmitter) holds it; the reason
      // stays at the field.
      await reopen();
      const again = main().querySelector(`.var[data-item="${CSS.escape(name)}"] .refusal`);
      if (again) again.textContent = e.message;
    }
  });
}

document.getElementById('lang').addEventListener('change', (ev) => {
  state.lang = ev.target.value;
  document.documentElement.lang = state.lang;
  if (state.dataset || state.device) reopen();
});

loadSources().catch((e) => show(e.message));
