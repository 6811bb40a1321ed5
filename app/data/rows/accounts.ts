import { z } from './zod';
import type { Account } from '../../auth/types';

const schema = z.looseObject({
  id: z.string(),
  userId: z.string().catch(''),
  name: z.string().catch(''),
  role: z.string().catch(''),
  // The core counts an account without the flag as active.
  active: z.boolean().catch(true),
  createdAt: z.string().catch(''),
});

/** An account as the accounts routes answer it; none without a text id. The hash is blanked whatever came in. */
export function decodeAccount(value: unknown): Account | null {
  const result = schema.safeParse(value);
  return result.success ? { ...(result.data as Omit<Account, 'passwordHash'>), passwordHash: '' } : null;
}
