// The four cards of the Backup tab: props in, events out.
import type { ReactNode } from 'react';
import { SettingsCard } from '../pages/settings/SettingsCard';
import { Button, CONTROL, cx, Select } from '../ui';
import type { BackupSettings } from './backupApi';
import { autoOptions, backupStatusLine, MIN_BACKUP_PASSWORD, type BackupAutoMode } from './backupRules';
import { onEnter } from './onEnter';
import type { RunProgress } from './useBackupPanel';

export function StatusCard({ settings }: { settings: BackupSettings }) {
  const line = backupStatusLine(settings.lastBackupAt, settings.lastBackupTarget);
  return (
    <SettingsCard title="Backup status">
      <div className="flex flex-col gap-1">
        <p className={cx('text-sm', line.critical ? 'font-medium text-critical' : 'text-text-primary')}>{line.text}</p>
        {settings.lastError && (
          <p className="text-xs text-critical">Last automatic backup failed: {settings.lastError}</p>
        )}
      </div>
    </SettingsCard>
  );
}

export const PASSWORD_LOST_MESSAGE =
  "Enter the backup password again: this device's key changed, so the saved password can no longer be read.";

export function PasswordCard({ passwordSet, passwordLost = false, value, busy, onChange, onSave }: {
  passwordSet: boolean;
  passwordLost?: boolean;
  value: string;
  busy: boolean;
  onChange: (text: string) => void;
  onSave: () => void;
}) {
  const canSave = !busy && value.length >= MIN_BACKUP_PASSWORD;
  return (
    <SettingsCard title="1. Backup password">
      <p className="text-sm text-text-secondary">
        Backups are encrypted with this password. Write it down — without it a backup cannot be opened, not even by us.
      </p>
      {passwordLost && (
        <p role="alert" className="text-sm font-medium text-critical">
          {PASSWORD_LOST_MESSAGE}
        </p>
      )}
      <div className="flex flex-wrap gap-2">
        <input
          type="password"
          aria-label="New backup password"
          placeholder={passwordSet ? 'Password is set — type to change' : 'At least 6 characters'}
          autoComplete="new-password"
          value={value}
          onChange={(event) => onChange(event.target.value)}
          onKeyDown={onEnter(() => {
            if (canSave) onSave();
          })}
          className={cx(CONTROL, 'w-auto grow basis-56')}
        />
        <Button disabled={!canSave} onClick={onSave}>
          Save password
        </Button>
      </div>
    </SettingsCard>
  );
}

export function AutoBackupCard({ settings, driveLabel, onDesktop, busy, onConnect, onDisconnect, onChooseFolder, onChooseAuto }: {
  settings: BackupSettings;
  driveLabel: string | null;
  onDesktop: boolean;
  busy: boolean;
  onConnect: () => void;
  onDisconnect: () => void;
  onChooseFolder: () => void;
  onChooseAuto: (auto: BackupAutoMode) => void;
}) {
  const options = autoOptions(onDesktop, driveLabel !== null, Boolean(settings.folder));
  return (
    <SettingsCard title="2. Automatic daily backup">
      <p className="text-sm text-text-secondary">
        {onDesktop
          ? 'To your Google Drive, or into a folder (for example the "Google Drive" folder of Google Drive for desktop).'
          : 'To your own Google Drive (a private app folder only this app can see).'}
      </p>
      <div className="flex flex-wrap items-center gap-2">
        {driveLabel !== null ? (
          <>
            <span className="break-all text-sm text-text-primary">Connected: {driveLabel}</span>
            <Button size="sm" disabled={busy} onClick={onDisconnect}>
              Disconnect
            </Button>
          </>
        ) : (
          <Button size="sm" disabled={busy} onClick={onConnect}>
            Connect Google Drive
          </Button>
        )}
        {onDesktop && (
          <Button size="sm" disabled={busy} onClick={onChooseFolder} className="max-w-full truncate">
            {settings.folder ? `Folder: ${settings.folder}` : 'Choose backup folder'}
          </Button>
        )}
      </div>
      <Select<BackupAutoMode>
        label="Automatic backup:"
        aria-label="Automatic backup target"
        value={settings.auto}
        options={options}
        disabled={busy || !settings.passwordSet}
        onChange={onChooseAuto}
        hint={settings.passwordSet ? undefined : 'Set the backup password first.'}
        className="max-w-xs"
      />
    </SettingsCard>
  );
}

const PROGRESS_TEXT: Record<RunProgress, string> = {
  starting: 'Backing up…',
  encrypting: 'Encrypting the backup…',
  writing: 'Writing the backup file…',
  uploading: 'Uploading to Google Drive…',
};

export function BackupNowCard({ passwordSet, driveConnected, busy, progress, restoreOpen, onSaveFile, onBackUpToDrive, onToggleRestore, restorePanel }: {
  passwordSet: boolean;
  driveConnected: boolean;
  busy: boolean;
  progress: RunProgress | null;
  restoreOpen: boolean;
  onSaveFile: () => void;
  onBackUpToDrive: () => void;
  onToggleRestore: () => void;
  restorePanel: ReactNode;
}) {
  const disabled = busy || !passwordSet;
  return (
    <SettingsCard title="3. Backup now / restore">
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="primary" disabled={disabled} onClick={onSaveFile}>
          Save backup file
        </Button>
        {driveConnected && (
          <Button disabled={disabled} onClick={onBackUpToDrive}>
            Back up to Google Drive now
          </Button>
        )}
        <Button aria-expanded={restoreOpen} onClick={onToggleRestore}>
          Restore…
        </Button>
      </div>
      {progress !== null && (
        <p role="status" className="text-sm text-text-secondary">
          {PROGRESS_TEXT[progress]}
        </p>
      )}
      {restoreOpen && <div className="border-t border-border pt-5">{restorePanel}</div>}
    </SettingsCard>
  );
}
