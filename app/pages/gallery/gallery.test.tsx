import { fireEvent, screen, waitFor } from '@testing-library/react';
import { renderAsRole } from '../../testing';
import { scaledSize } from './downscaleImage';
import * as scaling from './downscaleImage';
import { GalleryPage } from './GalleryPage';
import { PortalGallery } from './PortalGallery';

const photo = { id: 'img-1', url: 'data:image/jpeg;base64,AAA' };
const captioned = { id: 'img-2', url: 'data:image/jpeg;base64,BBB', caption: 'Bridal look' };

describe('scaledSize', () => {
  it.each([
    [4000, 3000, 1280, 960],
    [3000, 4000, 960, 1280],
    [1000, 800, 1000, 800],
    [1281, 3, 1280, 3],
  ])('%i x %i is stored at %i x %i', (width, height, w, h) => {
    expect(scaledSize(width, height)).toEqual({ width: w, height: h });
  });
});

const choose = (name = 'a.png') =>
  fireEvent.change(screen.getByTestId('gallery-file'), { target: { files: [new File(['x'], name, { type: 'image/png' })] } });

describe('GalleryPage', () => {
  it('counts photos, captions them and deletes only after a yes', async () => {
    const { core, user } = await renderAsRole('owner', <GalleryPage />, { gallery_images: [photo, captioned] });
    expect(await screen.findByText('2 photos')).toBeVisible();
    expect(screen.getByAltText('Salon photo')).toBeVisible();
    expect(screen.getByText('Bridal look')).toBeVisible();
    // The desktop host's dialog answers a promise; a no must keep the photo there too.
    const confirm = vi.fn<() => unknown>(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(screen.getAllByRole('button', { name: 'Delete image' })[0] as HTMLElement);
    expect(confirm).toHaveBeenCalledWith('Remove this image from the gallery?');
    confirm.mockReturnValue(Promise.resolve(false));
    await user.click(screen.getAllByRole('button', { name: 'Delete image' })[0] as HTMLElement);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.getByText('2 photos')).toBeVisible();
    expect(core.requests('DELETE', '/api/data/gallery_images?id=img-1')).toHaveLength(0);
    confirm.mockReturnValue(Promise.resolve(true));
    await user.click(screen.getAllByRole('button', { name: 'Delete image' })[0] as HTMLElement);
    expect(await screen.findByText('1 photo')).toBeVisible();
    expect(core.requests('DELETE', '/api/data/gallery_images?id=img-1')).toHaveLength(1);
  });

  it('shows the error for a bad file, then uploads the same file twice and clears it', async () => {
    const shrink = vi.spyOn(scaling, 'downscaleImage').mockRejectedValueOnce(new Error('Could not decode image'));
    const { core } = await renderAsRole('owner', <GalleryPage />, {});
    expect(await screen.findByText('No photos added yet.')).toBeVisible();
    expect(screen.getByText('Drop a photo')).toBeVisible();
    choose();
    expect(await screen.findByText('Could not add that image. Try a different file.')).toBeVisible();
    expect(screen.getByText('No photos added yet.')).toBeVisible();

    let release: (url: string) => void = () => undefined;
    shrink.mockImplementationOnce(() => new Promise((resolve) => (release = resolve)));
    choose();
    expect(await screen.findByRole('button', { name: 'Uploading…' })).toBeDisabled();
    expect(screen.queryByRole('alert')).toBeNull();
    release('data:image/jpeg;base64,NEW');
    expect(await screen.findByText('1 photo')).toBeVisible();
    shrink.mockResolvedValueOnce('data:image/jpeg;base64,NEW');
    choose();
    await waitFor(() => expect(core.tables.get('gallery_images')).toHaveLength(2));
    expect(core.tables.get('gallery_images')?.[1]).toMatchObject({ url: 'data:image/jpeg;base64,NEW' });
  });
});

describe('GalleryPage refusals', () => {
  it.each([
    ['an upload', 'POST', 413, 'Row is too large.'],
    ['a delete', 'DELETE', 403, 'You do not have permission to do that.'],
  ])('shows the core\'s sentence for %s and keeps the gallery as stored', async (_, method, status, sentence) => {
    vi.spyOn(scaling, 'downscaleImage').mockResolvedValueOnce('data:image/jpeg;base64,BIG');
    vi.stubGlobal('confirm', vi.fn(() => true));
    const { core, user } = await renderAsRole('owner', <GalleryPage />, { gallery_images: [photo] });
    expect(await screen.findByText('1 photo')).toBeVisible();
    core.refuse(method, status, sentence);
    if (method === 'POST') choose();
    else await user.click(screen.getByRole('button', { name: 'Delete image' }));
    expect(await screen.findByRole('alert')).toHaveTextContent(sentence);
    expect(screen.getByText('1 photo')).toBeVisible();
    expect(core.tables.get('gallery_images')).toEqual([photo]);
  });
});

describe('PortalGallery', () => {
  it('shows the photos to a customer, or the empty line', async () => {
    await renderAsRole('signed-out', <PortalGallery />, { gallery_images: [captioned] });
    expect(await screen.findByAltText('Bridal look')).toBeVisible();
  });

  it('says so when there are no photos', async () => {
    await renderAsRole('signed-out', <PortalGallery />, {});
    expect(await screen.findByText('No photos yet. Check back soon!')).toBeVisible();
  });
});
