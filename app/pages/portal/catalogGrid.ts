// The card grid of the portal's catalogue pages.
export const CATALOG_GRID = 'grid gap-3 sm:grid-cols-2 lg:grid-cols-3';
