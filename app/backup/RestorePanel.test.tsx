import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeBackupFile, fakeCore, type FakeBackup } from '../testing';
import { openExternal } from '../platform/openExternal';
import { reloadPage } from './reloadPage';
import { RestorePanel } from './RestorePanel';

vi.mock('./reloadPage', () => ({ reloadPage: vi.fn() }));
vi.mock('../platform/openExternal', () => ({ openExternal: vi.fn(() => true) }));

const LUNESSA: FakeBackup = {
  password: 'plait-4729',
  salonName: 'Lunessa',
  createdAt: '2026-03-01T09:30:00.000Z',
  counts: { customers: 4, bills: 3, appointments: 2, users: 2, settings: 1, _meta: 1, _audit: 9 },
};
const backupFile = (backup: FakeBackup, name = 'lunessa-2026-03-01.vlbackup') => new File([fakeBackupFile(backup)], name);

function showPanel(onCancel?: () => void) {
  const core = fakeCore();
  const user = userEvent.setup({ delay: null });
  render(<RestorePanel onCancel={onCancel} />);
  return { core, user };
}

async function openWith(user: ReturnType<typeof userEvent.setup>, password: string) {
  // The field shows once the chosen file has been read.
  const field = await screen.findByLabelText('Backup password');
  await user.clear(field);
  await user.type(field, password);
  await user.click(screen.getByRole('button', { name: 'Open' }));
}

const summaryTitle = `Lunessa — backup of ${new Date(LUNESSA.createdAt!).toLocaleString()}`;

afterEach(() => {
  vi.mocked(reloadPage).mockClear();
});

describe('RestorePanel from a file', () => {
  it('opens after a wrong password, asks, restores and reloads', async () => {
    const { core, user } = showPanel();
    const file = backupFile(LUNESSA);
    await user.upload(screen.getByLabelText('Choose backup file'), file);
    expect(await screen.findByText('Selected: lunessa-2026-03-01.vlbackup')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Open' })).toBeDisabled();

    await openWith(user, 'plait-0000');
    expect(await screen.findByRole('alert')).toHaveTextContent('Wrong backup password, or the file is damaged.');
    expect(screen.getByText('Selected: lunessa-2026-03-01.vlbackup')).toBeVisible();

    await openWith(user, 'plait-4729');
    expect(await screen.findByText(summaryTitle)).toBeVisible();
    // Accounts and singletons count as records, the internal tables do not.
    expect(screen.getByText('12 records · 4 customers · 3 bills · 2 appointments')).toBeVisible();
    expect(screen.queryByRole('alert')).toBeNull();
    // The file goes as it is, in a request of its own; "Open" names what the core received.
    const upload = core.requests('POST', '/api/backup/upload').at(-1)!;
    expect(upload.body).toBe(file);
    expect(upload.headers['Content-Type']).toBe('application/octet-stream');
    const sent = core.requests('POST', '/api/backup/open').at(-1)!;
    expect(JSON.parse(sent.body as string)).toEqual({ password: 'plait-4729', upload: expect.stringMatching(/^upload-/) });
    // The retry opened the copy the core kept from the first "Open".
    expect(core.requests('POST', '/api/backup/upload')).toHaveLength(1);

    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(screen.getByRole('button', { name: 'Restore this backup' }));
    expect(confirm).toHaveBeenCalledWith('This replaces ALL data on this device with the backup. Continue?');
    expect(core.requests('POST', '/api/backup/restore')).toHaveLength(0);

    confirm.mockReturnValue(true);
    await user.click(screen.getByRole('button', { name: 'Restore this backup' }));
    expect(await screen.findByText('Restored. Restarting…')).toBeVisible();
    await waitFor(() => expect(reloadPage).toHaveBeenCalledOnce());
    expect(core.backup.restored).toHaveLength(1);
    expect(screen.getByRole('button', { name: 'Restore this backup' })).toBeDisabled();
  });

  it('sends the file again once when the core no longer keeps the first copy', async () => {
    const { core, user } = showPanel();
    await user.upload(screen.getByLabelText('Choose backup file'), backupFile(LUNESSA));
    await openWith(user, 'plait-0000');
    expect(await screen.findByRole('alert')).toHaveTextContent('Wrong backup password, or the file is damaged.');
    core.backup.uploads.clear();
    await openWith(user, 'plait-4729');
    expect(await screen.findByText(summaryTitle)).toBeVisible();
    expect(core.requests('POST', '/api/backup/upload')).toHaveLength(2);
  });

  it('names the rows the restore will leave out', async () => {
    const { user } = showPanel();
    const skipped = [{ table: 'zz_unknown', count: 2 }];
    await user.upload(screen.getByLabelText('Choose backup file'), backupFile({ ...LUNESSA, skipped }));
    await openWith(user, 'plait-4729');
    expect(await screen.findByText('2 rows this program cannot use will be left out: zz_unknown (2).')).toBeVisible();
  });

  it('shows the core sentence for a file that is no backup', async () => {
    const { user } = showPanel();
    await user.upload(screen.getByLabelText('Choose backup file'), new File(['holiday photos'], 'photos.vlbackup'));
    await openWith(user, 'anything');
    expect(await screen.findByRole('alert')).toHaveTextContent('This is not a Velmora backup file.');
  });

  it('hides the summary when another file is chosen, keeping the password', async () => {
    const { user } = showPanel();
    await user.upload(screen.getByLabelText('Choose backup file'), backupFile(LUNESSA));
    await openWith(user, 'plait-4729');
    await screen.findByText(summaryTitle);
    await user.upload(screen.getByLabelText('Choose backup file'), backupFile({ ...LUNESSA, salonName: 'Other' }, 'other.vlbackup'));
    expect(await screen.findByText('Selected: other.vlbackup')).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Restore this backup' })).toBeNull();
    expect(screen.getByLabelText('Backup password')).toHaveValue('plait-4729');
  });

  it('keeps the opened backup after a refused restore, ready to try again', async () => {
    const { core, user } = showPanel();
    vi.stubGlobal('confirm', vi.fn(() => true));
    await user.upload(screen.getByLabelText('Choose backup file'), backupFile(LUNESSA));
    await openWith(user, 'plait-4729');
    core.refuse('POST', 400, 'Restore check failed for bills: expected 3, found 2.', '/api/backup/restore');
    await user.click(await screen.findByRole('button', { name: 'Restore this backup' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Restore check failed for bills: expected 3, found 2.');
    expect(screen.getByRole('button', { name: 'Restore this backup' })).toBeEnabled();
    expect(reloadPage).not.toHaveBeenCalled();
  });

  it('offers "Back" only when it can go back', async () => {
    const back = vi.fn();
    const { user } = showPanel(back);
    await user.click(screen.getByRole('button', { name: 'Back' }));
    expect(back).toHaveBeenCalledOnce();
  });
});

describe('RestorePanel from Google Drive', () => {
  it('signs in first when no account is connected, lists newest first and opens an entry', async () => {
    const { core, user } = showPanel();
    core.backup.driveFiles = [
      { id: 'f2', name: 'lunessa-2026-03-02.vlbackup', createdTime: '2026-03-02T08:00:00.000Z', size: 0, backup: LUNESSA },
      { id: 'f1', name: 'lunessa-2026-03-01.vlbackup', createdTime: '2026-03-01T08:00:00.000Z', size: 2048, backup: LUNESSA },
    ];
    vi.mocked(openExternal).mockReturnValueOnce(false);
    await user.click(screen.getByRole('button', { name: 'From Google Drive' }));
    // In a browser without a window to open the sign-in in, the panel says so.
    expect(await screen.findByRole('alert')).toHaveTextContent('Could not open the browser for Google sign-in.');
    expect(screen.getByText('Finish Google sign-in in the browser, then come back here…')).toBeVisible();

    await user.click(screen.getByRole('button', { name: 'From Google Drive' }));
    const entries = await screen.findAllByRole('button', { name: /vlbackup$/ });
    expect(entries.map((entry) => entry.textContent)).toEqual([
      `${new Date('2026-03-02T08:00:00.000Z').toLocaleString()} — lunessa-2026-03-02.vlbackup`,
      `${new Date('2026-03-01T08:00:00.000Z').toLocaleString()} — lunessa-2026-03-01.vlbackup`,
    ]);
    expect(screen.queryByText(/Finish Google sign-in/)).toBeNull();

    await user.click(entries[1]!);
    expect(screen.getByText('Selected: lunessa-2026-03-01.vlbackup (Google Drive)')).toBeVisible();
    await openWith(user, 'plait-4729');
    expect(await screen.findByText(summaryTitle)).toBeVisible();
    expect(JSON.parse(core.requests('POST', '/api/backup/open').at(-1)!.body as string)).toEqual({
      password: 'plait-4729',
      driveFileId: 'f1',
    });
    expect(openExternal).toHaveBeenLastCalledWith(expect.stringMatching(/\/oauth\/google\/start\?state=[0-9a-f]{48}$/));
  });

  it('says so when the connected account holds no backups, and shows a Drive refusal', async () => {
    const { core, user } = showPanel();
    core.backup.driveConnected = true;
    await user.click(screen.getByRole('button', { name: 'From Google Drive' }));
    expect(await screen.findByText('No backups in this Google account yet.')).toBeVisible();
    core.refuse('GET', 502, 'Google Drive error (403)', '/api/drive/files');
    await user.click(screen.getByRole('button', { name: 'From Google Drive' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Google Drive error (403)');
    await waitFor(() => expect(screen.getByRole('button', { name: 'From Google Drive' })).toBeEnabled());
  });
});
