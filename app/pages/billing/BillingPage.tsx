import { FileText } from 'lucide-react';
import { PageStack } from '../../ui';
import { OpenBillPanel } from './OpenBillPanel';
import { PastBills } from './PastBills';
import { ServicePicker } from './ServicePicker';
import { BILLING_FORM_ID, useBillingPage } from './useBillingPage';

/** The point of sale: compose, collect and look after bills. */
export function BillingPage() {
  const page = useBillingPage();
  return (
    <PageStack>
      {page.collectedNumber !== null && (
        <div role="status" className="flex items-center gap-2 rounded-2xl bg-good px-4 py-3 text-sm font-medium text-brand-cream">
          <FileText size={18} aria-hidden="true" />
          <span>Bill {page.collectedNumber} collected — ready for the next customer.</span>
        </div>
      )}
      {/* The scroll margin keeps the banner above the form in view after a collect. */}
      <form
        id={BILLING_FORM_ID}
        onSubmit={(event) => {
          event.preventDefault();
          void page.collect();
        }}
        className="grid scroll-mt-28 items-start gap-[18px] lg:grid-cols-[1.5fr_1fr]"
      >
        <ServicePicker
          categories={page.categories}
          category={page.category}
          onCategory={page.setCategory}
          tiles={page.tiles}
          onAdd={page.addService}
        />
        <OpenBillPanel
          bill={page.bill}
          change={page.change}
          preview={page.preview}
          staff={page.staff}
          totals={page.totals}
          taxPercent={page.taxPercent}
          note={page.note}
          collectable={page.collectable}
          processing={page.processing}
          onPark={page.park}
        />
      </form>
      <PastBills
        bills={page.pastBills}
        read={page.pastBillsRead}
        sendingId={page.sendingId}
        notes={page.billNotes}
        onToggle={(bill) => void page.togglePaid(bill)}
        onDelete={(bill) => void page.remove(bill)}
        onSend={(bill) => void page.sendOnWhatsApp(bill)}
        onDownload={page.download}
      />
    </PageStack>
  );
}
