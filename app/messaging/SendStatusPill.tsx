import { CircleCheck, CircleX } from 'lucide-react';

/** Anything but "sent" reads as failed; hovering shows the hand-over's sentence. */
export function SendStatusPill({ status, detail }: { status: unknown; detail: unknown }) {
  const sent = status === 'sent';
  const Icon = sent ? CircleCheck : CircleX;
  return (
    <span
      title={typeof detail === 'string' ? detail : undefined}
      className={`inline-flex items-center gap-1.5 whitespace-nowrap rounded-full px-2.5 py-1 text-xs font-medium ${
        sent ? 'bg-good-soft text-good' : 'bg-critical-soft text-critical'
      }`}
    >
      <Icon aria-hidden="true" size={14} strokeWidth={2.25} />
      {sent ? 'Sent' : 'Failed'}
    </span>
  );
}
