import { tmpdir } from 'node:os';
import { join } from 'node:path';

// The host's injected scripts, each test in a fresh page of the app origin (see load_scripts.js).
export default {
  // Nothing is written next to the sources.
  cacheDir: join(tmpdir(), 'velmora-host-scripts-vitest'),
  test: {
    globals: true,
    environment: 'node',
    include: ['*.test.js'],
  },
};
