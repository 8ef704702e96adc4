#include "recorder/notice_line.h"

#include <algorithm>

namespace fixlog {

namespace {

NoticeLineState::Slot& slotOf(Recorder& recorder, Notice notice) {
  return recorder.state.notices.slots[static_cast<size_t>(notice)];
}

const NoticeLineState::Slot* topSlot(const NoticeLineState& line) {
  for (const NoticeLineState::Slot& slot : line.slots) {
    if (!slot.text.empty()) return &slot;
  }
  return nullptr;
}

// Prints at row 17 and puts cursor and colours back, so the step that was
// interrupted carries on as it was.
void draw(Recorder& recorder, bool force) {
  NoticeLineState& line = recorder.state.notices;
  const NoticeLineState::Slot* top = topSlot(line);
  std::string text = top ? top->text : std::string();
  if (!line.tail.empty()) {
    const std::string joined = text.empty() ? line.tail : text + "  " + line.tail;
    if (joined.size() < Screen::kColumns) text = joined;
  }
  const TextColours colours = top ? top->colours : TextColours{};
  if (!force && text == line.shownText && colours.foreground == line.shownColours.foreground &&
      colours.background == line.shownColours.background) {
    return;
  }
  Console& console = recorder.io.console;
  Screen& screen = console.screen();
  const int row = screen.row(), column = screen.column();
  const int foreground = screen.foreground(), background = screen.background();
  console.setColor(colours.foreground.value_or(kMissingTimeHintLine.foreground.value_or(0)),
                   colours.background.value_or(kMissingTimeHintLine.background.value_or(0)));
  console.locate(kMissingTimeHintLine.row, kMissingTimeHintLine.column);
  // Blanks over what a longer earlier notice left; the last column is never
  // printed, so the screen does not scroll.
  const size_t width = std::max(text.size(), line.shownText.size());
  std::string padded = text;
  padded.resize(std::min<size_t>(width, Screen::kColumns - 1), ' ');
  console.printGlyphs(padded, PrintEnd::semicolon);
  console.setColor(foreground, background);
  if (column <= Screen::kColumns) console.locate(row, column);
  line.shownText = text;
  line.shownColours = colours;
}

}  // namespace

void raiseNotice(Recorder& recorder, Notice notice, std::string_view text, TextColours colours) {
  NoticeLineState::Slot& slot = slotOf(recorder, notice);
  slot.text = std::string(text.substr(0, Screen::kColumns - 1));
  slot.colours = colours;
  draw(recorder, false);
}

void clearNotice(Recorder& recorder, Notice notice) {
  NoticeLineState::Slot& slot = slotOf(recorder, notice);
  if (slot.text.empty()) return;
  slot.text.clear();
  draw(recorder, false);
}

void setNoticeTail(Recorder& recorder, std::string_view text) {
  if (recorder.state.notices.tail == text) return;
  recorder.state.notices.tail = std::string(text);
  draw(recorder, false);
}

bool noticeRaised(const Recorder& recorder, Notice notice) {
  return !recorder.state.notices.slots[static_cast<size_t>(notice)].text.empty();
}

void redrawNotices(Recorder& recorder) {
  // The clear has blanked the row: nothing of the old text remains to cover.
  recorder.state.notices.shownText.clear();
  draw(recorder, true);
}

}  // namespace fixlog
