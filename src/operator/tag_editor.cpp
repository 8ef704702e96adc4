/*
 * Edits a tag one key at a time: the column moves first, then the key is stored in that column's
 * slot and drawn, and Enter joins the slots into the message. pollKeyboard therefore calls
 * advanceTagColumn before typeTagKey or enterTag. Column 0 means that nothing is typed yet, and
 * entering a tag returns to it.
 */
#include "operator/tag_editor.h"

#include "console/keys.h"
#include "platform/number_format.h"
#include "state/screen_layout.h"

namespace fixlog {

void advanceTagColumn(TagEditorState& tag, const std::string& key) {
  if (!tag.afterBackspace) tag.column = tag.column + 1;
  // With a field length of 40, further keys stay on column 39 and overwrite it.
  if (tag.column == tag.fieldLength && key != keys::single(keys::kEnter)) {
    tag.column = tag.fieldLength - 1;
  }
}

void typeTagKey(Recorder& recorder, std::string key) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;
  state.tag.afterBackspace = false;
  console.locate(kTagField.row, kTagField.column - 1 + static_cast<int>(state.tag.column));
  if (key == keys::single(keys::kBackspace)) {
    // The column has already advanced for this key: after two characters it is 3, so 2 is blanked
    // and stays current.
    state.tag.column = state.tag.column > 2 ? state.tag.column - 1 : 1;
    console.locate(kTagField.row, kTagField.column - 1 + static_cast<int>(state.tag.column));
    key = " ";
    state.tag.afterBackspace = true;
  }
  std::string& slot = state.tag.slots[static_cast<size_t>(state.tag.column)];
  slot = key;
  console.setColor(kTagField.foreground, kTagField.background);
  console.print(slot, PrintEnd::semicolon);
  console.setColor(kPlainColours.foreground, kPlainColours.background);
}

void showTaggingNotice(Console& console) {
  console.place(kTaggingNotice);
  console.print("-> Tagging record <-", PrintEnd::semicolon);
  console.setColor(kPlainColours.foreground, kPlainColours.background);
}

void enterTag(Recorder& recorder) {
  RecorderState& state = recorder.state;
  state.tag.message.clear();
  for (size_t n = 1; n <= 40; ++n) {
    state.tag.message += state.tag.slots[n];
    state.tag.slots[n].clear();
  }
  // A backspaced slot holds a blank, which counts as text and prevents an automatic name.
  if (state.tag.message.empty()) {
    state.tag.counter = state.tag.counter + 1;
    state.tag.message = "Tag" + numberText(state.tag.counter);
  }
  showTaggingNotice(recorder.io.console);
  state.tag.pending = true;
  state.tag.column = 0;
  state.tag.afterBackspace = false;
}

}  // namespace fixlog
