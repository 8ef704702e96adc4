#pragma once

#include <array>
#include <string>
#include <string_view>
#include <tuple>

#include "console/console.h"
#include "state/recorder_state.h"
#include "state/screen_layout.h"

namespace fixlog {

// Row 17 under the status box says one thing at a time. Every module that has
// something to tell the operator there raises its own notice and clears it
// when it no longer holds; the line shows the raised notice that ranks first.
// Each slot has one writer: the module named beside it.
enum class Notice {
  deviceErrorCause,     // recovery: why the port or the directory failed
  noData,               // the loop: the receiver has gone quiet
  rotationHeld,         // rotation: the next file cannot be created, the current one goes on
  receiverGap,          // the time sentence's watch: the receiver's time jumped, port open
  missingPositionHint,  // the time sentence's watch: lines come, but not the POSITION named
  missingTimeHint,      // the time sentence's watch: lines come, but no time sentence
  noFix,                // the position record: the receiver sends positions it marks invalid
  // Above the quality gate: a caster that refuses the corrections is why an
  // RTK receiver never reaches the fix the gate waits for.
  corrections,        // the corrections: the caster or the receiver refuses them
  waitingForQuality,  // the quality gate
  averaging,          // an averaged tagged point in progress
  qualityStopped,     // the data file: its quality file failed and was given up
  keptBackup,         // naming: an earlier file was kept as a backup
  computerDate,       // the time sentence's watch: the receiver sends a time, but no date
  clockSamples,       // the clock sample: chronyd does not take the samples
  currentFix,         // the quality line of the current fix
};
inline constexpr size_t kNoticeCount = 15;
static_assert(kNoticeCount == std::tuple_size_v<decltype(NoticeLineState::slots)>);

// Row 17 itself: the notices' slots (state.notices) and the console they are
// drawn on, and nothing else, so every module raises its notice here without
// being handed the whole Recorder.
class NoticeLine {
 public:
  NoticeLine(Console& console, NoticeLineState& line) : console_(console), line_(line) {}

  // Raises (or replaces) a notice's text in the given colours and redraws row
  // 17 when what it shows changes. Text past 80 columns is cut.
  void raise(Notice notice, std::string_view text,
             TextColours colours = {kMissingTimeHintLine.foreground,
                                    kMissingTimeHintLine.background});
  void clear(Notice notice);
  // The text shown after the top notice (two blanks between) when the two fit
  // in the row; empty for none. Written by the corrections' line only.
  void setTail(std::string_view text);
  bool raised(Notice notice) const;
  // Draws row 17 again after the screen was cleared (the status screen's drawing).
  void redraw();

 private:
  NoticeLineState::Slot& slotOf(Notice notice);
  void draw(bool force);

  Console& console_;
  NoticeLineState& line_;
};

}  // namespace fixlog
