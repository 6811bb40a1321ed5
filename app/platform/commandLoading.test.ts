// The command wrappers cannot be loaded: every command counts as failed.
vi.mock('./loadCommands', () => ({ loadCommands: () => Promise.reject(new Error('chunk missing')) }));

import { saveFile } from './files';
import { openExternal } from './openExternal';

beforeEach(() => {
  window.__VELMORA_HOST__ = { invoke: vi.fn(() => Promise.resolve('/tmp/x')), channel: vi.fn() };
});

it('turns a failed save into false with a warning', async () => {
  const warn = vi.spyOn(console, 'warn').mockImplementation(() => undefined);
  await expect(saveFile('a.pdf', 'aGk=', 'application/pdf')).resolves.toBe(false);
  expect(warn).toHaveBeenCalledWith('[save]', expect.any(Error));
});

it('opens the URL in a web-view window instead', async () => {
  const open = vi.spyOn(window, 'open').mockReturnValue(null);
  expect(openExternal('https://example.test/')).toBe(true);
  await vi.waitFor(() => expect(open).toHaveBeenCalledWith('https://example.test/', '_blank'));
});
