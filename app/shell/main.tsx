import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import App from './App';
import { bootstrap, clearDemoData } from './startup';
import './index.css';

function mount() {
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
  .finally(mount);
