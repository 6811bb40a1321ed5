import { oneOf, rowDecoder, text, type RowOf } from './fields';

// `type` stays the stored text: a type that is none of ours shows no label, and a
// retry logs it again as it was. A status other than the two shows as failed, but
// only a real "failed" entry offers a retry.
const fields = {
  customerName: text,
  mobile: text,
  type: text,
  message: text,
  date: text,
  status: oneOf(['sent', 'failed']),
  statusDetail: text,
};

export type WhatsAppLogEntry = RowOf<typeof fields>;
export const decodeWhatsAppLogEntry = rowDecoder(fields);
