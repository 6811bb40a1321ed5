// @vitest-environment node
import { toDateKey, todayDateKey } from './dates';

// Node reads TZ afresh whenever it is assigned.
declare const process: { env: Record<string, string | undefined> };

// The same cases in a zone east of UTC and one west of it (with its own DST).
describe.each([
  { zone: 'Asia/Kolkata', offset: -330 },
  { zone: 'America/New_York', offset: 300 },
])('in $zone', ({ zone, offset }) => {
  let savedZone: string | undefined;
  beforeAll(() => {
    savedZone = process.env.TZ;
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (savedZone === undefined) delete process.env.TZ;
    else process.env.TZ = savedZone;
  });

  it('really runs in that zone', () => {
    expect(new Date(2026, 2, 5).getTimezoneOffset()).toBe(offset);
  });

  // Dates are built inside each test, once the zone is in force.
  it.each([
    ['23:30 on 5 March', () => new Date(2026, 2, 5, 23, 30), '2026-03-05'],
    ['00:30 on 6 March', () => new Date(2026, 2, 6, 0, 30), '2026-03-06'],
    ['midnight on 9 January', () => new Date(2026, 0, 9), '2026-01-09'],
    ['the end of the DST change day', () => new Date(2026, 10, 1, 23, 59), '2026-11-01'],
    ['the last moment of the year', () => new Date(2026, 11, 31, 23, 59, 59, 999), '2026-12-31'],
  ])('gives the local day at %s', (_, localTime, key) => {
    expect(toDateKey(localTime())).toBe(key);
  });

  // Either side of local midnight the UTC day differs from the local one in one of the two zones.
  it.each([
    ['23:30 on 5 March', () => new Date(2026, 2, 5, 23, 30), '2026-03-05'],
    ['00:30 on 6 March', () => new Date(2026, 2, 6, 0, 30), '2026-03-06'],
  ])("takes today's local day at %s", (_, localTime, key) => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(localTime());
    expect(todayDateKey()).toBe(key);
  });
});
