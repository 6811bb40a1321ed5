// Notices after a run of row actions at the sizes of a salon's laptop: at 1366x768 they lie over
// no button of the page, and the buttons they would have covered stay reachable. Runs on a server
// of its own.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { apiClient, artifacts, openSignedIn, setUpSalon, shoot, startServer } from './support.mjs';

/** Buttons of the page whose visible part a notice lies over. */
function coveredButtons(page) {
  return page.evaluate(() => {
    const notices = [...document.querySelectorAll('button[aria-label="Dismiss"]')].map((button) => button.closest('[role]'));
    const boxes = notices.map((notice) => notice.getBoundingClientRect());
    // What is left of a box inside every ancestor that clips it, and inside the window.
    const visiblePart = (element) => {
      let { left, top, right, bottom } = element.getBoundingClientRect();
      for (let parent = element.parentElement; parent; parent = parent.parentElement) {
        const style = getComputedStyle(parent);
        if (style.overflowX === 'visible' && style.overflowY === 'visible') continue;
        const clip = parent.getBoundingClientRect();
        left = Math.max(left, clip.left);
        top = Math.max(top, clip.top);
        right = Math.min(right, clip.right);
        bottom = Math.min(bottom, clip.bottom);
      }
      return { left: Math.max(left, 0), top: Math.max(top, 0), right: Math.min(right, innerWidth), bottom: Math.min(bottom, innerHeight) };
    };
    const meets = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    return [...document.querySelectorAll('button, a[href], select, input')]
      .filter((control) => !notices.some((notice) => notice.contains(control)) && control.checkVisibility())
      .map((control) => ({ control, part: visiblePart(control) }))
      .filter(({ part }) => part.right > part.left && part.bottom > part.top && boxes.some((box) => meets(box, part)))
      .map(({ control }) => control.getAttribute('aria-label') ?? control.textContent.trim());
  });
}

test('notices after three row actions cover no button at 1366x768', async () => {
  const work = await mkdtemp(path.join(tmpdir(), 'velmora-toasts-'));
  await mkdir(artifacts, { recursive: true });
  const server = await startServer(path.join(work, 'data'));
  const problems = [];
  let context;
  try {
    const api = apiClient(server.url);
    const session = await setUpSalon(api);
    const base = Date.UTC(2025, 0, 1);
    // Every product is short, so that every row offers "Reorder".
    for (let n = 0; n < 24; n += 1) {
      await api.send('POST', '/api/data/inventory_items', {
        id: `inv-${base + n}`,
        product: `Keratin shampoo ${n + 1}`,
        brand: 'Kesh Care',
        inStock: 1,
        minStock: 6,
        unitCost: 240,
        usedThisMonthValue: 0,
        retailSoldValue: 0,
      });
    }
    let page;
    ({ context, page } = await openSignedIn(path.join(work, 'profile'), server.url, session, (problem) => problems.push(problem), {
      viewport: { width: 1366, height: 768 },
    }));
    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: 'Inventory' }).click();
    const ledger = page.getByRole('table', { name: 'Stock ledger' });
    await ledger.getByRole('button', { name: 'Reorder' }).first().waitFor();
    // The rows at the foot of the window, where notices used to pile up.
    await ledger.getByRole('row').nth(8).scrollIntoViewIfNeeded();
    await page.evaluate(() => window.scrollBy(0, 260));
    for (let n = 0; n < 3; n += 1) {
      const row = ledger.getByRole('row').filter({ hasText: `Keratin shampoo ${8 + n}` }).first();
      await row.getByRole('button', { name: 'Reorder' }).click();
      await page.getByText(`Reordered "Keratin shampoo ${8 + n}".`).waitFor();
    }
    assert.equal(await page.getByRole('button', { name: 'Dismiss' }).count(), 2, 'the two newest notices are shown');
    assert.deepEqual(await coveredButtons(page), []);
    await page.screenshot({ path: path.join(artifacts, 'toasts-inventory-1366x768.png') });
    await shoot(page, 'toasts-inventory', { sizes: [[1280, 800], [390, 844]] });
    assert.deepEqual(problems, []);
  } finally {
    await context?.close();
    await server.stop();
    await rm(work, { recursive: true, force: true });
  }
});
