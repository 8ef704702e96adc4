/*
 * Edits the tag field cell by cell and turns it into the message of a pending tag. For each key
 * advanceTagColumn picks the cell first, then typeTagKey fills it or enterTag joins them all. A
 * backspace has already stepped back, so afterBackspace keeps the next key in that cell.
 */
#include "operator/tag_editor.h"

#include "console/keys.h"
#include "platform/number_format.h"
#include "state/screen_layout.h"

namespace fixlog {

void advanceTagColumn(TagEditorState& tag, const std::string& key) {
  if (!tag.afterBackspace) tag.column = tag.column + 1;
  if (tag.column == tag.fieldLength && key != keys::single(keys::kEnter)) {
    tag.column = tag.fieldLength - 1;
  }
}

void typeTagKey(TagEditorState& tag, Console& console, std::string key) {
  tag.afterBackspace = false;
  console.locate(kTagField.row, kTagField.column - 1 + static_cast<int>(tag.column));
  if (key == keys::single(keys::kBackspace)) {
    // After "AB" the column has moved on to 3, so this blanks cell 2, and the next key lands
    // there.
    tag.column = tag.column > 2 ? tag.column - 1 : 1;
    console.locate(kTagField.row, kTagField.column - 1 + static_cast<int>(tag.column));
    key = " ";
    tag.afterBackspace = true;
  }
  std::string& slot = tag.slots[static_cast<size_t>(tag.column)];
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

void enterTag(TagEditorState& tag, Console& console) {
  tag.message.clear();
  // Cells count from 1, as the column moves on before the first key is stored.
  for (size_t n = 1; n <= 40; ++n) {
    tag.message += tag.slots[n];
    tag.slots[n].clear();
  }
  if (tag.message.empty()) {
    tag.counter = tag.counter + 1;
    tag.message = "Tag" + numberText(tag.counter);
  }
  showTaggingNotice(console);
  tag.pending = true;
  tag.column = 0;
  tag.afterBackspace = false;
}

}  // namespace fixlog
