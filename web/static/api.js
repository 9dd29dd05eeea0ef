// Calls of the JSON API: every answer is JSON; a refusal carries {"error": "..."}.

export class ApiError extends Error {
  constructor(status, message) {
    super(message);
    this.status = status;
  }
}

async function call(method, path, body) {
  const init = { method, headers: {} };
  if (body !== undefined) {
    init.headers['Content-Type'] = 'application/json';
    init.body = JSON.stringify(body);
  }
  const res = await fetch('/api' + path, init);
  let doc = null;
  try {
    doc = await res.json();
  } catch (e) {
    throw new ApiError(res.status, `the server answered ${res.status} without JSON`);
  }
  if (!res.ok) throw new ApiError(res.status, doc && doc.error ? doc.error : `error ${res.status}`);
  return doc;
}

// A POST answered with an event stream ("event: NAME" and "data: JSON" lines, a blank line
// after each event): `onEvent(name, data)` for each; refusals come back as JSON errors.
async function stream(path, body, onEvent) {
  const res = await fetch('/api' + path, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify(body),
  });
  if (!res.ok) {
    let message = `error ${res.status}`;
    try {
      message = (await res.json()).error || message;
    } catch (e) { /* no JSON */ }
    throw new ApiError(res.status, message);
  }
  const reader = res.body.getReader();
  const decoder = new TextDecoder();
  let buffered = '';
  for (;;) {
    const { value, done } = await reader.read();
    if (done) break;
    buffered += decoder.decode(value, { stream: true });
    let end;
    while ((end = buffered.indexOf('\n\n')) >= 0) {
      const block = buffered.slice(0, end);
      buffered = buffered.slice(end + 2);
      let name = 'message';
      let data = '';
      for (const line of block.split('\n')) {
        if (line.startsWith('event: ')) name = line.slice(7);
        else if (line.startsWith('data: ')) data += line.slice(6);
      }
      // A block without data (a comment line the server sends while it waits) is no event.
      if (data) onEvent(name, JSON.parse(data));
    }
  }
}

const part = encodeURIComponent;

export const api = {
  datasets: () => call('GET', '/datasets'),
  view: (name, lang) => call('GET', `/datasets/${part(name)}/view?lang=${part(lang)}`),
  set: (name, values) => call('POST', `/datasets/${part(name)}/set`, { values }),
  // kind: 'upload' or 'download'
  transfer: (name, kind, device, onEvent) =>
    stream(`/datasets/${part(name)}/${kind}`, { device }, onEvent),
  // with: {device: ADDR} or {dataset: NAME}
  compare: (name, withWhat, lang, onEvent) =>
    stream(`/datasets/${part(name)}/compare`, { ...withWhat, lang }, onEvent),
  // A transmitter: its online menus, live values and edits.
  deviceView: (device, lang) => call('GET', `/device/view?device=${part(device)}&lang=${part(lang)}`),
  live: (device, names, lang) =>
    call('GET', `/device/live?device=${part(device)}&names=${names.map(part).join(',')}&lang=${part(lang)}`),
  deviceSet: (device, values) => call('POST', '/device/set', { device, values }),
  // Methods as dialogs: what to show first, the run as an event stream, the answers.
  methodInfo: (device, method, lang) =>
    call('GET', `/device/method?device=${part(device)}&method=${part(method)}&lang=${part(lang)}`),
  runMethod: (device, method, lang, confirmed, onEvent) =>
    stream('/device/method', { device, method, lang, confirmed }, onEvent),
  answer: (run, answer) => call('POST', '/device/answer', { run, answer }),
};
