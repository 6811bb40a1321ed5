import { currentToken, SESSION_KEY, storeSession } from './session';

describe('the stored session', () => {
  it('lives in exactly one storage', () => {
    storeSession({ token: 'a', expiresAt: Date.now() + 1000, remembered: false });
    storeSession({ token: 'b', expiresAt: Date.now() + 1000, remembered: true });
    expect(sessionStorage.getItem(SESSION_KEY)).toBeNull();
    expect(currentToken()).toBe('b');
  });

  it.each([
    ['text that is no JSON', '{oops'],
    ['an entry without a token', JSON.stringify({ expiresAt: Date.now() + 1000, remembered: true })],
    ['an expired entry', JSON.stringify({ token: 't', expiresAt: Date.now() - 1, remembered: true })],
  ])('ignores and removes %s', (_, text) => {
    localStorage.setItem(SESSION_KEY, text);
    expect(currentToken()).toBeNull();
    expect(localStorage.getItem(SESSION_KEY)).toBeNull();
  });
});
