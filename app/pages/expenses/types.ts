export type { Expense } from '../../data/rows';

/** Stored as the label itself; this order is also the form's choice list. */
export const EXPENSE_CATEGORIES = [
  'Rent',
  'Electricity',
  'Water',
  'Salary',
  'Products',
  'Equipment',
  'Maintenance',
  'Marketing',
  'Internet',
  'Other',
] as const;

export type ExpenseCategory = (typeof EXPENSE_CATEGORIES)[number];

export const DEFAULT_EXPENSE_CATEGORY: ExpenseCategory = 'Products';
