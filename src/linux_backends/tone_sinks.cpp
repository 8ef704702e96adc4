#include "linux_backends/tone_sinks.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/thread_safety.h"

#ifdef FIXLOG_HAVE_ALSA
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#endif

namespace fixlog {
namespace {

using SteadyClock = std::chrono::steady_clock;

bool hasBit(const std::vector<unsigned char>& bits, int bit) {
  return static_cast<size_t>(bit / 8) < bits.size() && (bits[bit / 8] >> (bit % 8)) & 1;
}

// Whether the input device open on `fd` can sound tones.
bool soundsTones(int fd) {
  std::vector<unsigned char> types(EV_MAX / 8 + 1);
  if (::ioctl(fd, EVIOCGBIT(0, types.size()), types.data()) < 0) return false;
  if (!hasBit(types, EV_SND)) return false;
  std::vector<unsigned char> sounds(SND_MAX / 8 + 1);
  if (::ioctl(fd, EVIOCGBIT(EV_SND, sounds.size()), sounds.data()) < 0) return false;
  return hasBit(sounds, SND_TONE);
}

// A speaker input device. The kernel sounds a tone until told otherwise, so a
// thread of the sink's own turns each one off when its time is up.
class SpeakerSink : public ToneSink {
 public:
  explicit SpeakerSink(int fd) : fd_(fd), thread_([this] { run(); }) {}
  ~SpeakerSink() override {
    {
      MutexLock lock(mutex_);
      stopping_ = true;
      sound(0);
    }
    wake_.notify_all();
    thread_.join();
    ::close(fd_);
  }

  void play(int hertz, int64_t micros) override {
    {
      MutexLock lock(mutex_);
      sound(hertz);
      endsAt_ = SteadyClock::now() + std::chrono::microseconds(micros);
    }
    wake_.notify_all();
  }

  void silence() override {
    {
      MutexLock lock(mutex_);
      sound(0);
      endsAt_.reset();
    }
    wake_.notify_all();
  }

 private:
  // A failed write only loses the sound.
  void sound(int hertz) REQUIRES(mutex_) {
    input_event event{};
    event.type = EV_SND;
    event.code = SND_TONE;
    event.value = hertz;
    [[maybe_unused]] ssize_t written = ::write(fd_, &event, sizeof event);
  }

  void run() {
    MutexLock lock(mutex_);
    while (!stopping_) {
      if (!endsAt_) {
        wake_.wait(mutex_);
      } else if (SteadyClock::now() >= *endsAt_) {
        sound(0);
        endsAt_.reset();
      } else {
        wake_.wait_until(mutex_, *endsAt_);
      }
    }
  }

  int fd_;
  Mutex mutex_;
  std::condition_variable_any wake_;
  // When the sounding tone stops.
  std::optional<SteadyClock::time_point> endsAt_ GUARDED_BY(mutex_);
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_;  // last, so it starts after everything it uses
};

#ifdef FIXLOG_HAVE_ALSA

// ALSA reports its troubles on stderr, which is the operator's screen.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

// The sound library's calls, loaded only when a tone is to go to the sound
// card: a recorder with a speaker or without sound never has the library in
// memory, and runs where it is not installed.
struct AlsaCalls {
  decltype(&snd_lib_error_set_handler) setErrorHandler;
  decltype(&snd_pcm_open) open;
  decltype(&snd_pcm_nonblock) nonblock;
  decltype(&snd_pcm_set_params) setParams;
  decltype(&snd_pcm_close) close;
  decltype(&snd_pcm_delay) delay;
  decltype(&snd_pcm_drop) drop;
  decltype(&snd_pcm_prepare) prepare;
  decltype(&snd_pcm_writei) writei;
  decltype(&snd_pcm_recover) recover;
};

// Null when the library or one of its calls is missing.
const AlsaCalls* alsa() {
  static const AlsaCalls* const calls = []() -> const AlsaCalls* {
    void* library = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static AlsaCalls loaded;
    bool complete = true;
    auto load = [&](auto& call, const char* name) {
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(::dlsym(library, name));
      complete = complete && call != nullptr;
    };
    load(loaded.setErrorHandler, "snd_lib_error_set_handler");
    load(loaded.open, "snd_pcm_open");
    load(loaded.nonblock, "snd_pcm_nonblock");
    load(loaded.setParams, "snd_pcm_set_params");
    load(loaded.close, "snd_pcm_close");
    load(loaded.delay, "snd_pcm_delay");
    load(loaded.drop, "snd_pcm_drop");
    load(loaded.prepare, "snd_pcm_prepare");
    load(loaded.writei, "snd_pcm_writei");
    load(loaded.recover, "snd_pcm_recover");
    return complete ? &loaded : nullptr;
  }();
  return calls;
}

// The sound card's default device. play() hands the tone to a thread of the
// sink's own, which writes the square wave in short chunks so that a new
// tone or a silence takes effect within a chunk.
class AudioSink : public ToneSink {
 public:
  static constexpr unsigned kRate = 48'000;
  static constexpr int64_t kChunkFrames = kRate / 100;  // 10 ms
  static constexpr unsigned kLatencyMicros = 50'000;
  static constexpr int16_t kAmplitude = 8'000;

  AudioSink(const AlsaCalls& alsa, snd_pcm_t* pcm)
      : alsa_(alsa), pcm_(pcm), thread_([this] { run(); }) {}
  ~AudioSink() override {
    {
      MutexLock lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
    alsa_.close(pcm_);
  }

  void play(int hertz, int64_t micros) override {
    {
      MutexLock lock(mutex_);
      hertz_ = hertz;
      framesLeft_ = micros * kRate / 1'000'000;
    }
    wake_.notify_all();
  }

  void silence() override {
    {
      MutexLock lock(mutex_);
      framesLeft_ = 0;
      silenceWanted_ = true;
    }
    wake_.notify_all();
  }

 private:
  bool hasWork() const REQUIRES(mutex_) { return stopping_ || silenceWanted_ || framesLeft_ > 0; }

  void run() {
    std::vector<int16_t> samples(kChunkFrames);
    double phase = 0;  // within one period, 0..1, kept across chunks
    bool streamBusy = false;
    MutexLock lock(mutex_);
    while (!stopping_) {
      if (silenceWanted_) {
        silenceWanted_ = false;
        mutex_.unlock();
        rest();
        mutex_.lock();
        streamBusy = false;
      } else if (framesLeft_ > 0) {
        int64_t frames = std::min(framesLeft_, kChunkFrames);
        framesLeft_ -= frames;
        double step = static_cast<double>(hertz_) / kRate;
        mutex_.unlock();
        for (int64_t i = 0; i < frames; ++i) {
          samples[i] = phase < 0.5 ? kAmplitude : -kAmplitude;
          phase += step;
          phase -= static_cast<int64_t>(phase);
        }
        writeAll(samples.data(), frames);
        mutex_.lock();
        streamBusy = true;
      } else if (streamBusy) {
        // Let the buffered end of the tone play out, then rest the stream
        // rather than let it run dry.
        snd_pcm_sframes_t delay = 0;
        if (alsa_.delay(pcm_, &delay) < 0) delay = 0;
        auto playOut = std::chrono::microseconds(delay * 1'000'000 / kRate + 20'000);
        if (!wake_.wait_for(mutex_, playOut, [this]() REQUIRES(mutex_) { return hasWork(); })) {
          mutex_.unlock();
          rest();
          mutex_.lock();
          streamBusy = false;
        }
      } else {
        wake_.wait(mutex_, [this]() REQUIRES(mutex_) { return hasWork(); });
      }
    }
    alsa_.drop(pcm_);
  }

  // Discards what is buffered and makes the stream ready for the next tone.
  void rest() {
    alsa_.drop(pcm_);
    alsa_.prepare(pcm_);
  }

  void writeAll(const int16_t* samples, int64_t frames) {
    while (frames > 0) {
      snd_pcm_sframes_t written =
          alsa_.writei(pcm_, samples, static_cast<snd_pcm_uframes_t>(frames));
      if (written < 0) {
        // An underrun or a suspend is recovered from; anything else loses
        // this chunk only.
        if (alsa_.recover(pcm_, static_cast<int>(written), 1) < 0) return;
        continue;
      }
      samples += written;
      frames -= written;
    }
  }

  const AlsaCalls& alsa_;
  snd_pcm_t* pcm_;
  Mutex mutex_;
  std::condition_variable_any wake_;
  int hertz_ GUARDED_BY(mutex_) = 0;
  int64_t framesLeft_ GUARDED_BY(mutex_) = 0;  // of the tone asked for, not yet written
  bool silenceWanted_ GUARDED_BY(mutex_) = false;
  bool stopping_ GUARDED_BY(mutex_) = false;
  std::thread thread_;  // last, so it starts after everything it uses
};

#endif  // FIXLOG_HAVE_ALSA

}  // namespace

std::unique_ptr<ToneSink> openSpeakerSink(const std::string& inputDirectory) {
  std::vector<std::string> devices;
  if (DIR* dir = ::opendir(inputDirectory.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string name = entry->d_name;
      if (name.rfind("event", 0) == 0) devices.push_back(inputDirectory + "/" + name);
    }
    ::closedir(dir);
  }
  std::sort(devices.begin(), devices.end());
  for (const std::string& device : devices) {
    int fd = ::open(device.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    if (soundsTones(fd)) return std::make_unique<SpeakerSink>(fd);
    ::close(fd);
  }
  return nullptr;
}

std::unique_ptr<ToneSink> openAudioSink() {
#ifdef FIXLOG_HAVE_ALSA
  const AlsaCalls* calls = alsa();
  if (!calls) return nullptr;
  calls->setErrorHandler(quietAlsa);
  snd_pcm_t* pcm = nullptr;
  // Opened without blocking, so a device held by another program fails at
  // once instead of hanging the start; the writes then block in the thread.
  if (calls->open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    return nullptr;
  }
  if (calls->nonblock(pcm, 0) < 0 ||
      calls->setParams(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 1, AudioSink::kRate,
                       1, AudioSink::kLatencyMicros) < 0) {
    calls->close(pcm);
    return nullptr;
  }
  return std::make_unique<AudioSink>(*calls, pcm);
#else
  return nullptr;
#endif
}

std::unique_ptr<ToneSink> makeToneSink(SoundMode mode) {
  std::unique_ptr<ToneSink> sink;
  switch (mode) {
    case SoundMode::automatic:
      sink = openSpeakerSink();
      if (!sink) sink = openAudioSink();
      break;
    case SoundMode::speaker:
      sink = openSpeakerSink();
      break;
    case SoundMode::audio:
      sink = openAudioSink();
      break;
    case SoundMode::off:
      break;
  }
  if (!sink) sink = std::make_unique<SilentToneSink>();
  return sink;
}

}  // namespace fixlog
