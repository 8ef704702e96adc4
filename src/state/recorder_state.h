#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <vector>

#include "state/fix_quality_state.h"
#include "state/screen_layout.h"
#include "state/sentence_choice_state.h"

namespace fixlog {

// Everything that lives across phases, in one record a module: each is written
// by the module named above it, and read by whom it is handed. Where a second
// folder writes a field, the field says so and why. Numbers are single
// precision where the recorder compares them as such; all start at zero or empty.

// The start-up answers. Written by set-up's first form; read by the loop
// (sampleInterval) and the position record (decimalDegrees).
struct StartUpAnswers {
  float sampleInterval = 0;
  std::string decimalDegrees;
};

// Data file naming. Set-up names the first file (setup/data_file_naming);
// rotation and recovery, which end a file, move on to the next through
// DataFile::moveToNextName (recorder/data_file), so the number and the name always agree.
struct FileNaming {
  float fileNumber = 0;
  std::string dataFileName;
};

// Sentence intake (acquisition/sentence_intake): the last recognised sentence.
// Read by the loop, the keys (^Z ends at once after a time sentence) and the
// event log's failure details.
struct IntakeState {
  std::string lastSentenceId;
  std::string sentenceBody;
  // Whether the last recognised sentence played the time's part.
  bool lastWasTime = false;
  // A sentence that is both position and time (RMC with TIME = RMC): after its
  // position, its body as the time sentence, given by the next read.
  bool timeDue = false;
  std::string dueTimeBody;
  // Which sentences play position and time, and the lines waiting for that choice.
  SentenceChoiceState choice;
  // A read's failure that came while lines waited for the choice: raised once
  // those lines are read.
  std::exception_ptr failureAfterWaiting;
};

// Watch for a receiver that sends no ZDA (acquisition/time_sentence): when the
// watch began or last saw one (monotonic microseconds). The pause (operator) restarts it.
// It also keeps the receiver's time of day as its sentences carry it, to
// tell a gap in the stream while the port stayed open.
struct TimeSentenceWatch {
  bool started = false;
  int64_t sinceMicros = 0;
  // The same for the position sentence POSITION names.
  int64_t positionSinceMicros = 0;
  // When the watch last heard a line: a longer stop between two lines (the
  // program stopped, the computer suspended) does not count as lines heard.
  int64_t lastLineMicros = 0;
  // The receiver's last time of day in seconds (-1: none yet since the
  // port opened), the step between its epochs (0: not known yet), and the
  // receiver time of the last gap while its notice shows (-1: none).
  double receiverSeconds = -1;
  int64_t receiverSecondsAtMicros = 0;  // when that time was heard
  double epochSeconds = 0;
  double gapAtSeconds = -1;

  // The watch starts afresh where the receiver's stream was interrupted (loop
  // entry, the end of a pause), so a pause is not taken for a missing ZDA or
  // a gap.
  void restart() {
    started = false;
    receiverSeconds = -1;
    epochSeconds = 0;
  }
};

// Sampling (acquisition/acquisition_loop; firstTimeRecordDone by the time
// record in the same folder).
struct SamplingState {
  float sentenceCount = 0;
  bool awaitingFirstRecord = false;
  float warmupCount = 0;
  bool firstTimeRecordDone = false;
  // Also set by rotation (continuity): the record in progress when the file
  // changed writes no time field into the next file.
  bool skipNextTimeWrite = false;
  // A position group has been written since the data file's last line end:
  // a record is half written. Also cleared by the pause's line end (operator).
  bool lineOpen = false;
  // Monotonic micros of the last line of any kind and of the last position or
  // time sentence; the pause (operator) restarts both when it resumes.
  int64_t lastLineMicros = 0;
  int64_t lastSentenceMicros = 0;
  // Position and time sentences the loop has read, ever.
  uint64_t sentencesRead = 0;
  // The no-data notice is up; its silence began at lastLineMicros.
  bool silenceShown = false;
};

// How far the clock has come since the data file's interval began
// (continuity/rotation). Started by the loop's entry (acquisition) except
// after ^X; read and moved on by the rotation check.
struct RotationWatch {
  // Clock progress since the start of the minute the interval began in.
  int64_t progressMicros = 0;
  // The clock and the monotonic time as the last check saw them.
  int64_t lastClockMicros = 0;
  int64_t lastMonotonicMicros = 0;
  // When the interval began, and whether the clock was on the receiver's
  // time then (a time record had set it).
  int64_t startMonotonicMicros = 0;
  bool onReceiverTime = false;
  // A rotation whose next file could not be created waits for the progress
  // to reach this (the next whole minute) before it is tried again.
  int64_t heldUntilMicros = 0;
};

// The position record (acquisition/position_record). Held in double precision
// so degrees-and-minutes output reproduces every received digit; the decimal
// form stores single values.
struct PositionState {
  double latitude = 0;
  double longitude = 0;
  // The UTC time (hhmmss) of the GLL that gave the current line's last
  // position group; empty when that GLL carried none. Also cleared by the
  // loop (acquisition) when the line ends and when a fresh entry starts a
  // file, and by the pause (operator), whose line end ends the line.
  std::string fixUtcTime;
};

// The time record (acquisition/time_record): the last record's local time.
struct TimeState {
  std::string localTimeDigits;
  std::string hourText;
  std::string minuteText;
  std::string secondText;
};

// Keyboard commands (operator/keyboard_commands).
struct KeyState {
  // Also cleared by set-up (setup): a ^Z waiting for the next time sentence
  // does not outlive the recording run it was typed in.
  bool terminateRequested = false;
  // When the deferred ^Z was typed (monotonic micros, and the loop's count of
  // sentences then): it waits for the next sentence, 2 s at most.
  int64_t terminateRequestedMicros = 0;
  uint64_t terminateRequestedAtSentence = 0;
  float pausePollCount = 0;
  // Also cleared by the loop's entry step (acquisition), which reads it: after
  // ^X the loop keeps its counters and rotation target once.
  bool serialReopened = false;
  // Keys read while a tag waited behind the quality gate or its average (so
  // that ^Z and ^P could act), in the order typed: the next polls take them.
  std::vector<std::string> heldKeys;
};

// The tag editor (operator/tag_editor).
struct TagEditorState {
  // Also written by set-up (setup), which lays out the field on the screen:
  // its length and the slots are prepared there, the counter reset each run.
  float fieldLength = 0;
  bool slotsCreated = false;
  std::array<std::string, 41> slots;
  float counter = 0;
  float column = 0;
  bool afterBackspace = false;
  // Also read by the loop's record completion (acquisition), which writes a
  // pending tag into the data file and clears pending.
  std::string message;
  bool pending = false;
  // Tags handed in through the control socket (operator/remote_commands),
  // oldest first, each typed into the field when it is free.
  std::deque<std::string> handedIn;
};

// Device-error recovery (continuity/recovery).
struct ContinuityState {
  bool dataErrorSeen = false;
  // Recoveries since the last completed record; bounds a fault that recurs at
  // once. Also reset by the loop's record completion (acquisition): a record
  // on disk shows the fault has passed.
  int recoveriesWithoutRecord = 0;
  // Set by rotation, which changes the data file between two records without
  // touching the receiver's stream: the resumed set-up then neither closes nor
  // opens the port, and the loop's entry (acquisition), which clears it, reads
  // no entry line, since no line was cut. Cleared by recovery, which re-opens.
  bool channelKeptOpen = false;
  // From the first failure after a completed record to the next completed
  // record (monotonic microseconds), for the log's `back`.
  bool outage = false;
  int64_t outageSinceMicros = 0;
  // The wait before the last attempt ended at its first look, the fault's
  // cause looking passed already; should that attempt fail too, the next wait
  // ends early only for a change it sees itself.
  bool retriedAtFirstLook = false;
};

// Row 17's notices (recorder/notice_line), one slot a kind of notice, in the
// order they rank; each slot is written only by the module its kind names.
// What the row shows now is kept so that it is redrawn only when it changes.
struct NoticeLineState {
  struct Slot {
    std::string text;
    TextColours colours;
  };
  std::array<Slot, 15> slots;
  // Shown after the top notice when both fit: the corrections' age and rate.
  std::string tail;
  std::string shownText;
  TextColours shownColours;
};

// What the corrections' line last told (acquisition/corrections_line), so
// the log notes each change once.
struct CorrectionsWatch {
  std::string problem;
  bool flowing = false;
};

struct RecorderState {
  StartUpAnswers answers;
  FileNaming naming;
  IntakeState intake;
  TimeSentenceWatch timeWatch;
  SamplingState sampling;
  RotationWatch rotation;
  PositionState position;
  TimeState time;
  KeyState keys;
  TagEditorState tag;
  ContinuityState continuity;
  NoticeLineState notices;
  FixQualityState quality;
  CorrectionsWatch corrections;
};

}  // namespace fixlog
