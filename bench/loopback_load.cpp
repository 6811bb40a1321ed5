// velmora-server under load, measured, never asserted:
//   loopback_load SERVER [SECONDS_AFTER]
// Starts SERVER on a free port with a fresh data folder and a salon of 2,000 bills, then
//  1. opens 300 silent connections and prints how many the server still holds after 1 s and 6 s,
//     its thread count, and the delay of a real request (a new connection, GET /api/health)
//     while they are open;
//  2. runs a burst of 20 busy clients (wrk, 20 s, GET of the bills with the owner's token) and
//     prints the server's resident memory before, at its peak during, right after, and
//     SECONDS_AFTER (60) seconds after the burst.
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
#include <iostream>
#include <memory>
#include <numeric>
#include <optional>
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

constexpr int kIdleConnections = 300;
constexpr int kBills = 2'000;
constexpr int kBusyClients = 20;
constexpr int kBurstSeconds = 20;

// Opens a new connection for each call. A failed send throws, which the catch in main turns into
// exit status 1.
std::string request(int port, const std::string& method, const std::string& path,
                    const std::string& token = "", const std::string& body = "") {
  std::string text = method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                     "\r\nX-Velmora-Api: 1\r\nConnection: close\r\n";
  if (!token.empty()) text += "Authorization: Bearer " + token + "\r\n";
  if (method != "GET") {
    text +=
        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n";
  }
  const Socket socket(port);
  if (!socket.sendAll(text + "\r\n" + body)) throw std::runtime_error("send failed");
  return socket.readAnswer();
}

// A plain text search, not a JSON parser: it finds the first member of that name at any depth,
// only when its value is a string and no space follows the colon. Escapes stay as written, and a
// missing member gives an empty string.
std::string field(const std::string& json, const std::string& name) {
  const auto at = json.find("\"" + name + "\":\"");
  if (at == std::string::npos) return {};
  // The searched text is the name plus two quotes, a colon and the opening quote: for "token", 5 +
  // 4 = 9 characters.
  const auto start = at + name.size() + 4;
  return json.substr(start, json.find('"', start) - start);
}

// Milliseconds for one real request on a new connection.
double healthDelayMs(int port) {
  // The clock starts before the connection is made, so the time a server takes to accept it is
  // part of the delay.
  const auto begin = Clock::now();
  const auto answer = request(port, "GET", "/api/health");
  const auto ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
  // -1 marks a failed try and sorts before every real delay.
  if (!answer.starts_with("HTTP/1.1 200")) return -1;
  return ms;
}

void idleConnections(const Server& server) {
  std::vector<std::unique_ptr<Socket>> idle;
  idle.reserve(kIdleConnections);
  // Nothing is ever sent on these connections. They stay open until this function returns, unless
  // the server closes them first.
  for (int i = 0; i < kIdleConnections; ++i) idle.push_back(std::make_unique<Socket>(server.port));
  std::this_thread::sleep_for(1s);
  // Asks every socket anew at each call, so the two calls below show how many the server let go in
  // between.
  const auto held = [&] {
    return std::count_if(idle.begin(), idle.end(),
                         [](const auto& s) { return !s->closedByServer(); });
  };
  std::cout << "silent connections opened:               " << kIdleConnections << "\n"
            << "  held by the server after 1 s:           " << held() << "\n"
            << "  server threads with them open:          " << threads(server.pid) << "\n";
  std::vector<double> delays;
  delays.reserve(5);
  for (int i = 0; i < 5; ++i) delays.push_back(healthDelayMs(server.port));
  std::sort(delays.begin(), delays.end());
  // Indexes 2 and 4 are the middle and the last of exactly five sorted tries; another number of
  // tries needs other indexes.
  std::cout << "  real request with them open (5 tries):  median " << delays[2] << " ms, max "
            << delays[4] << " ms" << std::endl;
  // With the first second, this makes about 6 s since opening, plus the time the five requests
  // took.
  std::this_thread::sleep_for(5s);
  std::cout << "  held by the server 5 s later:           " << held() << std::endl;
}

// Returns the process id of the running wrk, which the caller must wait for. The script adds the
// API header and the owner's token to each request wrk sends.
pid_t startWrk(int port, const std::string& token, const fs::path& work) {
  const fs::path script = work / "bills.lua";
  // The temporary stream is closed at the end of this statement, so the script is complete on disk
  // before wrk starts. The token stands in a Lua string in single quotes and must contain neither
  // a quote nor a backslash.
  std::ofstream(script) << "wrk.headers['X-Velmora-Api'] = '1'\n"
                        << "wrk.headers['Authorization'] = 'Bearer " << token << "'\n";
  const pid_t pid = fork();
  if (pid == 0) {
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/api/data/bills";
    const std::string clients = std::to_string(kBusyClients);
    const std::string seconds = std::to_string(kBurstSeconds) + "s";
    // The arguments come out as -c20 and -d20s. The joined strings are temporaries that live until
    // the call ends, which is long enough because a successful exec replaces the process.
    execlp("wrk", "wrk", "-t4", ("-c" + clients).c_str(), ("-d" + seconds).c_str(), "-s",
           script.c_str(), url.c_str(), static_cast<char*>(nullptr));
    // Reached only when exec fails, for example because wrk is not on the PATH. _exit leaves out
    // the exit handlers and stream flushing that belong to the parent.
    _exit(127);
  }
  return pid;
}

void burst(const Server& server, const std::string& token, const fs::path& work, int secondsAfter) {
  const long before = residentKb(server.pid);
  std::cout << "before the burst: heap and stacks " << mb(statusKb(server.pid, "RssAnon"))
            << ", files " << mb(statusKb(server.pid, "RssFile")) << std::endl;
  const pid_t wrk = startWrk(server.port, token, work);
  // Starting from `before` means the reported peak is never below the baseline.
  long peak = before;
  long peakThreads = 0;
  int status = 0;
  // With WNOHANG, waitpid answers 0 while wrk runs. The call that ends the loop also reaps it, so
  // no second wait is needed. Memory is sampled every 100 ms, and shorter spikes can be missed.
  while (waitpid(wrk, &status, WNOHANG) == 0) {
    peak = std::max(peak, residentKb(server.pid));
    peakThreads = std::max(peakThreads, threads(server.pid));
    std::this_thread::sleep_for(100ms);
  }
  const long rightAfter = residentKb(server.pid);
  std::this_thread::sleep_for(std::chrono::seconds(secondsAfter));
  const long later = residentKb(server.pid);
  // The factor compares the last reading with the baseline: 20 MB before and 30 MB later print as
  // 1.5 x. Thread count, heap and file figures are read while printing, just after `later`.
  std::cout << "resident memory, " << kBusyClients << " busy clients for " << kBurstSeconds
            << " s:\n"
            << "  before the burst:                       " << mb(before) << "\n"
            << "  peak during it:                         " << mb(peak) << " (" << peakThreads
            << " threads)\n"
            << "  right after it:                         " << mb(rightAfter) << "\n"
            << "  " << secondsAfter << " s after it:                         " << mb(later) << " ("
            << static_cast<double>(later) / static_cast<double>(before) << " x before; "
            << threads(server.pid) << " threads; heap and stacks "
            << mb(statusKb(server.pid, "RssAnon")) << ", files "
            << mb(statusKb(server.pid, "RssFile")) << ")\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: loopback_load SERVER [SECONDS_AFTER]\n";
    return 2;
  }
  // atoi gives 0 for text that is not a number, and the last reading then follows the burst
  // without a pause.
  const int secondsAfter = argc > 2 ? std::atoi(argv[2]) : 60;
  // mkdtemp writes the unique name over the X characters, so it needs a string it may change.
  std::string pattern = fs::temp_directory_path() / "velmora-load-XXXXXX";
  const fs::path work = ::mkdtemp(pattern.data());
  // The server's folder lies inside `work`, next to the script for wrk, so one remove_all at the
  // end clears both.
  const Server server = startServer(argv[1], work / "data");
  int code = 0;
  try {
    // Setup has to come first, because storing the bills and the burst both use the token it
    // returns.
    const auto setup = request(server.port, "POST", "/api/auth/setup", "",
                               R"({"salonName":"Lotus Salon","ownerName":"Asha",)"
                               R"("userId":"asha","password":"velvet-orchid-42"})");
    const std::string token = field(setup, "token");
    if (token.empty()) throw std::runtime_error("setup failed: " + setup);
    for (int i = 0; i < kBills; ++i) {
      // Adding 100,000 and cutting the first digit pads with zeros: 7 becomes 100007, then
      // "00007". After the prefix "98100" this also gives each customer a mobile number of ten
      // digits.
      const std::string n = std::to_string(100'000 + i).substr(1);
      std::string bill = R"({"id":"bill-)";
      bill.append(n).append(R"(","billNumber":"VL-2025-)").append(n);
      bill.append(R"(","customerName":"Customer )").append(n).append(R"(","mobile":"98100)");
      // The amounts agree with each other: 450 + 300.5 = 750.5, less 37.5 is 713, plus 128 is 841.
      // Keep them so when changing one.
      bill.append(n).append(
          R"(","staffName":"Priya","items":[{"serviceId":"svc-1",)"
          R"("serviceName":"Haircut and styling","price":450},{"serviceId":"svc-2",)"
          R"("serviceName":"Head massage","price":300.5}],"subtotal":750.5,)"
          R"("discount":37.5,"tax":128,"totalAmount":841,"date":"2025-03-01",)"
          R"("paymentMethod":"upi","paymentStatus":"paid","amountPaid":841})");
      const auto created = request(server.port, "POST", "/api/data/bills", token, bill);
      if (!created.starts_with("HTTP/1.1 2")) {
        throw std::runtime_error("no bill stored: " + created);
      }
    }
    std::cout << "velmora-server " << argv[1] << "\n"
              << "salon: " << kBills << " bills; resident memory at rest "
              << mb(residentKb(server.pid)) << ", " << threads(server.pid) << " threads\n";
    idleConnections(server);
    // The silent connections were closed when idleConnections returned. The pause gives the server
    // time to drop them before burst reads its baseline.
    std::this_thread::sleep_for(2s);
    burst(server, token, work, secondsAfter);
  } catch (const std::exception& e) {
    std::cerr << "loopback_load: " << e.what() << '\n';
    code = 1;
  }
  kill(server.pid, SIGTERM);
  int status = 0;
  waitpid(server.pid, &status, 0);
  // A server ended by a signal has no exit status and is shown as -1.
  std::cout << "server ended with status " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1)
            << "\n";
  fs::remove_all(work);
  return code;
}
