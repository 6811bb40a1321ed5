import { StrictMode } from 'react';
import { bootstrap, clearDemoData } from './startup';
import './index.css';

// Each import is evaluated in a task of its own. Evaluated at once, the program's first
// run is one long task, and on a slow PC the window does not answer until it ends.
async function mount() {
  const { createRoot } = await import('react-dom/client');
  await import('../data/rows');
  const { default: App } = await import('./App');
  const root = document.getElementById('root');
  if (!root) throw new Error('index.html is missing #root');
  createRoot(root).render(
    <StrictMode>
      <App />
    </StrictMode>,
  );
}

clearDemoData();
// Mounted only once start-up has settled, so no screen reads the store before the import.
bootstrap()
  .catch((error: unknown) => console.error('[bootstrap]', error))
  .finally(() => mount().catch((error: unknown) => console.error('[mount]', error)));
