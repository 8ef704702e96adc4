#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace fixlog {

// One thing the keyboard said: a key text (see keys.h), or the break request
// (Ctrl+\), which is no key.
struct DecodedKey {
  bool breakRequest = false;
  std::string key;
  bool operator==(const DecodedKey&) const = default;
};

// Turns the bytes a terminal sends for typed keys into the PC's key texts:
// characters as their code page 437 codes, the extended keys (arrows, Home,
// End, PgUp, PgDn, Insert, Delete, F1..F12 and Alt+letter) as code 0 and the
// PC scan code. A sequence the decoder does not know is dropped whole, so no
// part of it is taken for typed characters.
class KeyDecoder {
 public:
  // How long the reader waits after a lone ESC before taking it for the Esc
  // key rather than the start of a sequence.
  static constexpr int kEscapeWaitMs = 100;

  // `utf8`: the terminal sends UTF-8; otherwise bytes from 128 up are taken
  // as ISO 8859-1.
  explicit KeyDecoder(bool utf8 = true) : utf8_(utf8) {}

  std::vector<DecodedKey> feed(std::string_view bytes);
  // No byte came for kEscapeWaitMs: a lone ESC is the Esc key, and whatever
  // else was left unfinished is settled.
  std::vector<DecodedKey> idle();
  // Bytes are held for a sequence that may go on; call idle() after the wait.
  bool waiting() const { return state_ != State::ground; }

 private:
  enum class State { ground, escape, csi, ss3, linuxFunction, discard, utf8 };
  void step(unsigned char b, std::vector<DecodedKey>& out);
  void ground(unsigned char b, std::vector<DecodedKey>& out);
  void finishSequence(char final, std::vector<DecodedKey>& out);
  void finishUtf8(std::vector<DecodedKey>& out);

  bool utf8_;
  State state_ = State::ground;
  std::string params_;
  char32_t codePoint_ = 0;
  int utf8Left_ = 0;
  int utf8Length_ = 0;
};

}  // namespace fixlog
