// An independent reader and writer of backup files over the web's own crypto API, so that the
// core's files are checked against a second implementation of the same layout.
//   node webcrypto_backup.mjs decrypt <file> <password>              plain text to stdout
//   node webcrypto_backup.mjs encrypt <json file> <password> <file>  writes the backup file
import { readFileSync, writeFileSync } from 'node:fs';

const { subtle } = globalThis.crypto;
const randomBytes = (n) => globalThis.crypto.getRandomValues(new Uint8Array(n));
const MAGIC = new TextEncoder().encode('VLBK1');

async function keyFor(password, salt) {
  const base = await subtle.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, [
    'deriveKey',
  ]);
  return subtle.deriveKey(
    { name: 'PBKDF2', hash: 'SHA-256', salt, iterations: 210000 },
    base,
    { name: 'AES-GCM', length: 256 },
    false,
    ['encrypt', 'decrypt'],
  );
}

async function decrypt(path, password) {
  const file = new Uint8Array(readFileSync(path));
  if (file.length < 49 || MAGIC.some((b, i) => file[i] !== b)) throw new Error('no magic');
  const salt = file.slice(5, 21);
  const iv = file.slice(21, 33);
  const plain = await subtle.decrypt(
    { name: 'AES-GCM', iv, tagLength: 128 },
    await keyFor(password, salt),
    file.slice(33),
  );
  process.stdout.write(Buffer.from(plain));
}

async function encrypt(jsonPath, password, outPath) {
  const plain = readFileSync(jsonPath);
  const salt = randomBytes(16);
  const iv = randomBytes(12);
  const sealed = new Uint8Array(
    await subtle.encrypt({ name: 'AES-GCM', iv, tagLength: 128 }, await keyFor(password, salt), plain),
  );
  writeFileSync(outPath, Buffer.concat([MAGIC, salt, iv, sealed]));
}

const [mode, ...args] = process.argv.slice(2);
try {
  if (mode === 'decrypt') await decrypt(...args);
  else if (mode === 'encrypt') await encrypt(...args);
  else throw new Error(`unknown mode ${mode}`);
} catch (error) {
  process.stderr.write(`${error}\n`);
  process.exit(1);
}
