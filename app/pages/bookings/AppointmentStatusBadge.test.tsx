import { render, screen } from '@testing-library/react';
import { AppointmentStatusBadge } from './AppointmentStatusBadge';

describe('AppointmentStatusBadge', () => {
  it.each([
    ['pending', 'Pending', 'var(--color-warning)'],
    ['confirmed', 'Appointment Booked', 'var(--color-good)'],
    ['in-progress', 'In progress', 'var(--color-gold-bright)'],
    ['completed', 'Completed', 'var(--color-text-secondary)'],
    ['cancelled', 'Cancelled', 'var(--color-critical)'],
    ['no-show', 'No Show', 'var(--color-critical)'],
    ['rescheduled', 'rescheduled', 'var(--color-text-muted)'],
    [undefined, 'Unknown', 'var(--color-text-muted)'],
  ])('shows %j as %j', (status, label, color) => {
    const { container } = render(<AppointmentStatusBadge status={status} />);
    expect(screen.getByText(label)).toHaveStyle({ color });
    expect(container.querySelector('svg')).toHaveAttribute('aria-hidden', 'true');
  });

  it('tells cancelled from no-show by icon, not colour', () => {
    const icon = (status: string) => render(<AppointmentStatusBadge status={status} />).container.querySelector('svg')?.outerHTML;
    expect(icon('cancelled')).not.toBe(icon('no-show'));
  });
});
