import { chooseBackupPath } from './backupApi';

describe('chooseBackupPath on the desktop', () => {
  afterEach(() => {
    delete window.__VELMORA_HOST__;
  });

  it('shows backups first with every file one choice away, and answers the chosen path', async () => {
    const invoke = vi.fn((command: string) => Promise.resolve(command === 'plugin:dialog|open' ? '/home/s/salon.vlbackup' : null));
    window.__VELMORA_HOST__ = { invoke, channel: vi.fn() };
    await expect(chooseBackupPath()).resolves.toBe('/home/s/salon.vlbackup');
    expect(invoke).toHaveBeenCalledWith(
      'plugin:dialog|open',
      {
        options: {
          title: 'Choose a backup file',
          filters: [
            { name: 'Velmora backup (*.vlbackup)', extensions: ['vlbackup'] },
            { name: 'All files', extensions: ['*'] },
          ],
        },
      },
      undefined,
    );
  });
});
