/*
 * Issues, resolves and revokes sign-in sessions. startSession hashes a fresh random token and
 * files the hash either in memory or in the session table; getCurrentSession hashes the presented
 * token the same way, finds the entry and then reads its account from the record store. The state
 * is one process-wide Sessions object whose mutex guards the map and the table, while account
 * reads happen with that mutex released. openSessionTable must have run before a remembered
 * session can start.
 */
#include "core/auth/session.hpp"

#include <cstdio>
#include <mutex>
#include <unordered_map>

#include <openssl/evp.h>

#include "core/auth/accounts.hpp"
#include "core/auth/session_table.hpp"
#include "core/store/record_store.hpp"
#include "core/store/set_aside.hpp"
#include "core/store/store_start.hpp"
#include "core/store/table_names.hpp"
#include "core/util/base64.hpp"
#include "core/util/clock.hpp"
#include "core/util/random.hpp"

namespace velmora::auth {
namespace {

// startSession draws this many bytes and tokenHash demands the same count after decoding, so a
// change here makes remembered tokens already handed out unrecognisable.
constexpr std::size_t kTokenBytes = 32;
constexpr std::int64_t kHourMs = 3'600'000;

struct Entry {
  std::string userRowId;
  std::int64_t expiresAt = 0;
};

// Ordinary sessions live here only; remembered ones in the table. One mutex covers both, so a
// new sign-in and its revocation of older tokens are one step for every other thread.
struct Sessions {
  std::mutex mutex;
  // Keyed by the raw digest bytes, the same key the table uses.
  std::unordered_map<std::string, Entry> memory;
  // Null before openSessionTable and after closeSessionTable; ordinary sessions work without it.
  std::unique_ptr<SessionTable> table;
};

Sessions& sessions() {
  static Sessions instance;
  return instance;
}

std::string sha256(std::string_view text) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) {
    throw std::runtime_error("SHA-256 failed.");
  }
  // The digest is raw bytes and may contain zeros, so the string is built with an explicit length.
  return std::string(reinterpret_cast<const char*>(digest), length);
}

// Only texts we could have handed out are looked up at all.
std::optional<std::string> tokenHash(std::string_view token) {
  // Decoding only tests the shape. The hash is taken over the token text as sent, because
  // startSession also hashes the encoded text and not the random bytes.
  const auto bytes = util::base64UrlDecode(token);
  if (!bytes || bytes->size() != kTokenBytes) return std::nullopt;
  return sha256(token);
}

// The live session of this hash; an expired one is removed on the way. Caller holds the mutex.
std::optional<Entry> findLocked(Sessions& state, const std::string& hash) {
  const std::int64_t now = util::nowMs();
  if (const auto found = state.memory.find(hash); found != state.memory.end()) {
    // A session whose expiresAt equals now has already ended. The entry is returned as a copy, so
    // the caller can go on using it after releasing the mutex.
    if (found->second.expiresAt > now) return found->second;
    state.memory.erase(found);
    return std::nullopt;
  }
  if (!state.table) return std::nullopt;
  const auto stored = state.table->find(hash);
  if (!stored) return std::nullopt;
  if (stored->expiresAt > now) return Entry{stored->userRowId, stored->expiresAt};
  state.table->remove(hash);
  return std::nullopt;
}

void removeLocked(Sessions& state, const std::string& hash) {
  // The caller need not know where the session lives: erasing a hash that is absent changes
  // nothing in either place.
  state.memory.erase(hash);
  if (state.table) state.table->remove(hash);
}

bool accountIsUsable(const std::optional<store::StoredRecord>& record) {
  return record && !isDeactivated(record->data);
}

// The table holds nothing but sign-in tokens, so one that cannot be used is set aside for a new
// one: the cost is one more sign-in. A full disk is no reason to move anything.
std::unique_ptr<SessionTable> openOrReplaceTable(const std::filesystem::path& dataFolder) {
  std::string reason;
  try {
    auto table = std::make_unique<SessionTable>(dataFolder);
    if (table->passesQuickCheck()) return table;
    reason = "part of it can no longer be read";
  } catch (const store::DiskFullError&) {
    // Refuses the start before the set-aside below is reached, so the existing file stays where it
    // is.
    throw store::StartRefused(store::diskFullAtStart(dataFolder));
  } catch (const store::StoreError& error) {
    reason = error.what();
  }
  // The table opened above belonged to the try block, so its connection is closed before the file
  // is moved.
  const auto moved = store::setAside(dataFolder / SESSION_TABLE_FILE, "damaged");
  std::fprintf(stderr,
               "velmora: the sign-in table %s could not be used (%s); it was set aside as %s and a "
               "new one made, so remembered sign-ins must sign in again.\n",
               (dataFolder / SESSION_TABLE_FILE).c_str(), reason.c_str(), moved.filename().c_str());
  std::fflush(stderr);
  try {
    return std::make_unique<SessionTable>(dataFolder);
  } catch (const store::DiskFullError&) {
    throw store::StartRefused(store::diskFullAtStart(dataFolder));
  }
}

}  // namespace

void openSessionTable(const std::filesystem::path& dataFolder) {
  // Opened before the lock is taken: if this throws, the current sessions and table remain as they
  // were.
  auto table = openOrReplaceTable(dataFolder);
  auto& state = sessions();
  std::lock_guard lock(state.mutex);
  state.memory.clear();
  state.table = std::move(table);
}

void closeSessionTable() {
  auto& state = sessions();
  std::lock_guard lock(state.mutex);
  state.table.reset();
}

std::optional<CurrentSession> getCurrentSession(std::string_view bearerToken) {
  const auto hash = tokenHash(bearerToken);
  if (!hash) return std::nullopt;
  auto& state = sessions();
  std::optional<Entry> entry;
  {
    // The lock covers only the lookup. If the account proves unusable, it is taken again for the
    // removal, which is harmless should another thread have removed the session meanwhile.
    std::lock_guard lock(state.mutex);
    entry = findLocked(state, *hash);
  }
  if (!entry) return std::nullopt;
  auto record = store::getStore()->get(store::USERS_TABLE, entry->userRowId);
  if (!accountIsUsable(record)) {
    std::lock_guard lock(state.mutex);
    removeLocked(state, *hash);
    return std::nullopt;
  }
  return CurrentSession{record->id, std::move(record->data)};
}

SessionToken startSession(std::string_view userRowId, bool remembered) {
  const auto bytes = util::randomBytes(kTokenBytes);
  SessionToken session{util::base64UrlEncode(bytes), 0, remembered};
  const std::string hash = sha256(session.token);
  const std::int64_t hours = remembered ? REMEMBERED_SESSION_HOURS : SESSION_HOURS;
  // Milliseconds: 12 hours add 43,200,000 and 720 hours add 2,592,000,000, which is more than a
  // signed 32-bit integer holds.
  session.expiresAt = util::nowMs() + hours * kHourMs;

  auto& state = sessions();
  std::lock_guard lock(state.mutex);
  if (state.table) {
    std::optional<StoredSession> kept;
    if (remembered) kept = StoredSession{hash, std::string(userRowId), session.expiresAt};
    // Written before memory is touched, so if it throws, the sessions in memory survive and no
    // token is returned. For an ordinary session kept is empty, which still clears the table and
    // so revokes a remembered one.
    state.table->replaceAll(kept);
  } else if (remembered) {
    throw store::StoreError("The session table is not open.");
  }
  state.memory.clear();
  if (!remembered) state.memory.emplace(hash, Entry{std::string(userRowId), session.expiresAt});
  return session;
}

void endSession(std::string_view bearerToken) {
  const auto hash = tokenHash(bearerToken);
  if (!hash) return;
  auto& state = sessions();
  std::lock_guard lock(state.mutex);
  removeLocked(state, *hash);
}

void endSessionsWithoutActiveAccount() {
  auto& state = sessions();
  // Copied under the lock so that the account reads below run without it; the lock is then taken
  // briefly for each removal.
  std::vector<std::pair<std::string, std::string>> held;  // hash, account
  {
    std::lock_guard lock(state.mutex);
    for (const auto& [hash, entry] : state.memory) held.emplace_back(hash, entry.userRowId);
    if (state.table) {
      for (auto& row : state.table->all()) held.emplace_back(row.tokenHash, row.userRowId);
    }
  }
  const auto store = store::getStore();
  for (const auto& [hash, userRowId] : held) {
    if (accountIsUsable(store->get(store::USERS_TABLE, userRowId))) continue;
    std::lock_guard lock(state.mutex);
    removeLocked(state, hash);
  }
}

}  // namespace velmora::auth
