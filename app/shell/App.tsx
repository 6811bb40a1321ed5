import type { ComponentType, ReactNode } from 'react';
import { AccessControlProvider } from '../auth/AccessControlProvider';
import { UsersProvider } from '../auth/UsersProvider';
import { AppointmentsProvider } from '../data/providers/AppointmentsProvider';
import { BillingProvider } from '../data/providers/BillingProvider';
import { CatalogProvider } from '../data/providers/CatalogProvider';
import { CustomersProvider } from '../data/providers/CustomersProvider';
import { ExpensesProvider } from '../data/providers/ExpensesProvider';
import { FeedbackProvider } from '../data/providers/FeedbackProvider';
import { GalleryProvider } from '../data/providers/GalleryProvider';
import { InventoryProvider } from '../data/providers/InventoryProvider';
import { SettingsProvider } from '../data/providers/SettingsProvider';
import { ShopStatusProvider } from '../data/providers/ShopStatusProvider';
import { WhatsAppLogProvider } from '../data/providers/WhatsAppLogProvider';
import { AuthReadyGate } from './AuthReadyGate';
import { EntryGate } from './EntryGate';

type Layer = ComponentType<{ children: ReactNode }>;

// Outermost first. Everything from AccessControlProvider down is rebuilt by
// AuthReadyGate whenever the signed-in account changes.
const LAYERS: Layer[] = [
  UsersProvider,
  AuthReadyGate,
  AccessControlProvider,
  CatalogProvider,
  CustomersProvider,
  AppointmentsProvider,
  BillingProvider,
  ExpensesProvider,
  InventoryProvider,
  GalleryProvider,
  FeedbackProvider,
  ShopStatusProvider,
  SettingsProvider,
  WhatsAppLogProvider,
];

/** Every provider of the app around `children`; page tests render inside it too. */
export function AppProviders({ children }: { children: ReactNode }) {
  return LAYERS.reduceRight<ReactNode>((inner, Layer) => <Layer>{inner}</Layer>, children);
}

export default function App() {
  return (
    <AppProviders>
      <EntryGate />
    </AppProviders>
  );
}
