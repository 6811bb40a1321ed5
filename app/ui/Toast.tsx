import { CircleAlert, CircleCheck, X } from 'lucide-react';
import {
  createContext,
  startTransition,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from 'react';
import { createPortal } from 'react-dom';
import { cx } from './classes';
import { IconButton } from './IconButton';

export type NoticeTone = 'done' | 'refused';

interface Notice {
  id: number;
  tone: NoticeTone;
  text: string;
}

export interface ToastValue {
  /** "Saved.", "Bill created.": the action went through. */
  done: (text: string) => void;
  /** The core's sentence, or the page's own, when an action was refused. */
  refused: (text: string) => void;
}

export const NOTICE_MS = 5_000;
// The newest few: a longer stack only hides more of the window.
export const MAX_SHOWN = 2;

const ToastContext = createContext<ToastValue | null>(null);
const OutletContext = createContext<(node: HTMLElement | null) => void>(() => undefined);

// Where the side bar stands beside the page rather than sliding over it.
const DOCKED_QUERY = '(min-width: 1024px)';

function subscribeDocked(onChange: () => void) {
  if (typeof window.matchMedia !== 'function') return () => undefined;
  const query = window.matchMedia(DOCKED_QUERY);
  query.addEventListener('change', onChange);
  return () => query.removeEventListener('change', onChange);
}
const docked = () => typeof window.matchMedia === 'function' && window.matchMedia(DOCKED_QUERY).matches;

/**
 * A place in the layout that holds the notices while the side bar stands beside the page, so
 * that they take room of their own instead of lying over the page's buttons.
 */
export function ToastOutlet({ className }: { className?: string }) {
  return <div ref={useContext(OutletContext)} className={className} />;
}

/** Notices of this provider; outside one (a screen shown on its own) they are dropped. */
export function useToast(): ToastValue {
  return useContext(ToastContext) ?? SILENT;
}

const SILENT: ToastValue = { done: () => undefined, refused: () => undefined };

function NoticeCard({ notice, onDismiss }: { notice: Notice; onDismiss: (id: number) => void }) {
  const { id } = notice;
  useEffect(() => {
    const timer = window.setTimeout(() => onDismiss(id), NOTICE_MS);
    return () => window.clearTimeout(timer);
  }, [id, onDismiss]);
  const onClose = () => onDismiss(id);
  const refused = notice.tone === 'refused';
  const Icon = refused ? CircleAlert : CircleCheck;
  return (
    <div
      role={refused ? 'alert' : 'status'}
      className={cx(
        'pointer-events-auto flex items-start gap-3 rounded-xl border bg-surface px-4 py-3 text-sm shadow-lg',
        refused ? 'border-critical/40 text-critical' : 'border-good/30 text-good',
      )}
    >
      <Icon size={18} aria-hidden="true" className="mt-0.5 shrink-0" />
      <p className="min-w-0 flex-1 text-text-primary [overflow-wrap:anywhere]">{notice.text}</p>
      <IconButton label="Dismiss" icon={X} size="sm" onClick={onClose} className="-my-1.5 -mr-2" />
    </div>
  );
}

export function ToastProvider({ children }: { children: ReactNode }) {
  const [notices, setNotices] = useState<Notice[]>([]);
  const [outlet, setOutlet] = useState<HTMLElement | null>(null);
  // Set as a transition: a state set while the shell is put in the page is drawn at once, in
  // the same task, and takes the effects of the whole shell (its first reads) along with it.
  const placeOutlet = useCallback((node: HTMLElement | null) => startTransition(() => setOutlet(node)), []);
  const wide = useSyncExternalStore(subscribeDocked, docked, () => false);
  const next = useRef(0);

  const push = useCallback((tone: NoticeTone, text: string) => {
    const id = ++next.current;
    setNotices((list) => [...list, { id, tone, text }].slice(-MAX_SHOWN));
  }, []);
  const dismiss = useCallback((id: number) => {
    setNotices((list) => list.filter((notice) => notice.id !== id));
  }, []);

  const value = useMemo<ToastValue>(
    () => ({ done: (text) => push('done', text), refused: (text) => push('refused', text) }),
    [push],
  );

  const cards = notices.map((notice) => <NoticeCard key={notice.id} notice={notice} onDismiss={dismiss} />);
  return (
    <ToastContext.Provider value={value}>
      <OutletContext.Provider value={placeOutlet}>{children}</OutletContext.Provider>
      {outlet && wide ? (
        createPortal(<div className="flex flex-col gap-2">{cards}</div>, outlet)
      ) : (
        <div className="pointer-events-none fixed inset-x-3 bottom-3 z-[60] flex flex-col items-stretch gap-2 sm:left-auto sm:right-6 sm:w-96">
          {cards}
        </div>
      )}
    </ToastContext.Provider>
  );
}
