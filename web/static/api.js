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

const part = encodeURIComponent;

export const api = {
  datasets: () => call('GET', '/datasets'),
  view: (name, lang) => call('GET', `/datasets/${part(name)}/view?lang=${part(lang)}`),
  set: (name, values) => call('POST', `/datasets/${part(name)}/set`, { values }),
};
