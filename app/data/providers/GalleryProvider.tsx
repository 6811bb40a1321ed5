import { useMemo, type ReactNode } from 'react';
import { withNewId } from '../ids';
import type { GalleryImage, NewRow } from '../rows';
import { decodeGalleryImage } from '../rows/galleryImages';
import { useTable, type Refused } from '../useTable';
import { stateContext, type OnDemand } from './context';

export interface GalleryValue {
  images: GalleryImage[];
  /** The stored image, or nothing when refused; `onRefused` hears why. */
  addImage: (image: NewRow<GalleryImage>, onRefused?: Refused) => Promise<GalleryImage | undefined>;
  deleteImage: (id: string, onRefused?: Refused) => Promise<void>;
}

const [GalleryContext, useGallery] = stateContext<GalleryValue>('useGallery', 'GalleryProvider');
export { useGallery };

export function GalleryProvider({ children }: { children: ReactNode }) {
  const { items, create, remove, current, demand } = useTable<GalleryImage>('gallery_images', { onDemand: true, decode: decodeGalleryImage });
  const value = useMemo<GalleryValue & OnDemand>(
    () => ({
      demand,
      images: items,
      addImage: (image, onRefused) => create(withNewId<GalleryImage>('img', image, current), onRefused),
      deleteImage: (id, onRefused) => remove(id, onRefused),
    }),
    [items, create, remove, current, demand],
  );
  return <GalleryContext.Provider value={value}>{children}</GalleryContext.Provider>;
}
