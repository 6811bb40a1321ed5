import { render, screen, waitFor } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeCore, MANAGER, OWNER } from '../testing';
import { UsersProvider } from '../auth/UsersProvider';
import { StatusBanner } from './StatusBanner';
import { STATUS_SOURCES, type BackupAge } from './statusSources';

async function showBanner(account: typeof OWNER, age: () => Promise<BackupAge>, onOpenSettings = vi.fn()) {
  const core = fakeCore({ accounts: [OWNER, MANAGER] });
  core.signIn(account.id);
  STATUS_SOURCES.readBackupAge = vi.fn(age);
  // A job of its own shows that the banner has run its step for the signed-in account.
  const ran = vi.fn();
  STATUS_SOURCES.jobs = [...STATUS_SOURCES.jobs, ran];
  const view = render(
    <UsersProvider>
      <StatusBanner onOpenSettings={onOpenSettings} />
    </UsersProvider>,
  );
  await waitFor(() => expect(ran).toHaveBeenCalled());
  if (account.role === 'owner') await waitFor(() => expect(STATUS_SOURCES.readBackupAge).toHaveBeenCalled());
  return view;
}

afterEach(() => {
  STATUS_SOURCES.jobs = [];
  delete STATUS_SOURCES.readBackupAge;
});

describe('the backup reminder', () => {
  it.each<[string, BackupAge, string | null]>([
    ['never backed up', 'none', 'No backup yet — set one up so you never lose your data.'],
    ['8 days ago', 8, 'Last backup was 8 days ago.'],
    ['7 days ago', 7, null],
    ['in the future', -2, null],
  ])('for the owner, %s', async (_, age, text) => {
    await showBanner(OWNER, async () => age);
    if (text === null) {
      await new Promise((r) => setTimeout(r, 0));
      expect(screen.queryByRole('status')).toBeNull();
    } else {
      expect(await screen.findByRole('status')).toHaveTextContent(text);
    }
  });

  it('opens the settings from the reminder', async () => {
    const open = vi.fn();
    await showBanner(OWNER, async () => 'none', open);
    await userEvent.click(await screen.findByRole('button', { name: 'Open settings' }));
    expect(open).toHaveBeenCalledOnce();
  });

  it.each([
    ['a manager', MANAGER, async (): Promise<BackupAge> => 'none'],
    ['a failed read', OWNER, () => Promise.reject(new Error('disk'))],
  ])('is not shown for %s', async (_, account, age) => {
    await showBanner(account, age);
    await new Promise((r) => setTimeout(r, 0));
    expect(screen.queryByRole('status')).toBeNull();
    // The core refuses the backup settings to anyone but the owner, so they are not asked for.
    if (account.role !== 'owner') expect(STATUS_SOURCES.readBackupAge).not.toHaveBeenCalled();
  });
});

it('starts each background job once per page load, for any role', async () => {
  const job = vi.fn();
  STATUS_SOURCES.jobs = [job];
  const first = await showBanner(MANAGER, async () => 'none');
  first.unmount();
  await showBanner(OWNER, async () => 3);
  expect(job).toHaveBeenCalledOnce();
});
