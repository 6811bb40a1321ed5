// velmora-server against bodies a hostile local process sends, measured, never asserted:
//   hostile_bodies SERVER
// Starts SERVER on a free port with a fresh data folder, then prints
//  1. the delay of GET /api/health on a new connection while 300 bodies are trickled at one
//     byte every 200 ms (250 small sign-in bodies, 50 booking requests of 200 kB), sampled for
//     15 s, and how many trickled connections the server still holds at the end;
//  2. the server's peak resident memory (all of it, and its own without the database file's
//     mapped pages) while twelve anonymous 65 MB bodies are sent at once to
//     the sign-in route, and again to a table route;
//  3. with a gallery of about 240 MB of photos, the server's peak resident memory during one
//     anonymous read of the gallery and during four parallel reads.
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/loopback_process.hpp"

namespace {

using namespace velmora::bench;

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// The report line in largeBodies spells out "12" and "65 MB" as text, so a change to kLargeBodies
// or kLargeBodyBytes needs the same change there.
constexpr int kSmallTricklers = 250;
constexpr int kLargeTricklers = 50;
constexpr auto kTrickleFor = 15s;
constexpr int kLargeBodies = 12;
constexpr std::size_t kLargeBodyBytes = 65'000'000;
constexpr int kPhotos = 60;
constexpr std::size_t kPhotoChars = 3'900'000;

// Announces `length` without checking it against what is sent later, which lets trickledBodies
// promise a body and then deliver it byte by byte. For a GET, `length` is ignored. An empty token
// leaves the request anonymous.
std::string head(int port, const std::string& method, const std::string& path, std::size_t length,
                 const std::string& token = "") {
  std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                     "\r\nX-Velmora-Api: 1\r\nConnection: close\r\n";
  if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
  if (method != "GET") text += "Content-Length: " + std::to_string(length) + "\r\n";
  return text + "\r\n";
}

std::string request(int port, const std::string& method, const std::string& path,
                    const std::string& token = "", const std::string& body = "") {
  const Socket socket(port);
  socket.sendAll(head(port, method, path, body.size(), token) + body);
  return socket.readAnswer();
}

// Both figures are in kB, and each is a maximum of its own, so the two may come from different
// moments.
struct Peak {
  long resident = 0;
  long anonymous = 0;
};

// The highest resident memory of the server while `work` runs, sampled every 10 ms.
Peak peakDuring(const Server& server, const std::function<void()>& work) {
  std::atomic<bool> done{false};
  // Starting from a reading taken before the thread exists gives a valid peak even when `work`
  // ends before the first sample. A spike that falls between two samples goes unseen.
  Peak peak{residentKb(server.pid), anonymousKb(server.pid)};
  std::thread sampler([&] {
    while (!done) {
      peak.resident = std::max(peak.resident, residentKb(server.pid));
      peak.anonymous = std::max(peak.anonymous, anonymousKb(server.pid));
      std::this_thread::sleep_for(10ms);
    }
  });
  work();
  done = true;
  // The sampler writes `peak` without a lock, so it may be read only after this join.
  sampler.join();
  return peak;
}

void trickledBodies(const Server& server) {
  std::vector<std::unique_ptr<Socket>> slow;
  for (int i = 0; i < kSmallTricklers + kLargeTricklers; ++i) {
    slow.push_back(std::make_unique<Socket>(server.port));
    const bool small = i < kSmallTricklers;
    // Only the head goes out here. At one byte every 200 ms, 15 s deliver about 75 bytes, while
    // the shorter body of 1,000 bytes would need 200 s, so no request completes during the
    // measurement.
    slow.back()->sendAll(small ? head(server.port, "POST", "/api/auth/login", 1'000)
                               : head(server.port, "POST", "/api/data/appointments", 200'000));
  }
  std::atomic<bool> trickling{true};
  std::thread trickle([&] {
    while (trickling) {
      // The result is dropped because the server may already have closed some of these
      // connections, and the others must still get their byte.
      for (const auto& socket : slow) (void)socket->sendAll("x");
      std::this_thread::sleep_for(200ms);
    }
  });
  std::vector<double> delays;
  const auto until = Clock::now() + kTrickleFor;
  while (Clock::now() < until) {
    const auto begin = Clock::now();
    const auto answer = request(server.port, "GET", "/api/health");
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
    // A failed try is kept as -1. After sorting it comes before every real delay, so failures pull
    // the median down, and the maximum is -1 only if all tries failed.
    delays.push_back(answer.starts_with("HTTP/1.1 200") ? ms : -1);
    std::this_thread::sleep_for(250ms);
  }
  // Counted before the trickling stops, so the number describes the server under the same load as
  // the delays.
  const auto held =
      std::count_if(slow.begin(), slow.end(), [](const auto& s) { return !s->letGo(); });
  trickling = false;
  trickle.join();
  const long failed = std::count(delays.begin(), delays.end(), -1.0);
  std::sort(delays.begin(), delays.end());
  std::cout << "trickled bodies:                          " << kSmallTricklers << " small + "
            << kLargeTricklers << " large, 1 byte / 200 ms\n"
            << "  GET /api/health while they trickle:     " << delays.size() << " tries, median "
            << delays[delays.size() / 2] << " ms, max " << delays.back() << " ms, failed " << failed
            << "\n"
            << "  trickled connections held after "
            << std::chrono::duration_cast<std::chrono::seconds>(kTrickleFor).count()
            << " s:  " << held << std::endl;
}

void largeBodies(const Server& server, const std::string& path) {
  // One body is shared by all senders, which only read it. A copy for each would cost this process
  // 12 x 65 MB = 780 MB.
  const std::string body(kLargeBodyBytes, ' ');
  const long before = residentKb(server.pid);
  const long beforeOwn = anonymousKb(server.pid);
  // Sized in advance so that each sender writes its own element; no lock is needed and no element
  // moves.
  std::vector<std::string> statuses(kLargeBodies);
  const Peak peak = peakDuring(server, [&] {
    std::vector<std::thread> senders;
    for (int i = 0; i < kLargeBodies; ++i) {
      // `i` is captured by value because the loop goes on changing it while the sender runs.
      senders.emplace_back([&, i] {
        const Socket socket(server.port);
        // Head and body go out in two sends, because joining them as request() does would build
        // another 65 MB string in each thread.
        socket.sendAll(head(server.port, "POST", path, body.size()));
        socket.sendAll(body);
        statuses[static_cast<std::size_t>(i)] = socket.readAnswer().substr(9, 3);
      });
    }
    // peakDuring stops sampling once this lambda returns, so joining here keeps the whole burst
    // inside the measurement.
    for (auto& sender : senders) sender.join();
  });
  std::cout << "12 anonymous 65 MB bodies to " << path << ": before " << mb(before) << " (own "
            << mb(beforeOwn) << "), peak " << mb(peak.resident) << " (own " << mb(peak.anonymous)
            << "), answered " << statuses.front() << std::endl;
}

void gallery(const Server& server) {
  const std::string setup = R"({"salonName":"Lotus Salon","ownerName":"Asha","userId":"asha",)"
                            R"("password":"velvet-orchid-42"})";
  const std::string answer = request(server.port, "POST", "/api/auth/setup", "", setup);
  const auto at = answer.find("\"token\":\"");
  if (at == std::string::npos) throw std::runtime_error("setup failed: " + answer.substr(0, 300));
  // The searched text "token":" is 9 characters long, so the value starts at `at + 9` and runs up
  // to the next quote.
  const std::string token = answer.substr(at + 9, answer.find('"', at + 9) - at - 9);
  // 'A' is a Base64 digit and 3,900,000 is a multiple of 4, so the photo is well-formed Base64
  // without padding. Sixty of them make 234 MB of text.
  const std::string photo = "data:image/jpeg;base64," + std::string(kPhotoChars, 'A');
  for (int i = 0; i < kPhotos; ++i) {
    const std::string row =
        R"({"id":"img-)" + std::to_string(i) + R"(","title":"Look","imageUrl":")" + photo + "\"}";
    const auto saved = request(server.port, "POST", "/api/data/gallery_images", token, row);
    if (!saved.starts_with("HTTP/1.1 200")) {
      throw std::runtime_error("photo not saved: " + saved.substr(0, 300));
    }
  }
  const auto read = [&](int readers) {
    std::this_thread::sleep_for(3s);  // the quiet-time trim gives the last burst back
    // The baseline is read after the pause, so that memory still held from saving the photos or
    // from the previous read counts as little as possible.
    const long before = residentKb(server.pid);
    const long beforeOwn = anonymousKb(server.pid);
    std::size_t bytes = 0;
    const Peak peak = peakDuring(server, [&] {
      std::vector<std::thread> threads;
      std::vector<std::size_t> got(static_cast<std::size_t>(readers));
      for (int i = 0; i < readers; ++i) {
        threads.emplace_back([&, i] {
          const Socket socket(server.port);
          // No token is passed, so the read is anonymous although the photos were saved with the
          // owner's. The length 0 goes unused for a GET.
          socket.sendAll(head(server.port, "GET", "/api/data/gallery_images", 0));
          got[static_cast<std::size_t>(i)] = socket.drainAnswer();
        });
      }
      for (auto& thread : threads) thread.join();
      bytes = got.front();
    });
    // mb() takes kB, hence the division by 1024. The size is the first reader's count and stands
    // for every reader.
    std::cout << "  " << readers << " anonymous read(s) of " << mb(static_cast<long>(bytes / 1024))
              << " each: before " << mb(before) << " (own " << mb(beforeOwn) << "), peak "
              << mb(peak.resident) << " (own " << mb(peak.anonymous) << ")" << std::endl;
  };
  std::cout << "gallery of " << kPhotos << " photos of " << kPhotoChars / 1'000'000.0 << " MB\n";
  read(1);
  read(4);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: hostile_bodies SERVER\n";
    return 2;
  }
  // By default, writing to a connection the server has closed can end this process, and the
  // tricklers do write to such connections. Being set before startServer, the ignored signal is
  // also inherited by the server through fork and exec.
  signal(SIGPIPE, SIG_IGN);
  const fs::path dataDir =
      fs::temp_directory_path() / ("velmora-hostile-" + std::to_string(getpid()));
  fs::create_directories(dataDir);
  const Server server = startServer(argv[1], dataDir);
  int status = 0;
  try {
    // The order matters: gallery fills the database, so the runs before it measure a server
    // without those photos.
    trickledBodies(server);
    largeBodies(server, "/api/auth/login");
    largeBodies(server, "/api/data/customers");
    gallery(server);
  } catch (const std::exception& e) {
    std::cerr << "hostile_bodies: " << e.what() << '\n';
    status = 1;
  }
  kill(server.pid, SIGTERM);
  // Waiting for the server to end before deleting the folder keeps it from writing there during
  // the removal. This also runs after a failed measurement.
  waitpid(server.pid, nullptr, 0);
  fs::remove_all(dataDir);
  return status;
}
