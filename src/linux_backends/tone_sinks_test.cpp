#include "linux_backends/tone_sinks.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fixlog {
namespace {

namespace fs = std::filesystem;

// Real sound devices may or may not be present where the tests run, so only
// choices that do not depend on them are tested here.

TEST(ToneSinks, SoundOffIsSilent) {
  std::unique_ptr<ToneSink> sink = makeToneSink(SoundMode::off);
  ASSERT_NE(sink, nullptr);
  EXPECT_NE(dynamic_cast<SilentToneSink*>(sink.get()), nullptr);
  sink->play(800, 1'000'000);
  sink->silence();
}

TEST(ToneSinks, TheSpeakerIsNotMistakenForOtherFiles) {
  std::string pattern = (fs::temp_directory_path() / "fixlog-input-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  fs::path dir = pattern;
  EXPECT_EQ(openSpeakerSink(dir.string()), nullptr);  // no devices at all
  // Files named like event devices, and a device that is no input device.
  std::ofstream(dir / "event0") << "not a device";
  fs::create_directory(dir / "event1");
  fs::create_symlink("/dev/null", dir / "event2");
  EXPECT_EQ(openSpeakerSink(dir.string()), nullptr);
  fs::remove_all(dir);
  EXPECT_EQ(openSpeakerSink(dir.string()), nullptr);  // no directory
}

}  // namespace
}  // namespace fixlog
