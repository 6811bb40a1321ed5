import { PageStack } from '../../ui';
import { CategoryTotals } from './CategoryTotals';
import { ExpenseForm } from './ExpenseForm';
import { ExpenseList } from './ExpenseList';
import { useExpensesPage } from './useExpensesPage';

export function ExpensesPage() {
  const page = useExpensesPage();
  return (
    <PageStack>
      <ExpenseForm values={page.values} valid={page.valid} refusal={page.refusal} onChange={page.setField} onAdd={page.add} />
      {page.totals !== null && page.totals.byCategory.length > 0 && <CategoryTotals totals={page.totals.byCategory} />}
      <ExpenseList expenses={page.list} total={page.totals?.total ?? null} onDelete={(expense) => void page.remove(expense)} />
    </PageStack>
  );
}
