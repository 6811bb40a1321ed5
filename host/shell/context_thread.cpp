/*
 * Runs a callable on a new pthread with a chosen stack size and blocks until it ends. The job
 * record sits on the caller's stack, which the join keeps alive for the thread. A failure of the
 * body travels back through that record.
 */
#include "host/shell/context_thread.hpp"

#include <cstring>
#include <exception>

#include <pthread.h>

namespace velmora::host::shell {
namespace {

struct ThreadJob {
  const char* name;
  const std::function<void()>* body;
  std::exception_ptr failure;
};

void* threadMain(void* argument) {
  auto* job = static_cast<ThreadJob*>(argument);
  pthread_setname_np(pthread_self(), job->name);
  try {
    (*job->body)();
  } catch (...) {
    // An exception leaving a thread's start function would end the process, so it is kept until
    // after the join.
    job->failure = std::current_exception();
  }
  return nullptr;
}

}  // namespace

void runOnOwnThread(const char* name, std::size_t stackSize, const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int status = pthread_attr_setstacksize(&attributes, stackSize);
  ThreadJob job{name, &body, nullptr};
  pthread_t thread{};
  if (status == 0) status = pthread_create(&thread, &attributes, threadMain, &job);
  pthread_attr_destroy(&attributes);
  if (status != 0) {
    // The shift turns bytes into whole MiB: 8388608 becomes 8.
    throw ThreadStartError("unable to create thread with " + std::to_string(stackSize >> 20) +
                           "MiB stack: " + std::string(std::strerror(status)));
  }
  pthread_join(thread, nullptr);
  if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace velmora::host::shell
