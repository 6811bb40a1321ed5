/**
 * What a figure shows while a table it is drawn from has not been read yet: a quiet dash
 * in the figure's own place, never a sum over part of the data.
 */
export const PENDING_FIGURE = '—';

export const figureOr = (ready: boolean, text: string): string => (ready ? text : PENDING_FIGURE);
