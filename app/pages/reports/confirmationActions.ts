// What the confirmation table does when staff change a row.
import { confirmAction } from '../../shell/confirmAction';
import type { OutgoingMessage } from '../../data/providers/WhatsAppLogProvider';
import type { Appointment, AppointmentStatus, PaymentStatus } from '../../data/rows';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useWhatsAppSending } from '../../data/providers/WhatsAppLogProvider';
import { refusalOf } from '../../data/refusalOf';
import { useToast } from '../../ui';

export function cancellationMessage(row: Appointment, salonName: string): string {
  return `Hi ${row.clientName}, your appointment at ${salonName} for ${row.service} on ${row.time} has been cancelled. Please contact us to rebook.`;
}

export function useConfirmationActions() {
  const { updateAppointmentStatus, updateAppointmentPayment, deleteAppointment } = useAppointments();
  const { sendAndLog } = useWhatsAppSending();
  const { settings } = useSettings();
  // A refused change goes back in the table and says why.
  const { refused } = useToast();

  const changeStatus = async (row: Appointment, status: AppointmentStatus) => {
    // The customer hears of a cancellation only once it is stored; the message log records the hand-over.
    const kept = await refusalOf((onRefused) => updateAppointmentStatus(row.id, status, onRefused));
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

  const changePayment = (row: Appointment, status: PaymentStatus) =>
    void updateAppointmentPayment(row.id, row.paymentMethod ?? 'cash', status, refused);

  const remove = async (row: Appointment) => {
    if (await confirmAction(`Remove ${row.clientName}'s appointment at ${row.time}?`)) await deleteAppointment(row.id, refused);
  };

  return { changeStatus, changePayment, remove };
}
