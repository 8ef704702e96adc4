#pragma once

#include <cstdint>

namespace fixlog {

// Where tones go, as FIXLOG.DEV's SOUND names it: the speaker, else the sound
// card (automatic); only one of them; or nowhere.
enum class SoundMode { automatic, speaker, audio, off };

// Where a tone is heard. play() returns at once; the sink sounds the tone in
// the background for the given time and then falls silent.
class ToneSink {
 public:
  virtual ~ToneSink() = default;
  virtual void play(int hertz, int64_t micros) = 0;
  virtual void silence() = 0;
};

}  // namespace fixlog
