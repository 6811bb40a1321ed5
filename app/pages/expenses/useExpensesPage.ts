import { useCallback, useMemo, useRef, useState } from 'react';
import { useExpenses } from '../../data/providers/ExpensesProvider';
import { refusalOf } from '../../data/refusalOf';
import { confirmAction } from '../../shell/confirmAction';
import { useToast } from '../../ui';
import { expenseFromForm, isExpenseFormValid, newExpenseForm, type ExpenseFormValues } from './expenseForm';
import { expenseTotal, newestDayFirst, totalsByCategory } from './totals';
import type { Expense } from './types';

export const REMOVE_QUESTION = 'Remove this expense?';

const untouched = (values: ExpenseFormValues) => values.amount === null && !values.details && !values.paidBy && !values.notes;

/** The Expenses page's state and commands; no markup. */
export function useExpensesPage() {
  const { expenses, addExpense, deleteExpense } = useExpenses();
  const toast = useToast();
  const [values, setValuesState] = useState<ExpenseFormValues>(newExpenseForm);
  const [refusal, setRefusal] = useState<string | null>(null);
  const valuesRef = useRef(values);
  const setValues = useCallback((next: ExpenseFormValues) => {
    valuesRef.current = next;
    setValuesState(next);
  }, []);

  const byCategory = useMemo(() => totalsByCategory(expenses), [expenses]);
  const total = expenseTotal(expenses);
  const list = newestDayFirst(expenses);

  const setField = <K extends keyof ExpenseFormValues>(name: K, value: ExpenseFormValues[K]) =>
    setValues({ ...valuesRef.current, [name]: value });

  const add = () => {
    const typed = valuesRef.current;
    const expense = expenseFromForm(typed);
    if (!expense) return;
    setRefusal(null);
    // Cleared at once; a refusal brings back what was typed while nothing new has been.
    setValues(newExpenseForm());
    void addExpense(expense, (message) => {
      if (untouched(valuesRef.current)) setValues(typed);
      setRefusal(message);
    }).then((stored) => {
      if (stored) toast.done(`Expense added: ${stored.details}.`);
    });
  };

  const remove = async (expense: Expense) => {
    if (!(await confirmAction(REMOVE_QUESTION))) return;
    const message = await refusalOf((onRefused) => deleteExpense(expense.id, onRefused));
    if (message === undefined) toast.done(`Expense removed: ${expense.details}.`);
    else toast.refused(message);
  };

  return { values, valid: isExpenseFormValid(values), refusal, setField, add, total, byCategory, list, remove };
}
