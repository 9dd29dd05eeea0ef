// Edit fields for variables, built from their current description: enumerations as selects of
// exactly the items offered, numbers with their range, packed-ASCII texts with their length,
// dates as dates.

const TYPE = { float: 0, signed: 2, unsigned: 3, enumerated: 4, bitEnumerated: 5, packedAscii: 8, date: 11 };

function el(tag, attrs = {}, text) {
  const e = document.createElement(tag);
  for (const [k, v] of Object.entries(attrs)) {
    if (v !== undefined && v !== null) e.setAttribute(k, v);
  }
  if (text !== undefined) e.textContent = text;
  return e;
}
export { el };

// The digits after the point an edit format (".1f", "%6.2f") asks for, or null.
function decimals(format) {
  const m = /\.(\d+)[fFeEgG]/.exec(format || '');
  return m ? Number(m[1]) : null;
}

// A field for `name`, its description `d` and its value; `commit(value)` is called with the
// JSON value to send. Returns {field, hint}.
export function editField(name, d, value, commit) {
  const type = d.type || {};
  const code = type.code;
  let field;
  let hint = '';
  if (code === TYPE.enumerated) {
    field = el('select', { 'data-variable': name });
    let found = false;
    for (const item of type.enum) {
      const o = el('option', { value: String(item.value), title: item.help || undefined },
        item.description);
      if (item.value === value) {
        o.selected = true;
        found = true;
      }
      field.append(o);
    }
    if (!found) {
      const o = el('option', { value: '', disabled: '' }, `${value} (not offered now)`);
      o.selected = true;
      field.prepend(o);
    }
    field.addEventListener('change', () => commit(Number(field.value)));
    return { field, hint };
  }
  if (code === TYPE.packedAscii) {
    const size = type.size || undefined;
    field = el('input', { type: 'text', 'data-variable': name, maxlength: size, spellcheck: 'false' });
    field.value = value ?? '';
    hint = size ? `up to ${size} characters (A–Z, 0–9, space and punctuation)` : '';
  } else if (code === TYPE.date) {
    field = el('input', { type: 'date', 'data-variable': name });
    field.value = value ?? '';
  } else {
    const step = decimals(type.editFormat);
    field = el('input', {
      type: 'number', 'data-variable': name, step: 'any',
      min: type.min ?? undefined, max: type.max ?? undefined,
    });
    field.value = value ?? '';
    if (type.min !== null && type.max !== null && type.min !== undefined) {
      hint = `${type.min} … ${type.max}`;
    }
    if (step !== null) field.dataset.decimals = String(step);
  }
  let last = String(value ?? '');
  const send = () => {
    // An emptied number field is a field being retyped, not a value.
    if (field.value === last || (code !== TYPE.packedAscii && field.value.trim() === '')) return;
    last = field.value;
    if (code === TYPE.packedAscii || code === TYPE.date) {
      commit(field.value);
    } else {
      const n = Number(field.value);
      commit(field.value.trim() === '' || Number.isNaN(n) ? field.value : n);
    }
  };
  field.addEventListener('change', send);
  field.addEventListener('keydown', (ev) => {
    if (ev.key === 'Enter') {
      ev.preventDefault();
      send();
    }
  });
  return { field, hint };
}
