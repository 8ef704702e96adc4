#include "operator/tag_editor.h"

#include "platform/keys.h"
#include "platform/number_format.h"

namespace fixlog {

namespace {
constexpr int kTagRow = 19;
}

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
  console.locate(kTagRow, static_cast<int>(state.tagColumn));
  if (key == keys::single(keys::kBackspace)) {
    state.tagColumn = state.tagColumn > 2 ? state.tagColumn - 1 : 1;
    console.locate(kTagRow, static_cast<int>(state.tagColumn));
    key = " ";
    state.afterBackspace = true;
  }
  std::string& slot = state.tagSlots[static_cast<size_t>(state.tagColumn)];
  slot = key;
  console.setColor(0, 7);
  console.print(slot, PrintEnd::semicolon);
  console.setColor(7, 0);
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
  console.setColor(23, 0);
  console.locate(kTagRow, 49);
  console.print("-> Tagging record <-", PrintEnd::semicolon);
  console.setColor(7, 0);
  state.tagPending = true;
  state.tagColumn = 0;
  state.afterBackspace = false;
}

}  // namespace fixlog
