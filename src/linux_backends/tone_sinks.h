#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/tone_sink.h"

namespace fixlog {

// Hears nothing. The tone scheduler still keeps every tone's time, so the
// program's pace is the same with or without sound.
class SilentToneSink : public ToneSink {
 public:
  void play(int, int64_t) override {}
  void silence() override {}
};

// The PC speaker: the first input event device under `inputDirectory` that
// can sound tones (EV_SND with SND_TONE) and can be opened for writing.
// Null when there is none.
std::unique_ptr<ToneSink> openSpeakerSink(const std::string& inputDirectory = "/dev/input");

// The sound card's default playback device, playing a square wave. Null when
// the program was built without ALSA or the device cannot be opened.
std::unique_ptr<ToneSink> openAudioSink();

// The sink the SOUND setting asks for: automatic tries the speaker, then
// audio; speaker and audio fall back to silence when unavailable; off is
// silent. Never fails and never prints.
std::unique_ptr<ToneSink> makeToneSink(SoundMode mode);

}  // namespace fixlog
