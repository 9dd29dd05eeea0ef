// The live values of an open transmitter: read on a timer (the server picks the fewest commands
// for the variables asked for), shown in place, the PV drawn as a trend over the last minutes.
import { api } from './api.js';
import { el } from './fields.js';

const PERIOD = 2000;           // ms between reads
const SPAN = 5 * 60 * 1000;    // the trend's width: the last five minutes
const SVG = 'http://www.w3.org/2000/svg';

export class LiveView {
  // `device`: the address; `names()`: the variables on screen to read, asked before each read;
  // `lang()`: the language of the values shown.
  constructor(device, names, lang) {
    this.device = device;
    this.names = names;
    this.lang = lang;
    this.points = [];          // [time, PV] of the reads
    this.timer = null;
    this.reads = 0;
    this.box = null;
  }

  // The panel: the measured values as the online menu lists them, the status, the trend.
  panel(menu, view) {
    const box = el('section', { id: 'live', 'data-item': menu.name });
    box.append(el('h3', {}, menu.label));
    const grid = el('div', { class: 'live-values' });
    for (const item of menu.items.filter((i) => i.kind === 'variable')) {
      const d = view.variables[item.name] || {};
      const cell = el('div', { class: 'live-value', 'data-item': item.name });
      cell.append(el('span', { class: 'label', title: d.help || '' }, item.label));
      cell.append(el('span', { class: 'shown', 'data-variable': item.name }, item.shown));
      grid.append(cell);
    }
    const status = el('div', { class: 'live-value', 'data-item': 'device_status' });
    status.append(el('span', { class: 'label' }, 'Status'));
    status.append(el('span', { class: 'shown', id: 'live-status' }, '…'));
    grid.append(status);
    box.append(grid);
    const trend = document.createElementNS(SVG, 'svg');
    trend.setAttribute('id', 'trend');
    trend.setAttribute('viewBox', '0 0 600 120');
    trend.setAttribute('preserveAspectRatio', 'none');
    trend.setAttribute('role', 'img');
    trend.setAttribute('aria-label', `${menu.items[0] ? menu.items[0].label : 'PV'} over the last 5 minutes`);
    box.append(trend);
    box.append(el('p', { class: 'hint', id: 'live-info' }, 'reading…'));
    this.box = box;
    this.draw();
    return box;
  }

  start() {
    this.stop();
    const tick = async () => {
      this.timer = null;
      await this.read();
      if (this.box && this.box.isConnected) this.timer = setTimeout(tick, PERIOD);
    };
    this.timer = setTimeout(tick, 0);
  }

  stop() {
    if (this.timer) clearTimeout(this.timer);
    this.timer = null;
  }

  async read() {
    const names = this.names();
    if (!names.length) return;
    const info = document.getElementById('live-info');
    let doc;
    try {
      doc = await api.live(this.device, names, this.lang());
    } catch (e) {
      // Busy (a method or transfer holds the transmitter) or the link failed: shown, tried again.
      if (info) info.textContent = e.status === 409 ? 'paused: the transmitter is busy' : e.message;
      return;
    }
    this.reads += 1;
    for (const [name, v] of Object.entries(doc.values)) {
      for (const shown of document.querySelectorAll(`.shown[data-variable="${CSS.escape(name)}"]`)) {
        shown.textContent = v.shown;
      }
    }
    const status = document.getElementById('live-status');
    if (status) status.textContent = doc.status.shown || String(doc.status.value ?? '');
    const pv = doc.values[names[0]];
    if (pv && typeof pv.value === 'number') {
      const now = Date.now();
      this.points.push([now, pv.value]);
      while (this.points.length && this.points[0][0] < now - SPAN) this.points.shift();
      this.draw();
    }
    if (info) {
      info.textContent = `${names.length} values read with ${doc.commands} ` +
        `command${doc.commands === 1 ? '' : 's'} at ${new Date().toLocaleTimeString()}`;
      info.dataset.reads = String(this.reads);
      info.dataset.commands = String(doc.commands);
      info.dataset.values = String(names.length);
    }
  }

  // The PV as a line over the last five minutes, scaled to its own range.
  draw() {
    const svg = this.box && this.box.querySelector('#trend');
    if (!svg) return;
    svg.replaceChildren();
    const frame = document.createElementNS(SVG, 'rect');
    for (const [k, v] of Object.entries({ x: 0, y: 0, width: 600, height: 120, class: 'frame' })) {
      frame.setAttribute(k, v);
    }
    svg.append(frame);
    // The time axis: five minutes up to now, right to left.
    for (const [label, at, anchor] of [['now', 596, 'end'], ['−2.5 min', 300, 'middle']]) {
      const t = document.createElementNS(SVG, 'text');
      t.setAttribute('x', String(at));
      t.setAttribute('y', '116');
      t.setAttribute('text-anchor', anchor);
      t.textContent = label;
      svg.append(t);
    }
    if (!this.points.length) return;
    const now = Date.now();
    let lo = Math.min(...this.points.map((p) => p[1]));
    let hi = Math.max(...this.points.map((p) => p[1]));
    if (hi - lo < 1e-6) {
      lo -= 1;
      hi += 1;
    }
    const x = (t) => 600 - ((now - t) / SPAN) * 600;
    const y = (v) => 110 - ((v - lo) / (hi - lo)) * 100;
    const line = document.createElementNS(SVG, 'polyline');
    line.setAttribute('points', this.points.map((p) => `${x(p[0]).toFixed(1)},${y(p[1]).toFixed(1)}`).join(' '));
    line.setAttribute('class', 'pv');
    svg.append(line);
    svg.dataset.points = String(this.points.length);
    for (const [v, at] of [[hi, 12], [lo, 116]]) {
      const t = document.createElementNS(SVG, 'text');
      t.setAttribute('x', '4');
      t.setAttribute('y', String(at));
      t.textContent = v.toFixed(2);
      svg.append(t);
    }
  }
}
