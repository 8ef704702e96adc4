#pragma once

#include <mutex>

// Clang's thread-safety analysis (-Wthread-safety): which lock guards which
// member, and which functions must hold it. Other compilers see nothing.
#if defined(__clang__)
#define FIXLOG_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define FIXLOG_THREAD_ATTRIBUTE(x)
#endif

#define CAPABILITY(x) FIXLOG_THREAD_ATTRIBUTE(capability(x))
#define SCOPED_CAPABILITY FIXLOG_THREAD_ATTRIBUTE(scoped_lockable)
#define GUARDED_BY(x) FIXLOG_THREAD_ATTRIBUTE(guarded_by(x))
#define PT_GUARDED_BY(x) FIXLOG_THREAD_ATTRIBUTE(pt_guarded_by(x))
#define REQUIRES(...) FIXLOG_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
#define ACQUIRE(...) FIXLOG_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
#define RELEASE(...) FIXLOG_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
#define EXCLUDES(...) FIXLOG_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))

namespace fixlog {

// A std::mutex the analysis knows. Condition variables wait on it as a
// std::condition_variable_any, with the mutex itself as the lock.
class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }

 private:
  std::mutex mutex_;
};

// Holds a Mutex for its scope.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : mutex_(mutex) { mutex_.lock(); }
  ~MutexLock() RELEASE() { mutex_.unlock(); }
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

 private:
  Mutex& mutex_;
};

}  // namespace fixlog
