// Starts the real `velmora` with a temporary data folder, finds its window on the display and
// ends it each way a user or the system does: closing the window, SIGTERM, SIGINT. Each must
// exit 0 with the database closed. Also: a second start on the same folder leaves the first
// running, and a killed web process is replaced while the window stays.
//
//   host_program_exit PATH_TO_VELMORA

#include "tests/host/smoke/smoke_support.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using smoke::kPatience;

// A window listed a moment ago may be gone when it is asked about (the program's short-lived
// windows come and go while the list is read); Xlib's default handler would end this process.
int ignoreXError(Display*, XErrorEvent*) { return 0; }

// The display of $DISPLAY; a moment of retries covers a server still starting.
Display* openDisplay() {
  XSetErrorHandler(&ignoreXError);
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (Display* display = XOpenDisplay(nullptr)) return display;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return nullptr;
}

std::string windowName(Display* display, Window window) {
  char* name = nullptr;
  std::string text;
  if (XFetchName(display, window, &name) != 0 && name != nullptr) {
    text = name;
    XFree(name);
  }
  return text;
}

std::optional<Window> findWindow(Display* display, const std::string& title) {
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) == 0) {
    return found;
  }
  for (unsigned i = 0; i < count; ++i) {
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
        attributes.map_state == IsViewable && windowName(display, children[i]) == title) {
      found = children[i];
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

void askToClose(Display* display, Window window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
}

struct Run : smoke::Child {
  std::filesystem::path home;

  [[nodiscard]] std::filesystem::path dataFolder() const {
    return home / "data" / "com.velmorasalon.desktop";
  }
};

Run start(const char* program, const std::filesystem::path& home) {
  Run run;
  run.home = home;
  run.pid = fork();
  if (run.pid == 0) {
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  return run;
}

std::optional<Window> waitWindow(Display* display, Run& run,
                                 std::chrono::steady_clock::time_point deadline) {
  std::optional<Window> window;
  while (!window && std::chrono::steady_clock::now() < deadline) {
    if (run.poll()) break;
    window = findWindow(display, "Velmora");
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return window;
}

pid_t parentOf(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const auto close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream rest(text.substr(close + 2));
  char state = 0;
  pid_t parent = 0;
  rest >> state >> parent;
  return parent;
}

// The web content processes started by the program, wherever they sit below it.
std::vector<pid_t> webProcesses(pid_t program) {
  std::vector<pid_t> found;
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const auto name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    std::getline(comm, command);
    if (command.find("WebKitWebProces") == std::string::npos) continue;
    const pid_t pid = std::stoi(name);
    for (pid_t up = parentOf(pid); up > 1; up = parentOf(up)) {
      if (up == program) {
        found.push_back(pid);
        break;
      }
    }
  }
  return found;
}

// The web processes once none has come or gone for a while. A process still being launched must
// not be killed: WebKit ends the whole program when a launch it is waiting on dies, which is
// not the crash this test is about.
std::vector<pid_t> settledWebProcesses(pid_t program,
                                       std::chrono::steady_clock::time_point deadline) {
  auto sorted = [program] {
    auto found = webProcesses(program);
    std::sort(found.begin(), found.end());
    return found;
  };
  auto last = sorted();
  auto since = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    auto current = sorted();
    const auto now = std::chrono::steady_clock::now();
    if (current != last) {
      last = std::move(current);
      since = now;
    } else if (!last.empty() && now - since >= std::chrono::milliseconds(1500)) {
      break;
    }
  }
  return last;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: host_program_exit PATH_TO_VELMORA" << std::endl;
    return 2;
  }
  const char* program = argv[1];
  int failures = 0;
  const auto fail = [&](const std::string& what) {
    std::cerr << "FAIL: " << what << std::endl;
    ++failures;
  };
  Display* display = openDisplay();
  if (display == nullptr) {
    std::cerr << "FAIL: no display" << std::endl;
    return 1;
  }

  enum class Ending { CloseWindow, Terminate, Interrupt };
  const struct {
    const char* name;
    Ending ending;
  } endings[] = {
      {"window closed", Ending::CloseWindow},
      {"SIGTERM", Ending::Terminate},
      {"SIGINT", Ending::Interrupt},
  };
  for (const auto& [name, ending] : endings) {
    const smoke::TempFolder home;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    Run run = start(program, home.path());
    const auto what = [&](const std::string& text) { return std::string(name) + ": " + text; };
    const auto window = waitWindow(display, run, deadline);
    if (!window) {
      fail(what(run.ended ? "velmora ended before its window appeared" : "no window"));
      run.stop();
      continue;
    }
    if (ending == Ending::CloseWindow) {
      XWindowAttributes attributes{};
      XGetWindowAttributes(display, *window, &attributes);
      if (attributes.width != 1280 || attributes.height != 800) {
        fail(what("window size " + std::to_string(attributes.width) + "x" +
                  std::to_string(attributes.height)));
      }
      askToClose(display, *window);
    } else {
      kill(run.pid, ending == Ending::Terminate ? SIGTERM : SIGINT);
    }
    if (!run.waitEnd(deadline)) {
      run.stop();
      fail(what("velmora did not end"));
    } else if (!run.exitedZero()) {
      fail(what(run.statusText()));
    }
    if (!smoke::fileExists(run.dataFolder() / "velmora.db")) fail(what("no database"));
    if (smoke::leftWriteAheadFiles(run.dataFolder())) fail(what("write-ahead files left behind"));
  }

  {
    // One window per data folder, and a web process that dies is replaced.
    const smoke::TempFolder home;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    Run first = start(program, home.path());
    if (!waitWindow(display, first, deadline)) {
      fail("first instance: no window");
    } else {
      Run second = start(program, home.path());
      if (!second.waitEnd(deadline)) {
        fail("second instance on the same data folder did not end");
      } else if (!second.exitedZero()) {
        fail("second instance: " + second.statusText());
      }
      second.stop();
      if (first.poll()) {
        fail("the first instance ended when the second started");
      }

      const auto before = settledWebProcesses(first.pid, deadline);
      if (before.empty()) fail("no web process found below velmora");
      for (const pid_t web : before) kill(web, SIGKILL);
      bool replaced = false;
      while (!before.empty() && !replaced && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        for (const pid_t web : webProcesses(first.pid)) {
          if (std::find(before.begin(), before.end(), web) == before.end()) replaced = true;
        }
      }
      if (!before.empty() && !replaced) fail("the killed web process was not replaced");
      if (!findWindow(display, "Velmora")) fail("the window went away with the web process");
      kill(first.pid, SIGTERM);
      if (!first.waitEnd(deadline)) {
        fail("velmora did not end after the web process was replaced");
      } else if (!first.exitedZero()) {
        fail("after the web process was replaced: " + first.statusText());
      }
    }
    first.stop();
  }

  XCloseDisplay(display);
  return failures == 0 ? 0 : 1;
}
