// @vitest-environment node
import { autoOptions, backupStatusLine, daysSince, summaryLines, skippedLine } from './backupRules';

const NOW = Date.parse('2026-03-10T12:00:00.000Z');
const HOUR = 3_600_000;
const ago = (ms: number) => new Date(NOW - ms).toISOString();

describe('daysSince', () => {
  it.each<[string, string | null, number | null]>([
    ['nothing', null, null],
    ['empty text', '', null],
    ['text that is no instant', 'yesterday', null],
    ['23 hours', ago(23 * HOUR), 0],
    ['exactly 24 hours', ago(24 * HOUR), 1],
    ['7 days 23 hours', ago((7 * 24 + 23) * HOUR), 7],
    ['an hour ahead', ago(-HOUR), -1],
  ])('%s', (_, instant, days) => {
    expect(daysSince(instant, NOW)).toBe(days);
  });
});

describe('the Backup status line', () => {
  it.each<[string, string | null, string | null, string, boolean]>([
    ['no backup', null, null, 'No backup yet — your data exists only on this device.', true],
    ['today', ago(HOUR), 'Google Drive', 'Last backup today to Google Drive.', false],
    ['2 days ago', ago(2 * 24 * HOUR), 'a file', 'Last backup 2 day(s) ago to a file.', false],
    ['3 days ago', ago(3 * 24 * HOUR), 'D:\\Backups\\', 'Last backup 3 day(s) ago to D:\\Backups\\.', true],
  ])('%s', (_, at, target, text, critical) => {
    expect(backupStatusLine(at, target, NOW)).toEqual({ text, critical });
  });
});

it('summarises a backup, with "Salon" for one without a name', () => {
  const figures = { recordTotal: 12, customers: 4, bills: 3, appointments: 0, skipped: [] };
  const [title, counts] = summaryLines({ salonName: null, createdAt: '2026-03-01T09:30:00.000Z', ...figures });
  expect(title).toBe(`Salon — backup of ${new Date('2026-03-01T09:30:00.000Z').toLocaleString()}`);
  expect(counts).toBe('12 records · 4 customers · 3 bills · 0 appointments');
  expect(summaryLines({ salonName: 'Lunessa', createdAt: '', ...figures })[0]).toMatch(/^Lunessa — backup of /);
});

it('names the rows a restore leaves out, by table', () => {
  const summary = { salonName: null, createdAt: '', recordTotal: 3, customers: 0, bills: 0, appointments: 0 };
  expect(skippedLine({ ...summary, skipped: [] })).toBeNull();
  expect(skippedLine({ ...summary, skipped: [{ table: 'zz_unknown', count: 1 }] })).toBe(
    '1 row this program cannot use will be left out: zz_unknown (1).',
  );
  expect(
    skippedLine({
      ...summary,
      skipped: [
        { table: 'customers', count: 2 },
        { table: 'sqlite_master', count: 1 },
      ],
    }),
  ).toBe('3 rows this program cannot use will be left out: customers (2), sqlite_master (1).');
});

it.each<[string, boolean, boolean, boolean, [string, boolean][]]>([
  ['in a browser', false, true, true, [['Off', false], ['Google Drive (daily)', false]]],
  ['on the desktop, nothing set up', true, false, false, [['Off', false], ['Google Drive (daily)', true], ['Folder (daily)', true]]],
  ['on the desktop with a folder', true, false, true, [['Off', false], ['Google Drive (daily)', true], ['Folder (daily)', false]]],
])('offers the automatic targets %s', (_, desktop, drive, folder, offered) => {
  expect(autoOptions(desktop, drive, folder).map((option) => [option.label, option.disabled])).toEqual(offered);
});
