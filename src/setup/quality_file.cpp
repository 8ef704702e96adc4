#include "setup/quality_file.h"

#include "platform/data_output.h"

namespace fixlog {

std::string qualityFileName(const std::string& dataFileName) {
  return dataFileName + ".csv";
}

std::string csvField(std::string_view field) {
  if (field.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(field);
  std::string quoted = "\"";
  for (char c : field) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

// The data file is the record: a quality file that fails is given up for
// the rest of its data file (the event log says so), and recording goes on.
void giveUp(Recorder& recorder, const OperationError& failure) {
  std::unique_ptr<OutputFile> file = std::move(recorder.qualityFile);
  if (file) {
    try {
      file->close();
    } catch (const OperationError&) {
    }
  }
  recorder.log.write("quality", recorder.state.quality.fileName + ": " + failure.what() +
                                    "; no more quality rows for this data file");
}

// The header row, written before the file's first row.
void writeHeaderIfPending(Recorder& recorder) {
  if (!recorder.qualityFile || !recorder.state.quality.headerPending) return;
  recorder.state.quality.headerPending = false;
  writeText(*recorder.qualityFile, kQualityHeader, false);
}

// A row still waiting for the rest of its epoch goes as it stands.
void writePendingRow(Recorder& recorder) {
  FixQualityState& quality = recorder.state.quality;
  if (!quality.rowPending) return;
  quality.rowPending = false;
  writeQualityRow(recorder, quality.pendingFields);
}

}  // namespace

void openQualityFile(Recorder& recorder, const std::string& dataFileName) {
  writePendingRow(recorder);
  recorder.qualityFile.reset();
  if (!recorder.devices.quality) return;
  recorder.state.quality.fileName = qualityFileName(dataFileName);
  try {
    recorder.qualityFile = recorder.io.files.create(recorder.state.quality.fileName);
    recorder.state.quality.headerPending = true;
  } catch (const OperationError& failure) {
    giveUp(recorder, failure);
  }
}

void writeQualityRow(Recorder& recorder, const QualityRow& row) {
  if (!recorder.qualityFile) return;
  std::string line;
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i) line += ',';
    line += csvField(row[i]);
  }
  try {
    writeHeaderIfPending(recorder);
    writeText(*recorder.qualityFile, line, false);
  } catch (const OperationError& failure) {
    giveUp(recorder, failure);
  }
}

void closeQualityFile(Recorder& recorder) {
  writePendingRow(recorder);
  if (!recorder.qualityFile) return;
  try {
    writeHeaderIfPending(recorder);
  } catch (const OperationError& failure) {
    giveUp(recorder, failure);
    return;
  }
  std::unique_ptr<OutputFile> file = std::move(recorder.qualityFile);
  try {
    file->close();
  } catch (const OperationError& failure) {
    recorder.log.write("quality", recorder.state.quality.fileName + ": " + failure.what());
  }
}

void discardUnwrittenQualityFile(Recorder& recorder) {
  recorder.state.quality.rowPending = false;
  if (!recorder.qualityFile) return;
  std::unique_ptr<OutputFile> file = std::move(recorder.qualityFile);
  if (!recorder.state.quality.headerPending) {
    try {
      file->close();
    } catch (const OperationError&) {
    }
    return;
  }
  file->discardIfUnwritten();  // its data file's removal is logged
}

}  // namespace fixlog
