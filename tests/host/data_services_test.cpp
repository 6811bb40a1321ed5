// The desktop program's start on its data folder after a crash: what the crash left on its way
// in or out of a backup is gone before the page can ask for anything.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "core/store/record_store.hpp"
#include "host/shell/data_services.hpp"
#include "tests/store/temp_folder.hpp"

namespace velmora::host::shell {
namespace {

namespace fs = std::filesystem;

TEST(DataServices, OpeningAfterACrashEmptiesTheBackupStaging) {
  const store::testing::TempFolder folder;
  const fs::path staging = folder.path() / "backup-staging";
  fs::create_directories(staging);
  for (const char* name : {"tables-a1", "plain-a1", "made-a1", "received-b2"}) {
    std::ofstream(staging / name) << "the salon's data";
  }
  const DataServices services = coreDataServices();
  EXPECT_FALSE(services.open(folder.path()));
  EXPECT_FALSE(fs::exists(staging));
  EXPECT_TRUE(store::findStore());
  services.close();
  EXPECT_FALSE(store::findStore());
}

}  // namespace
}  // namespace velmora::host::shell
