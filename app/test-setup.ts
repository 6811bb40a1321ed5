import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

// How long findBy and waitFor wait for the screen; a busy machine needs longer than the default second.
configure({ asyncUtilTimeout: 5_000 });

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  localStorage.clear();
  sessionStorage.clear();
  delete window.__VELMORA_HOST__;
  delete window.__VELMORA_UPDATE_PLATFORM__;
});
