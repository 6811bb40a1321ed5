// Starts the real `velmora` with a temporary data folder, finds its window on the display,
// checks title and size, closes it as a window manager would, and expects exit code 0.
//
//   host_program_exit PATH_TO_VELMORA

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

namespace {

// Polls without asserting on how long anything takes; the bound only stops a hang.
constexpr auto kPatience = std::chrono::seconds(60);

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

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: host_program_exit PATH_TO_VELMORA" << std::endl;
    return 2;
  }
  char pattern[] = "/tmp/velmora-program-XXXXXX";
  const std::filesystem::path home = mkdtemp(pattern);
  const auto dataFolder = home / "data" / "com.velmorasalon.desktop";

  const pid_t child = fork();
  if (child == 0) {
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    execl(argv[1], argv[1], static_cast<char*>(nullptr));
    _exit(127);
  }

  int failures = 0;
  const auto fail = [&](const std::string& what) {
    std::cerr << "FAIL: " << what << std::endl;
    ++failures;
  };

  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    kill(child, SIGKILL);
    std::cerr << "FAIL: no display" << std::endl;
    return 1;
  }
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  std::optional<Window> window;
  int status = 0;
  bool ended = false;
  while (!window && std::chrono::steady_clock::now() < deadline) {
    if (waitpid(child, &status, WNOHANG) == child) {
      ended = true;
      break;
    }
    window = findWindow(display, "Velmora");
    if (!window) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }

  if (!window) {
    fail(ended ? "velmora ended before its window appeared" : "no window titled Velmora");
  } else {
    XWindowAttributes attributes;
    XGetWindowAttributes(display, *window, &attributes);
    if (attributes.width != 1280 || attributes.height != 800) {
      fail("window size " + std::to_string(attributes.width) + "x" +
           std::to_string(attributes.height));
    }
    askToClose(display, *window);
    while (!ended && std::chrono::steady_clock::now() < deadline) {
      if (waitpid(child, &status, WNOHANG) == child) {
        ended = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
  }
  XCloseDisplay(display);

  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    fail("velmora did not end after its window was closed");
  } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    fail("exit status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) +
         (WIFSIGNALED(status) ? " (signal " + std::to_string(WTERMSIG(status)) + ")" : ""));
  }
  if (!std::filesystem::exists(dataFolder / "velmora.db")) fail("no database in the data folder");
  std::filesystem::remove_all(home);
  return failures == 0 ? 0 : 1;
}
