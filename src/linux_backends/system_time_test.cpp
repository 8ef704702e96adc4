#include "linux_backends/system_time.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <time.h>

#include <optional>
#include <string>

namespace fixlog {
namespace {

// Puts TZ to a zone of the test's choosing and back again afterwards.
class ZoneOverride {
 public:
  explicit ZoneOverride(const char* zone) {
    if (const char* old = ::getenv("TZ")) old_ = old;
    ::setenv("TZ", zone, 1);
    ::tzset();
  }
  ~ZoneOverride() {
    if (old_) {
      ::setenv("TZ", old_->c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }

 private:
  std::optional<std::string> old_;
};

int64_t realtimeMicros() {
  timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000 + now.tv_nsec / 1000;
}

TEST(LinuxTimeSource, LocalTimeIsUtcShiftedByTheZone) {
  struct Case {
    const char* zone;
    int64_t offsetMinutes;  // local minus UTC
  };
  // POSIX TZ strings count west of Greenwich as positive.
  const Case cases[] = {{"UTC0", 0}, {"PST8", -8 * 60}, {"IST-5:30", 5 * 60 + 30}};
  for (const Case& c : cases) {
    ZoneOverride zone(c.zone);
    // A source looks its zone up once a second: each zone gets a new one.
    LinuxTimeSource time;
    int64_t before = realtimeMicros();
    int64_t local = time.localMicros();
    int64_t after = realtimeMicros();
    int64_t shift = c.offsetMinutes * 60 * 1'000'000;
    EXPECT_GE(local, before + shift) << c.zone;
    EXPECT_LE(local, after + shift) << c.zone;
  }
}

// The offset is looked up again for each new second, so a change of the
// zone's offset (summer time) is followed from the next second on.
TEST(LinuxTimeSource, ZoneOffsetIsLookedUpAgainInTheNextSecond) {
  LinuxTimeSource time;
  ZoneOverride utc("UTC0");
  const int64_t before = time.localMicros();
  ZoneOverride pacific("PST8");
  // Within the same second the offset found for it stands.
  int64_t local = time.localMicros();
  if (local / 1'000'000 == before / 1'000'000) {
    EXPECT_GE(local, before);
    ::timespec rest{0, static_cast<long>((1'000'000 - local % 1'000'000) * 1000)};
    ::nanosleep(&rest, nullptr);
  }
  const int64_t afterNow = realtimeMicros();
  local = time.localMicros();
  EXPECT_LE(local, afterNow - 8 * 3'600'000'000LL + 1'000'000);
  EXPECT_GE(local, afterNow - 8 * 3'600'000'000LL);
}

TEST(LinuxTimeSource, MonotonicTimeCoversASleep) {
  LinuxTimeSource time;
  int64_t start = time.monotonicMicros();
  time.sleepMicros(2'000);
  EXPECT_GE(time.monotonicMicros() - start, 2'000);
  time.sleepMicros(-5);  // nothing to wait for
}

}  // namespace
}  // namespace fixlog
