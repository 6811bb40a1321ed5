/*
 * Implements the runtime interface in memory, so that start-up, commands and plugins can be tested
 * without a display. Start-up steps and error dialogs become lines in the caller's journal, while
 * choosers, messages, scripts and opened links are collected in public lists. A dialog's callback
 * is stored, not called, and the test later calls it with the answer it wants. Tasks posted from
 * other threads wait in a locked queue until run() or the test drains it.
 */
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/webview/runtime.hpp"

namespace velmora::host::testing_support {

// A platform without a display. The loop runs what was posted, then the user closes the
// window; dialogs wait until the test answers them.
class FakeRuntime final : public webview::Runtime {
 public:
  // The journal is kept by reference and must outlive this object. Each flag makes its step throw
  // before anything is written to the journal.
  explicit FakeRuntime(std::vector<std::string>& journal, bool failBuild = false,
                       bool failWindow = false)
      : journal_(journal), failBuild_(failBuild), failWindow_(failWindow) {}

  void build() override {
    if (failBuild_) throw std::runtime_error("cannot open the display");
    journal_.push_back("build");
  }
  void showError(const std::string& text) override { journal_.push_back("dialog: " + text); }
  void createWindow(webview::WindowOptions options) override {
    if (failWindow_) throw std::runtime_error("no web view");
    journal_.push_back("window " + options.window.label + " " + options.startUri);
    window = std::move(options);
  }
  // Does not wait for new work: after the ready step and the page's part it drains the queue once
  // and returns. Without a call of exit() that counts as the user closing the window, with code 0.
  // A call of exit() does not cut the drain short.
  int run(std::function<void()> onReady) override {
    journal_.push_back("loop");
    onReady();
    if (whileRunning) whileRunning(*this);
    drain();
    if (!exitCode_) journal_.push_back("window closed");
    return exitCode_.value_or(0);
  }
  void exit(int code) override {
    // The first code wins, and later calls change nothing.
    if (!exitCode_) exitCode_ = code;
  }
  void postToMain(std::function<void()> task) override {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  void chooseFiles(webview::FileChooser chooser, webview::ChooserDone done) override {
    // Chooser and answer are added together, so the same index in both lists belongs to one
    // dialog.
    choosers.push_back(std::move(chooser));
    chooserAnswers.push_back(std::move(done));
  }
  void showMessage(webview::MessageBox box, webview::MessageDone done) override {
    messages.push_back(std::move(box));
    messageAnswers.push_back(std::move(done));
  }
  void evaluateScript(const std::string& script) override { scripts.push_back(script); }
  void openExternal(const std::string& uri, std::function<void(bool)> done) override {
    // The link is noted even when externalOpens is false, and the callback runs before this call
    // returns.
    opened.push_back(uri);
    if (done) done(externalOpens);
  }

  // Runs what the workers and plugins posted so far.
  void drain() {
    while (true) {
      std::function<void()> task;
      {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        task = std::move(tasks_.front());
        tasks_.pop_front();
      }
      // Runs outside the lock because a task may post another one. Such a task is still taken in
      // the same drain.
      task();
    }
  }
  [[nodiscard]] std::optional<int> exitCode() const { return exitCode_; }

  // Runs inside the loop, after the ready step: what the page does.
  std::function<void(FakeRuntime&)> whileRunning;
  std::optional<webview::WindowOptions> window;
  std::vector<webview::FileChooser> choosers;
  std::vector<webview::ChooserDone> chooserAnswers;
  std::vector<webview::MessageBox> messages;
  std::vector<webview::MessageDone> messageAnswers;
  std::vector<std::string> scripts;
  std::vector<std::string> opened;
  bool externalOpens = true;  // whether a program takes what openExternal hands over

 private:
  std::vector<std::string>& journal_;
  bool failBuild_;
  bool failWindow_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
  std::optional<int> exitCode_;
};

}  // namespace velmora::host::testing_support
