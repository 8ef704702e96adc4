#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace fixlog {

// Watch for a receiver that sends no ZDA: when the watch began or last saw
// one (monotonic microseconds), and whether the hint is on the screen. Kept by
// the time sentence's watch; the pause restarts it.
struct TimeSentenceWatch {
  bool started = false;
  int64_t sinceMicros = 0;
  bool hintShown = false;

  // The watch starts afresh where the receiver's stream was interrupted (loop
  // entry, the end of a pause), so a pause is not taken for a missing ZDA.
  void restart() { started = false; }
};

// Everything that lives across phases. Numbers are single precision, as the
// recorder keeps them; all start at zero or empty.
struct RecorderState {
  // Start-up answers
  float sampleInterval = 0;
  std::string decimalDegrees;

  // Data file naming
  float fileNumber = 0;
  std::string dataFileName;

  // Sentence intake
  std::string lastSentenceId;
  std::string sentenceBody;
  float entryKind = 0;

  TimeSentenceWatch timeWatch;

  // Acquisition loop
  float sentenceCount = 0;
  float rotationMinute = 0;
  bool awaitingFirstRecord = false;
  float warmupCount = 0;
  bool firstTimeRecordDone = false;
  bool skipNextTimeWrite = false;
  // Set once the rotation target has been away from the entry minute, so a
  // target equal to the entry minute waits a full hour instead of firing at once.
  bool rotationArmed = false;

  // Position record. Held in double precision so degrees-and-minutes output
  // reproduces every received digit; the decimal form stores single values.
  double latitude = 0;
  double longitude = 0;

  // Time record
  std::string localTimeDigits;
  std::string hourText;
  std::string minuteText;
  std::string secondText;

  // Keyboard commands
  bool terminateRequested = false;
  float pausePollCount = 0;
  bool serialReopened = false;

  // Tag editor
  float tagFieldLength = 0;
  bool tagSlotsCreated = false;
  std::array<std::string, 41> tagSlots;
  float tagColumn = 0;
  bool afterBackspace = false;
  std::string tagMessage;
  bool tagPending = false;
  float tagCounter = 0;

  // Device-error recovery
  bool dataErrorSeen = false;
  // Recoveries since the last completed record; bounds a fault that recurs at once.
  int recoveriesWithoutRecord = 0;
};

}  // namespace fixlog
