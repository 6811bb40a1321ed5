import type { Refused } from './useTable';

/** Runs a write that reports a refusal through `onRefused`; answers that sentence, or nothing once stored. */
export async function refusalOf(write: (onRefused: Refused) => Promise<unknown>): Promise<string | undefined> {
  const sentences: string[] = [];
  await write((sentence) => sentences.push(sentence));
  return sentences[0];
}
