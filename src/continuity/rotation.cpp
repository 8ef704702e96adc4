#include "continuity/rotation.h"

#include <string>

#include "setup/data_file_naming.h"

namespace fixlog {

PhaseOutcome rotateDataFile(Recorder& recorder) {
  RecorderState& state = recorder.state;
  state.naming.fileNumber = state.naming.fileNumber + 1;
  recorder.io.tones.tone(500, 1);
  recorder.io.tones.tone(675, 1);
  recorder.io.tones.tone(800, 1);
  const std::string closing = state.naming.dataFileName;
  nameNextFile(state.naming);
  recorder.log.write("rotation", closing + " closed, next " + state.naming.dataFileName);
  recorder.dataFile->close();
  recorder.dataFile.reset();
  state.sampling.skipNextTimeWrite = true;
  state.continuity.channelKeptOpen = recorder.io.serial.isOpen();
  return PhaseOutcome::done;
}

}  // namespace fixlog
