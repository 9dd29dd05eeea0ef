// Compare: the open data set against a transmitter (read anew) or another data set, side by
// side, the values that differ highlighted.
import { api } from './api.js';
import { el } from './fields.js';

// The box under the data set's title. `others`: the other data sets' names; `devices`: the
// transmitters offered ({device, shown}); `lang()`: the language of labels and texts.
export function compareBox(dataset, others, devices, lang) {
  const box = el('section', { id: 'compare' });
  const target = el('select', { id: 'compare-with' });
  for (const d of devices) target.append(el('option', { value: `device:${d.device}` }, `transmitter ${d.shown}`));
  for (const n of others) target.append(el('option', { value: `dataset:${n}` }, `data set ${n}`));
  const button = el('button', { type: 'button', id: 'compare-run' }, 'Compare');
  const phase = el('span', { id: 'compare-phase', class: 'hint' });
  const result = el('div', { id: 'compare-result' });
  const label = el('label', {}, 'Compare with ');
  label.append(target);
  box.append(label, button, phase, result);
  if (!target.options.length) {
    button.disabled = true;
    phase.textContent = 'nothing to compare with';
  }
  button.addEventListener('click', async () => {
    const [kind, ...rest] = target.value.split(':');
    const other = rest.join(':');
    const shown = kind === 'device' ? (devices.find((d) => d.device === other) || { shown: other }).shown : other;
    button.disabled = true;
    result.replaceChildren();
    box.dataset.state = 'running';
    phase.textContent = kind === 'device' ? `reading ${shown}…` : '';
    try {
      await api.compare(dataset, { [kind]: other }, lang(), (name, data) => {
        if (name === 'progress') {
          phase.textContent = `reading ${shown}: ${data.done}/${data.total}`;
        } else if (name === 'summary') {
          phase.textContent = data.same
            ? `same: no difference in ${data.compared} values`
            : `${data.differences.length} of ${data.compared} values differ`;
          result.append(table(data));
        } else if (name === 'error') {
          phase.textContent = data.error;
        }
      });
    } catch (e) {
      phase.textContent = e.message;
    }
    box.dataset.state = 'done';
    button.disabled = false;
  });
  return box;
}

function table(data) {
  const t = el('table', { id: 'compare-table' });
  const head = el('tr');
  for (const h of ['', data.a, data.b]) head.append(el('th', {}, h));
  t.append(el('thead'));
  t.firstChild.append(head);
  const body = el('tbody');
  // The differences first, then the values that agree.
  const rows = [...data.values.filter((v) => v.differs), ...data.values.filter((v) => !v.differs)];
  for (const v of rows) {
    const tr = el('tr', { 'data-item': v.name, class: v.differs ? 'differs' : 'same' });
    tr.append(el('td', { title: v.name }, v.label || v.name));
    tr.append(el('td', { class: 'a' }, v.aShown ?? '—'));
    tr.append(el('td', { class: 'b' }, v.bShown ?? '—'));
    body.append(tr);
  }
  t.append(body);
  return t;
}
