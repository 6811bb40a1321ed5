import { act, screen, waitFor, within } from '@testing-library/react';
import type { Role } from '../../auth/access';
import { DEFAULT_SETTINGS, type SalonSettings } from '../../data/settings';
import { renderAsRole, type FakeCore } from '../../testing';
import { useSettings } from '../../data/providers/SettingsProvider';
import { LOGO_MAX_BYTES, LOGO_TOO_LARGE, SettingsPage } from './SettingsPage';

const STORED: SalonSettings = {
  ...DEFAULT_SETTINGS,
  salonName: 'Lunessa',
  phone: '044 1234 5678',
  logoUrl: 'data:image/png;base64,AAAA',
  taxPercent: 5,
};

async function openPage(role: Role = 'owner', stored: Partial<SalonSettings> = STORED) {
  const { core, user } = await renderAsRole(role, <SettingsPage />, { settings: stored });
  await screen.findByRole('navigation', { name: 'Settings sections' });
  return { server: core, user };
}

const tab = (name: string) => within(screen.getByRole('navigation', { name: 'Settings sections' })).getByRole('button', { name });
const lastWrite = (server: FakeCore) =>
  JSON.parse(server.sent.filter((request) => request.method === 'PUT').at(-1)?.body as string) as SalonSettings;

describe('SettingsPage', () => {
  it.each<[string, string, string, Partial<SalonSettings>]>([
    ['Shop profile', 'Salon name', '  Glow Studio  ', { salonName: 'Glow Studio' }],
    ['Shop profile', 'Salon name', '   ', { salonName: 'VELMORA' }],
    ['Contact & hours', 'WhatsApp number', ' 9876543210 ', { whatsappNumber: '9876543210' }],
    ['Billing settings', 'Tax (%)', '-5', { taxPercent: -5 }],
    ['Billing settings', 'Tax (%)', '2.5', { taxPercent: 2.5 }],
    ['Billing settings', 'Tax (%)', '2,5', { taxPercent: 2.5 }],
    ['Billing settings', 'Tax (%)', '', { taxPercent: 0 }],
    ['Billing settings', 'Invoice prefix', ' ', { invoicePrefix: 'VL' }],
  ])('saves all fields with an edit on %s: %s %j', async (tabName, field, typed, saved) => {
    const { server, user } = await openPage();
    await user.click(tab(tabName));
    await user.clear(screen.getByLabelText(field));
    if (typed !== '') await user.type(screen.getByLabelText(field), typed);
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByText('Saved.')).toBeVisible();
    expect(lastWrite(server)).toEqual({ ...STORED, ...saved });
    expect(server.singletons.get('settings')).toEqual({ ...STORED, ...saved });
  });

  it('keeps the edits of every tab in one form and appends days in the order pressed', async () => {
    const { server, user } = await openPage();
    await user.type(screen.getByLabelText('Salon name'), ' Spa');
    await user.click(tab('Contact & hours'));
    const days = within(screen.getByRole('group', { name: 'Working days' }));
    await user.click(days.getByRole('button', { name: 'Mon' }));
    await user.click(days.getByRole('button', { name: 'Sun' }));
    await user.click(days.getByRole('button', { name: 'Mon' }));
    expect(days.getByRole('button', { name: 'Mon' })).toHaveAttribute('aria-pressed', 'true');
    await user.click(tab('Billing settings'));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('Saved.');
    expect(lastWrite(server)).toMatchObject({
      salonName: 'Lunessa Spa',
      workingDays: ['Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun', 'Mon'],
    });
  });

  it('shows the refusal instead of "Saved." and keeps the form', async () => {
    const { server, user } = await openPage();
    await user.type(screen.getByLabelText('Salon name'), ' Spa');
    server.refuse('PUT', 413, 'Row is too large.');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Row is too large.');
    expect(screen.queryByText('Saved.')).toBeNull();
    expect(screen.getByLabelText('Salon name')).toHaveValue('Lunessa Spa');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByText('Saved.')).toBeVisible();
    expect(screen.queryByRole('alert')).toBeNull();
    expect(server.singletons.get('settings')).toMatchObject({ salonName: 'Lunessa Spa' });
  });

  it('refuses a tax that is no number instead of guessing, and sends nothing', async () => {
    const { server, user } = await openPage();
    await user.click(tab('Billing settings'));
    await user.clear(screen.getByLabelText('Tax (%)'));
    await user.type(screen.getByLabelText('Tax (%)'), '5%');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Tax (%) must be a number, such as 2.5.');
    expect(server.requests('PUT', '/api/data/settings')).toHaveLength(0);
  });

  it('puts the stored settings back in memory after a refused save', async () => {
    function SalonName() {
      return <p data-testid="shown-name">{useSettings().settings.salonName}</p>;
    }
    const { core, user } = await renderAsRole('owner', <><SalonName /><SettingsPage /></>, { settings: STORED });
    await user.type(await screen.findByLabelText('Salon name'), ' Spa');
    core.refuse('PUT', 413, 'Row is too large.');
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    expect(await screen.findByRole('alert')).toHaveTextContent('Row is too large.');
    expect(screen.getByTestId('shown-name')).toHaveTextContent(/^Lunessa$/);
    expect(screen.getByLabelText('Salon name')).toHaveValue('Lunessa Spa');
  });

  it('refuses a logo that is too large when it is picked', async () => {
    const { server, user } = await openPage();
    const big = new File(['x'], 'huge.png', { type: 'image/png' });
    Object.defineProperty(big, 'size', { value: LOGO_MAX_BYTES + 1 });
    await user.upload(document.querySelector<HTMLInputElement>('input[type="file"]')!, big);
    expect(await screen.findByRole('alert')).toHaveTextContent(LOGO_TOO_LARGE);
    expect(screen.getByRole('img', { name: 'Salon logo' })).toHaveAttribute('src', STORED.logoUrl);
    expect(server.requests('PUT', '/api/data/settings')).toHaveLength(0);
  });

  it('switches "Saved." off again at the next edit', async () => {
    const { user } = await openPage();
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('Saved.');
    await user.type(screen.getByLabelText('Salon name'), 'x');
    expect(screen.queryByText('Saved.')).toBeNull();
  });

  it('waits for the stored settings before it fills the form', async () => {
    let release: () => void = () => undefined;
    const { core: server } = await renderAsRole('owner', <SettingsPage />, { settings: STORED }, {
      setup: (core) => {
        release = core.hold('GET', '/api/data/settings');
      },
    });
    await waitFor(() => expect(server.sent.some((request) => request.path === '/api/data/settings')).toBe(true));
    expect(screen.queryByLabelText('Salon name')).toBeNull();
    release();
    expect(await screen.findByLabelText('Salon name')).toHaveValue('Lunessa');
  });

  it.each<[Role, string[]]>([
    ['owner', ['Shop profile', 'Contact & hours', 'Billing settings', 'Backup & restore', 'Online booking', 'Activity log']],
    ['manager', ['Shop profile', 'Contact & hours', 'Billing settings']],
  ])('lists the tabs for the %s', async (role, labels) => {
    await openPage(role);
    const nav = screen.getByRole('navigation', { name: 'Settings sections' });
    expect(within(nav).getAllByRole('button').map((button) => button.textContent)).toEqual(labels);
    expect(tab('Shop profile')).toHaveAttribute('aria-current', 'page');
  });

  it('hides the save row on the activity log and keeps earlier edits for the next save', async () => {
    const { server, user } = await openPage();
    await user.type(screen.getByLabelText('Salon name'), ' Spa');
    await user.click(tab('Activity log'));
    expect(await screen.findByText('No edits or deletes yet.')).toBeVisible();
    expect(screen.queryByRole('button', { name: 'Save changes' })).toBeNull();
    await user.click(tab('Shop profile'));
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('Saved.');
    expect(lastWrite(server).salonName).toBe('Lunessa Spa');
  });

  it('reads a chosen logo, removes it, and takes the same file again', async () => {
    const { server, user } = await openPage('owner', { ...STORED, logoUrl: '' });
    // The provider shows the product logo for an empty one, so the page opens on it.
    expect(screen.getByRole('img', { name: 'Salon logo' })).toHaveAttribute('src', '/logo.png');
    const file = new File(['png!'], 'logo.png', { type: 'image/png' });
    const chooser = document.querySelector<HTMLInputElement>('input[type="file"]');
    expect(chooser).toHaveAttribute('accept', 'image/*');
    await user.upload(chooser!, file);
    await waitFor(() =>
      expect(screen.getByRole('img', { name: 'Salon logo' })).toHaveAttribute('src', 'data:image/png;base64,cG5nIQ=='),
    );
    await user.click(screen.getByRole('button', { name: 'Remove logo' }));
    expect(screen.queryByRole('img', { name: 'Salon logo' })).toBeNull();
    expect(screen.getByRole('button', { name: 'Upload logo' })).toBeVisible();
    await user.click(screen.getByRole('button', { name: 'Save changes' }));
    await screen.findByText('Saved.');
    expect(lastWrite(server).logoUrl).toBeNull();
    await user.upload(chooser!, file);
    expect(await screen.findByRole('img', { name: 'Salon logo' })).toHaveAttribute('src', 'data:image/png;base64,cG5nIQ==');
    expect(screen.getByRole('button', { name: 'Change logo' })).toBeVisible();
  });

  it('drops a file still being read when the logo is removed meanwhile', async () => {
    const readers: { result: string; onload: () => void }[] = [];
    vi.stubGlobal(
      'FileReader',
      class {
        result = '';
        onload = () => undefined;
        readAsDataURL() {
          readers.push(this);
        }
      },
    );
    const { user } = await openPage();
    const chooser = document.querySelector<HTMLInputElement>('input[type="file"]');
    await user.upload(chooser!, new File(['x'], 'x.png', { type: 'image/png' }));
    await user.click(screen.getByRole('button', { name: 'Remove logo' }));
    await act(async () => {
      readers[0]!.result = 'data:image/png;base64,eA==';
      readers[0]!.onload();
    });
    expect(screen.queryByRole('img', { name: 'Salon logo' })).toBeNull();
  });
});
