import { Card } from '../../ui';
import { OfferForm } from './OfferForm';
import { offerStatus } from './offers';
import { OfferRow } from './OfferRow';
import { useOffersManager } from './useOffersManager';

/** The offers form and the list of every offer, with its WhatsApp broadcast. */
export function OffersManager() {
  const block = useOffersManager();
  return (
    <>
      <OfferForm
        form={block.form}
        valid={block.valid}
        editing={block.editing}
        onChange={block.change}
        onSave={block.save}
        onCancel={block.cancel}
      />
      <Card title="Running offers">
        {block.offers.length === 0 ? (
          <p className="text-sm text-text-muted">No offers yet. Add one above.</p>
        ) : (
          <ul className="-my-4 divide-y divide-border">
            {block.offers.map((offer) => (
              <OfferRow
                key={offer.id}
                offer={offer}
                status={offerStatus(offer, block.today)}
                audience={block.audienceOf(offer)}
                result={block.resultOf(offer)}
                sending={block.sendingId === offer.id}
                blocked={!block.audienceRead || (block.sendingId !== null && block.sendingId !== offer.id)}
                onToggle={() => block.toggle(offer)}
                onEdit={() => block.edit(offer)}
                onDelete={() => void block.remove(offer)}
                onAudience={(audience) => block.chooseAudience(offer, audience)}
                onSend={() => void block.broadcast(offer)}
                progress={block.progress?.offerId === offer.id ? block.progress : null}
                onNext={block.next}
                onStop={block.stop}
              />
            ))}
          </ul>
        )}
      </Card>
    </>
  );
}
