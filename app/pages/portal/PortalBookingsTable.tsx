import type { Appointment } from '../../data/rows';
import { formatRupees } from '../../shell/money';
import { DataTable, type Column } from '../../ui';
import { PaymentStatusBadge } from '../billing/PaymentStatusBadge';
import { AppointmentStatusBadge } from '../bookings/AppointmentStatusBadge';
import { usePortalBookings } from './usePortalBookings';

// The day of the key itself, whatever the computer's time zone.
function dayOf(key: string): string {
  const [year, month, day] = key.split('-').map(Number);
  if (!year || !month || !day) return '-';
  return new Date(Date.UTC(year, month - 1, day)).toLocaleDateString('en-IN', {
    day: 'numeric',
    month: 'short',
    year: 'numeric',
    timeZone: 'UTC',
  });
}

export function PortalBookingsTable() {
  const rows = usePortalBookings();
  if (rows.length === 0) {
    return (
      <p className="rounded-2xl border border-dashed border-border bg-surface px-6 py-16 text-center text-sm text-text-muted">
        No appointments booked yet.
      </p>
    );
  }
  const position = new Map(rows.map((row, index) => [row.id, index + 1]));
  const columns: Column<Appointment>[] = [
    { id: 'no', header: 'S.No', text: (row) => String(position.get(row.id)), numeric: true },
    { id: 'name', header: 'Name', text: (row) => row.clientName },
    { id: 'mobile', header: 'Mobile Number', text: (row) => row.mobile || '-', numeric: true },
    { id: 'service', header: 'Service', text: (row) => row.service },
    { id: 'stylist', header: 'Stylist', text: (row) => row.stylist },
    { id: 'date', header: 'Date', text: (row) => dayOf(row.date) },
    { id: 'time', header: 'Time', text: (row) => row.time },
    { id: 'price', header: 'Price', text: (row) => formatRupees(row.price), numeric: true },
    { id: 'status', header: 'Status', cell: (row) => <AppointmentStatusBadge status={row.status} /> },
    { id: 'payment', header: 'Payment', cell: (row) => <PaymentStatusBadge status={row.paymentStatus ?? 'pending'} /> },
  ];
  return <DataTable label="Appointments Booked" columns={columns} rows={rows} minWidth="820px" />;
}
