#include "host/shell/data_services.hpp"

#include <stdexcept>

#include <glib.h>

#include "core/auth/password.hpp"
#include "core/auth/session.hpp"
#include "core/backup/backup_staging.hpp"
#include "core/backup/drive_sign_in.hpp"
#include "core/figures/figures_ledger.hpp"
#include "core/store/data_folder.hpp"
#include "core/store/store_start.hpp"
#include "core/store/write_lock.hpp"
#include "host/config/app_config.hpp"

namespace velmora::host::shell {
namespace {

std::optional<std::string> openCoreData(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) throw std::runtime_error("cannot create " + folder.string() + ": " + error.message());
  store::refuseUnusableFolder(folder);
  // Salon data and the session table are for this user only.
  std::filesystem::permissions(folder, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::replace, error);
  store::setDataFolder(folder);
  // Backup files a crash left on their way in or out, before the page can ask for one.
  backup::emptyStagingFolder();
  auto started = store::openStoreAtStart(folder);
  std::optional<std::string> notice;
  if (started.fault) {
    notice = started.fault->sentence;
    store::setStoreFault(std::move(started.fault));
  } else {
    store::setStore(std::move(started.store));
  }
  auth::openSessionTable(folder);
  // The Dashboard's figures, read from the whole record file while the window opens (nothing
  // while the file is faulted).
  figures::prepareFiguresInBackground();
  return notice;
}

// Made before the first sign-in, so that one for an unknown ID takes no longer than later ones.
void warmCoreData() { (void)auth::noAccountHash(); }

void closeCoreData() {
  // A sign-in still waiting would write into a closed store.
  backup::stopDriveSignIns();
  try {
    // The write lock serves in arrival order, so this waits for every earlier write.
    store::WriteSequence drain;
    drain.commit();
  } catch (const std::exception&) {
    // No store is open: nothing to drain.
  }
  figures::stopPreparingFigures();
  store::setStore(nullptr);
  auth::closeSessionTable();
}

}  // namespace

DataServices coreDataServices() { return DataServices{openCoreData, closeCoreData, warmCoreData}; }

std::filesystem::path userDataFolder() {
  return std::filesystem::path(g_get_user_data_dir()) / config::APP_IDENTIFIER;
}

std::filesystem::path userCacheFolder() {
  return std::filesystem::path(g_get_user_cache_dir()) / config::APP_IDENTIFIER;
}

}  // namespace velmora::host::shell
