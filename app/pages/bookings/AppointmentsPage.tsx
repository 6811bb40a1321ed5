import { BookingWizard } from './BookingWizard';

export function AppointmentsPage() {
  return <BookingWizard />;
}
