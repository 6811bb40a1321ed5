import { SettingsCard } from '../pages/settings/SettingsCard';
import { AutoBackupCard, BackupNowCard, PasswordCard, StatusCard } from './backupCards';
import { RestorePanel } from './RestorePanel';
import { useBackupPanel } from './useBackupPanel';

/** The owner's "Backup & restore" tab: the last backup, the password, the daily target, backup now and restore. */
export function BackupPanel() {
  const tab = useBackupPanel();
  const { settings } = tab;
  if (!settings) {
    return (
      <SettingsCard title="Backup & restore">
        <p role="status" className="text-sm text-text-muted">
          Loading…
        </p>
      </SettingsCard>
    );
  }
  return (
    <div className="flex flex-col gap-5">
      <StatusCard settings={settings} />
      <PasswordCard
        passwordSet={settings.passwordSet}
        passwordLost={settings.passwordLost}
        value={tab.newPassword}
        busy={tab.busy}
        onChange={tab.setNewPassword}
        onSave={() => void tab.savePassword()}
      />
      <AutoBackupCard
        settings={settings}
        driveLabel={tab.driveLabel}
        onDesktop={tab.onDesktop}
        busy={tab.busy}
        onConnect={() => void tab.connect()}
        onDisconnect={() => void tab.disconnect()}
        onChooseFolder={() => void tab.chooseFolder()}
        onChooseAuto={(auto) => void tab.chooseAuto(auto)}
      />
      <BackupNowCard
        passwordSet={settings.passwordSet}
        driveConnected={tab.driveLabel !== null}
        busy={tab.busy}
        progress={tab.progress}
        restoreOpen={tab.restoreOpen}
        onSaveFile={() => void tab.saveBackupFile()}
        onBackUpToDrive={() => void tab.backUpToDrive()}
        onToggleRestore={tab.toggleRestore}
        restorePanel={<RestorePanel />}
      />
      {tab.info && <p className="text-sm text-text-secondary">{tab.info}</p>}
      {tab.error && (
        <p role="alert" className="text-sm font-medium text-critical">
          {tab.error}
        </p>
      )}
    </div>
  );
}
