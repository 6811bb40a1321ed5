import { render, screen, waitFor, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { AccessControlProvider } from '../../auth/AccessControlProvider';
import { fakeCore, OWNER, STAFF } from '../../testing';
import { UsersProvider } from '../../auth/UsersProvider';
import { ToastProvider } from '../../ui';
import { AdminPage } from './AdminPage';

async function openAsOwner() {
  const core = fakeCore({ accounts: [OWNER, STAFF] });
  core.signIn(OWNER.id);
  render(
    <UsersProvider>
      <AccessControlProvider>
        <ToastProvider>
          <AdminPage />
        </ToastProvider>
      </AccessControlProvider>
    </UsersProvider>,
  );
  await screen.findByText(STAFF.name);
  return { core, user: userEvent.setup() };
}

const tile = (caption: string) => screen.getByText(caption, { selector: 'p' }).nextElementSibling?.textContent;
const row = (name: string) => screen.getByText(name).closest('tr') as HTMLElement;
const openRow = () => screen.getByRole('button', { name: 'Save changes' }).closest('tr') as HTMLElement;
const editedName = () => within(openRow()).getByRole('textbox', { name: 'Name' });

describe('creating an account', () => {
  it.each([
    ['seven characters', 'abcdefg', false],
    ['eight characters', 'abcdefgh', true],
    ['seven characters inside blanks', ' abcdefg ', false],
  ])('the button with a password of %s', async (_, password, enabled) => {
    const { user } = await openAsOwner();
    await user.type(screen.getByLabelText('User ID'), 'priya');
    await user.type(screen.getByLabelText('Name'), 'Priya S');
    await user.type(screen.getByLabelText('Password'), password);
    expect(screen.getByRole('button', { name: 'Create account' })).toHaveProperty('disabled', !enabled);
  });

  it('keeps the fields and shows the core sentence, then resets and counts the new account', async () => {
    const { core, user } = await openAsOwner();
    expect(screen.getByRole('combobox')).toHaveDisplayValue('Staff');
    expect(within(screen.getByRole('combobox')).queryByText('Owner')).toBeNull();
    core.override((r) =>
      r.method === 'POST' && JSON.parse(r.body as string).userId === 'SAM'
        ? { status: 409, body: { error: 'That user ID is already taken.' } }
        : undefined,
    );
    await user.type(screen.getByLabelText('User ID'), 'SAM');
    await user.type(screen.getByLabelText('Name'), 'Sam Two');
    await user.selectOptions(screen.getByRole('combobox'), 'Manager');
    await user.type(screen.getByLabelText('Password'), 'longenough');
    await user.click(screen.getByRole('button', { name: 'Create account' }));
    expect(await screen.findByText('That user ID is already taken.')).toBeVisible();
    expect(screen.getByLabelText('Name')).toHaveValue('Sam Two');

    await user.clear(screen.getByLabelText('User ID'));
    await user.type(screen.getByLabelText('User ID'), 'sam.two{Enter}');
    await waitFor(() => expect(screen.getByLabelText('User ID')).toHaveValue(''));
    expect(screen.queryByText('That user ID is already taken.')).toBeNull();
    expect(screen.getByRole('combobox')).toHaveDisplayValue('Staff');
    expect([tile('Total accounts'), tile('Active'), tile('Staff & managers')]).toEqual(['3', '3', '2']);
    expect(within(row('Sam Two')).getByText('Manager')).toBeVisible();
  });
});

describe('editing an account', () => {
  it.each([
    ['a blank name', '   ', '', 'Name cannot be empty.'],
    ['a short new password', 'Sam', '  short ', 'New password must be at least 8 characters.'],
    ['a new password of blanks', 'Sam', '   ', 'New password must be at least 8 characters.'],
  ])('refuses %s and sends nothing', async (_, name, newPassword, message) => {
    const { core, user } = await openAsOwner();
    await user.click(screen.getByRole('button', { name: `Edit ${STAFF.name}` }));
    await user.clear(editedName());
    await user.type(editedName(), name);
    if (newPassword) await user.type(screen.getByLabelText('New password'), newPassword);
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(screen.getByText(message)).toBeVisible();
    expect(core.requests('PUT', '/api/users')).toHaveLength(0);
  });

  it('sends the trimmed name and password, and never a role for the owner', async () => {
    const { core, user } = await openAsOwner();
    expect(within(row(OWNER.name)).getByText('(you)')).toBeVisible();
    expect(within(row(OWNER.name)).queryByRole('button', { name: /Delete|Disable/ })).toBeNull();
    await user.click(screen.getByRole('button', { name: `Edit ${OWNER.name}` }));
    await user.type(editedName(), '  ');
    await user.type(screen.getByLabelText('New password'), ' new-secret ');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await waitFor(() => expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull());
    expect(JSON.parse(core.requests('PUT', '/api/users')[0]?.body as string)).toEqual({
      id: OWNER.id,
      name: OWNER.name,
      newPassword: 'new-secret',
    });
  });
});

it('disables at once and deletes only after the question is answered yes', async () => {
  const { core, user } = await openAsOwner();
  await user.click(within(row(STAFF.name)).getByRole('button', { name: 'Disable' }));
  expect(await within(row(STAFF.name)).findByText('Disabled')).toBeVisible();
  expect(tile('Disabled')).toBe('1');

  const confirm = vi.fn().mockReturnValueOnce(false).mockReturnValueOnce(true);
  vi.stubGlobal('confirm', confirm);
  await user.click(screen.getByRole('button', { name: `Delete ${STAFF.name}` }));
  expect(confirm).toHaveBeenCalledWith(`Remove ${STAFF.name}'s account?`);
  expect(core.requests('DELETE', `/api/users?id=${STAFF.id}`)).toHaveLength(0);
  await user.click(screen.getByRole('button', { name: `Delete ${STAFF.name}` }));
  await waitFor(() => expect(screen.queryByText(STAFF.name)).toBeNull());
  expect(core.requests('DELETE', `/api/users?id=${STAFF.id}`)).toHaveLength(1);
});

it.each([
  ['Disable', 'PUT', () => within(row(STAFF.name)).getByRole('button', { name: 'Disable' })],
  ['Delete', 'DELETE', () => screen.getByRole('button', { name: `Delete ${STAFF.name}` })],
])('says why a refused %s left the account as it was', async (_, method, control) => {
  vi.stubGlobal('confirm', vi.fn(() => true));
  const { core, user } = await openAsOwner();
  core.refuse(method, 403, 'You do not have permission to do that.', '/api/users');
  await user.click(control());
  expect(await screen.findByRole('alert')).toHaveTextContent('You do not have permission to do that.');
  expect(await within(row(STAFF.name)).findByRole('button', { name: 'Disable' })).toBeVisible();
});

describe('a save still under way when another row is opened', () => {
  it.each([
    ['a refusal', { status: 403, body: { error: 'You cannot change that account’s role.' } }],
    ['a success', undefined],
  ])('drops %s, which belongs to the row it came from', async (_, reply) => {
    const { core, user } = await openAsOwner();
    await user.click(screen.getByRole('button', { name: `Edit ${STAFF.name}` }));
    const release = core.hold('PUT', '/api/users');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await user.click(screen.getByRole('button', { name: `Edit ${OWNER.name}` }));
    await user.clear(editedName());
    await user.type(editedName(), 'Asha R');
    release(reply);
    await waitFor(() => expect(core.requests('PUT', '/api/users')).toHaveLength(1));
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(editedName()).toHaveValue('Asha R');
    expect(within(openRow()).queryByText('You cannot change that account’s role.')).toBeNull();
  });
});
