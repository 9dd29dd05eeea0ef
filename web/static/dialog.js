// A method run as a dialog: a method that resets the configuration is confirmed first; each
// message the method shows waits for "Continue" or "Abort" (Abort makes the method take its
// abort path); the end lists what changed.
import { api } from './api.js';
import { el } from './fields.js';

// Runs `method` on `device`; `done()` is called once the dialog is closed after a run.
export async function methodDialog(device, method, lang, done) {
  const dialog = el('dialog', { id: 'method-dialog', 'data-item': method });
  const title = el('h3', {}, method);
  const help = el('p', { class: 'hint' });
  const text = el('p', { class: 'method-message', id: 'method-message', 'aria-live': 'polite' });
  const result = el('div', { id: 'method-result' });
  const buttons = el('div', { class: 'buttons' });
  const go = el('button', { type: 'button', id: 'method-continue' }, 'Continue');
  const abort = el('button', { type: 'button', id: 'method-abort' }, 'Abort');
  const close = el('button', { type: 'button', id: 'method-close' }, 'Close');
  close.hidden = true;
  buttons.append(go, abort, close);
  dialog.append(title, help, text, result, buttons);
  document.body.append(dialog);
  dialog.showModal();
  let ran = false;
  const finish = () => {
    dialog.close();
    dialog.remove();
    if (ran) done();
  };
  close.addEventListener('click', finish);
  dialog.addEventListener('cancel', (ev) => ev.preventDefault());  // Esc is not an answer
  const waitFor = () => new Promise((resolve) => {
    go.disabled = abort.disabled = false;
    const pick = (answer) => {
      go.disabled = abort.disabled = true;
      go.onclick = abort.onclick = null;
      resolve(answer);
    };
    go.onclick = () => pick('continue');
    abort.onclick = () => pick('abort');
  });
  const ending = (line, failed) => {
    text.textContent = line;
    text.classList.toggle('error', Boolean(failed));
    go.hidden = abort.hidden = true;
    close.hidden = false;
    dialog.dataset.state = 'done';
  };

  let info;
  try {
    info = await api.methodInfo(device, method, lang);
  } catch (e) {
    ending(e.message, true);
    return;
  }
  title.textContent = info.label;
  help.textContent = info.help || '';
  if (info.confirm) {
    text.textContent = info.confirm;
    text.classList.add('confirm');
    dialog.dataset.state = 'confirm';
    if ((await waitFor()) === 'abort') {
      ending('Not run: nothing was sent to the transmitter.');
      return;
    }
    text.classList.remove('confirm');
  }
  go.disabled = abort.disabled = true;
  text.textContent = 'running…';
  dialog.dataset.state = 'running';
  ran = true;
  try {
    await api.runMethod(device, method, lang, Boolean(info.confirm), async (name, data) => {
      if (name === 'message') {
        text.textContent = data.text;
        dialog.dataset.state = 'message';
        dialog.dataset.step = String(data.step);
        const answer = await waitFor();
        dialog.dataset.state = 'running';
        text.textContent = 'running…';
        try {
          await api.answer(data.run, answer);
        } catch (e) {
          text.textContent = e.message;
        }
      } else if (name === 'summary') {
        summary(result, data);
        const line = data.ok ? `${data.label}: done.`
          : data.aborted ? `${data.label}: aborted.` : `${data.label} stopped: ${data.error}`;
        ending(line, !data.ok && !data.aborted);
        dialog.dataset.outcome = data.ok ? 'done' : data.aborted ? 'aborted' : 'failed';
      } else if (name === 'error') {
        ending(data.error, true);
        dialog.dataset.outcome = 'failed';
      }
    });
  } catch (e) {
    ending(e.message, true);
    dialog.dataset.outcome = 'failed';
  }
}

// What the run did: its messages, the abort methods run, every value that changed.
function summary(box, data) {
  box.replaceChildren();
  if (data.messages.length) {
    box.append(el('h4', {}, 'Messages'));
    const list = el('ul');
    for (const m of data.messages) list.append(el('li', {}, m));
    box.append(list);
  }
  if (data.aborted) {
    box.append(el('p', { id: 'method-abort-methods' }, data.abortMethods.length
      ? `Abort methods run: ${data.abortMethods.join(', ')}` : 'No abort methods are listed for this method.'));
  }
  const names = Object.keys(data.changed);
  box.append(el('h4', {}, names.length ? 'Changed' : 'No value changed'));
  const list = el('ul', { id: 'method-changes' });
  for (const name of names) {
    const s = data.shown[name] || {};
    list.append(el('li', { 'data-item': name }, `${s.label || name}: ${s.shown ?? JSON.stringify(data.changed[name][1])}`));
  }
  box.append(list);
  if (data.reread.length) box.append(el('p', { class: 'hint' }, `read back from the transmitter: ${data.reread.join(', ')}`));
  if (data.rereadError) box.append(el('p', { class: 'error' }, `reading back failed: ${data.rereadError}`));
}
