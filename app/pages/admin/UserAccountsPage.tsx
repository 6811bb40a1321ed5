import { Check, Pencil, Plus, ShieldOff, Trash2, UserCog, X } from 'lucide-react';
import { useState, type FormEvent, type ReactNode } from 'react';
import { ROLE_OPTIONS, roleLabel } from '../../auth/access';
import type { Account } from '../../auth/types';
import { useUsers } from '../../auth/UsersProvider';
import { initialsOf } from '../../ui';
import { confirmAction } from '../../shell/confirmAction';
import { LabeledInput } from '../../shell/LabeledInput';

const ASSIGNABLE = ROLE_OPTIONS.filter((option) => option.id !== 'owner');
const MIN_PASSWORD = 8;

const SELECT_CLASS =
  'rounded-xl border border-border bg-surface-alt px-3.5 py-2.5 text-sm text-text-primary outline-none focus:border-gold/50';
const CARD_CLASS = 'rounded-2xl border border-border bg-surface p-5';

const isOwnerAccount = (account: Account) => account.role === 'owner';

function createdOn(iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime())
    ? ''
    : date.toLocaleDateString('en-IN', { day: 'numeric', month: 'short', year: 'numeric' });
}

function Tile({ caption, figure, dark = false, tone = 'text-text-primary' }: {
  caption: string;
  figure: number;
  dark?: boolean;
  tone?: string;
}) {
  return (
    <div className={`rounded-2xl p-5 ${dark ? 'bg-text-primary' : 'border border-border bg-surface'}`}>
      <p
        className={`text-[11px] font-medium uppercase tracking-wider ${dark ? 'text-brand-pale' : 'text-text-secondary'}`}
      >
        {caption}
      </p>
      <p className={`tabular mt-2 text-[36px] font-semibold leading-none ${dark ? 'text-brand-cream' : tone}`}>
        {figure}
      </p>
    </div>
  );
}

function Cell({ children, className = '' }: { children: ReactNode; className?: string }) {
  return <td className={`px-4 py-3 align-middle ${className}`}>{children}</td>;
}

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
    <form onSubmit={submit} className={`${CARD_CLASS} flex flex-col gap-4`}>
      <h2 className="flex items-center gap-2 text-sm font-semibold text-text-secondary">
        <UserCog size={16} aria-hidden="true" />
        Create a staff/manager login
      </h2>
      <div className="grid gap-3 sm:grid-cols-2 lg:grid-cols-4">
        <LabeledInput label="User ID" placeholder="e.g. priya.s" value={userId} onChange={setUserId} />
        <LabeledInput label="Name" placeholder="e.g. Priya Sharma" value={name} onChange={setName} />
        <label className="flex flex-col gap-1.5">
          <span className="text-sm text-text-secondary">Role</span>
          <select value={role} onChange={(event) => setRole(event.target.value)} className={SELECT_CLASS}>
            {ASSIGNABLE.map((option) => (
              <option key={option.id} value={option.id}>
                {option.label}
              </option>
            ))}
          </select>
        </label>
        <LabeledInput
          label="Password"
          type="password"
          placeholder="min 8 characters"
          value={password}
          onChange={setPassword}
        />
      </div>
      {error && <p className="text-xs font-medium text-critical">{error}</p>}
      <div>
        <button
          type="submit"
          disabled={!complete || creating}
          className="inline-flex items-center gap-2 rounded-xl bg-gold px-4 py-2.5 text-sm font-semibold text-gold-ink disabled:cursor-not-allowed disabled:opacity-40"
        >
          <Plus size={16} aria-hidden="true" />
          {creating ? 'Creating…' : 'Create account'}
        </button>
      </div>
    </form>
  );
}

interface Draft {
  name: string;
  role: string;
  newPassword: string;
}

function AccountRow({ account, isSelf, draft, editError, onEdit, onDraft, onSave, onCancel }: {
  account: Account;
  isSelf: boolean;
  draft: Draft | null;
  editError: string | null;
  onEdit: () => void;
  onDraft: (change: Partial<Draft>) => void;
  onSave: () => void;
  onCancel: () => void;
}) {
  const { updateUser, deleteUser } = useUsers();
  const owner = isOwnerAccount(account);
  const idLine = <span className="block text-[11px] text-text-muted">ID: {account.userId}</span>;

  if (draft) {
    return (
      <tr className="bg-surface-alt">
        <Cell>
          <input
            aria-label="Name"
            value={draft.name}
            onChange={(event) => onDraft({ name: event.target.value })}
            className={`${SELECT_CLASS} w-full`}
          />
          {idLine}
        </Cell>
        <Cell>
          {owner ? (
            'Owner'
          ) : (
            <select
              aria-label="Role"
              value={draft.role}
              onChange={(event) => onDraft({ role: event.target.value })}
              className={SELECT_CLASS}
            >
              {ASSIGNABLE.map((option) => (
                <option key={option.id} value={option.id}>
                  {option.label}
                </option>
              ))}
            </select>
          )}
        </Cell>
        <td colSpan={2} className="px-4 py-3 align-middle">
          <input
            type="password"
            aria-label="New password"
            placeholder="New password (optional)"
            value={draft.newPassword}
            onChange={(event) => onDraft({ newPassword: event.target.value })}
            className={`${SELECT_CLASS} w-full`}
          />
          {editError && <p className="mt-1 text-[11px] font-medium text-critical">{editError}</p>}
        </td>
        <Cell className="text-right">
          <span className="inline-flex gap-1">
            <IconButton label="Save changes" onClick={onSave}>
              <Check size={16} className="text-good" aria-hidden="true" />
            </IconButton>
            <IconButton label="Cancel edit" onClick={onCancel}>
              <X size={16} aria-hidden="true" />
            </IconButton>
          </span>
        </Cell>
      </tr>
    );
  }

  const remove = async () => {
    if (await confirmAction(`Remove ${account.name}'s account?`)) await deleteUser(account.id);
  };

  return (
    <tr>
      <Cell>
        <span className="flex items-center gap-3">
          <span
            aria-hidden="true"
            className="flex h-8 w-8 shrink-0 items-center justify-center rounded-full bg-brand-pale text-xs font-semibold text-gold-ink"
          >
            {initialsOf(account.name)}
          </span>
          <span className="min-w-0">
            <span className="block truncate font-medium text-text-primary">
              {account.name}
              {isSelf && <span className="ml-1 text-xs font-normal text-text-muted">(you)</span>}
            </span>
            {idLine}
          </span>
        </span>
      </Cell>
      <Cell>{roleLabel(account.role)}</Cell>
      <Cell>
        {account.active ? (
          <span className="rounded-full bg-good-soft px-2.5 py-1 text-xs font-medium text-good">Active</span>
        ) : (
          <span className="inline-flex items-center gap-1 rounded-full bg-overlay px-2.5 py-1 text-xs font-medium text-text-muted">
            <ShieldOff size={12} aria-hidden="true" />
            Disabled
          </span>
        )}
      </Cell>
      <Cell className="text-text-secondary">{createdOn(account.createdAt)}</Cell>
      <Cell className="text-right">
        <span className="inline-flex items-center gap-1">
          <IconButton label={`Edit ${account.name}`} onClick={onEdit}>
            <Pencil size={16} aria-hidden="true" />
          </IconButton>
          {!owner && (
            <>
              <button
                type="button"
                onClick={() => void updateUser(account.id, { active: !account.active })}
                className="rounded-lg border border-border px-2.5 py-1 text-xs font-medium text-text-secondary hover:bg-surface-hover"
              >
                {account.active ? 'Disable' : 'Enable'}
              </button>
              <IconButton label={`Delete ${account.name}`} onClick={() => void remove()} danger>
                <Trash2 size={16} aria-hidden="true" />
              </IconButton>
            </>
          )}
        </span>
      </Cell>
    </tr>
  );
}

function IconButton({ label, onClick, danger = false, children }: {
  label: string;
  onClick: () => void;
  danger?: boolean;
  children: ReactNode;
}) {
  return (
    <button
      type="button"
      aria-label={label}
      title={label}
      onClick={onClick}
      className={`rounded-lg p-1.5 text-text-secondary hover:bg-surface-hover ${danger ? 'hover:text-critical' : ''}`}
    >
      {children}
    </button>
  );
}

/** The owner's page of sign-ins: figures, the creation form and every account. */
export function UserAccountsPage() {
  const { users, currentUser, updateUser } = useUsers();
  const [editing, setEditing] = useState<string | null>(null);
  const [draft, setDraft] = useState<Draft>({ name: '', role: 'staff', newPassword: '' });
  const [editError, setEditError] = useState<string | null>(null);

  const active = users.filter((user) => user.active).length;
  const nonOwners = users.filter((user) => !isOwnerAccount(user)).length;

  const startEdit = (account: Account) => {
    setEditing(account.id);
    setDraft({ name: account.name, role: account.role, newPassword: '' });
    setEditError(null);
  };

  const cancelEdit = () => {
    setEditing(null);
    setEditError(null);
  };

  const save = async (account: Account) => {
    const name = draft.name.trim();
    const newPassword = draft.newPassword.trim();
    if (name === '') return setEditError('Name cannot be empty.');
    if (draft.newPassword !== '' && newPassword.length < MIN_PASSWORD) {
      return setEditError('New password must be at least 8 characters.');
    }
    const result = await updateUser(account.id, {
      name,
      role: isOwnerAccount(account) ? undefined : draft.role,
      newPassword: newPassword === '' ? undefined : newPassword,
    });
    if (result.ok) cancelEdit();
    else setEditError(result.error || 'Could not save the changes.');
  };

  return (
    <div className="flex flex-col gap-5">
      <div className="grid gap-4 sm:grid-cols-2 xl:grid-cols-4">
        <Tile caption="Total accounts" figure={users.length} dark />
        <Tile caption="Active" figure={active} tone="text-good" />
        <Tile caption="Disabled" figure={users.length - active} />
        <Tile caption="Staff & managers" figure={nonOwners} />
      </div>
      <CreateAccountForm />
      <section className={CARD_CLASS}>
        <h2 className="mb-4 text-sm font-semibold text-text-primary">User accounts</h2>
        <div className="overflow-x-auto">
          <table className="w-full min-w-[600px] text-sm">
            <thead className="bg-surface-alt text-left text-[11px] uppercase tracking-wider text-text-muted">
              <tr>
                <th className="px-4 py-2.5 font-medium">User</th>
                <th className="px-4 py-2.5 font-medium">Role</th>
                <th className="px-4 py-2.5 font-medium">Status</th>
                <th className="px-4 py-2.5 font-medium">Created</th>
                <th className="px-4 py-2.5 text-right font-medium">Actions</th>
              </tr>
            </thead>
            <tbody className="divide-y divide-gridline">
              {users.map((account) => (
                <AccountRow
                  key={account.id}
                  account={account}
                  isSelf={account.id === currentUser?.id}
                  draft={editing === account.id ? draft : null}
                  editError={editing === account.id ? editError : null}
                  onEdit={() => startEdit(account)}
                  onDraft={(change) => setDraft((current) => ({ ...current, ...change }))}
                  onSave={() => void save(account)}
                  onCancel={cancelEdit}
                />
              ))}
            </tbody>
          </table>
        </div>
      </section>
    </div>
  );
}
