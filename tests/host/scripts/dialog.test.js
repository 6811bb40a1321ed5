import { newPage } from './load_scripts.js';

describe('alert and confirm', () => {
  // The host answers a message only when the test lets the user choose.
  function page() {
    const choices = [];
    const { window, calls } = newPage(
      () => new Promise((resolve) => choices.push(resolve)),
      ['bridge.js', 'dialog.js'],
    );
    return { window, calls, choose: (answer) => choices.shift()(answer) };
  }
  const tick = () => new Promise((resolve) => setTimeout(resolve, 0));

  it('alert shows the text and returns before the dialog closes', async () => {
    const { window, calls } = page();
    expect(window.alert(42)).toBeUndefined();
    await tick();
    expect(calls[0].command).toBe('plugin:dialog|message');
    expect(JSON.parse(calls[0].body)).toEqual({ message: '42' });
  });

  it.each([
    [{ body: '"Ok"' }, true],
    [{ body: '"Cancel"' }, false],
    [{ status: 500, body: '"no dialog"' }, false],
  ])('confirm waits for the answer %o', async (answer, expected) => {
    const { window, calls, choose } = page();
    let answered = false;
    const result = window.confirm('Delete this bill?').then((value) => {
      answered = true;
      return value;
    });
    await tick();
    expect(answered).toBe(false);
    expect(JSON.parse(calls[0].body)).toEqual({ message: 'Delete this bill?', buttons: 'OkCancel' });
    choose(answer);
    await expect(result).resolves.toBe(expected);
  });

  it('leaves prompt alone', () => {
    const { window } = page();
    const { window: plain } = newPage(() => ({}), []);
    expect(String(window.prompt)).toBe(String(plain.prompt));
    expect(String(window.alert)).not.toBe(String(plain.alert));
  });
});
