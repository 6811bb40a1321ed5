import type { ReactNode } from 'react';
import { ModalPanel } from './ModalPanel';

export interface DrawerProps {
  open: boolean;
  onClose: () => void;
  title: string;
  side?: 'left' | 'right';
  footer?: ReactNode;
  backdropLabel?: string;
  backdropClassName?: string;
  children?: ReactNode;
}

/** A panel that slides over the page from one edge, for a record's details or a longer form. */
export function Drawer({ open, onClose, title, side = 'right', footer, backdropLabel, backdropClassName, children }: DrawerProps) {
  return (
    <ModalPanel
      open={open}
      onClose={onClose}
      layerClassName=""
      panelClassName={`absolute inset-y-0 w-full max-w-md ${side === 'right' ? 'right-0 border-l' : 'left-0 border-r'}`}
      headerClassName="items-center"
      heading={(titleId) => (
        <h2 id={titleId} className="min-w-0 truncate text-lg font-semibold text-text-primary">
          {title}
        </h2>
      )}
      footer={footer}
      backdropLabel={backdropLabel}
      backdropClassName={backdropClassName}
    >
      {children}
    </ModalPanel>
  );
}
