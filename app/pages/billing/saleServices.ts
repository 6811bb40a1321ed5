import type { Service } from '../../data/rows';
import { chargedPrice } from '../catalog/services';
import type { BillItem } from './types';

/** A service as the point of sale offers it. */
export interface SaleService {
  id: string;
  name: string;
  category: string;
  durationMinutes: number;
  /** What a line starts at: the charged price, as the booking wizard and the service cards have it. */
  price: number;
}

function saleService(row: Service): SaleService {
  return {
    id: row.id,
    name: row.name,
    category: row.category,
    durationMinutes: row.durationMinutes,
    price: chargedPrice(row),
  };
}

/** Services not switched off, in the catalogue's order; one without the flag is offered. */
export function offeredServices(services: readonly Service[]): SaleService[] {
  return services.filter((row) => row.enabled !== false).map(saleService);
}

export const ALL_CATEGORIES = 'All';

/** "All" and each category of the offered services, in order of first appearance. */
export function serviceCategories(offered: readonly SaleService[]): string[] {
  return [ALL_CATEGORIES, ...new Set(offered.map((service) => service.category))];
}

export function inCategory(offered: readonly SaleService[], category: string): SaleService[] {
  return category === ALL_CATEGORIES ? [...offered] : offered.filter((service) => service.category === category);
}

export function lineFor(service: SaleService): BillItem {
  return { serviceId: service.id, serviceName: service.name, price: service.price };
}
