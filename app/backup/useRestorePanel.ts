import { useEffect, useRef, useState } from 'react';
import { messageOf } from '../data/errors';
import { confirmAction } from '../shell/confirmAction';
import { chooseBackupPath, openBackup, restoreBackup, type BackupSource, type OpenedBackup } from './backupApi';
import { connectDrive, driveAccountLabel, listDriveBackups, type DriveBackupFile } from './driveApi';
import { reloadPage } from './reloadPage';

export const SIGN_IN_HINT = 'Finish Google sign-in in the browser, then come back here…';
export const RESTORE_QUESTION = 'This replaces ALL data on this device with the backup. Continue?';
export const RESTORED = 'Restored. Restarting…';

// The page goes only once the word has been drawn, or the owner never sees that it worked. A
// hidden tab draws no frames, so a timer stands in for the paint there.
function reloadAfterPaint(): void {
  let gone = false;
  const go = () => {
    if (gone) return;
    gone = true;
    reloadPage();
  };
  requestAnimationFrame(() => requestAnimationFrame(go));
  window.setTimeout(go, 1000);
}

interface Chosen {
  source: BackupSource;
  label: string;
}

/** The restore panel's state and commands: choose, open, restore. Nothing is kept when it closes. */
export function useRestorePanel() {
  const [chosen, setChosen] = useState<Chosen | null>(null);
  const [password, setPassword] = useState('');
  const [opened, setOpened] = useState<OpenedBackup | null>(null);
  const [driveFiles, setDriveFiles] = useState<DriveBackupFile[] | null>(null);
  const [hint, setHint] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  // Each choice of a file is a new turn; an "Open" that ends after another choice is dropped,
  // so a summary never shows for a file other than the chosen one.
  const turn = useRef(0);
  // The copy of the chosen file the core keeps from the first "Open": a retry sends no new one.
  const upload = useRef<string | null>(null);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const choose = (next: Chosen) => {
    turn.current += 1;
    upload.current = null;
    setChosen(next);
    setOpened(null);
    setError(null);
  };

  // The file is read by the core when it is opened, never here: a backup may be large.
  const chooseFile = (file: File | undefined) => {
    if (file) choose({ source: { file }, label: file.name });
  };

  const choosePath = async () => {
    try {
      const path = await chooseBackupPath();
      if (path !== null && live.current) choose({ source: { path }, label: path.split(/[\\/]/).pop() ?? path });
    } catch (failure) {
      if (live.current) setError(messageOf(failure));
    }
  };

  const chooseDriveFile = (file: DriveBackupFile) => {
    choose({ source: { driveFileId: file.id }, label: `${file.name} (Google Drive)` });
  };

  const loadDrive = async () => {
    setBusy(true);
    setError(null);
    try {
      if ((await driveAccountLabel()) === null) {
        if (live.current) setHint(SIGN_IN_HINT);
        await connectDrive();
      }
      const files = await listDriveBackups();
      if (!live.current) return;
      setHint(null);
      setDriveFiles(files);
    } catch (failure) {
      if (live.current) setError(messageOf(failure));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const open = async () => {
    if (!chosen) return;
    const mine = turn.current;
    setBusy(true);
    setError(null);
    try {
      const backup = await openBackup(chosen.source, password, {
        upload: upload.current,
        onUploaded: (id) => {
          if (mine === turn.current) upload.current = id;
        },
      });
      if (live.current && mine === turn.current) setOpened(backup);
    } catch (failure) {
      if (live.current && mine === turn.current) setError(messageOf(failure));
    } finally {
      if (live.current) setBusy(false);
    }
  };

  const restore = async () => {
    if (!opened) return;
    if (!(await confirmAction(RESTORE_QUESTION))) return;
    setBusy(true);
    setError(null);
    try {
      await restoreBackup(opened.handle);
      // Busy stays on: the page starts afresh over the restored data.
      setHint(RESTORED);
      reloadAfterPaint();
    } catch (failure) {
      if (!live.current) return;
      setError(messageOf(failure));
      setBusy(false);
    }
  };

  return {
    chosenLabel: chosen?.label ?? null,
    password,
    setPassword,
    opened,
    driveFiles,
    hint,
    error,
    busy,
    chooseFile,
    choosePath,
    chooseDriveFile,
    loadDrive,
    open,
    restore,
  };
}
