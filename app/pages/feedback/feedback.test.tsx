import { fireEvent, screen, waitFor } from '@testing-library/react';
import { renderAsRole } from '../../testing';
import { FeedbackPage } from './FeedbackPage';
import { PortalFeedback } from './PortalFeedback';

const asha = { id: 'fb-1', customerName: 'Asha', rating: 4, comment: 'Lovely cut', mobile: '98765' };
const ravi = { id: 'fb-2', customerName: 'Ravi', rating: 2, comment: 'Long wait' };

const filledStars = () => screen.getAllByRole('button', { name: /^Rate / }).filter((b) => b.getAttribute('aria-pressed') === 'true');

describe('PortalFeedback', () => {
  it('sends only a trimmed name, a star and a comment, then thanks and empties the form', async () => {
    const { core, user } = await renderAsRole('signed-out', <PortalFeedback />, { feedback: [asha] });
    expect(await screen.findByText('Lovely cut')).toBeVisible();
    const submit = screen.getByRole('button', { name: 'Submit feedback' });
    expect(screen.getByRole('button', { name: 'Rate 1 star' })).toBeVisible();
    expect(screen.getByRole('button', { name: 'Rate 5 stars' })).toBeVisible();

    await user.type(screen.getByLabelText('Your name'), '   ');
    await user.type(screen.getByLabelText('Comment'), ' Great colour ');
    await user.click(screen.getByRole('button', { name: 'Rate 4 stars' }));
    expect(submit).toBeDisabled();
    await user.type(screen.getByLabelText('Your name'), '{Enter}');
    expect(core.requests('POST', '/api/data/feedback')).toHaveLength(0);

    await user.type(screen.getByLabelText('Your name'), '  Priya ');
    await user.click(screen.getByRole('button', { name: 'Rate 2 stars' }));
    await user.click(screen.getByRole('button', { name: 'Rate 2 stars' }));
    expect(filledStars()).toHaveLength(2);
    await user.click(submit);

    // Thanked once the core has stored it.
    expect(await screen.findByText('Thanks for sharing your feedback!')).toBeVisible();
    expect(screen.getByLabelText('Your name')).toHaveValue('');
    expect(screen.getByLabelText('Comment')).toHaveValue('');
    expect(filledStars()).toHaveLength(0);
    await waitFor(() => expect(core.tables.get('feedback')).toHaveLength(2));
    const [stored] = core.tables.get('feedback')?.slice(-1) ?? [];
    expect(stored).toMatchObject({ customerName: 'Priya', rating: 2, comment: 'Great colour' });
    // Newest first, and the stored mobile never reaches the customer mode.
    const cards = screen.getAllByRole('listitem').map((item) => item.textContent);
    expect(cards[0]).toContain('Priya');
    expect(screen.queryByText('98765')).toBeNull();

    await user.type(screen.getByLabelText('Your name'), 'x');
    expect(screen.queryByText('Thanks for sharing your feedback!')).toBeNull();
  });

  it('limits its fields as the core does', async () => {
    const { user } = await renderAsRole('signed-out', <PortalFeedback />, {});
    await user.type(screen.getByLabelText('Your name'), 'n'.repeat(85));
    expect(screen.getByLabelText('Your name')).toHaveValue('n'.repeat(80));
    expect(screen.getByLabelText('Comment')).toHaveAttribute('maxLength', '1000');
  });

  it.each([
    ['the core refuses an over-long comment', undefined, 'Please write a comment (up to 1000 characters).'],
    ['the store fails', 'Could not read or save data on this device.', 'Could not read or save data on this device.'],
  ])('when %s, shows its sentence, keeps what was typed and does not thank', async (_, failure, sentence) => {
    const { core, user } = await renderAsRole('signed-out', <PortalFeedback />, {});
    expect(await screen.findByText('No feedback yet. Be the first to share!')).toBeVisible();
    if (failure) core.refuse('POST', 500, failure);
    // A pasted-in text the field could not hold, as from an older page.
    const comment = failure ? 'Nice' : 'x'.repeat(1001);
    await user.type(screen.getByLabelText('Your name'), 'Priya');
    await user.click(screen.getByRole('button', { name: 'Rate 5 stars' }));
    fireEvent.change(screen.getByLabelText('Comment'), { target: { value: comment } });
    await user.click(screen.getByRole('button', { name: 'Submit feedback' }));

    expect(await screen.findByRole('alert')).toHaveTextContent(sentence);
    expect(screen.queryByText('Thanks for sharing your feedback!')).toBeNull();
    expect(screen.getByLabelText('Your name')).toHaveValue('Priya');
    expect(screen.getByLabelText('Comment')).toHaveValue(comment);
    expect(filledStars()).toHaveLength(5);
    expect(screen.getByText('No feedback yet. Be the first to share!')).toBeVisible();
    expect(core.tables.get('feedback') ?? []).toHaveLength(0);

    await user.type(screen.getByLabelText('Your name'), 'x');
    expect(screen.queryByRole('alert')).toBeNull();
  });
});

describe('FeedbackPage', () => {
  it('shows the coming-soon empty state with no entries', async () => {
    await renderAsRole('owner', <FeedbackPage />, {});
    expect(await screen.findByText('Reviews and ratings from your clients will live here.')).toBeVisible();
    expect(screen.getByText('COMING SOON')).toBeVisible();
  });

  it('lists newest first and deletes only after a yes', async () => {
    const { core, user } = await renderAsRole('owner', <FeedbackPage />, { feedback: [asha, ravi] });
    await screen.findByText('Long wait');
    expect(screen.getAllByRole('listitem').map((item) => item.textContent?.slice(0, 4))).toEqual(['RRav', 'AAsh']);
    // The desktop host's dialog answers a promise; a no must keep the entry there too.
    const confirm = vi.fn<() => unknown>(() => false);
    vi.stubGlobal('confirm', confirm);
    await user.click(screen.getByRole('button', { name: "Delete Asha's feedback" }));
    expect(confirm).toHaveBeenCalledWith("Remove Asha's feedback?");
    confirm.mockReturnValue(Promise.resolve(false));
    await user.click(screen.getByRole('button', { name: "Delete Asha's feedback" }));
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(screen.getByText('Lovely cut')).toBeVisible();
    expect(core.requests('DELETE', '/api/data/feedback?id=fb-1')).toHaveLength(0);
    confirm.mockReturnValue(Promise.resolve(true));
    await user.click(screen.getByRole('button', { name: "Delete Asha's feedback" }));
    await waitFor(() => expect(screen.queryByText('Lovely cut')).toBeNull());
    expect(core.requests('DELETE', '/api/data/feedback?id=fb-1')).toHaveLength(1);
  });

  it('puts a refused delete back and says why', async () => {
    vi.stubGlobal('confirm', vi.fn(() => true));
    const { core, user } = await renderAsRole('owner', <FeedbackPage />, { feedback: [asha] });
    await screen.findByText('Lovely cut');
    core.refuse('DELETE', 403, 'You do not have permission to do that.');
    await user.click(screen.getByRole('button', { name: "Delete Asha's feedback" }));
    expect(await screen.findByRole('alert')).toHaveTextContent('You do not have permission to do that.');
    expect(screen.getByText('Lovely cut')).toBeVisible();
  });
});
