#pragma once

#include <string>
#include <string_view>

#include "console/console.h"
#include "state/recorder_state.h"

namespace fixlog {

// The requests `fixlog --tag` and `fixlog --status` send to the recorder
// through its control socket. A reply starts "ok: " or "error: ".
//
// "tag TEXT": the tag waits its turn and is then typed into the tag field as
// if from the keyboard, Enter included, so the next record carries it (an
// empty one gets the automatic name). At most kMaxHandedIn wait.
// "status": the current file, the last record, row 17 and the counts.
std::string answerRequest(RecorderState& state, std::string_view request);

inline constexpr size_t kMaxHandedIn = 16;

// The same in one line, for a service manager's status: «file SURVEY.000,
// fix GPS  8 sats  HDOP 1.0, last record 12:56:14».
std::string statusLine(const RecorderState& state);

// From the keyboard poll, while no tag is pending: when nothing has been
// typed into the field since the last Enter, the oldest tag handed in is
// typed there and entered. Whether one was.
bool typeHandedInTag(TagEditorState& tag, Console& console);

}  // namespace fixlog
