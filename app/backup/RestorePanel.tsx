import { Button, CONTROL, cx, FOCUS_RING } from '../ui';
import { platform } from '../platform/platform';
import { localDateTime, skippedLine, summaryLines } from './backupRules';
import { onEnter } from './onEnter';
import { useRestorePanel } from './useRestorePanel';

export interface RestorePanelProps {
  /** When given, the panel offers "Back", which calls it. */
  onCancel?: () => void;
}

export function RestorePanel({ onCancel }: RestorePanelProps) {
  const panel = useRestorePanel();
  const canOpen = !panel.busy && panel.password !== '';
  const [title, figures] = panel.opened ? summaryLines(panel.opened.summary) : ['', ''];
  const leftOut = panel.opened ? skippedLine(panel.opened.summary) : null;

  return (
    <section aria-label="Restore a backup" className="flex flex-col gap-4">
      <div>
        <h2 className="text-base font-semibold text-text-primary">Restore a backup</h2>
        <p className="mt-1 text-sm text-text-muted">Choose the backup file, or load it from your Google Drive.</p>
      </div>

      <div className="flex flex-wrap gap-2">
        {platform() === 'windows' ? (
          // The desktop's own dialog: the core then reads the file where it lies.
          <Button onClick={() => void panel.choosePath()}>Choose backup file</Button>
        ) : (
        <label
          className={cx(
            'inline-flex cursor-pointer items-center rounded-xl border border-border-strong bg-surface px-4 py-2.5 text-sm font-semibold text-text-primary hover:bg-surface-alt focus-within:ring-2 focus-within:ring-gold',
          )}
        >
          Choose backup file
          <input
            type="file"
            accept=".vlbackup,application/octet-stream"
            className="sr-only"
            onChange={(event) => {
              const input = event.currentTarget;
              panel.chooseFile(input.files?.[0]);
              // Emptied, so that choosing the same file again is noticed.
              input.value = '';
            }}
          />
        </label>
        )}
        <Button disabled={panel.busy} onClick={() => void panel.loadDrive()}>
          From Google Drive
        </Button>
      </div>

      {panel.driveFiles !== null && (
        <div className="max-h-56 overflow-y-auto rounded-xl border border-border">
          {panel.driveFiles.length === 0 ? (
            <p className="px-3.5 py-2.5 text-sm text-text-muted">No backups in this Google account yet.</p>
          ) : (
            <ul className="divide-y divide-border">
              {panel.driveFiles.map((file) => (
                <li key={file.id}>
                  <button
                    type="button"
                    onClick={() => panel.chooseDriveFile(file)}
                    className={cx('w-full px-3.5 py-2.5 text-left text-sm text-text-primary hover:bg-surface-alt', FOCUS_RING)}
                  >
                    {localDateTime(file.createdTime)} — {file.name}
                  </button>
                </li>
              ))}
            </ul>
          )}
        </div>
      )}

      {panel.chosenLabel !== null && (
        <div className="flex flex-col gap-2">
          <p className="break-all text-sm text-text-secondary">Selected: {panel.chosenLabel}</p>
          <div className="flex flex-wrap gap-2">
            <input
              type="password"
              aria-label="Backup password"
              placeholder="Backup password"
              autoComplete="off"
              value={panel.password}
              onChange={(event) => panel.setPassword(event.target.value)}
              onKeyDown={onEnter(() => {
                if (canOpen) void panel.open();
              })}
              className={cx(CONTROL, 'w-auto grow basis-48')}
            />
            <Button disabled={!canOpen} onClick={() => void panel.open()}>
              Open
            </Button>
          </div>
        </div>
      )}

      {panel.opened && (
        <div className="flex flex-col gap-3 rounded-xl bg-surface-alt p-4">
          <div>
            <p className="text-sm font-semibold text-text-primary">{title}</p>
            <p className="text-sm text-text-secondary">{figures}</p>
            {leftOut && <p className="mt-1 text-xs text-text-muted">{leftOut}</p>}
          </div>
          <Button variant="primary" disabled={panel.busy} onClick={() => void panel.restore()} className="self-start">
            Restore this backup
          </Button>
        </div>
      )}

      {panel.hint && <p className="text-xs text-text-muted">{panel.hint}</p>}
      {panel.error && (
        <p role="alert" className="text-xs font-medium text-critical">
          {panel.error}
        </p>
      )}
      {onCancel && (
        <button
          type="button"
          onClick={onCancel}
          className={cx('self-start rounded text-xs text-text-muted underline', FOCUS_RING)}
        >
          Back
        </button>
      )}
    </section>
  );
}
