import { useEffect, useRef, useState } from 'react';
import { messageOf } from '../data/errors';
import { loadCommands } from '../platform/loadCommands';
import { platform } from '../platform/platform';
import {
  loadBackupSettings,
  readBackupStage,
  runAutoBackup,
  runBackup,
  saveBackupSettings,
  type BackupSettings,
  type BackupStage,
} from './backupApi';
import type { BackupAutoMode } from './backupRules';
import { connectDrive, disconnectDrive, driveAccountLabel } from './driveApi';
import { SIGN_IN_HINT } from './useRestorePanel';

const STAGE_POLL_MS = 400;
export const FOLDER_DIALOG_TITLE = 'Choose a backup folder';

/** The stage shown while a backup runs; null until the core names one. */
export type RunProgress = BackupStage | 'starting';

/** The Backup tab's state and its actions, each run through one wrapper. */
export function useBackupPanel() {
  const [settings, setSettings] = useState<BackupSettings | null>(null);
  const [driveLabel, setDriveLabel] = useState<string | null>(null);
  const [newPassword, setNewPassword] = useState('');
  const [info, setInfo] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [restoreOpen, setRestoreOpen] = useState(false);
  const [progress, setProgress] = useState<RunProgress | null>(null);
  const busyRef = useRef(false);
  const live = useRef(true);
  const onDesktop = platform() === 'windows';

  useEffect(() => {
    live.current = true;
    // Unread settings keep the tab at "Loading…"; an unread Drive label offers the connection.
    loadBackupSettings().then(
      (read) => live.current && setSettings(read),
      () => undefined,
    );
    driveAccountLabel().then(
      (label) => live.current && setDriveLabel(label),
      () => undefined,
    );
    return () => {
      live.current = false;
    };
  }, []);

  // Asks the core how far a run has come while it works.
  const watchProgress = () => {
    setProgress('starting');
    const timer = window.setInterval(() => {
      readBackupStage().then(
        (stage) => {
          if (live.current && stage !== null) setProgress(stage);
        },
        () => undefined,
      );
    }, STAGE_POLL_MS);
    return () => {
      window.clearInterval(timer);
      if (live.current) setProgress(null);
    };
  };

  const act = async (action: () => Promise<string | undefined>, { showsProgress = false } = {}) => {
    if (busyRef.current) return;
    busyRef.current = true;
    setBusy(true);
    setInfo(null);
    setError(null);
    const stopWatching = showsProgress ? watchProgress() : undefined;
    try {
      const text = await action();
      if (live.current && text !== undefined) setInfo(text);
      const read = await loadBackupSettings();
      if (live.current) setSettings(read);
    } catch (failure) {
      if (live.current) setError(messageOf(failure));
    } finally {
      stopWatching?.();
      busyRef.current = false;
      if (live.current) setBusy(false);
    }
  };

  const savePassword = () =>
    act(async () => {
      await saveBackupSettings({ password: newPassword });
      if (live.current) setNewPassword('');
      return 'Backup password saved.';
    });

  const connect = () =>
    act(async () => {
      // Stays above the error when the sign-in fails.
      setInfo(SIGN_IN_HINT);
      const label = await connectDrive();
      if (live.current) setDriveLabel(label);
      return `Connected to ${label}.`;
    });

  const disconnect = () =>
    act(async () => {
      await disconnectDrive();
      if (live.current) setDriveLabel(null);
      if (settings?.auto === 'drive') await saveBackupSettings({ auto: 'off' });
      return undefined;
    });

  const chooseFolder = () =>
    act(async () => {
      const commands = await loadCommands();
      const path = await commands.chooseFolder(FOLDER_DIALOG_TITLE);
      if (path === null) return undefined;
      await saveBackupSettings({ folder: path });
      return `Backups will go to ${path}.`;
    });

  const chooseAuto = (auto: BackupAutoMode) =>
    act(
      async () => {
        // Emptied so that a chosen target gets its first backup at once.
        await saveBackupSettings({ auto, lastBackupAt: null });
        const result = await runAutoBackup();
        if (result === 'done') return 'Automatic backup is on — first backup done.';
        return result === 'skipped' ? 'Saved.' : undefined;
      },
      { showsProgress: true },
    );

  const saveBackupFile = () =>
    act(async () => `Backup saved to ${await runBackup('file')}.`, { showsProgress: true });

  const backUpToDrive = () =>
    act(async () => `Backup uploaded to ${await runBackup('drive')}.`, { showsProgress: true });

  return {
    settings,
    driveLabel,
    newPassword,
    setNewPassword,
    info,
    error,
    busy,
    progress,
    onDesktop,
    restoreOpen,
    toggleRestore: () => setRestoreOpen((open) => !open),
    savePassword,
    connect,
    disconnect,
    chooseFolder,
    chooseAuto,
    saveBackupFile,
    backUpToDrive,
  };
}

export type BackupPanelState = ReturnType<typeof useBackupPanel>;
