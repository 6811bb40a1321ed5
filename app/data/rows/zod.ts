import { z } from 'zod';

// The page's security policy admits no eval: zod must not even probe for it, or the
// browser reports a violation for the probe it catches.
z.config({ jitless: true });

export { z };
