#pragma once

#include <string>

#include "console/console.h"
#include "state/recorder_state.h"

namespace fixlog {

// The tag field on row 19, edited one key per keyboard poll.
void advanceTagColumn(TagEditorState& tag, const std::string& key);
void typeTagKey(TagEditorState& tag, Console& console, std::string key);
void enterTag(TagEditorState& tag, Console& console);
// The "-> Tagging record <-" marker on row 19, shown while a tag is pending.
void showTaggingNotice(Console& console);

}  // namespace fixlog
