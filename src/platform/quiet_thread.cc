#include "platform/quiet_thread.h"

#include <pthread.h>

#include <csignal>
#include <cstdint>

namespace kinlex {
namespace {

// Starts threads run(argumentOf(k)) for k below count, as described in the
// header; argumentOf gives each its argument.
template <typename ArgumentOf>
size_t startThreads(void* (*run)(void*), size_t count, size_t stackBytes, ArgumentOf argumentOf) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return 0;
  pthread_attr_setstacksize(&attributes, stackBytes);  // the default stays when refused
  size_t started = 0;
  sigset_t all;
  sigset_t before;
  sigfillset(&all);
  if (pthread_sigmask(SIG_BLOCK, &all, &before) == 0) {
    for (; started < count; ++started) {
      pthread_t thread;
      if (pthread_create(&thread, &attributes, run, argumentOf(started)) != 0) break;
      pthread_detach(thread);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
  }
  pthread_attr_destroy(&attributes);
  return started;
}

}  // namespace

size_t startQuietThreads(void* (*run)(void*), size_t count, size_t stackBytes) {
  return startThreads(run, count, stackBytes, [](size_t k) { return reinterpret_cast<void*>(static_cast<uintptr_t>(k)); });
}

bool startQuietThread(void* (*run)(void*), void* argument, size_t stackBytes) {
  return startThreads(run, 1, stackBytes, [argument](size_t) { return argument; }) == 1;
}

}  // namespace kinlex
