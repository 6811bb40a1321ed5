import { PageStack } from '../../ui';
import { AttendancePanel } from './AttendancePanel';
import { PayoutPanel } from './PayoutPanel';
import { StaffCard } from './StaffCard';
import { StaffForm } from './StaffForm';
import { TopPerformerPanel } from './TopPerformerPanel';
import { useStaffPage } from './useStaffPage';

export function StaffPage() {
  const page = useStaffPage();
  return (
    <PageStack>
      <AttendancePanel
        day={page.day}
        onPickDay={page.pickDay}
        staff={page.staff}
        marks={page.marks}
        counts={page.counts}
        figures={page.dayFigures}
        countsRead={page.ready.counts}
        figuresRead={page.ready.work}
        onMark={page.mark}
      />
      <div className="grid items-start gap-[18px] lg:grid-cols-3">
        <StaffForm
          form={page.form}
          canSubmit={page.canSubmit}
          editing={page.editing}
          onChange={page.change}
          onSubmit={page.submit}
          onCancel={page.cancel}
        />
        <PayoutPanel staff={page.staff} total={page.payout} read={page.ready.staff} />
        <TopPerformerPanel top={page.top} read={page.ready.top} />
      </div>
      {page.staff.length > 0 && (
        // As many cards a row as keep a name and its status whole: three at 1280 px, two at 1024.
        <div className="grid gap-3 [grid-template-columns:repeat(auto-fill,minmax(16rem,1fr))]">
          {page.staff.map((member) => (
            <StaffCard
              key={member.id}
              member={member}
              onStatus={(status) => page.setStatus(member, status)}
              onEdit={() => page.edit(member)}
              onDelete={() => void page.remove(member)}
            />
          ))}
        </div>
      )}
    </PageStack>
  );
}
