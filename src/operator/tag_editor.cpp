#include "operator/tag_editor.h"

#include "platform/keys.h"
#include "platform/number_format.h"
#include "state/screen_layout.h"

namespace fixlog {

void advanceTagColumn(RecorderState& state, const std::string& key) {
  if (!state.afterBackspace) state.tagColumn = state.tagColumn + 1;
  if (state.tagColumn == state.tagFieldLength && key != keys::single(keys::kEnter)) {
    state.tagColumn = state.tagFieldLength - 1;
  }
}

void typeTagKey(Recorder& recorder, std::string key) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;
  state.afterBackspace = false;
  console.locate(kTagField.row, kTagField.column - 1 + static_cast<int>(state.tagColumn));
  if (key == keys::single(keys::kBackspace)) {
    state.tagColumn = state.tagColumn > 2 ? state.tagColumn - 1 : 1;
    console.locate(kTagField.row, kTagField.column - 1 + static_cast<int>(state.tagColumn));
    key = " ";
    state.afterBackspace = true;
  }
  std::string& slot = state.tagSlots[static_cast<size_t>(state.tagColumn)];
  slot = key;
  console.setColor(kTagField.foreground, kTagField.background);
  console.print(slot, PrintEnd::semicolon);
  console.setColor(kPlainColours.foreground, kPlainColours.background);
}

void enterTag(Recorder& recorder) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;
  state.tagMessage.clear();
  for (size_t n = 1; n <= 40; ++n) {
    state.tagMessage += state.tagSlots[n];
    state.tagSlots[n].clear();
  }
  if (state.tagMessage.empty()) {
    state.tagCounter = state.tagCounter + 1;
    state.tagMessage = "Tag" + numberText(state.tagCounter);
  }
  console.setColor(kTaggingNotice.foreground, kTaggingNotice.background);
  console.locate(kTaggingNotice.row, kTaggingNotice.column);
  console.print("-> Tagging record <-", PrintEnd::semicolon);
  console.setColor(kPlainColours.foreground, kPlainColours.background);
  state.tagPending = true;
  state.tagColumn = 0;
  state.afterBackspace = false;
}

}  // namespace fixlog
