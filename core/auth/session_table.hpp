#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// The remembered sessions on disk: sessions.db in the data folder, one row per token hash.
// Not thread safe; its owner serialises calls.
namespace velmora::auth {

inline constexpr const char* SESSION_TABLE_FILE = "sessions.db";

struct StoredSession {
  std::string tokenHash;  // raw SHA-256 bytes
  std::string userRowId;
  std::int64_t expiresAt = 0;
};

class SessionTable {
 public:
  // Creates the file readable by its owner only. Throws store::StoreError, and
  // store::DiskFullError when the disk is full.
  explicit SessionTable(const std::filesystem::path& dataFolder);

  std::optional<StoredSession> find(const std::string& tokenHash);
  std::vector<StoredSession> all();
  // Leaves exactly `session` (or nothing) behind, in one transaction.
  void replaceAll(const std::optional<StoredSession>& session);
  void remove(const std::string& tokenHash);
  // Whether every page of the file reads back whole; throws store::StoreError when one cannot
  // be read at all.
  bool passesQuickCheck();

 private:
  struct Close {
    void operator()(sqlite3* db) const;
  };
  void exec(const char* sql);
  std::unique_ptr<sqlite3, Close> db_;
};

}  // namespace velmora::auth
