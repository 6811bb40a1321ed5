// The rows of the salon's tables, as decoded on arrival. Each table's fields and
// decoder live in its own file; the page that composes a table's rows adds their
// remaining fields there.
export type { NewRow, Row, RowDecoder } from './fields';
export * from './appointments';
export * from './attendance';
export * from './bills';
export * from './customers';
export * from './expenses';
export * from './feedback';
export * from './galleryImages';
export * from './inventoryItems';
export * from './offers';
export * from './services';
export * from './staff';
export * from './whatsappLog';
