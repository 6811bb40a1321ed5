import { PageStack } from '../../ui';
import { MembershipPlanCard } from './MembershipPlanCard';
import { MEMBERSHIP_PLANS } from './membershipPlans';
import { OffersManager } from './OffersManager';

export function OffersPage() {
  return (
    <PageStack>
      <section aria-label="Membership plans" className="grid gap-3 sm:grid-cols-2 lg:grid-cols-3">
        {MEMBERSHIP_PLANS.map((plan) => (
          <MembershipPlanCard key={plan.name} plan={plan} />
        ))}
      </section>
      <OffersManager />
    </PageStack>
  );
}
