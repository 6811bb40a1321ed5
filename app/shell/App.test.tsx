import { render, screen } from '@testing-library/react';
import App from './App';

test('shows the product name as the page heading', () => {
  render(<App />);
  expect(screen.getByRole('heading', { name: 'Velmora' })).toBeVisible();
});
