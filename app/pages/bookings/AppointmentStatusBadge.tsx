import { CircleHelp } from 'lucide-react';
import { APPOINTMENT_STATUS_STYLES, isAppointmentStatus, type AppointmentStatusStyle } from './appointment';

// A stored status from an old list that is none of ours shows as it is, in muted colours.
function styleOf(status: unknown): AppointmentStatusStyle {
  if (isAppointmentStatus(status)) return APPOINTMENT_STATUS_STYLES[status];
  const label = typeof status === 'string' && status.trim() !== '' ? status : 'Unknown';
  return { label, icon: CircleHelp, textColor: 'var(--color-text-muted)', bg: 'var(--color-overlay)' };
}

export function AppointmentStatusBadge({ status }: { status: unknown }) {
  const { label, icon: Icon, textColor, bg } = styleOf(status);
  return (
    <span
      className="inline-flex items-center gap-1.5 whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-medium"
      style={{ color: textColor, background: bg }}
    >
      <Icon aria-hidden="true" size={14} strokeWidth={2.25} />
      {label}
    </span>
  );
}
