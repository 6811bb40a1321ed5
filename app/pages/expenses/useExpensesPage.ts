import { useCallback, useRef, useState } from 'react';
import { EXPENSE_ID_PREFIX, useExpensesAsRead } from '../../data/providers/ExpensesProvider';
import { useAttemptId } from '../../data/useAttemptId';
import { removeWindowedRow } from '../../data/windowWrites';
import { confirmAction } from '../../shell/confirmAction';
import { useTodayKey } from '../../shell/useTodayKey';
import { useToast } from '../../ui';
import { expenseFromForm, isExpenseFormValid, newExpenseForm, type ExpenseFormValues } from './expenseForm';
import type { Expense } from './types';
import { useExpensesWindow } from './useExpensesWindow';

export const REMOVE_QUESTION = 'Remove this expense?';

const untouched = (values: ExpenseFormValues) => values.amount === null && !values.details && !values.paidBy && !values.notes;

/** The Expenses page's state and commands; no markup. */
export function useExpensesPage() {
  // The list and its totals come from the core a window at a time; the whole table is never read.
  const { expenses, addExpense } = useExpensesAsRead();
  const { rows, totals } = useExpensesWindow();
  const toast = useToast();
  const [values, setValuesState] = useState<ExpenseFormValues>(newExpenseForm);
  const [refusal, setRefusal] = useState<string | null>(null);
  const valuesRef = useRef(values);
  const attempt = useAttemptId(EXPENSE_ID_PREFIX, expenses);
  const setValues = useCallback((next: ExpenseFormValues) => {
    valuesRef.current = next;
    setValuesState(next);
  }, []);


  const setField = <K extends keyof ExpenseFormValues>(name: K, value: ExpenseFormValues[K]) =>
    setValues({ ...valuesRef.current, [name]: value });

  const add = () => {
    const typed = valuesRef.current;
    const expense = expenseFromForm(typed);
    if (!expense) return;
    setRefusal(null);
    // Cleared at once; a refusal brings back what was typed while nothing new has been, and
    // its retry goes under the same id, so that an expense whose answer was lost is stored once.
    const id = attempt.current();
    attempt.renew();
    setValues(newExpenseForm());
    void addExpense(
      expense,
      (message) => {
        if (untouched(valuesRef.current)) {
          setValues(typed);
          attempt.keep(id);
        }
        setRefusal(message);
      },
      id,
    ).then((stored) => {
      if (stored) toast.done(`Expense added: ${stored.details}.`);
    });
  };

  const remove = async (expense: Expense) => {
    if (!(await confirmAction(REMOVE_QUESTION))) return;
    const message = await removeWindowedRow('expenses', expense.id);
    if (message === undefined) toast.done(`Expense removed: ${expense.details}.`);
    else toast.refused(message);
  };

  // A day not set by the user follows the clock while the page stays open.
  const today = useTodayKey();
  const shown = { ...values, date: values.date ?? today };
  return { values: shown, valid: isExpenseFormValid(values), refusal, setField, add, totals, list: rows, remove };
}
