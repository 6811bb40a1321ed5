import type { ReactNode } from 'react';
import { cx } from './classes';
import { ModalPanel } from './ModalPanel';

export interface DialogProps {
  open: boolean;
  onClose: () => void;
  title: string;
  description?: ReactNode;
  /** The buttons at the foot, such as Cancel and Save. */
  footer?: ReactNode;
  size?: 'sm' | 'md' | 'lg';
  children?: ReactNode;
}

const WIDTHS = { sm: 'max-w-sm', md: 'max-w-lg', lg: 'max-w-3xl' } as const;

/** A modal window over the page: focus moves in and stays inside; Escape or the cross closes it. */
export function Dialog({ open, onClose, title, description, footer, size = 'md', children }: DialogProps) {
  return (
    <ModalPanel
      open={open}
      onClose={onClose}
      layerClassName="flex items-end justify-center p-0 sm:items-center sm:p-4"
      panelClassName={cx('relative max-h-[92vh] w-full rounded-t-2xl border sm:rounded-2xl', WIDTHS[size])}
      headerClassName="items-start"
      heading={(titleId) => (
        <div className="min-w-0">
          <h2 id={titleId} className="text-lg font-semibold text-text-primary">
            {title}
          </h2>
          {description && <div className="mt-1 text-sm text-text-muted">{description}</div>}
        </div>
      )}
      footer={footer}
    >
      {children}
    </ModalPanel>
  );
}
