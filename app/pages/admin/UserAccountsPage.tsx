import { Check, Pencil, Plus, ShieldOff, Trash2, UserCog, X } from 'lucide-react';
import { useState, type FormEvent } from 'react';
import { ROLE_OPTIONS, roleLabel } from '../../auth/access';
import type { Account } from '../../auth/types';
import { useUsers } from '../../auth/UsersProvider';
import { confirmAction } from '../../shell/confirmAction';
import {
  Badge,
  Button,
  Card,
  DataTable,
  IconButton,
  initialsOf,
  refusal,
  Select,
  SummaryTile,
  TextField,
  useAction,
  useToast,
  type Column,
} from '../../ui';

const ASSIGNABLE = ROLE_OPTIONS.filter((option) => option.id !== 'owner');
const MIN_PASSWORD = 8;

const ROLE_CHOICES = ASSIGNABLE.map((option) => ({ value: option.id as string, label: option.label }));

const isOwnerAccount = (account: Account) => account.role === 'owner';

function CreateAccountForm() {
  const { addUser } = useUsers();
  const [userId, setUserId] = useState('');
  const [name, setName] = useState('');
  const [role, setRole] = useState('staff');
  const [password, setPassword] = useState('');
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  const complete = userId.trim() !== '' && name.trim() !== '' && password.trim().length >= MIN_PASSWORD;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!complete || creating) return;
    setCreating(true);
    const result = await addUser({ userId, name, role, password });
    setCreating(false);
    if (result.ok) {
      setUserId('');
      setName('');
      setRole('staff');
      setPassword('');
      setError(null);
    } else {
      setError(result.error || 'Could not create the account.');
    }
  };

  return (
    <form onSubmit={submit}>
      <Card
        title={
          <>
            <UserCog size={16} aria-hidden="true" />
            Create a staff/manager login
          </>
        }
      >
        <div className="flex flex-col gap-4">
          <div className="grid items-start gap-3 sm:grid-cols-2 lg:grid-cols-4">
            <TextField label="User ID" placeholder="e.g. priya.s" value={userId} onChange={setUserId} />
            <TextField label="Name" placeholder="e.g. Priya Sharma" value={name} onChange={setName} />
            <Select label="Role" value={role} options={ROLE_CHOICES} onChange={setRole} />
            <TextField
              label="Password"
              type="password"
              placeholder="min 8 characters"
              value={password}
              onChange={setPassword}
            />
          </div>
          {error && (
            <p role="alert" className="text-xs font-medium text-critical">
              {error}
            </p>
          )}
          <div>
            <Button type="submit" variant="gold" icon={Plus} disabled={!complete} busy={creating} busyLabel="Creating…" disabledOpacity={40}>
              Create account
            </Button>
          </div>
        </div>
      </Card>
    </form>
  );
}

interface Draft {
  name: string;
  role: string;
  newPassword: string;
}

const accountName = (account: Account) => account.name || account.userId;

function createdOn(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime())
    ? ''
    : date.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric' });
}

function UserCell({ account, isSelf }: { account: Account; isSelf: boolean }) {
  return (
    <span className="flex min-w-0 items-center gap-3">
      <span
        aria-hidden="true"
        className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-brand-pale text-xs font-semibold text-gold-ink"
      >
        {initialsOf(account.name)}
      </span>
      <span className="min-w-0">
        <span className="flex min-w-0 items-baseline gap-1">
          <span className="truncate font-medium text-text-primary" title={account.name}>
            {account.name}
          </span>
          {isSelf && <span className="shrink-0 text-xs font-normal text-text-muted">(you)</span>}
        </span>
        <span className="block truncate text-[11px] text-text-muted" title={account.userId}>
          ID: {account.userId}
        </span>
      </span>
    </span>
  );
}

/** The owner's page of sign-ins: figures, the creation form and every account. */
export function UserAccountsPage() {
  const { users, currentUser, updateUser, deleteUser } = useUsers();
  const [editing, setEditing] = useState<string | null>(null);
  const [draft, setDraft] = useState<Draft>({ name: '', role: 'staff', newPassword: '' });
  const [checkError, setCheckError] = useState<string | null>(null);
  // A save answers for the row it was sent from: opening another row or cancelling drops its answer.
  const saving = useAction(
    (id: string, changes: Parameters<typeof updateUser>[1]) =>
      updateUser(id, changes).then((result) => (result.ok ? result : refusal(result.error))),
    { fallbackError: 'Could not save the changes.', onDone: () => setEditing(null) },
  );
  const editError = checkError ?? saving.error;
  const toast = useToast();
  const toggleActive = async (account: Account) => {
    const result = await updateUser(account.id, { active: !account.active });
    if (!result.ok) toast.refused(result.error);
  };

  const active = users.filter((user) => user.active).length;
  const nonOwners = users.filter((user) => !isOwnerAccount(user)).length;

  const startEdit = (account: Account) => {
    saving.reset();
    setEditing(account.id);
    setDraft({ name: account.name, role: account.role, newPassword: '' });
    setCheckError(null);
  };

  const cancelEdit = () => {
    saving.reset();
    setEditing(null);
    setCheckError(null);
  };

  const save = (account: Account) => {
    const name = draft.name.trim();
    const newPassword = draft.newPassword.trim();
    if (name === '') return setCheckError('Name cannot be empty.');
    if (draft.newPassword !== '' && newPassword.length < MIN_PASSWORD) {
      return setCheckError('New password must be at least 8 characters.');
    }
    setCheckError(null);
    void saving.run(account.id, {
      name,
      role: isOwnerAccount(account) ? undefined : draft.role,
      newPassword: newPassword === '' ? undefined : newPassword,
    });
  };

  const remove = async (account: Account) => {
    if (!(await confirmAction(`Remove ${account.name}'s account?`))) return;
    const result = await deleteUser(account.id);
    if (!result.ok) toast.refused(result.error);
  };

  const open = (account: Account) => editing === account.id;
  const patch = (change: Partial<Draft>) => setDraft((current) => ({ ...current, ...change }));

  const columns: Column<Account>[] = [
    {
      id: 'user',
      header: 'User',
      cell: (account) =>
        open(account) ? (
          <div className="flex flex-col gap-1">
            <TextField label="Name" labelHidden value={draft.name} onChange={(name) => patch({ name })} />
            <span className="block truncate text-[11px] text-text-muted">ID: {account.userId}</span>
          </div>
        ) : (
          <UserCell account={account} isSelf={account.id === currentUser?.id} />
        ),
    },
    {
      id: 'role',
      header: 'Role',
      width: editing === null ? '7.5rem' : '9.5rem',
      cell: (account) =>
        open(account) && !isOwnerAccount(account) ? (
          <Select label="Role" labelHidden value={draft.role} options={ROLE_CHOICES} onChange={(role) => patch({ role })} />
        ) : (
          <span className="block truncate">{isOwnerAccount(account) ? 'Owner' : roleLabel(account.role)}</span>
        ),
    },
    {
      id: 'status',
      header: 'Status',
      // The open row's password field and its message stand here.
      width: editing === null ? '7.5rem' : '12rem',
      cell: (account) =>
        open(account) ? (
          <TextField
            label="New password"
            labelHidden
            type="password"
            placeholder="New password (optional)"
            value={draft.newPassword}
            onChange={(newPassword) => patch({ newPassword })}
            error={editError}
          />
        ) : account.active ? (
          <Badge tone="good">Active</Badge>
        ) : (
          <Badge>
            <ShieldOff size={12} aria-hidden="true" className="mr-1" />
            Disabled
          </Badge>
        ),
    },
    {
      id: 'created',
      header: 'Created',
      // Room for "16 Dec 2026"; the name column takes what is left.
      width: '8.5rem',
      cell: (account) => (open(account) ? null : <span className="block truncate text-text-secondary">{createdOn(account.createdAt)}</span>),
    },
  ];

  const actions = (account: Account) =>
    open(account) ? (
      <>
        <IconButton label="Save changes" icon={Check} size="sm" onClick={() => save(account)} className="text-good" />
        <IconButton label="Cancel edit" icon={X} size="sm" onClick={cancelEdit} />
      </>
    ) : (
      <>
        <IconButton label={`Edit ${accountName(account)}`} icon={Pencil} size="sm" onClick={() => startEdit(account)} />
        {!isOwnerAccount(account) && (
          <>
            <Button size="sm" variant="secondary" onClick={() => void toggleActive(account)}>
              {account.active ? 'Disable' : 'Enable'}
            </Button>
            <IconButton
              label={`Delete ${accountName(account)}`}
              icon={Trash2}
              size="sm"
              tone="danger"
              onClick={() => void remove(account)}
            />
          </>
        )}
      </>
    );

  return (
    <div className="flex flex-col gap-5">
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <SummaryTile caption="Total accounts" figure={users.length} dark />
        <SummaryTile caption="Active" figure={active} tone="good" />
        <SummaryTile caption="Disabled" figure={users.length - active} />
        <SummaryTile caption="Staff & managers" figure={nonOwners} />
      </div>
      <CreateAccountForm />
      <Card title="User accounts">
        <DataTable
          label="User accounts"
          columns={columns}
          rows={users}
          actions={actions}
          actionsWidth="10.5rem"
          // Below these widths the table scrolls sideways rather than squeeze the names; an open row needs more.
          minWidth={editing === null ? '760px' : '900px'}
          rowClassName={(account) => (open(account) ? 'bg-surface-alt' : undefined)}
        />
      </Card>
    </div>
  );
}
