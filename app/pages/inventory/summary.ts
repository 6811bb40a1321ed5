import { formatRupees } from '../../shell/money';
import { PENDING_FIGURE } from '../../ui/pendingFigure';
import { stockLevel } from './stockLevel';
import type { InventoryItem } from './types';

export interface SummaryFigure {
  label: string;
  value: string;
  note: string;
  inverted: boolean;
}

/** The greatest `usedThisMonthValue`; the earlier item wins a tie, so all zeros give the first. */
export function leadingItem(items: readonly InventoryItem[]): InventoryItem | undefined {
  let lead: InventoryItem | undefined;
  for (const item of items) {
    if (!lead || item.usedThisMonthValue > lead.usedThisMonthValue) lead = item;
  }
  return lead;
}

const sum = (items: readonly InventoryItem[], value: (item: InventoryItem) => number) =>
  items.reduce((total, item) => total + value(item), 0);

/** The four tiles above the ledger, in their order; before the first read every figure waits. */
export function inventorySummary(items: readonly InventoryItem[], read = true): SummaryFigure[] {
  if (!read) {
    return [
      { label: 'Low stock', value: PENDING_FIGURE, note: 'Need reordering soon', inverted: true },
      { label: 'Stock value', value: PENDING_FIGURE, note: `Across ${PENDING_FIGURE} SKUs`, inverted: false },
      { label: 'Used this month', value: PENDING_FIGURE, note: PENDING_FIGURE, inverted: false },
      { label: 'Retail sold', value: PENDING_FIGURE, note: 'This month', inverted: false },
    ];
  }
  const short = items.filter((item) => stockLevel(item) !== 'healthy').length;
  const lead = leadingItem(items);
  return [
    { label: 'Low stock', value: `${short} items`, note: 'Need reordering soon', inverted: true },
    {
      label: 'Stock value',
      value: formatRupees(sum(items, (item) => item.inStock * item.unitCost)),
      note: `Across ${items.length} SKUs`,
      inverted: false,
    },
    {
      label: 'Used this month',
      value: formatRupees(sum(items, (item) => item.usedThisMonthValue)),
      note: lead ? `${lead.product} leads` : 'No usage yet',
      inverted: false,
    },
    {
      label: 'Retail sold',
      value: formatRupees(sum(items, (item) => item.retailSoldValue)),
      note: 'This month',
      inverted: false,
    },
  ];
}
