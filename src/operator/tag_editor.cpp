#include "operator/tag_editor.h"

#include "platform/keys.h"
#include "platform/number_format.h"

namespace fixlog {

namespace {
constexpr int kTagRow = 19;
}

void advanceTagColumn(TagEditorState& tag, const std::string& key) {
  if (!tag.afterBackspace) tag.column = tag.column + 1;
  if (tag.column == tag.fieldLength && key != keys::single(keys::kEnter)) {
    tag.column = tag.fieldLength - 1;
  }
}

void typeTagKey(Recorder& recorder, std::string key) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;
  state.tag.afterBackspace = false;
  console.locate(kTagRow, static_cast<int>(state.tag.column));
  if (key == keys::single(keys::kBackspace)) {
    state.tag.column = state.tag.column > 2 ? state.tag.column - 1 : 1;
    console.locate(kTagRow, static_cast<int>(state.tag.column));
    key = " ";
    state.tag.afterBackspace = true;
  }
  std::string& slot = state.tag.slots[static_cast<size_t>(state.tag.column)];
  slot = key;
  console.setColor(0, 7);
  console.print(slot, PrintEnd::semicolon);
  console.setColor(7, 0);
}

void enterTag(Recorder& recorder) {
  RecorderState& state = recorder.state;
  Console& console = recorder.io.console;
  state.tag.message.clear();
  for (size_t n = 1; n <= 40; ++n) {
    state.tag.message += state.tag.slots[n];
    state.tag.slots[n].clear();
  }
  if (state.tag.message.empty()) {
    state.tag.counter = state.tag.counter + 1;
    state.tag.message = "Tag" + numberText(state.tag.counter);
  }
  console.setColor(23, 0);
  console.locate(kTagRow, 49);
  console.print("-> Tagging record <-", PrintEnd::semicolon);
  console.setColor(7, 0);
  state.tag.pending = true;
  state.tag.column = 0;
  state.tag.afterBackspace = false;
}

}  // namespace fixlog
