// What the confirmation table does when staff change a row.
import { confirmAction } from '../../shell/confirmAction';
import type { OutgoingMessage } from '../../data/providers/WhatsAppLogProvider';
import type { Appointment, AppointmentStatus, PaymentStatus } from '../../data/rows';
import { useAppointments } from '../../data/providers/AppointmentsProvider';
import { useSettings } from '../../data/providers/SettingsProvider';
import { useWhatsAppLog } from '../../data/providers/WhatsAppLogProvider';

export function cancellationMessage(row: Appointment, salonName: string): string {
  return `Hi ${row.clientName}, your appointment at ${salonName} for ${row.service} on ${row.time} has been cancelled. Please contact us to rebook.`;
}

export function useConfirmationActions() {
  const { updateAppointmentStatus, updateAppointmentPayment, deleteAppointment } = useAppointments();
  const { sendAndLog } = useWhatsAppLog();
  const { settings } = useSettings();

  const changeStatus = (row: Appointment, status: AppointmentStatus) => {
    updateAppointmentStatus(row.id, status);
    // Sent at once, without waiting for the store; the message log records the outcome.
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
    updateAppointmentPayment(row.id, row.paymentMethod ?? 'cash', status);

  const remove = async (row: Appointment) => {
    if (await confirmAction(`Remove ${row.clientName}'s appointment at ${row.time}?`)) deleteAppointment(row.id);
  };

  return { changeStatus, changePayment, remove };
}
