import type { NewRow } from '../../data/rows';
import { todayDateKey } from '../../shell/dates';
import { DEFAULT_EXPENSE_CATEGORY, type Expense, type ExpenseCategory } from './types';

export interface ExpenseFormValues {
  /** Null while the field is empty, NaN while its text is no number. */
  amount: number | null;
  /** As typed; null while the user has not set it: the expense then takes the day it is added on. */
  date: string | null;
  category: ExpenseCategory;
  details: string;
  paidBy: string;
  notes: string;
}

/** A fresh form, on the day it is added on. */
export function newExpenseForm(): ExpenseFormValues {
  return { amount: null, date: null, category: DEFAULT_EXPENSE_CATEGORY, details: '', paidBy: '', notes: '' };
}

/** An amount above 0, a day and details; the other fields do not count. */
export function isExpenseFormValid(values: ExpenseFormValues): boolean {
  const { amount } = values;
  return amount !== null && Number.isFinite(amount) && amount > 0 && values.date !== '' && values.details.trim() !== '';
}

const optional = (text: string) => text.trim() || undefined;

/**
 * The expense to add on `today` (the local day at this moment unless given), or nothing while the
 * form is not valid. Blank optional texts are left out.
 */
export function expenseFromForm(values: ExpenseFormValues, today: string = todayDateKey()): NewRow<Expense> | undefined {
  if (!isExpenseFormValid(values)) return undefined;
  const expense: NewRow<Expense> = {
    amount: values.amount ?? 0,
    date: values.date ?? today,
    category: values.category,
    details: values.details.trim(),
  };
  const paidBy = optional(values.paidBy);
  const notes = optional(values.notes);
  if (paidBy) expense.paidBy = paidBy;
  if (notes) expense.notes = notes;
  return expense;
}
