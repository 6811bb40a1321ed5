import { defineConfig } from 'vitest/config';

// No React plugin: esbuild's automatic JSX runtime is all the shell needs.
export default defineConfig({
  base: './',
  esbuild: { jsx: 'automatic' },
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    sourcemap: false,
    assetsDir: 'assets',
  },
  test: {
    // Building a jsdom is most of a small test file's cost: files that need no page start with a
    // `// @vitest-environment node` line and run without one.
    environment: 'jsdom',
    globals: true,
    setupFiles: ['./test-setup.ts'],
    // Typing through user-event is slow on a busy machine; a limit, not a speed check.
    testTimeout: 60_000,
    exclude: ['**/node_modules/**', '**/dist/**', 'e2e/**'],
  },
});
