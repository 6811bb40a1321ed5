// Tells what follows a table, without holding its rows, that one of this page's writes to it
// was stored: figures the core works out over the table are then out of date.
type Listener = (table: string) => void;

const listeners = new Set<Listener>();

export function noteTableWritten(table: string): void {
  for (const listener of listeners) listener(table);
}

/** Calls `listener` after each stored write of this page; answers the way to stop. */
export function onTableWritten(listener: Listener): () => void {
  listeners.add(listener);
  return () => {
    listeners.delete(listener);
  };
}
