// Names and notes typed without a single break (a pasted link, a held key) wrap inside their
// cards: the rest of the page keeps its width and every button stays in view at 1024x768.
import assert from 'node:assert/strict';
import { mkdir, mkdtemp, rm } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { apiClient, artifacts, openSignedIn, setUpSalon, shoot, startServer } from './support.mjs';

const UNBROKEN = 'Supercalifragilisticexpialidocious'.repeat(4);

let work;
let server;
let context;
let page;
const problems = [];

before(async () => {
  await mkdir(artifacts, { recursive: true });
  work = await mkdtemp(path.join(tmpdir(), 'velmora-long-'));
  server = await startServer(path.join(work, 'data'));
  const api = apiClient(server.url);
  const session = await setUpSalon(api);
  await api.send('POST', '/api/data/feedback', { id: 'fb-1', customerName: UNBROKEN, rating: 3, comment: UNBROKEN });
  await api.send('POST', '/api/data/feedback', { id: 'fb-2', customerName: 'Priya Sharma', rating: 5, comment: 'Lovely cut' });
  await api.send('POST', '/api/data/offers', {
    id: 'off-1', title: 'Monsoon glow', description: UNBROKEN, discount: '10% off', discountType: 'percent', discountValue: 10, active: true, timesUsed: 0,
  });
  await api.send('POST', '/api/data/services', { id: 'svc-1', name: 'Hair spa', category: 'Hair', description: UNBROKEN, durationMinutes: 60, price: 1500, offerPrice: null, enabled: true });
  ({ context, page } = await openSignedIn(path.join(work, 'profile'), server.url, session, (problem) => problems.push(problem), {
    viewport: { width: 1024, height: 768 },
  }));
});

after(async () => {
  await context?.close();
  await server?.stop();
  if (work) await rm(work, { recursive: true, force: true });
});

/** The box once the page's entrance motion has ended: two reads a frame apart agree. */
async function settledBox(locator) {
  let last = null;
  for (let tries = 0; tries < 50; tries += 1) {
    const box = await locator.boundingBox();
    if (last && box && box.x === last.x && box.y === last.y) return box;
    last = box;
    await page.waitForTimeout(50);
  }
  return last;
}

/** The elements that reach past the right edge of their card. */
const pastTheirCard = (cards) =>
  cards.flatMap((card) => {
    const edge = card.getBoundingClientRect().right;
    // Text spilling out of a box that does not clip it shows as a scroll width beyond the box.
    const spills = (inner) =>
      getComputedStyle(inner).overflowX === 'visible' && inner.clientWidth > 0 && inner.scrollWidth > inner.clientWidth + 8;
    return [...card.querySelectorAll('*')]
      .filter((inner) => inner.getBoundingClientRect().right > edge + 1 || spills(inner))
      .map((inner) => `${inner.tagName} ${inner.textContent.slice(0, 20)}`);
  });

for (const [entry, cards, button] of [
  ['Customer Feedback', 'li', "Delete Priya Sharma's feedback"],
  ['Offers & Membership', 'li', 'Send Offer on WhatsApp'],
  ['Services', 'article', 'Delete Hair spa'],
]) {
  test(`${entry}: a text without breaks stays inside its card`, async () => {
    await page.setViewportSize({ width: 1024, height: 768 });
    await page.getByRole('navigation', { name: 'Admin pages' }).getByRole('button', { name: entry }).click();
    const target = page.getByRole('button', { name: button });
    await settledBox(target);
    assert.deepEqual(await page.locator('main').locator(cards).evaluateAll(pastTheirCard), []);
    await target.scrollIntoViewIfNeeded();
    const box = await settledBox(target);
    assert.ok(box && box.x + box.width <= 1024, `${button} is in view: ${JSON.stringify(box)}`);
    await shoot(page, `long-text-${entry.split(' ')[0].toLowerCase()}`, { sizes: [[1024, 768]], fullPage: true });
  });
}

test('no page error or console error on the way', () => {
  assert.deepEqual(problems, []);
});
