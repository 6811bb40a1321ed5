import { ImageOff, ImagePlus, Trash2 } from 'lucide-react';
import { useRef, useState, type ChangeEvent } from 'react';
import { useGallery } from '../../data/providers/GalleryProvider';
import { refusalOf } from '../../data/refusalOf';
import type { GalleryImage } from '../../data/rows';
import { confirmAction } from '../../shell/confirmAction';
import { Button, Card, IconButton, PageStack } from '../../ui';
import { downscaleImage } from './downscaleImage';

export const captionOf = (image: GalleryImage) => image.caption ?? 'Salon photo';

function countLine(count: number) {
  return count === 0 ? 'No photos added yet.' : `${count} photo${count === 1 ? '' : 's'}`;
}

export function GalleryPage() {
  const { images, addImage, deleteImage } = useGallery();
  const input = useRef<HTMLInputElement>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const choose = () => input.current?.click();
  const upload = async (event: ChangeEvent<HTMLInputElement>) => {
    const target = event.currentTarget;
    const file = target.files?.[0];
    if (!file) return;
    setBusy(true);
    setError(null);
    const url = await downscaleImage(file).catch(() => null);
    // The core may refuse the image (too large, no permission): its sentence is shown.
    const refused =
      url === null
        ? 'Could not add that image. Try a different file.'
        : await refusalOf((onRefused) => addImage({ url }, onRefused));
    if (refused !== undefined) setError(refused);
    setBusy(false);
    // So the same file can be chosen again.
    target.value = '';
  };

  return (
    <PageStack>
      <Card>
        <div className="flex flex-wrap items-center justify-between gap-3">
          <div>
            <h2 className="text-xl font-semibold text-text-primary">Gallery</h2>
            <p className="text-sm text-text-muted">{countLine(images.length)}</p>
          </div>
          <Button variant="gold" icon={ImagePlus} disabled={busy} onClick={choose}>
            {busy ? 'Uploading…' : 'Upload photo'}
          </Button>
          <input ref={input} type="file" accept="image/*" hidden data-testid="gallery-file" onChange={(e) => void upload(e)} />
        </div>
      </Card>
      {error && (
        <p role="alert" className="text-sm text-critical">
          {error}
        </p>
      )}
      {images.length === 0 ? (
        <button
          type="button"
          onClick={choose}
          className="flex min-h-[320px] flex-col items-center justify-center gap-2 rounded-2xl border-2 border-dashed border-border bg-surface text-center"
        >
          <ImageOff size={36} aria-hidden="true" className="text-text-muted" />
          <span className="font-medium text-text-primary">Drop a photo</span>
          <span className="text-sm text-text-muted">PNG or JPG. Images are resized to keep storage usage reasonable.</span>
        </button>
      ) : (
        <ul className="grid gap-4 [grid-template-columns:repeat(auto-fill,minmax(230px,1fr))]">
          {images.map((image) => (
            <li key={image.id} className="group overflow-hidden rounded-2xl border border-border bg-surface">
              <div className="relative h-[190px]">
                <img src={image.url} alt={captionOf(image)} className="h-full w-full object-cover" />
                <div className="absolute right-2 top-2 rounded-lg bg-black/60 opacity-0 transition group-focus-within:opacity-100 group-hover:opacity-100">
                  <IconButton
                    label="Delete image"
                    icon={Trash2}
                    tone="sidebar"
                    size="sm"
                    onClick={() => {
                      void confirmAction('Remove this image from the gallery?').then((yes) => {
                        if (yes) void deleteImage(image.id, setError);
                      });
                    }}
                  />
                </div>
              </div>
              <div className="p-3">
                <p className="truncate font-medium text-text-primary">{captionOf(image)}</p>
                <p className="text-sm text-text-muted">Uploaded to gallery</p>
              </div>
            </li>
          ))}
        </ul>
      )}
    </PageStack>
  );
}
