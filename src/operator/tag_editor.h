#pragma once

#include <string>

#include "recorder/recorder.h"

namespace fixlog {

// The tag field on row 19, edited one key per keyboard poll.
void advanceTagColumn(TagEditorState& tag, const std::string& key);
void typeTagKey(Recorder& recorder, std::string key);
void enterTag(Recorder& recorder);
// The "-> Tagging record <-" marker on row 19, shown while a tag is pending.
void showTaggingNotice(Console& console);

}  // namespace fixlog
