// The three membership plans are fixed content: not stored, not sold, counted from nothing.
export interface MembershipPlan {
  name: string;
  /** Shown as written; nothing computes with it. */
  price: string;
  cadence: string;
  note: string;
  benefits: readonly string[];
  highlighted?: boolean;
}

export const MEMBERSHIP_PLANS: readonly MembershipPlan[] = [
  {
    name: 'Silver',
    price: '₹2,999',
    cadence: '/year',
    note: '142 active members',
    benefits: ['10% off every visit', 'Priority booking slots', 'Birthday month treat'],
  },
  {
    name: 'Gold',
    price: '₹5,999',
    cadence: '/year',
    note: '58 active members',
    benefits: ['15% off every visit', 'Free hair spa quarterly', 'Priority booking slots', 'Dedicated stylist'],
    highlighted: true,
  },
  {
    name: 'Bridal',
    price: '₹24,999',
    cadence: '/package',
    note: '14 booked this season',
    benefits: ['Trial + wedding day styling', 'HD makeup & draping', 'On-site team of 2', 'Complimentary touch-up kit'],
  },
];
