/*
 * Answers the text requests sent to the recorder and brings tags handed in that way to the tag
 * field. A tag request only joins the queue in tag.handedIn. Later typeHandedInTag takes the
 * oldest entry and replays it through the tag editor's own functions, so it becomes pending just
 * as a typed tag does. Status requests only read the state.
 */
#include "operator/remote_commands.h"

#include "console/cp437.h"
#include "console/keys.h"
#include "operator/tag_editor.h"

namespace fixlog {

namespace {

constexpr std::string_view kTagRequest = "tag ";

// The field holds 39 keys; one more would replace the 39th.
constexpr size_t kMaxTagKeys = 39;

std::string tagRequest(TagEditorState& tag, std::string_view text) {
  const std::optional<std::string> keys = cp437::fromUtf8Text(text);
  if (!keys) return "error: the tag is not UTF-8 text";
  // Unsigned, since the converted text may hold bytes above 127, which a signed char would make
  // negative and so refuse as below 32.
  for (unsigned char c : *keys) {
    if (c < 32 || c == 127) return "error: a tag cannot hold a control character";
  }
  // Counted after the conversion, so a letter of two UTF-8 bytes takes one key.
  if (keys->size() > kMaxTagKeys) {
    return "error: a tag holds at most " + std::to_string(kMaxTagKeys) + " characters";
  }
  auto& waiting = tag.handedIn;
  if (waiting.size() >= kMaxHandedIn) {
    return "error: " + std::to_string(kMaxHandedIn) + " tags wait already";
  }
  waiting.push_back(*keys);
  return "ok: the tag goes on the next record" +
         (waiting.size() > 1 ? " after the " + std::to_string(waiting.size() - 1) + " before it"
                             : std::string());
}

// The screen's texts are in the PC character set; the reply is UTF-8.
std::string utf8Of(std::string_view text) {
  std::string out;
  for (unsigned char c : text)
    out += c < 128 ? std::string(1, static_cast<char>(c)) : cp437::utf8(c);
  return out;
}

std::string fileName(const RecorderState& state) {
  return state.naming.dataFileName.empty() ? "none yet" : state.naming.dataFileName;
}

std::string lastRecord(const RecorderState& state) {
  if (state.time.hourText.empty()) return "none yet";
  return state.time.hourText + ":" + state.time.minuteText + ":" + state.time.secondText;
}

std::string fixNotice(const RecorderState& state) {
  return state.notices.shownText.empty() ? "no notice on row 17" : state.notices.shownText;
}

std::string statusReply(const RecorderState& state) {
  std::string reply = "ok: recording\n";
  reply += "file " + fileName(state) + "\n";
  reply += "last record " + lastRecord(state) + "\n";
  reply += "fix " + fixNotice(state) + "\n";
  // A pending tag has already left the queue, so it is added here: two queued and one pending give
  // 3.
  reply += "lines in this file " + std::to_string(state.quality.dataFileLines) + ", file number " +
           std::to_string(static_cast<long>(state.naming.fileNumber)) + ", tags waiting " +
           std::to_string(state.tag.handedIn.size() + (state.tag.pending ? 1 : 0)) + "\n";
  return utf8Of(reply);
}

}  // namespace

std::string answerRequest(RecorderState& state, std::string_view request) {
  // The prefix ends in a blank: "tag " alone hands in an empty tag, while "tag" is an unknown
  // request.
  if (request.starts_with(kTagRequest))
    return tagRequest(state.tag, request.substr(kTagRequest.size()));
  if (request == "status") return statusReply(state);
  return "error: unknown request";
}

std::string statusLine(const RecorderState& state) {
  return utf8Of("file " + fileName(state) + ", fix " + fixNotice(state) + ", last record " +
                lastRecord(state));
}

bool typeHandedInTag(TagEditorState& tag, Console& console) {
  // enterTag sets the column back to 0, whereas a backspace leaves it at 1 or more, so a field the
  // operator has begun holds the queue back until Enter.
  if (tag.pending || tag.column != 0 || tag.handedIn.empty()) return false;
  const std::string keysTyped = std::move(tag.handedIn.front());
  tag.handedIn.pop_front();
  for (char c : keysTyped) {
    const std::string key(1, c);
    advanceTagColumn(tag, key);
    typeTagKey(tag, console, key);
  }
  const std::string enter = keys::single(keys::kEnter);
  advanceTagColumn(tag, enter);
  enterTag(tag, console);
  return true;
}

}  // namespace fixlog
