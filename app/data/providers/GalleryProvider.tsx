import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { GalleryImage, NewRow } from '../rows';
import { decodeGalleryImage } from '../rows/galleryImages';
import { useTable } from '../useTable';
import { stateContext } from './context';

export interface GalleryValue {
  images: GalleryImage[];
  addImage: (image: NewRow<GalleryImage>) => void;
  deleteImage: (id: string) => void;
}

const [GalleryContext, useGallery] = stateContext<GalleryValue>('useGallery', 'GalleryProvider');
export { useGallery };

export function GalleryProvider({ children }: { children: ReactNode }) {
  const { items, create, remove, current } = useTable<GalleryImage>('gallery_images', { decode: decodeGalleryImage });
  const value = useMemo<GalleryValue>(
    () => ({
      images: items,
      addImage: (image) => void create(withNewId<GalleryImage>('img', image, current)),
      deleteImage: (id) => void remove(id),
    }),
    [items, create, remove, current],
  );
  return <GalleryContext.Provider value={value}>{children}</GalleryContext.Provider>;
}
