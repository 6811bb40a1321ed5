export { deferred, stubFetch, type Deferred } from './fetchStub';
export {
  fakeCore,
  ownerCore,
  MANAGER,
  OWNER,
  RECEPTIONIST,
  STAFF,
  type AuditRecord,
  type FakeAccount,
  type FakeCore,
  type Json,
  type Override,
  type Reply,
  type SentRequest,
} from './fakeCore';
export { renderAsRole } from './renderAsRole';
export { fakeBackupFile, type FakeBackup, type FakeDriveFile } from './backupRoutes';
