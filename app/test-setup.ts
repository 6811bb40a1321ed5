import '@testing-library/jest-dom/vitest';
import { configure } from '@testing-library/react';
import { afterEach, vi } from 'vitest';

// How long findBy and waitFor wait for the screen; a busy machine needs longer than the default second.
configure({ asyncUtilTimeout: 15_000 });

// jsdom has no layout: the lists that follow the window ask it to scroll, which it cannot.
if (typeof window !== 'undefined') window.scrollTo = () => {};

afterEach(() => {
  vi.unstubAllGlobals();
  vi.useRealTimers();
  // The contract test runs in plain Node, without a window.
  if (typeof window === 'undefined') return;
  localStorage.clear();
  sessionStorage.clear();
  delete window.__VELMORA_HOST__;
  delete window.__VELMORA_UPDATE_PLATFORM__;
});
