/**
 * Asks a yes/no question and waits for the answer. The desktop host replaces
 * `confirm` by a native dialog that answers later, so the answer may be a
 * promise; only an explicit yes lets the action run.
 */
export async function confirmAction(question: string): Promise<boolean> {
  try {
    const answer: unknown = await (window.confirm(question) as unknown);
    return answer === true;
  } catch {
    return false;
  }
}
