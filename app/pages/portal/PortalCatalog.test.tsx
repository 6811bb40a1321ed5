import { screen, within } from '@testing-library/react';
import { toDateKey } from '../../shell/dates';
import { renderAsRole } from '../../testing';
import { PortalHome } from './PortalHome';
import { PortalOffers } from './PortalOffers';
import { PortalServices } from './PortalServices';
import { PortalStaff } from './PortalStaff';

const dayKey = (shift: number) => {
  const day = new Date();
  day.setDate(day.getDate() + shift);
  return toDateKey(day);
};
const cards = (list: string) => within(screen.getByRole('list', { name: list })).queryAllByRole('listitem');
const titles = (list: string) => cards(list).map((card) => within(card).getByRole('heading').textContent);

describe('PortalServices', () => {
  it('lists the enabled services in store order with their price lines', async () => {
    const service = (id: string, name: string, extra: object) => ({
      id,
      name,
      category: 'Hair',
      durationMinutes: 45,
      price: 1200,
      offerPrice: null,
      ...extra,
    });
    await renderAsRole('signed-out', <PortalServices />, {
      services: [
        service('sv-1', 'Haircut', { description: 'Wash, cut and style', enabled: true }),
        service('sv-2', 'Perm', { enabled: false }),
        service('sv-3', 'Keratin', { category: 'Treatments', price: 500, offerPrice: 800 }),
        service('sv-4', 'Beard Trim', { description: '', offerPrice: 0, price: 150000, durationMinutes: 20 }),
      ],
    });
    await screen.findByText('Haircut');
    expect(titles('Services')).toEqual(['Haircut', 'Keratin', 'Beard Trim']);
    const [haircut, keratin, beard] = cards('Services') as [HTMLElement, HTMLElement, HTMLElement];
    expect(haircut).toHaveTextContent(/^HaircutHairWash, cut and style45 min · ₹1,200$/);
    // An offer price above the price is still shown as the offer.
    expect(within(keratin).getByText('₹500').tagName).toBe('S');
    expect(keratin).toHaveTextContent('45 min · ₹500 ₹800');
    expect(beard).toHaveTextContent(/^Beard TrimHair20 min · ₹1,50,000$/);
  });

  it('draws an empty grid without text when nothing is enabled, while the home tile counts the row', async () => {
    await renderAsRole(
      'signed-out',
      <>
        <PortalServices />
        <PortalHome onNavigate={vi.fn()} />
      </>,
      { services: [{ id: 'sv-1', name: 'Perm', category: 'Hair', durationMinutes: 60, price: 900, offerPrice: null, enabled: false }] },
    );
    expect(await screen.findByRole('button', { name: /^1\s?Services available$/ })).toBeVisible();
    expect(cards('Services')).toEqual([]);
    expect(screen.getByRole('list', { name: 'Services' })).toHaveTextContent(/^$/);
  });
});

describe('PortalOffers', () => {
  const offer = (title: string, extra: object = {}) => ({
    id: `off-${title}`,
    title,
    description: `${title} for everyone`,
    discount: '20% off',
    discountType: 'percent',
    discountValue: 20,
    couponCode: 'SECRET10',
    active: true,
    timesUsed: 0,
    ...extra,
  });

  it('shows only the offers open today, in store order, without coupon or dates', async () => {
    const today = dayKey(0);
    await renderAsRole('signed-out', <PortalOffers />, {
      offers: [
        offer('Starts today', { startDate: today, endDate: '' }),
        offer('Starts tomorrow', { startDate: dayKey(1) }),
        offer('Ends today', { endDate: today }),
        offer('Ended yesterday', { endDate: dayKey(-1) }),
        offer('Open ended', { active: undefined }),
        offer('Switched off', { active: false, startDate: dayKey(-3), endDate: dayKey(3) }),
        offer('One use left', { usageLimit: 5, timesUsed: 4 }),
        offer('Used up', { usageLimit: 5, timesUsed: 5 }),
        offer('No limit', { usageLimit: 0, timesUsed: 40 }),
        offer('Negative limit', { usageLimit: -1 }),
      ],
    });
    await screen.findByText('Starts today');
    expect(titles('Offers')).toEqual(['Starts today', 'Ends today', 'Open ended', 'One use left', 'No limit']);
    const [first] = cards('Offers') as [HTMLElement];
    expect(first).toHaveTextContent(/^Starts todayStarts today for everyone20% off$/);
    expect(screen.queryByText(/SECRET10/)).toBeNull();
  });

  it.each([
    ['no offers at all', []],
    ['none open today', [offer('Ended yesterday', { endDate: dayKey(-1) }), offer('Switched off', { active: false })]],
  ])('shows the empty line with %s', async (_, offers) => {
    await renderAsRole(
      'signed-out',
      <>
        <PortalOffers />
        <PortalHome onNavigate={vi.fn()} />
      </>,
      { offers },
    );
    // The home tile counts every offer row, so it tells when they have loaded.
    expect(await screen.findByRole('button', { name: new RegExp(`^${offers.length}\\s?Active offers$`) })).toBeVisible();
    expect(screen.getByText('No offers available right now. Check back soon!')).toBeVisible();
    expect(screen.queryByRole('list', { name: 'Offers' })).toBeNull();
  });
});

describe('PortalStaff', () => {
  it('lists every member with the customer wording and colours of the status', async () => {
    const statuses = ['available', 'busy', 'on-break', 'leave', 'absent', 'inactive', 'holiday'];
    await renderAsRole('signed-out', <PortalStaff />, {
      staff: statuses.map((status, i) => ({ id: `st-${i}`, name: `Member ${i}`, role: 'Senior Stylist', status })),
    });
    await screen.findByText('Member 0');
    const pills = cards('Staff').map((card) => card.lastElementChild?.lastElementChild as HTMLElement);
    expect(pills.map((pill) => pill.textContent)).toEqual(['Available', 'Busy', 'On Break', 'On Leave', 'Absent', 'Unavailable', 'Available']);
    expect(pills[5]?.style.backgroundColor).toBe('var(--status-halfday-bg)');
    expect(pills[5]?.style.color).toBe('var(--status-halfday-text)');
    expect(pills[4]?.style.backgroundColor).toBe('var(--status-absent-bg)');
    expect(within(cards('Staff')[0] as HTMLElement).getByText('Senior Stylist')).toBeVisible();
  });

  it('draws an empty grid without text when there are no staff', async () => {
    await renderAsRole('signed-out', <PortalStaff />);
    expect(cards('Staff')).toEqual([]);
    expect(screen.getByRole('list', { name: 'Staff' })).toHaveTextContent(/^$/);
  });
});
