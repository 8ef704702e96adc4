#pragma once

#include "recorder/recorder.h"

namespace fixlog {

// At a rotation's minute, before the loop is left: makes sure of the next
// numbered file (and its quality file) while the current one stays open. True
// when it is open and the rotation can go on; false when it cannot be
// created: the current file goes on taking records, row 17 and the log say
// why, and the rotation is tried again at the next minute.
bool prepareRotation(Recorder& recorder);
// Changes to the file prepareRotation made, closing the one before, with
// three tones, and continues in it.
PhaseOutcome rotateDataFile(Recorder& recorder);

// A data file's interval begins at the start of the minute the clock shows
// (`clockMicros`, Clock::nowMicros; `monotonicMicros`, TimeSource's).
// `onReceiverTime`: a time record has set the clock to the receiver's time;
// until then it shows the machine's, and the interval is placed on the
// receiver's clock once the first record comes.
void startRotationInterval(RotationWatch& watch, int64_t clockMicros, int64_t monotonicMicros,
                           bool onReceiverTime);
// Whether the data file is due for rotation: the clock has come `rotationMinutes`
// minutes on from the start of the interval's first minute, that is it has
// reached the target minute since the file was opened, however it got there:
// running, set forward over the minute by a time record, a pause or a silent
// receiver over it. A clock set back counts back, so the target minute is the
// clock's and a set-back never brings a second rotation within one interval;
// the whole hours of a set by an hour or more (the receiver's time against the
// machine's at the first record) count as no time. 0 minutes never rotates;
// a fraction of a minute rounds the target up to the clock's next whole minute.
// Only moves the watch on: it may be called at any moment.
bool rotationDue(RotationWatch& watch, float rotationMinutes, int64_t clockMicros,
                 int64_t monotonicMicros, bool onReceiverTime);
// A due rotation that could not be made is due again once the clock has
// shown the next minute.
void holdRotationToNextMinute(RotationWatch& watch);

}  // namespace fixlog
