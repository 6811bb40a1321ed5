import { Trash2, Wallet } from 'lucide-react';
import { formatRupees } from '../../shell/money';
import { Card, figureOr, IconButton, ListInView, type RowSource } from '../../ui';
import { formatExpenseDay } from './expenseDay';
import type { Expense } from './types';

export interface ExpenseListProps {
  /** Newest day first, read a part at a time. */
  expenses: RowSource<Expense>;
  /** Every amount ever spent; null until the core has answered, when the list is neither empty nor full. */
  total: number | null;
  onDelete: (expense: Expense) => void;
}

function secondLine(expense: Expense): string {
  const paidBy = expense.paidBy ? ` · Paid by ${expense.paidBy}` : '';
  return `${expense.category} · ${formatExpenseDay(expense.date)}${paidBy}`;
}

export function ExpenseList({ expenses, total, onDelete }: ExpenseListProps) {
  return (
    <Card
      title="Expenses"
      actions={<span className="tabular text-sm font-semibold text-text-primary">Total: {figureOr(total !== null, formatRupees(total ?? 0))}</span>}
    >
      {total !== null && expenses.count === 0 ? (
        <p className="py-6 text-center text-sm text-text-muted">No expenses recorded yet.</p>
      ) : (
        <ListInView
          label="Expenses"
          rows={expenses}
          rowKey={(expense) => expense.id}
          estimate={61}
          className="flex flex-col divide-y divide-gridline"
          rowClassName="flex items-center gap-3 py-3"
          renderRow={(expense) => (
            <>
              <span aria-hidden="true" className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl bg-gold-soft">
                <Wallet size={16} className="text-gold-bright" />
              </span>
              <div className="min-w-0 flex-1">
                <p className="truncate text-sm font-semibold text-text-primary" title={expense.details}>
                  {expense.details}
                </p>
                <p className="truncate text-xs text-text-muted" title={secondLine(expense)}>
                  {secondLine(expense)}
                </p>
              </div>
              <span className="tabular shrink-0 text-sm font-semibold text-text-primary">{formatRupees(expense.amount ?? 0)}</span>
              <IconButton size="sm" icon={Trash2} tone="danger" label={`Delete ${expense.details}`} onClick={() => onDelete(expense)} />
            </>
          )}
        />
      )}
    </Card>
  );
}
