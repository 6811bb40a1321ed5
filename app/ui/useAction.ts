import { useCallback, useEffect, useRef, useState } from 'react';
import { messageOf } from '../data/errors';
import { useToast } from './Toast';

/** What an action answers when the core (or the page) said no. */
export interface Refusal {
  ok: false;
  error: string;
}

export type ActionOutcome<T> = { status: 'done'; value: T } | { status: 'refused'; error: string } | { status: 'stale' };

export function refusal(error: string): Refusal {
  return { ok: false, error };
}

function isRefusal(value: unknown): value is Refusal {
  return typeof value === 'object' && value !== null && (value as { ok?: unknown }).ok === false;
}

export interface ActionOptions<T> {
  /** A notice shown after success, such as "Saved.". */
  doneNotice?: string | ((value: T) => string);
  /** Also show the refusal as a notice, besides `error`. */
  refusedNotice?: boolean;
  onDone?: (value: T) => void;
  onRefused?: (error: string) => void;
  /** Said when a refusal carries no sentence. */
  fallbackError?: string;
}

export interface ActionState<A extends unknown[], T> {
  run: (...args: A) => Promise<ActionOutcome<T>>;
  busy: boolean;
  /** The sentence of the latest refusal, until the next run or `reset`. */
  error: string | null;
  /** Forgets the error and drops the answer of any run still under way (the form moved on). */
  reset: () => void;
}

/**
 * The state of one action (a save, a delete): busy while it runs, the latest run's
 * answer wins, an answer that arrives after `reset` or a newer run changes nothing.
 * The action refuses by throwing or by answering `{ ok: false, error }`.
 */
export function useAction<A extends unknown[], T>(
  action: (...args: A) => Promise<T>,
  options: ActionOptions<Exclude<T, Refusal>> = {},
): ActionState<A, Exclude<T, Refusal>> {
  type Value = Exclude<T, Refusal>;
  const toast = useToast();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const turn = useRef(0);
  const live = useRef(true);
  const latest = useRef({ action, options, toast });
  useEffect(() => {
    latest.current = { action, options, toast };
  });
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
      turn.current += 1;
    };
  }, []);

  const run = useCallback(async (...args: A): Promise<ActionOutcome<Value>> => {
    const mine = ++turn.current;
    const { action: act, options: opts, toast: notices } = latest.current;
    setBusy(true);
    setError(null);
    let outcome: ActionOutcome<Value>;
    try {
      const answer = await act(...args);
      outcome = isRefusal(answer)
        ? { status: 'refused', error: answer.error || opts.fallbackError || 'That did not work.' }
        : { status: 'done', value: answer as Value };
    } catch (failure) {
      outcome = { status: 'refused', error: messageOf(failure) || opts.fallbackError || 'That did not work.' };
    }
    if (mine !== turn.current || !live.current) return { status: 'stale' };
    setBusy(false);
    if (outcome.status === 'done') {
      const { doneNotice } = opts;
      if (doneNotice) notices.done(typeof doneNotice === 'function' ? doneNotice(outcome.value) : doneNotice);
      opts.onDone?.(outcome.value);
    } else if (outcome.status === 'refused') {
      setError(outcome.error);
      if (opts.refusedNotice) notices.refused(outcome.error);
      opts.onRefused?.(outcome.error);
    }
    return outcome;
  }, []);

  const reset = useCallback(() => {
    turn.current += 1;
    setBusy(false);
    setError(null);
  }, []);

  return { run, busy, error, reset };
}
