#include "recorder/notice_line.h"

#include <algorithm>

namespace fixlog {

namespace {

const NoticeLineState::Slot* topSlot(const NoticeLineState& line) {
  for (const NoticeLineState::Slot& slot : line.slots) {
    if (!slot.text.empty()) return &slot;
  }
  return nullptr;
}

}  // namespace

NoticeLineState::Slot& NoticeLine::slotOf(Notice notice) {
  return line_.slots[static_cast<size_t>(notice)];
}

// Prints at row 17 and puts cursor and colours back, so the step that was
// interrupted carries on as it was.
void NoticeLine::draw(bool force) {
  NoticeLineState& line = line_;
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
  Screen& screen = console_.screen();
  const int row = screen.row(), column = screen.column();
  const int foreground = screen.foreground(), background = screen.background();
  console_.setColor(colours.foreground.value_or(kMissingTimeHintLine.foreground.value_or(0)),
                    colours.background.value_or(kMissingTimeHintLine.background.value_or(0)));
  console_.locate(kMissingTimeHintLine.row, kMissingTimeHintLine.column);
  // Blanks over what a longer earlier notice left; the last column is never
  // printed, so the screen does not scroll.
  const size_t width = std::max(text.size(), line.shownText.size());
  std::string padded = text;
  padded.resize(std::min<size_t>(width, Screen::kColumns - 1), ' ');
  console_.printGlyphs(padded, PrintEnd::semicolon);
  console_.setColor(foreground, background);
  if (column <= Screen::kColumns) console_.locate(row, column);
  line.shownText = text;
  line.shownColours = colours;
}

void NoticeLine::raise(Notice notice, std::string_view text, TextColours colours) {
  NoticeLineState::Slot& slot = slotOf(notice);
  slot.text = std::string(text.substr(0, Screen::kColumns - 1));
  slot.colours = colours;
  draw(false);
}

void NoticeLine::clear(Notice notice) {
  NoticeLineState::Slot& slot = slotOf(notice);
  if (slot.text.empty()) return;
  slot.text.clear();
  draw(false);
}

void NoticeLine::setTail(std::string_view text) {
  if (line_.tail == text) return;
  line_.tail = std::string(text);
  draw(false);
}

bool NoticeLine::raised(Notice notice) const {
  return !line_.slots[static_cast<size_t>(notice)].text.empty();
}

void NoticeLine::redraw() {
  // The clear has blanked the row: nothing of the old text remains to cover.
  line_.shownText.clear();
  draw(true);
}

}  // namespace fixlog
