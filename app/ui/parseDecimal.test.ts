// @vitest-environment node
import { parseDecimal } from './parseDecimal';

describe('parseDecimal', () => {
  it.each<[string, number | null]>([
    ['2.5', 2.5],
    ['2,5', 2.5],
    [' 2,50 ', 2.5],
    ['18', 18],
    ['-5', -5],
    ['.5', 0.5],
    ['5.', 5],
    ['0', 0],
    ['', null],
    ['   ', null],
  ])('reads %j as %s', (text, value) => {
    expect(parseDecimal(text)).toBe(value);
  });

  it.each(['abc', '2.5%', '1.000,5', '1,000', '1,00,000', '2..5', '-', ',', '1e3', '25 5', '0x10'])(
    'refuses %j instead of guessing',
    (text) => {
      expect(parseDecimal(text)).toBeNaN();
    },
  );
});
