export type Weekday = 'Mon' | 'Tue' | 'Wed' | 'Thu' | 'Fri' | 'Sat' | 'Sun';

export interface SalonSettings {
  salonName: string;
  address: string;
  email: string;
  logoUrl: string | null;
  phone: string;
  whatsappNumber: string;
  openingTime: string;
  closingTime: string;
  workingDays: Weekday[];
  taxPercent: number;
  invoicePrefix: string;
}

export const DEFAULT_LOGO_URL = '/logo.png';
export const DEFAULT_SALON_NAME = 'VELMORA';

export const DEFAULT_SETTINGS: SalonSettings = {
  salonName: DEFAULT_SALON_NAME,
  address: '',
  email: '',
  logoUrl: DEFAULT_LOGO_URL,
  phone: '',
  whatsappNumber: '',
  openingTime: '09:00',
  closingTime: '20:00',
  workingDays: ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat'],
  taxPercent: 0,
  invoicePrefix: 'VL',
};

export interface ShopStatus {
  isOpen?: boolean;
}
