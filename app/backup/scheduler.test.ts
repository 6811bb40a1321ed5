import { ownerCore } from '../testing';
import { readBackupAge, startBackupScheduler } from './scheduler';

it('asks the core for the hourly check once per page load, and a refusal stays silent', async () => {
  const core = ownerCore();
  core.refuse('POST', 500, 'Could not read or save data on this device.', '/api/backup/scheduler');
  startBackupScheduler();
  startBackupScheduler();
  await vi.waitFor(() => expect(core.requests('POST', '/api/backup/scheduler')).toHaveLength(1));
});

it.each<[string, string | null, number | 'none']>([
  ['never backed up', null, 'none'],
  ['8 days ago', new Date(Date.now() - 8 * 86_400_000 - 60_000).toISOString(), 8],
])('reads the backup age for the reminder: %s', async (_, lastBackupAt, age) => {
  const core = ownerCore();
  core.backup.lastBackupAt = lastBackupAt;
  expect(await readBackupAge()).toBe(age);
});
