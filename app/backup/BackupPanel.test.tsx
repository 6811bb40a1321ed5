import { screen, waitFor, within } from '@testing-library/react';
import { renderAsRole, type FakeCore } from '../testing';
import { BackupPanel } from './BackupPanel';
import { PASSWORD_LOST_MESSAGE } from './backupCards';

vi.mock('../platform/openExternal', () => ({ openExternal: vi.fn(() => true) }));

const STRONG = 'plait-4729';

/** The desktop's dialogs: the folder and save dialogs answer what the test arranged. */
function installDesktop({ folder = null as string | null, savePath = null as string | null } = {}) {
  const invoke = vi.fn(async (command: string) => {
    if (command === 'plugin:dialog|open') return folder;
    if (command === 'plugin:dialog|save') return savePath;
    return undefined;
  });
  window.__VELMORA_HOST__ = { invoke, channel: () => ({ id: 1 }) };
  return invoke;
}

async function openTab(arrange: (core: FakeCore) => void = () => undefined) {
  const view = await renderAsRole('owner', <BackupPanel />, {}, { setup: arrange });
  await screen.findByText('1. Backup password');
  return view;
}

const button = (name: string) => screen.getByRole('button', { name });
const autoChoice = () => screen.getByRole('combobox', { name: 'Automatic backup target' }) as HTMLSelectElement;
const withPassword = (core: FakeCore) => {
  core.backup.password = STRONG;
};

describe('BackupPanel in a browser', () => {
  it('downloads the made file once as binary under its name, then records it', async () => {
    const { core, user } = await openTab(withPassword);
    const saved: Blob[] = [];
    vi.stubGlobal(
      'URL',
      Object.assign(URL, {
        createObjectURL: vi.fn((blob: Blob) => {
          saved.push(blob);
          return 'blob:backup';
        }),
        revokeObjectURL: vi.fn(),
      }),
    );
    const clicked: string[] = [];
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(`${this.download} ${this.href}`);
    });

    await user.click(button('Save backup file'));
    expect(await screen.findByText('Backup saved to a file.')).toBeVisible();
    expect(clicked).toEqual(['salon-2026-03-01.vlbackup blob:backup']);
    const downloads = core.requests('GET', '/api/backup/download');
    expect(downloads).toHaveLength(1);
    expect(downloads[0]!.headers).toMatchObject({ 'X-Velmora-Api': '1', Authorization: expect.stringMatching(/^Bearer ./) });
    const bytes = new Uint8Array(await saved[0]!.arrayBuffer());
    expect(new TextDecoder().decode(bytes.slice(0, 5))).toBe('VLBK1');
    const ticket = new URL(downloads[0]!.path, 'http://x').searchParams.get('ticket');
    expect(JSON.parse(core.requests('POST', '/api/backup/file-saved')[0]!.body as string)).toEqual({ ticket });
    expect(core.backup.lastBackupTarget).toBe('a file');
  });

  it('records nothing when the download is refused, and says why', async () => {
    const { core, user } = await openTab(withPassword);
    core.override((r) => (r.path.startsWith('/api/backup/download') ? { status: 400, body: { error: 'This backup file is no longer known. Save a backup again.' } } : undefined));
    await user.click(button('Save backup file'));
    expect(await screen.findByRole('alert')).toHaveTextContent('This backup file is no longer known. Save a backup again.');
    expect(core.requests('POST', '/api/backup/file-saved')).toHaveLength(0);
    expect(core.backup.lastBackupAt).toBeNull();
  });
});

describe('BackupPanel', () => {
  it('needs a password of 6 characters before anything can be backed up', async () => {
    const { core, user } = await openTab();
    expect(screen.getByText('No backup yet — your data exists only on this device.')).toBeVisible();
    expect(autoChoice()).toBeDisabled();
    expect(screen.getByText('Set the backup password first.')).toBeVisible();
    expect(button('Save backup file')).toBeDisabled();

    const field = screen.getByLabelText('New backup password');
    expect(field).toHaveAttribute('placeholder', 'At least 6 characters');
    await user.type(field, 'plait');
    expect(button('Save password')).toBeDisabled();
    await user.type(field, '-');
    await user.click(button('Save password'));
    expect(await screen.findByText('Backup password saved.')).toBeVisible();
    expect(core.backup.password).toBe('plait-');
    expect(field).toHaveValue('');
    expect(field).toHaveAttribute('placeholder', 'Password is set — type to change');
    expect(autoChoice()).toBeEnabled();
    expect(button('Save backup file')).toBeEnabled();
    expect(screen.queryByText('Set the backup password first.')).toBeNull();
  });

  it("says that the password must be entered again when this device's key changed, until it is", async () => {
    const { core, user } = await openTab((c) => {
      c.backup.passwordLost = true;
    });
    expect(screen.getByRole('alert')).toHaveTextContent(PASSWORD_LOST_MESSAGE);
    expect(button('Save backup file')).toBeDisabled();
    await user.type(screen.getByLabelText('New backup password'), STRONG);
    await user.click(button('Save password'));
    await screen.findByText('Backup password saved.');
    expect(core.backup.passwordLost).toBe(false);
    expect(screen.queryByText(PASSWORD_LOST_MESSAGE)).toBeNull();
  });

  it('saves the password on Enter without submitting the settings form around it', async () => {
    const submitted = vi.fn((event: { preventDefault: () => void }) => event.preventDefault());
    const { core, user } = await renderAsRole(
      'owner',
      <form onSubmit={submitted}>
        <BackupPanel />
      </form>,
    );
    await user.type(await screen.findByLabelText('New backup password'), 'plait-4729{Enter}');
    expect(await screen.findByText('Backup password saved.')).toBeVisible();
    expect(core.backup.password).toBe('plait-4729');
    expect(submitted).not.toHaveBeenCalled();
  });

  it('connects Google Drive, turns the daily backup on with a first backup, and off again on disconnect', async () => {
    const { core, user } = await openTab(withPassword);
    expect(within(autoChoice()).getByRole('option', { name: 'Google Drive (daily)' })).toBeDisabled();
    // Off the desktop there is no folder to choose.
    expect(within(autoChoice()).queryByRole('option', { name: 'Folder (daily)' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Back up to Google Drive now' })).toBeNull();

    await user.click(button('Connect Google Drive'));
    expect(await screen.findByText('Connected to asha@example.com.')).toBeVisible();
    expect(screen.getByText('Connected: asha@example.com')).toBeVisible();

    await user.selectOptions(autoChoice(), 'drive');
    expect(await screen.findByText('Automatic backup is on — first backup done.')).toBeVisible();
    expect(screen.getByText('Last backup today to Google Drive.')).toBeVisible();
    expect(autoChoice()).toHaveValue('drive');

    await user.click(button('Back up to Google Drive now'));
    expect(await screen.findByText('Backup uploaded to Google Drive.')).toBeVisible();
    expect(core.backup.driveFiles).toHaveLength(2);

    await user.click(button('Disconnect'));
    await screen.findByRole('button', { name: 'Connect Google Drive' });
    expect(core.backup.auto).toBe('off');
    await waitFor(() => expect(autoChoice()).toHaveValue('off'));
  });

  it('shows "Saved." for "Off", which empties the last backup, and a failed first run only in the status', async () => {
    const { core, user } = await openTab((core) => {
      withPassword(core);
      core.backup.driveConnected = true;
      core.backup.lastBackupAt = new Date().toISOString();
      core.backup.lastBackupTarget = 'a file';
    });
    await user.selectOptions(autoChoice(), 'off');
    expect(await screen.findByText('Saved.')).toBeVisible();
    expect(screen.getByText('No backup yet — your data exists only on this device.')).toBeVisible();

    core.backup.driveConnected = false;
    await user.selectOptions(autoChoice(), 'drive');
    expect(await screen.findByText(/^Last automatic backup failed: .+: Google Drive is not connected\.$/)).toBeVisible();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.queryByText('Saved.')).toBeNull();
  });

  it('keeps the sign-in hint above the error of a sign-in that did not complete', async () => {
    const { core, user } = await openTab((core) => {
      core.backup.signInOutcome = { state: 'failed', error: 'Google sign-in was not completed in time.' };
    });
    await user.click(button('Connect Google Drive'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Google sign-in was not completed in time.');
    expect(screen.getByText('Finish Google sign-in in the browser, then come back here…')).toBeVisible();
    expect(core.backup.driveConnected).toBe(false);
  });

  it('shows the stage of a run while it works, with the buttons held', async () => {
    const { core, user } = await openTab(withPassword);
    installDesktop({ savePath: '/home/asha/lunessa.vlbackup' });
    const release = core.hold('POST', '/api/backup/run');
    await user.click(button('Save backup file'));
    expect(await screen.findByRole('status')).toHaveTextContent('Backing up…');
    core.backup.stage = 'encrypting';
    expect(await screen.findByText('Encrypting the backup…')).toBeVisible();
    expect(button('Save password')).toBeDisabled();
    expect(button('Restore…')).toBeEnabled();
    core.backup.stage = null;
    release();
    expect(await screen.findByText('Backup saved to a file.')).toBeVisible();
    expect(screen.queryByRole('status')).toBeNull();
    expect(screen.getByText('Last backup today to a file.')).toBeVisible();
  });

  it('opens the restore panel below its button, without "Back"', async () => {
    const { user } = await openTab();
    await user.click(button('Restore…'));
    const panel = screen.getByRole('region', { name: 'Restore a backup' });
    expect(within(panel).queryByRole('button', { name: 'Back' })).toBeNull();
    await user.click(button('Restore…'));
    expect(screen.queryByRole('region', { name: 'Restore a backup' })).toBeNull();
  });

  it('stays at "Loading…" when the settings cannot be read', async () => {
    await renderAsRole('owner', <BackupPanel />, {}, {
      setup: (core) => core.refuse('GET', 500, 'Could not read or save data on this device.', '/api/backup/settings'),
    });
    expect(await screen.findByText('Loading…')).toBeVisible();
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(screen.queryByText('1. Backup password')).toBeNull();
  });
});

describe('BackupPanel on the desktop', () => {
  it('chooses the folder through the folder dialog; a cancelled dialog changes nothing', async () => {
    const invoke = installDesktop();
    const { core, user } = await openTab(withPassword);
    await user.click(button('Choose backup folder'));
    await waitFor(() => expect(button('Choose backup folder')).toBeEnabled());
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|open', { options: { directory: true, title: 'Choose a backup folder' } }, undefined);
    expect(core.requests('PUT', '/api/backup/settings')).toHaveLength(0);
    expect(screen.queryByText(/Backups will go to/)).toBeNull();
    expect(within(autoChoice()).getByRole('option', { name: 'Folder (daily)' })).toBeDisabled();

    installDesktop({ folder: '/home/asha/Backups' });
    await user.click(button('Choose backup folder'));
    expect(await screen.findByText('Backups will go to /home/asha/Backups.')).toBeVisible();
    expect(button('Folder: /home/asha/Backups')).toBeVisible();
    expect(within(autoChoice()).getByRole('option', { name: 'Folder (daily)' })).toBeEnabled();
    expect(core.backup.auto).toBe('off');
  });

  it('records a saved file only, and says so when the save dialog was cancelled', async () => {
    installDesktop();
    const { core, user } = await openTab(withPassword);
    await user.click(button('Save backup file'));
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not save the backup file.');
    expect(core.requests('POST', '/api/backup/save-file')).toHaveLength(0);
    expect(core.backup.lastBackupAt).toBeNull();

    const invoke = installDesktop({ savePath: '/home/asha/salon-2026-03-01.vlbackup' });
    await user.click(button('Save backup file'));
    expect(await screen.findByText('Backup saved to a file.')).toBeVisible();
    expect(invoke).toHaveBeenCalledWith('plugin:dialog|save', { options: { defaultPath: 'salon-2026-03-01.vlbackup', title: 'Save backup file' } }, undefined);
    // The core writes the file where the dialog chose; its bytes never pass the page.
    expect(invoke).not.toHaveBeenCalledWith('plugin:fs|write_file', expect.anything(), expect.anything());
    expect(JSON.parse(core.requests('POST', '/api/backup/save-file').at(-1)!.body as string)).toEqual({
      ticket: expect.any(String),
      path: '/home/asha/salon-2026-03-01.vlbackup',
    });
    expect(core.backup.lastBackupTarget).toBe('a file');
  });
});
