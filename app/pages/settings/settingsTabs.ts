export type SettingsTabId = 'profile' | 'hours' | 'billing' | 'backup' | 'booking' | 'activity';

export interface SettingsTab {
  id: SettingsTabId;
  label: string;
  ownerOnly: boolean;
}

export const SETTINGS_TABS: readonly SettingsTab[] = [
  { id: 'profile', label: 'Shop profile', ownerOnly: false },
  { id: 'hours', label: 'Contact & hours', ownerOnly: false },
  { id: 'billing', label: 'Billing settings', ownerOnly: false },
  { id: 'backup', label: 'Backup & restore', ownerOnly: true },
  { id: 'booking', label: 'Online booking', ownerOnly: true },
  { id: 'activity', label: 'Activity log', ownerOnly: true },
];

/** Listed for the owner only; their panels save on their own, so the save row is hidden there. */
export const OWNER_DEVICE_TABS: readonly SettingsTabId[] = SETTINGS_TABS.filter((tab) => tab.ownerOnly).map(
  (tab) => tab.id,
);
