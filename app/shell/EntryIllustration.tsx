import { useEffect, useState, type CSSProperties } from 'react';

const COLUMN_X = [32, 38, 44, 27, 49];
const COLUMN_START_S = [0, 0.4, 0.8, 1.2, 1.6];
const STRAND_COLOURS = ['#3D2A14', '#5A3D1C', 'var(--color-gold)', 'var(--color-gold-bright)'];

// Fixed pseudo-random jitter, so that the strands look loose but never move between renders.
const jitter = (n: number, amplitude: number) => Math.sin(12.9898 * n) * amplitude;
const fixed = (n: number) => Number(n.toFixed(3));

const STRANDS = COLUMN_X.flatMap((columnX, c) =>
  Array.from({ length: 6 }, (_, r) => {
    const i = 11 * c + r;
    const x = columnX + jitter(i + 7, 3.5);
    const length = 18 + jitter(i + 9, 5);
    const y = 28 + jitter(i + 3, 2);
    const d = [
      `M${fixed(x)} ${fixed(y)}`,
      `C${fixed(x + jitter(i, 2.2))} ${fixed(y + 0.32 * length)}`,
      `${fixed(x - jitter(i + 1, 2.6))} ${fixed(y + 0.6 * length)}`,
      `${fixed(x + jitter(i + 2, 1.6))} ${fixed(y + length)}`,
    ].join(' ');
    const style: CSSProperties = {
      stroke: STRAND_COLOURS[r % 4],
      strokeWidth: 0.5 + 0.2 * (r % 3),
      opacity: 0.85,
      transformBox: 'fill-box',
      transformOrigin: 'center',
      animationDelay: `${fixed((COLUMN_START_S[c] ?? 0) + 0.06 * r)}s`,
    };
    return { key: `${c}-${r}`, d, style };
  }),
);

type Motion = 'running' | 'paused' | 'off';

const REDUCED_MOTION = '(prefers-reduced-motion: reduce)';

// Off for users who asked for less motion; paused while the window is hidden, where nobody sees
// it and a software renderer would still paint every frame.
const reducedMotionQuery = () =>
  typeof window.matchMedia === 'function' ? window.matchMedia(REDUCED_MOTION) : null;

function useMotion(): Motion {
  const [reduced, setReduced] = useState(() => reducedMotionQuery()?.matches ?? false);
  const [hidden, setHidden] = useState(() => document.visibilityState === 'hidden');
  useEffect(() => {
    const query = reducedMotionQuery();
    const onQuery = () => setReduced(query?.matches ?? false);
    const onVisibility = () => setHidden(document.visibilityState === 'hidden');
    query?.addEventListener('change', onQuery);
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      query?.removeEventListener('change', onQuery);
      document.removeEventListener('visibilitychange', onVisibility);
    };
  }, []);
  if (reduced) return 'off';
  return hidden ? 'paused' : 'running';
}

function Trimmer() {
  const gold = 'var(--color-gold)';
  return (
    <svg viewBox="0 0 74 26" width={64} height={24} className="entry-trimmer-buzz" style={{ overflow: 'visible' }}>
      <rect x={1} y={4} width={42} height={18} rx={8} style={{ fill: '#1A1B18', stroke: 'var(--color-gold-bright)', strokeWidth: 1.2 }} />
      {[11, 15, 19, 23].map((x) => (
        <line key={x} x1={x} y1={8} x2={x} y2={18} style={{ stroke: gold, strokeWidth: 1, strokeLinecap: 'round' }} />
      ))}
      <circle cx={34} cy={13} r={2} style={{ fill: '#6FBF9B' }} />
      <rect x={43} y={7} width={8} height={12} rx={1.5} style={{ fill: '#3A3A34' }} />
      <rect x={51} y={3} width={21} height={20} rx={3} style={{ fill: '#EDE7DA', stroke: '#1A1B18', strokeWidth: 1 }} />
      {[7, 11, 15, 19].map((y) => (
        <line key={y} x1={66} y1={y} x2={72} y2={y} style={{ stroke: '#1A1B18', strokeWidth: 0.8 }} />
      ))}
    </svg>
  );
}

/** The animated logo disc of the entry screen; purely decorative. */
export function EntryIllustration() {
  const motion = useMotion();
  return (
    <div
      aria-hidden="true"
      data-motion={motion}
      className="entry-illustration pointer-events-none relative mx-auto h-[220px] w-[220px]"
    >
      <div
        className="absolute inset-0 rounded-full border-2 border-gold/70"
        style={{ backgroundImage: 'url(/logo.png)', backgroundSize: '220%', backgroundPosition: '46% 23%' }}
      />
      <div className="absolute" style={{ left: '26%', top: '22%' }}>
        <div className="entry-trimmer-glide">
          <div style={{ transform: 'rotate(-22deg)' }}>
            <Trimmer />
          </div>
        </div>
      </div>
      <svg viewBox="0 0 100 100" className="absolute inset-0 h-full w-full" fill="none">
        {STRANDS.map((strand) => (
          <path key={strand.key} d={strand.d} strokeLinecap="round" className="entry-strand" style={strand.style} />
        ))}
      </svg>
    </div>
  );
}
