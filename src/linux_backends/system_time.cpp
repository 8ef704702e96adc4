/*
 * Turns the kernel's clocks into microsecond counts, and sleeps or sets the clock from such
 * counts. Local time is UTC plus a zone offset cached for the current second, and both sleeps can
 * run a hook before they block.
 */
#include "linux_backends/system_time.h"

#include <time.h>

namespace fixlog {
namespace {

int64_t microsOf(const timespec& ts) {
  return static_cast<int64_t>(ts.tv_sec) * 1'000'000 + ts.tv_nsec / 1000;
}

}  // namespace

int64_t LinuxTimeSource::localMicros() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  // The zone's offset can change only from one second to the next; the
  // clock is read several times a second, so each second is looked up once.
  if (now.tv_sec != offsetSecond_) {
    tm local;
    time_t seconds = now.tv_sec;
    // The offset is in seconds east of UTC, -28800 for UTC-8; a failed lookup gives 0, so local
    // time equals UTC for that second.
    zoneOffset_ = ::localtime_r(&seconds, &local) != nullptr ? local.tm_gmtoff : 0;
    offsetSecond_ = now.tv_sec;
  }
  return microsOf(now) + static_cast<int64_t>(zoneOffset_) * 1'000'000;
}

int64_t LinuxTimeSource::utcMicros() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return microsOf(now);
}

int64_t LinuxTimeSource::monotonicMicros() {
  timespec now;
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return microsOf(now);
}

void LinuxTimeSource::sleepUnlessStopped(int64_t micros, const Interrupts& interrupts) {
  if (beforeSleep_) beforeSleep_();
  interrupts.sleepUnlessStopped(micros);
}

void LinuxTimeSource::sleepMicros(int64_t micros) {
  if (micros <= 0) return;
  if (beforeSleep_) beforeSleep_();
  timespec wait{static_cast<time_t>(micros / 1'000'000),
                static_cast<long>(micros % 1'000'000 * 1000)};
  ::nanosleep(&wait, nullptr);
}

bool LinuxTimeSource::setSystemUtcMicros(int64_t utcMicros) {
  int64_t seconds = utcMicros / 1'000'000;
  int64_t rest = utcMicros % 1'000'000;
  // Division truncates toward zero, but tv_nsec may not be negative: -1 gives seconds 0 and rest
  // -1, which become -1 and 999,999.
  if (rest < 0) {
    rest += 1'000'000;
    --seconds;
  }
  timespec to{static_cast<time_t>(seconds), static_cast<long>(rest * 1000)};
  return ::clock_settime(CLOCK_REALTIME, &to) == 0;
}

}  // namespace fixlog
