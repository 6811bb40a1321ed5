import { act, render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { fakeCore, MANAGER, OWNER, STAFF } from '../testing';
import { FRESH_START_QUESTION } from '../auth/StoreFaultPanel';
import App from './App';

const heading = (name: string) => screen.findByRole('heading', { level: 1, name });
const nav = () => screen.getByRole('navigation', { name: 'Admin pages' });

async function fillSetup(user: ReturnType<typeof userEvent.setup>, pin: string, repeat: string) {
  await user.type(screen.getByLabelText('Salon name'), 'Glow Studio');
  await user.type(screen.getByLabelText('Owner name'), 'Asha Rao');
  await user.type(screen.getByLabelText('PIN or password'), pin);
  await user.type(screen.getByLabelText('Repeat it'), repeat);
  await user.click(screen.getByRole('button', { name: 'Create salon' }));
}

describe('a data file start-up could not use', () => {
  const DAMAGED = "Velmora's data file (velmora.db) is damaged: part of it can no longer be read.";
  const EMPTY = "Velmora's data file (velmora.db) is empty. Restore your latest backup, or start afresh.";

  it('shows the core sentence in place of signing in, and "Restore a backup" sets the file aside first', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER] });
    core.state.storeFault = { kind: 'damaged', sentence: DAMAGED };
    render(<App />);
    await heading('The data file is damaged');
    expect(screen.getByRole('alert')).toHaveTextContent(DAMAGED);
    expect(screen.queryByText('Staff / Admin Login')).toBeNull();
    expect(core.requests('GET', '/api/auth/me')).toHaveLength(0);

    await user.click(screen.getByRole('button', { name: 'Restore a backup' }));
    expect(await screen.findByRole('region', { name: 'Restore a backup' })).toBeVisible();
    expect(core.requests('POST', '/api/store/fresh-start')).toHaveLength(1);
    // "Back" leads to the first-run form of the new, empty store.
    await user.click(screen.getByRole('button', { name: 'Back' }));
    await heading('Set up your salon');
  });

  it('starts afresh only after the question is answered yes', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER] });
    core.state.storeFault = { kind: 'empty', sentence: EMPTY };
    const answers = [false, true];
    vi.stubGlobal('confirm', vi.fn(() => answers.shift()));
    render(<App />);
    await heading('The data file is empty');
    expect(screen.getByRole('alert')).toHaveTextContent(EMPTY);

    await user.click(screen.getByRole('button', { name: 'Start afresh as a new salon' }));
    expect(window.confirm).toHaveBeenCalledWith(FRESH_START_QUESTION);
    expect(core.requests('POST', '/api/store/fresh-start')).toHaveLength(0);
    await heading('The data file is empty');

    await user.click(screen.getByRole('button', { name: 'Start afresh as a new salon' }));
    await heading('Set up your salon');
    expect(core.requests('POST', '/api/store/fresh-start')).toHaveLength(1);
    vi.unstubAllGlobals();
  });

  it('keeps the sentence and says so when the file cannot be set aside', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore();
    core.state.storeFault = { kind: 'damaged', sentence: DAMAGED };
    core.override((r) =>
      r.path === '/api/store/fresh-start' ? { status: 500, body: { error: 'Could not read or save data on this device.' } } : undefined,
    );
    render(<App />);
    await heading('The data file is damaged');
    await user.click(screen.getByRole('button', { name: 'Restore a backup' }));
    await waitFor(() => expect(screen.getAllByRole('alert')).toHaveLength(2));
    expect(screen.getAllByRole('alert')[1]).toHaveTextContent('Could not read or save data on this device.');
    expect(screen.queryByRole('region', { name: 'Restore a backup' })).toBeNull();
  });
});

describe('first-run setup', () => {
  it('offers the restore in place of the form, and "Back" brings the form back empty', async () => {
    const user = userEvent.setup({ delay: null });
    fakeCore();
    render(<App />);
    await heading('Set up your salon');
    await user.type(screen.getByLabelText('Salon name'), 'Glow Studio');
    await user.clear(screen.getByLabelText('Owner login ID'));
    await user.click(screen.getByRole('button', { name: 'Moving from another device? Restore a backup' }));
    expect(screen.getByRole('region', { name: 'Restore a backup' })).toBeVisible();
    expect(screen.queryByLabelText('Salon name')).toBeNull();
    await user.click(screen.getByRole('button', { name: 'Back' }));
    await heading('Set up your salon');
    expect(screen.getByLabelText('Salon name')).toHaveValue('');
    expect(screen.getByLabelText('Owner login ID')).toHaveValue('owner');
  });

  it('refuses different PINs itself, shows the core sentence, and lands the owner in the admin app', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore();
    render(<App />);
    await heading('Set up your salon');
    expect(screen.getByLabelText('Owner login ID')).toHaveValue('owner');
    expect(screen.queryByText('Continue as Customer')).toBeNull();

    await fillSetup(user, '4826', '4827');
    expect(screen.getByRole('alert')).toHaveTextContent('The two PINs / passwords do not match.');
    expect(core.requests('POST', '/api/auth/setup')).toHaveLength(0);

    core.override((r) =>
      r.path === '/api/auth/setup' && JSON.parse(r.body as string).password === '1234'
        ? { status: 400, body: { error: 'That PIN / password is too common. Choose another.' } }
        : undefined,
    );
    await user.clear(screen.getByLabelText('PIN or password'));
    await user.clear(screen.getByLabelText('Repeat it'));
    await user.type(screen.getByLabelText('PIN or password'), '1234');
    await user.type(screen.getByLabelText('Repeat it'), '1234');
    await user.click(screen.getByRole('button', { name: 'Create salon' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('That PIN / password is too common. Choose another.');
    expect(screen.getByLabelText('Salon name')).toHaveValue('Glow Studio');

    await user.clear(screen.getByLabelText('PIN or password'));
    await user.clear(screen.getByLabelText('Repeat it'));
    await user.type(screen.getByLabelText('PIN or password'), '482615');
    await user.type(screen.getByLabelText('Repeat it'), '482615');
    await user.click(screen.getByRole('button', { name: 'Create salon' }));
    await heading('Dashboard');
    expect(JSON.parse(core.requests('POST', '/api/auth/setup').at(-1)?.body as string)).toEqual({
      salonName: 'Glow Studio',
      ownerName: 'Asha Rao',
      phone: '',
      userId: 'owner',
      password: '482615',
    });
  });
});

describe('sign-in and leaving', () => {
  it('keeps the typed fields on a refusal, signs in with Remember me and signs out to the entry screen', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER, STAFF] });
    render(<App />);
    await user.click(await screen.findByRole('button', { name: /Staff \/ Admin Login/ }));
    await user.type(screen.getByLabelText('User ID'), 'sam');
    await user.type(screen.getByLabelText('Password'), '0000');
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    expect(await screen.findByText('Invalid ID or PIN / password.')).toBeVisible();
    expect(screen.getByLabelText('User ID')).toHaveValue('sam');

    await user.type(screen.getByLabelText('Password'), '1');
    expect(screen.queryByText('Invalid ID or PIN / password.')).toBeNull();
    await user.clear(screen.getByLabelText('Password'));
    await user.type(screen.getByLabelText('Password'), STAFF.password);
    await user.click(screen.getByLabelText('Remember me'));
    await user.click(screen.getByRole('button', { name: 'Sign In' }));
    await heading('Dashboard');
    expect(JSON.parse(core.requests('POST', '/api/auth/login').at(-1)?.body as string)).toMatchObject({ remember: true });
    expect(within(nav()).getAllByRole('button').map((b) => b.textContent)).toEqual([
      'Dashboard',
      'Book Appointments',
      'Customers',
      'Staff / Stylists',
      'Services',
    ]);
    expect(screen.queryByText('View as')).toBeNull();

    await user.click(screen.getByRole('button', { name: 'Log out' }));
    await heading('Sign in');
    expect(core.requests('POST', '/api/auth/logout')).toHaveLength(1);
  });

  it('goes to the customer portal and back without a session', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER] });
    render(<App />);
    await user.click(await screen.findByRole('button', { name: /Continue as Customer/ }));
    await user.click(screen.getByRole('button', { name: 'Back to entry screen' }));
    await heading('Sign in');
    expect(core.requests('POST', '/api/auth/login')).toHaveLength(0);
  });
});

describe('a session that the core ends', () => {
  it('reopens the sign-in view with its sentence until someone signs in', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER, STAFF] });
    core.signIn(STAFF.id);
    render(<App />);
    await heading('Dashboard');

    core.endSessions();
    act(() => void window.dispatchEvent(new Event('focus')));
    await heading('Welcome back');
    expect(screen.getByText('Your session ended. Please sign in again.')).toBeVisible();

    await user.click(screen.getByRole('button', { name: 'Back to sign-in options' }));
    await user.click(screen.getByRole('button', { name: /Continue as Customer/ }));
    await user.click(screen.getByRole('button', { name: 'Back to entry screen' }));
    await heading('Welcome back');
    expect(screen.getByText('Your session ended. Please sign in again.')).toBeVisible();
    await user.type(screen.getByLabelText('User ID'), 's');
    expect(screen.queryByText('Your session ended. Please sign in again.')).toBeNull();
  });
});

describe('the keyboard', () => {
  it('meets "Skip to content" first, which takes focus to the page', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER] });
    core.signIn(OWNER.id);
    render(<App />);
    await heading('Dashboard');
    await user.tab();
    expect(screen.getByRole('link', { name: 'Skip to content' })).toHaveFocus();
    await user.keyboard('{Enter}');
    expect(screen.getByRole('main')).toHaveFocus();
  });
});

describe('pages by role', () => {
  it('lets the owner view the app as another role and come back to the refused page', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER] });
    core.signIn(OWNER.id);
    render(<App />);
    await heading('Dashboard');
    await user.click(within(nav()).getByRole('button', { name: 'Expenses' }));
    await heading('Expenses');

    await user.selectOptions(screen.getByRole('combobox'), 'Staff');
    await heading('Dashboard');
    expect(within(nav()).queryByRole('button', { name: 'Expenses' })).toBeNull();
    // The account's own role stays in the user block.
    expect(screen.getByText('Owner', { selector: 'p' })).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Admin access' }));
    await heading('Admin Panel');
    expect(await screen.findByRole('heading', { name: 'Admin is locked' })).toBeVisible();

    await user.selectOptions(screen.getByRole('combobox'), 'Owner');
    expect(await screen.findByText('User accounts')).toBeVisible();
  });

  it('shows the lock to a manager on the admin route without asking for the accounts', async () => {
    const user = userEvent.setup({ delay: null });
    const core = fakeCore({ accounts: [OWNER, MANAGER] });
    core.signIn(MANAGER.id);
    render(<App />);
    await heading('Dashboard');
    await user.click(screen.getByRole('button', { name: 'Admin access' }));
    expect(await screen.findByRole('heading', { name: 'Admin is locked' })).toBeVisible();
    await waitFor(() => expect(core.requests('GET', '/api/users')).toHaveLength(0));
  });
});
