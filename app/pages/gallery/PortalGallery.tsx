import { useGallery } from '../../data/providers/GalleryProvider';
import { captionOf } from './GalleryPage';

export function PortalGallery() {
  const { images } = useGallery();
  if (images.length === 0) return <p className="text-sm text-text-muted">No photos yet. Check back soon!</p>;
  return (
    <ul className="grid grid-cols-2 gap-3 sm:grid-cols-3 lg:grid-cols-4">
      {images.map((image) => (
        <li key={image.id} className="aspect-square overflow-hidden rounded-2xl border border-border">
          <img src={image.url} alt={captionOf(image)} className="h-full w-full object-cover" />
        </li>
      ))}
    </ul>
  );
}
