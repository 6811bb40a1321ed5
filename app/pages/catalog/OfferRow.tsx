import { MessageCircle, Pencil, Trash2 } from 'lucide-react';
import type { Offer } from '../../data/rows';
import { Button, cx, IconButton, Select } from '../../ui';
import type { BroadcastProgress } from './useOfferBroadcast';
import { isOfferActive, OFFER_AUDIENCES, OFFER_STATUS_STYLES, usageText, type OfferAudience, type OfferStatus } from './offers';

export interface OfferRowProps {
  offer: Offer;
  status: OfferStatus;
  audience: OfferAudience;
  result: string | undefined;
  sending: boolean;
  /** Another offer's broadcast is running, or the audience is still being read. */
  blocked: boolean;
  onToggle: () => void;
  onEdit: () => void;
  onDelete: () => void;
  onAudience: (audience: OfferAudience) => void;
  onSend: () => void;
  /** The running broadcast of this offer, if any. */
  progress?: BroadcastProgress | null;
  onNext?: () => void;
  onStop?: () => void;
}

const AUDIENCE_OPTIONS = OFFER_AUDIENCES.map(({ id, label }) => ({ value: id, label }));

export function OfferRow(props: OfferRowProps) {
  const { offer, status, audience, result, sending, blocked, onToggle, onEdit, onDelete, onAudience, onSend, progress, onNext, onStop } = props;
  const style = OFFER_STATUS_STYLES[status];
  const active = isOfferActive(offer);
  const dated = Boolean(offer.startDate || offer.endDate);
  return (
    <li className={cx('flex flex-col gap-4 py-4 lg:flex-row lg:items-start', !active && 'opacity-60')}>
      <div className="flex min-w-0 flex-1 flex-col gap-1">
        <div className="flex flex-wrap items-center gap-2">
          <span className="min-w-0 break-all text-[17px] font-semibold text-good">{offer.couponCode || '—'}</span>
          <span
            className="rounded-full px-2.5 py-0.5 text-[11px] font-semibold"
            style={{ color: style.text, backgroundColor: style.fill }}
          >
            {style.label}
          </span>
        </div>
        <p className="truncate text-sm font-semibold text-text-primary" title={offer.title}>
          {offer.title}
        </p>
        <p className="text-sm text-text-secondary [overflow-wrap:anywhere]">{`${offer.description} · ${offer.discount}`}</p>
        {dated && <p className="tabular text-xs text-text-muted">{`${offer.startDate || '—'} to ${offer.endDate || '—'}`}</p>}
        <p className="tabular text-xs text-text-muted">{usageText(offer)}</p>
      </div>
      <div className="flex flex-col gap-2 lg:w-72">
        <div className="flex flex-wrap items-center gap-1">
          <Button size="sm" onClick={onToggle}>
            {active ? 'Deactivate' : 'Activate'}
          </Button>
          <IconButton label={`Edit ${offer.title}`} icon={Pencil} size="sm" onClick={onEdit} />
          <IconButton label={`Delete ${offer.title}`} icon={Trash2} size="sm" onClick={onDelete} className="hover:text-critical" />
        </div>
        <Select label="Send to" value={audience} options={AUDIENCE_OPTIONS} onChange={onAudience} />
        <Button
          variant="primary"
          icon={MessageCircle}
          onClick={onSend}
          disabled={blocked}
          busy={sending}
          busyLabel="Sending…"
          className="!bg-good !text-white"
        >
          Send Offer on WhatsApp
        </Button>
        {progress && (
          <div role="group" aria-label="Broadcast" className="flex flex-col gap-1 rounded-lg border border-border px-3 py-2">
            <div className="flex flex-wrap items-center gap-2 text-sm text-text-primary">
              <span className="tabular" role="status">{`${progress.handed} of ${progress.total}`}</span>
              <span aria-hidden="true">·</span>
              {/* Held by aria-disabled, not disabled, while a chat is handed over: a disabled button
                  would drop the keyboard's focus to the page at each step. */}
              <Button size="sm" onClick={onNext} aria-disabled={progress.busy} className="aria-disabled:cursor-not-allowed aria-disabled:opacity-60">
                Next
              </Button>
              <span aria-hidden="true">·</span>
              <Button size="sm" onClick={onStop} aria-disabled={progress.busy} className="aria-disabled:cursor-not-allowed aria-disabled:opacity-60">
                Stop
              </Button>
            </div>
            {progress.problem && <p className="text-xs text-critical [overflow-wrap:anywhere]">{progress.problem}</p>}
          </div>
        )}
        {result && (
          <p role="status" className="text-xs text-text-muted">
            {result}
          </p>
        )}
      </div>
    </li>
  );
}
