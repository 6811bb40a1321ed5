import { X } from 'lucide-react';
import { useId, useRef, type ReactNode } from 'react';
import { createPortal } from 'react-dom';
import { cx } from './classes';
import { IconButton } from './IconButton';
import { useFocusTrap } from './useFocusTrap';

export interface ModalPanelProps {
  open: boolean;
  onClose: () => void;
  /** Where the panel sits over the dimmed page. */
  layerClassName: string;
  panelClassName: string;
  headerClassName: string;
  /** The heading, labelled by the id it is given. */
  heading: (titleId: string) => ReactNode;
  footer?: ReactNode;
  /** Makes the dimmed page a button of this name that closes the panel, for pointer users. */
  backdropLabel?: string;
  /** The dimming, 50 % black unless given. */
  backdropClassName?: string;
  children?: ReactNode;
}

/** What Dialog and Drawer share: the dimmed page, the focus trap, the header with Close, body and foot. */
export function ModalPanel({
  open,
  onClose,
  layerClassName,
  panelClassName,
  headerClassName,
  heading,
  footer,
  backdropLabel,
  backdropClassName = 'bg-black/50',
  children,
}: ModalPanelProps) {
  const panel = useRef<HTMLDivElement>(null);
  const titleId = useId();
  useFocusTrap(panel, open, onClose);
  if (!open) return null;
  return createPortal(
    <div className={cx('fixed inset-0 z-50', layerClassName)}>
      {backdropLabel ? (
        // Out of the Tab order: the keyboard closes through Close and Escape.
        <button
          type="button"
          tabIndex={-1}
          aria-label={backdropLabel}
          className={cx('absolute inset-0 cursor-default backdrop-blur-sm', backdropClassName)}
          onClick={onClose}
        />
      ) : (
        <div aria-hidden="true" className={cx('absolute inset-0 backdrop-blur-sm', backdropClassName)} onClick={onClose} />
      )}
      <div
        ref={panel}
        role="dialog"
        aria-modal="true"
        aria-labelledby={titleId}
        tabIndex={-1}
        className={cx('flex flex-col border-border bg-surface shadow-xl focus:outline-none', panelClassName)}
      >
        <div className={cx('flex justify-between gap-3 border-b border-border px-5 py-4', headerClassName)}>
          {heading(titleId)}
          <IconButton label="Close" icon={X} size="sm" onClick={onClose} />
        </div>
        <div className="min-h-0 flex-1 overflow-y-auto px-5 py-4">{children}</div>
        {footer && <div className="flex flex-wrap justify-end gap-2 border-t border-border px-5 py-3">{footer}</div>}
      </div>
    </div>,
    document.body,
  );
}
