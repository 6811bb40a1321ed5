// Colours come from the design tokens of shell/index.css. Each is mixed with
// transparency so that an opacity modifier (text-critical/40) works on them.
const token = (name) => `color-mix(in srgb, var(--${name}) calc(<alpha-value> * 100%), transparent)`;
const tokens = (prefix, names) => Object.fromEntries(names.map((name) => [name, token(`${prefix}${name}`)]));

/** @type {import('tailwindcss').Config} */
export default {
  content: ['./index.html', './!(node_modules|dist)/**/*.{ts,tsx}'],
  theme: {
    // Side bars are drawers below `lg`.
    screens: { sm: '640px', md: '768px', lg: '1024px', xl: '1280px', '2xl': '1536px' },
    extend: {
      colors: {
        ...tokens('color-', [
          'page',
          'surface',
          'surface-alt',
          'surface-hover',
          'border',
          'border-strong',
          'text-primary',
          'text-secondary',
          'text-muted',
          'gridline',
          'overlay',
          'gold',
          'gold-bright',
          'gold-soft',
          'gold-ink',
          'good',
          'good-soft',
          'warning',
          'warning-soft',
          'critical',
          'critical-soft',
        ]),
        sidebar: tokens('sidebar-', [
          'bg',
          'border',
          'text-primary',
          'text-secondary',
          'text-muted',
          'overlay',
          'gold',
          'gold-bright',
          'gold-soft',
          'logo-bg',
          'active-bg',
          'active-text',
        ]),
        status: tokens('status-', [
          'present-bg',
          'present-text',
          'absent-bg',
          'absent-text',
          'leave-bg',
          'leave-text',
          'halfday-bg',
          'halfday-text',
        ]),
        brand: { DEFAULT: '#1F4D3D', cream: '#FAF7F0', pale: '#DDE7E0' },
        'open-dot': '#6FBF9B',
        'sidebar-card': '#1A322A',
      },
      fontFamily: {
        sans: ['var(--font-sans)'],
      },
      blur: { sm: '8px' },
      backdropBlur: { sm: '8px' },
    },
  },
  plugins: [],
};
