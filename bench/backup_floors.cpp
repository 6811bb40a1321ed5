// Opening and restoring a backup of a busy salon at 5 and 10 years, against their floors, and
// the open of crafted files. Prints, asserts nothing. The decryption, the parse and the open are
// the quickest of three runs; the transaction and the restore run once, one after the other.
//
// The floor of an open is the work no reader can skip: the key derivation, decrypting every
// byte and one parse of the text that builds nothing. The floor of a restore adds one
// transaction that writes every row's stored text into an empty record store. The restore is
// measured as the first-run panel does it: into an empty store, after its open.
//
//   backup_floors [years ...]   (default: 5 10)

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench/sample_records.hpp"
#include "core/backup/backup_crypto.hpp"
#include "core/backup/backup_file.hpp"
#include "core/backup/backup_open.hpp"
#include "core/backup/restore.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/sqlite_store.hpp"
#include "core/store/write_lock.hpp"
#include "core/util/clock.hpp"
#include "core/util/json.hpp"
#include "core/util/random.hpp"

namespace {

using namespace velmora;
using Clock = std::chrono::steady_clock;

// Measures opening and restoring a backup against the least work each could take, and the opening
// of extreme files built by hand. A generated salon fills a SQLite store, which is sealed into a
// backup file while its rows are kept as text. The floors are timed from that file and those rows,
// then the real open and restore run on an empty store, and the results are printed as ratios. The
// installed store is shared by the whole process, so the phases run one after another, and each
// one that installs a store clears it when done.
constexpr const char* kPassword = "bench-password";
constexpr int kCustomersPerYear = 1'400;
constexpr int kAppointmentsPerYear = 9'000;
constexpr int kBillsPerYear = 11'800;
constexpr int kMessagesPerYear = 2'000;
constexpr int kExpensesPerYear = 480;
constexpr int kAuditPerYear = 150;

// The peak resident memory since the last reset, in MiB; resetPeak() starts a new one.
double peakMiB() {
  // The kernel's line looks like "VmHWM:  204800 kB": stod skips the blanks after the label and
  // stops at the unit, so this one comes back as 200.0. Without such a line the answer is -1.
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::stod(line.substr(6)) / 1024.0;
  }
  return -1;
}
// Trimming comes first, because the kernel restarts the peak at the memory resident at that
// moment, not at zero. For the same reason a peakMiB() right after this call gives the "before"
// figure.
void resetPeak() {
  malloc_trim(0);  // what earlier phases freed no longer counts as resident
  std::ofstream("/proc/self/clear_refs") << "5";
}

double secondsOf(const std::function<void()>& work) {
  const auto start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The quickest of a few runs: the machine is shared, and the work itself never gets slower.
double quickestOf(int runs, const std::function<void()>& work) {
  // The first run seeds the minimum, so the work runs once even when runs is 1 or less. It is
  // repeated whole and must leave things ready for another go.
  double quickest = secondsOf(work);
  for (int i = 1; i < runs; ++i) quickest = std::min(quickest, secondsOf(work));
  return quickest;
}

std::shared_ptr<store::SqliteStore> useStore(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  store::setDataFolder(folder);
  auto sqlite = store::openSqliteStore(folder);
  store::setStore(sqlite);
  return sqlite;
}

std::string stampOf(std::int64_t ms) { return util::isoFromMs(ms); }

// A salon open `years` years, with the tables and row shapes the pages write.
void fill(store::RecordStore& s, int years) {
  const std::int64_t start = 1'450'000'000'000;
  const std::int64_t span = static_cast<std::int64_t>(years) * 365 * 86'400'000;
  // Spreads a table's rows evenly over the span, with row 0 on the start and the last one short of
  // the end. Multiplying before dividing matters, since i / count in integers would be 0 for each
  // row.
  const auto put = [&](const char* table, const std::string& id, Json data, int i, int count) {
    const std::string stamp = stampOf(start + span * i / count);
    s.put(table, {id, std::move(data), stamp, stamp});
  };
  bench::putOwner(s);
  const int customers = kCustomersPerYear * years;
  for (int i = 0; i < customers; ++i) {
    // The step of 7919 gives each customer a different mobile, still ten digits long at ten years:
    // the last one, i = 13,999, adds 110,858,081 to give 910,858,081 after the leading 9.
    put("customers", "cust-" + std::to_string(1'690'000'000'000 + i),
        {{"name", "Customer " + std::to_string(i)},
         {"mobile", "9" + std::to_string(800'000'000 + i * 7919)},
         {"district", "Pune"},
         {"village", "Kothrud"}},
        i, customers);
  }
  const int appointments = kAppointmentsPerYear * years;
  for (int i = 0; i < appointments; ++i) {
    const std::string day = stampOf(start + span * i / appointments).substr(0, 10);
    // The remainder leads name and mobile back to one existing customer: with 7,000 customers at
    // five years, appointment 7,003 belongs to customer 3. The day is cut from the same moment as
    // the row's stamp, so the two agree.
    put("appointments", "ap-" + std::to_string(1'700'000'000'000 + i),
        {{"clientName", "Customer " + std::to_string(i % customers)},
         {"mobile", "9" + std::to_string(800'000'000 + (i % customers) * 7919)},
         {"service", "Hair spa"},
         {"stylist", "Meera Nair"},
         {"date", day},
         {"time", "10:30 AM"},
         {"durationMinutes", 60},
         {"price", 1200},
         {"status", "completed"},
         {"paymentMethod", "upi"},
         {"paymentStatus", "paid"}},
        i, appointments);
  }
  const int bills = kBillsPerYear * years;
  for (int i = 0; i < bills; ++i) {
    put("bills", "bill-" + std::to_string(1'700'000'000'000 + i), bench::sampleBill(i), i, bills);
  }
  const int messages = kMessagesPerYear * years;
  for (int i = 0; i < messages; ++i) {
    put("whatsapp_log", "wa-" + std::to_string(1'700'000'000'000 + i),
        {{"customerName", "Customer " + std::to_string(i % customers)},
         {"mobile", "9" + std::to_string(800'000'000 + (i % customers) * 7919)},
         {"type", "appointment-confirmation"},
         {"message", "Hi, your appointment at Lunessa is confirmed for tomorrow at 10:30 AM."},
         {"date", stampOf(start + span * i / messages)},
         {"status", "sent"},
         {"statusDetail", "Opened WhatsApp with the message ready — tap Send in the chat."}},
        i, messages);
  }
  const int expenses = kExpensesPerYear * years;
  for (int i = 0; i < expenses; ++i) {
    put("expenses", "exp-" + std::to_string(1'650'000'000'000 + i),
        {{"amount", 6200},
         {"date", stampOf(start + span * i / expenses).substr(0, 10)},
         {"category", "Electricity"},
         {"details", "Electricity bill"},
         {"paidBy", "Asha Rao"}},
        i, expenses);
  }
  const int audits = kAuditPerYear * years;
  for (int i = 0; i < audits; ++i) {
    Json before = bench::sampleBill(i);
    put("_audit", "audit-" + std::to_string(1'700'000'000'000 + i),
        {{"table", "bills"},
         {"recordId", "bill-" + std::to_string(1'700'000'000'000 + i)},
         {"action", "update"},
         {"at", stampOf(start + span * i / audits)},
         {"by", {{"userId", "asha"}, {"name", "Asha Rao"}, {"role", "owner"}}},
         {"before", std::move(before)}},
        i, audits);
  }
}

// Every byte decrypted once, nothing kept: the key derivation and the cipher.
double decryptFloor(const std::filesystem::path& file) {
  return quickestOf(3, [&] {
    backup::BackupPlainReader plain(file, kPassword);
    std::vector<char> piece(std::size_t{1} << 20);
    while (plain.read(piece.data(), piece.size()) > 0) {
    }
  });
}

std::string plainTextOf(const std::filesystem::path& file) {
  backup::BackupPlainReader plain(file, kPassword);
  // The whole decrypted text ends up in memory. Only the got bytes of each piece are appended,
  // because a read may fill just part of the buffer.
  std::string text;
  std::vector<char> piece(std::size_t{1} << 20);
  for (std::size_t got = 0; (got = plain.read(piece.data(), piece.size())) > 0;) {
    text.append(piece.data(), got);
  }
  return text;
}

// A record's stored text beside its table's name, copied out of the generated store so that
// transactionFloor() times writing alone, with no reading mixed in.
struct Row {
  std::string table;
  store::RecordText text;
};

// One transaction writing every row's stored text into an empty store.
double transactionFloor(const std::filesystem::path& folder, const std::vector<Row>& rows) {
  auto sqlite = useStore(folder);
  const double seconds = secondsOf([&] {
    // Taking and releasing the lock is part of the timed work, so what it does on release counts
    // too. The Json in each record is left empty and the stored text goes in beside it, so no
    // value has to be turned into text here.
    store::withWriteLock([&] {
      for (const Row& row : rows) {
        sqlite->putText(row.table, {row.text.id, Json(), row.text.createdAt, row.text.updatedAt},
                        row.text.data);
      }
    });
  });
  store::setStore(nullptr);
  return seconds;
}

void measureSalon(const std::filesystem::path& root, int years) {
  const auto folder = root / ("salon-" + std::to_string(years));
  std::vector<Row> rows;
  const auto made = [&] {
    auto sqlite = useStore(folder / "made");
    store::withWriteLock([&] { fill(*sqlite, years); });
    std::size_t records = 0;
    for (const std::string& table : sqlite->tables()) {
      for (auto& text : sqlite->allTexts(table)) rows.push_back({table, std::move(text)});
      records = rows.size();
    }
    const auto file = folder / "salon.vlbackup";
    const double makeSeconds = secondsOf([&] {
      const auto staged = backup::makeBackupFile(kPassword);
      std::filesystem::copy_file(staged.file->path(), file);
    });
    const double dbMb =
        static_cast<double>(std::filesystem::file_size(folder / "made" / store::RECORD_DB_FILE)) /
        1e6;
    store::setStore(nullptr);
    std::printf("%d years: %zu records, database %.0f MB, backup file %.0f MB (made in %.2f s)\n",
                years, records, dbMb, static_cast<double>(std::filesystem::file_size(file)) / 1e6,
                makeSeconds);
    return file;
  }();

  const double decrypt = decryptFloor(made);
  double parseIntoValues = 0;
  // The plain text lives only in this lambda, so it is freed before memory is measured.
  // Json::accept() checks the syntax and builds no values, which makes it the floor; the time for
  // parsing into values leaves through parseIntoValues and enters only the comparison line.
  const double parse = [&] {
    const std::string text = plainTextOf(made);
    // For comparison only: the same text parsed into values, as the reader did before.
    parseIntoValues = quickestOf(3, [&] {
      if (!util::parseJson(text, util::kMaxJsonDepth + 5)) std::printf("  no JSON\n");
    });
    return quickestOf(3, [&] {
      if (!Json::accept(text)) std::printf("  the plain text did not parse\n");
    });
  }();
  const double transaction = transactionFloor(folder / "floor", rows);
  // Drops the copied texts, which would otherwise sit in the resident memory that the figures
  // below start from.
  rows = {};

  useStore(folder / "restored");
  backup::KeptFile opened;
  resetPeak();
  const double openBefore = peakMiB();
  // The file from the previous run is let go before the next open, so two are not held here at
  // once. The peak covers all three runs, while the time is that of the quickest.
  const double open = quickestOf(3, [&] {
    opened = {};
    opened = backup::openBackupFile(made, kPassword);
  });
  const double openPeak = peakMiB();
  std::optional<backup::RestoreResult> result;
  resetPeak();
  const double restoreBefore = peakMiB();
  // A second run would start from a store the first had filled, so there is only one. opened has
  // to stay alive until here, as the restore reads the file it holds. The callback admits the
  // restore whatever the store contains.
  const double restore = secondsOf([&] {
    result =
        backup::restoreBackupFileIf(opened.file->path(), [](store::RecordStore&) { return true; });
  });
  const double restorePeak = peakMiB();
  if (!result) std::printf("  the restore was not admitted\n");
  store::setStore(nullptr);

  // A ratio of 1.00x would mean no work beyond the floor: with 1.0 s to decrypt and 0.5 s to
  // parse, an open of 1.8 s prints as 1.20x. The restore alone and the open with the restore are
  // both set against the same restore floor.
  const double openFloor = decrypt + parse;
  const double restoreFloor = decrypt + parse + transaction;
  std::printf("  floors: decrypt %.2f s, parse %.2f s, one transaction %.2f s\n", decrypt, parse,
              transaction);
  std::printf("  open            %6.2f s   floor %6.2f s   %.2fx\n", open, openFloor,
              open / openFloor);
  std::printf("                  (%.2fx of decrypting and parsing into values, %.2f s)\n",
              open / (decrypt + parseIntoValues), decrypt + parseIntoValues);
  std::printf("  restore         %6.2f s   floor %6.2f s   %.2fx\n", restore, restoreFloor,
              restore / restoreFloor);
  std::printf("  open + restore  %6.2f s   floor %6.2f s   %.2fx\n", open + restore, restoreFloor,
              (open + restore) / restoreFloor);
  std::printf("  peak memory: open %.0f MiB (%.0f before), restore %.0f MiB (%.0f before)\n",
              openPeak, openBefore, restorePeak, restoreBefore);
}

// A document with an owner, the given head members and tables, sealed into a file.
std::filesystem::path craftedFile(const std::filesystem::path& folder, const std::string& name,
                                  const std::string& head, const std::string& tables) {
  // Both inserts are pasted in as raw JSON and must bring their own leading comma: head lands
  // beside createdAt, tables after the users array. An empty text for either leaves the document
  // valid.
  const std::string text = R"({"format":"velmora-backup","version":1,"createdAt":"x")" + head +
                           R"(,"tables":{"users":[{"id":"u","data":{"role":"owner"}}])" + tables +
                           "}}";
  const auto path = folder / (name + ".vlbackup");
  std::ofstream out(path, std::ios::binary);
  backup::encryptBackupStream(
      kPassword, [&text](const backup::PlainSink& sink) { sink(text); }, out);
  return path;
}

// Puts commas between the generated members and none at the end, so a count of 3 with the key
// function below gives "m0":1,"m1":1,"m2":1 and a count of 0 gives an empty text.
std::string members(int count, const std::function<std::string(int)>& member) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    if (i > 0) out += ',';
    out += member(i);
  }
  return out;
}

void measureCrafted(const std::filesystem::path& root) {
  const auto folder = root / "crafted";
  useStore(folder);
  constexpr int kMembers = 80'000;
  const auto key = [](int i) { return "\"m" + std::to_string(i) + "\":1"; };
  struct Crafted {
    const char* what;
    std::filesystem::path file;
  };
  const std::string wide = "{" + members(kMembers, key) + "}";
  const Crafted files[] = {
      {"80,000 members in one row",
       craftedFile(folder, "row", "", R"(,"customers":[{"id":"c","data":)" + wide + "}]")},
      {"80,000 members in counts", craftedFile(folder, "counts", R"(,"counts":)" + wide, "")},
      {"80,000 tables", craftedFile(folder, "tables", "",
                                    "," + members(kMembers,
                                                  [](int i) {
                                                    // Writes i in base 26, lowest digit first, so the
                                                    // names are all different and use letters only: 0
                                                    // gives "t", 1 gives "tb", 26 gives "tab".
                                                    std::string name = "t";
                                                    for (int n = i; n > 0; n /= 26)
                                                      name += char('a' + n % 26);
                                                    return "\"" + name + "\":[]";
                                                  }))},
      {"80,000 members in the salon name's place",
       craftedFile(folder, "head", "," + members(kMembers, key), "")},
      {"a 64 MiB salon name",
       craftedFile(folder, "name", R"(,"salonName":")" + std::string(64 << 20, 'n') + "\"", "")},
      {"one 50 MB row of empty lists",
       craftedFile(folder, "lists", "",
                   R"(,"customers":[{"id":"c","data":{"a":[)" +
                       members(25'000'000, [](int) { return "[]"; }) + "]}}]")},
      {"a row nested 60 deep",
       craftedFile(folder, "deep", "",
                   R"(,"customers":[{"id":"c","data":{"a":)" + std::string(60, '[') + "1" +
                       std::string(60, ']') + "}}]")},
  };
  std::printf("crafted files (open, or its refusal; the process's peak memory while it runs):\n");
  for (const Crafted& crafted : files) {
    std::string outcome = "opened";
    resetPeak();
    const double before = peakMiB();
    const double seconds = secondsOf([&] {
      // A refusal is an expected outcome and is timed like a success. Without the catch, the first
      // one would end the program before the remaining files were tried.
      try {
        backup::openBackupFile(crafted.file, kPassword);
      } catch (const std::exception& error) {
        outcome = std::string("refused: ") + error.what();
      }
    });
    std::printf("  %-42s %8.2f MB  %6.2f s  peak %6.0f MiB (%4.0f before)  %s\n", crafted.what,
                static_cast<double>(std::filesystem::file_size(crafted.file)) / 1e6, seconds,
                peakMiB(), before, outcome.c_str());
  }
  store::setStore(nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<int> years;
  for (int i = 1; i < argc; ++i) years.push_back(std::stoi(argv[i]));
  if (years.empty()) years = {5, 10};
  // The random suffix keeps two runs apart, so neither removes the other's files at the end.
  const auto root =
      std::filesystem::temp_directory_path() / ("velmora-backup-floors-" + util::randomId("run"));
  std::filesystem::create_directories(root);
  measureCrafted(root);
  for (const int y : years) measureSalon(root, y);
  std::filesystem::remove_all(root);
  return 0;
}
