// What the confirmation table does when staff change a row.
import { confirmAction } from '../../shell/confirmAction';
import { removeWindowedRow, storeWindowedChange } from '../../data/windowWrites';
import type { OutgoingMessage } from '../../data/providers/WhatsAppLogProvider';
import type { Appointment, AppointmentStatus, PaymentStatus } from '../../data/rows';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useWhatsAppSending } from '../../data/providers/WhatsAppLogProvider';
import { useToast } from '../../ui';
import type { BookingsWindow } from './useBookingsWindow';

export function cancellationMessage(row: Appointment, salonName: string): string {
  return `Hi ${row.clientName}, your appointment at ${salonName} for ${row.service} on ${row.time} has been cancelled. Please contact us to rebook.`;
}

const TABLE = 'appointments';

export function useConfirmationActions(list: Pick<BookingsWindow, 'patch' | 'storedRow'>) {
  const { sendAndLog } = useWhatsAppSending();
  const { settings } = useSettings();
  // A refused change goes back in the table and says why.
  const { refused } = useToast();

  // Shows the change at once and stores only what it changes; answers the refusal's sentence.
  const write = (row: Appointment, next: Appointment) => storeWindowedChange(TABLE, list, row, next);

  const changeStatus = async (row: Appointment, status: AppointmentStatus) => {
    // The customer hears of a cancellation only once it is stored; the message log records the hand-over.
    const kept = await write(row, { ...row, status });
    if (kept !== undefined) return refused(kept);
    if (status === 'cancelled' && row.mobile) {
      const outgoing: OutgoingMessage = {
        to: row.mobile,
        customerName: row.clientName,
        type: 'appointment-cancellation',
        message: cancellationMessage(row, settings.salonName),
      };
      void sendAndLog(outgoing);
    }
  };

  const changePayment = async (row: Appointment, status: PaymentStatus) => {
    const kept = await write(row, { ...row, paymentMethod: row.paymentMethod ?? 'cash', paymentStatus: status });
    if (kept !== undefined) refused(kept);
  };

  const remove = async (row: Appointment) => {
    if (!(await confirmAction(`Remove ${row.clientName}'s appointment at ${row.time}?`))) return;
    const kept = await removeWindowedRow(TABLE, row.id);
    if (kept !== undefined) refused(kept);
  };

  return { changeStatus, changePayment, remove };
}
