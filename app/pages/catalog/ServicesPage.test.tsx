import { screen, within } from '@testing-library/react';
import { renderAsRole, type FakeCore } from '../../testing';
import { ServicesPage } from './ServicesPage';

const stored = (core: FakeCore, table: string) => (core.tables.get(table) ?? []) as Record<string, unknown>[];

const service = (id: string, name: string, category: string, extra: object = {}) => ({
  id,
  name,
  category,
  durationMinutes: 60,
  price: 2500,
  offerPrice: null,
  enabled: true,
  ...extra,
});

const chips = () => within(screen.getByRole('group', { name: 'Categories' })).getAllByRole('button').map((b) => b.textContent);

describe('ServicesPage', () => {
  it('starts empty with only the "All" chip', async () => {
    await renderAsRole('owner', <ServicesPage />);
    expect(chips()).toEqual(['All 0']);
    expect(screen.getByText('No services in this category yet.')).toBeVisible();
    expect(screen.getByRole('button', { name: 'Add service' })).toBeDisabled();
  });

  it('adds a service with the fields the form composes, and tells so', async () => {
    const { user, core } = await renderAsRole('owner', <ServicesPage />);
    await user.type(screen.getByLabelText('Name'), '  Keratin Treatment ');
    await user.type(screen.getByLabelText('Category'), 'Hair');
    await user.type(screen.getByLabelText('Duration (min)'), '90');
    await user.type(screen.getByLabelText('Price (₹)'), '125000');
    await user.type(screen.getByLabelText('Description'), '   ');
    await user.click(screen.getByRole('button', { name: 'Add service' }));

    const card = await screen.findByRole('article', { name: 'Keratin Treatment' });
    expect(within(card).getByText('₹1,25,000')).toBeVisible();
    expect(within(card).getByText('90 min')).toBeVisible();
    expect(await screen.findByText('Added Keratin Treatment.')).toBeVisible();
    expect(stored(core, 'services')).toEqual([
      { id: expect.stringMatching(/^svc-\d+$/), name: 'Keratin Treatment', category: 'Hair', durationMinutes: 90, price: 125000, offerPrice: null, enabled: true },
    ]);
    expect(chips()).toEqual(['All 1', 'Hair 1']);
    expect(screen.getByLabelText('Name')).toHaveValue('');
  });

  it('refuses a fraction with the field’s own notice', async () => {
    const { user } = await renderAsRole('owner', <ServicesPage />);
    await user.type(screen.getByLabelText('Name'), 'Cut');
    await user.type(screen.getByLabelText('Category'), 'Hair');
    await user.type(screen.getByLabelText('Duration (min)'), '45.5');
    await user.type(screen.getByLabelText('Price (₹)'), '500');
    expect(screen.getByLabelText('Duration (min)')).toHaveAccessibleDescription('Enter a whole number.');
    expect(screen.getByRole('button', { name: 'Add service' })).toBeDisabled();
  });

  it('orders chips case aside, filters exactly and keeps a disabled service counted', async () => {
    const { user } = await renderAsRole('owner', <ServicesPage />, {
      services: [service('svc-1', 'Cut', 'hair'), service('svc-2', 'Manicure', 'Nails', { enabled: false }), service('svc-3', 'Colour', 'Hair')],
    });
    await screen.findByRole('article', { name: 'Cut' });
    expect(chips()).toEqual(['All 3', 'Hair 1', 'hair 1', 'Nails 1']);
    await user.click(screen.getByRole('button', { name: 'hair 1' }));
    expect(screen.getAllByRole('article').map((a) => a.getAttribute('aria-label'))).toEqual(['Cut']);
    await user.click(screen.getByRole('button', { name: 'Nails 1' }));
    const manicure = screen.getByRole('article', { name: 'Manicure' });
    expect(manicure).toHaveClass('opacity-50');
    await user.click(within(manicure).getByRole('button', { name: 'Disabled' }));
    expect(await within(manicure).findByRole('button', { name: 'Enabled' })).toBeVisible();
  });

  it('edits: clearing the description removes it, an offer price of 0 loads empty and saves null, the toggle is kept', async () => {
    const { user, core } = await renderAsRole('owner', <ServicesPage />, {
      services: [service('svc-1', 'Cut', 'Hair', { description: 'Wash and cut', offerPrice: 0 })],
    });
    await user.click(await screen.findByRole('button', { name: 'Edit Cut' }));
    expect(screen.getByText('Edit service')).toBeVisible();
    expect(screen.getByLabelText('Offer price (₹)')).toHaveValue('');
    await user.clear(screen.getByLabelText('Description'));
    await user.click(screen.getByRole('button', { name: 'Enabled' }));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('Add a service');
    await vi.waitFor(() => expect(stored(core, 'services')?.[0]).toEqual({ ...service('svc-1', 'Cut', 'Hair'), enabled: false }));
    expect(stored(core, 'services')?.[0]).not.toHaveProperty('description');
  });

  it('deletes only after a yes, and empties the form of the removed service', async () => {
    const { user, core } = await renderAsRole('owner', <ServicesPage />, { services: [service('svc-1', 'Cut', 'Hair')] });
    const confirm = vi.fn(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(await screen.findByRole('button', { name: 'Edit Cut' }));
    await user.click(screen.getByRole('button', { name: 'Delete Cut' }));
    expect(confirm).toHaveBeenCalledWith('Remove this service?');
    expect(screen.getByRole('article', { name: 'Cut' })).toBeVisible();
    confirm.mockReturnValue(true);
    await user.click(screen.getByRole('button', { name: 'Delete Cut' }));
    expect(await screen.findByText('No services in this category yet.')).toBeVisible();
    expect(screen.getByText('Add a service')).toBeVisible();
    expect(screen.getByLabelText('Name')).toHaveValue('');
    await vi.waitFor(() => expect(stored(core, 'services')).toEqual([]));
  });

  it('shows the core’s sentence for a refused add and gives back what was typed', async () => {
    const { user, core } = await renderAsRole('staff', <ServicesPage />);
    core.refuse('POST', 403, 'You do not have permission to do that.');
    await user.type(screen.getByLabelText('Name'), 'Cut');
    await user.type(screen.getByLabelText('Category'), 'Hair');
    await user.type(screen.getByLabelText('Duration (min)'), '30');
    await user.type(screen.getByLabelText('Price (₹)'), '400');
    await user.click(screen.getByRole('button', { name: 'Add service' }));
    expect(await screen.findByText('You do not have permission to do that.')).toBeVisible();
    expect(screen.queryByRole('article', { name: 'Cut' })).not.toBeInTheDocument();
    expect(screen.getByLabelText('Name')).toHaveValue('Cut');
    expect(screen.getByLabelText('Price (₹)')).toHaveValue('400');
  });
});
