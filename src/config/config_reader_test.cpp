/*
 * Feeds configuration bytes to ConfigReader and checks three stages: how bytes split into items,
 * which item fills which field, and which values checkSettings refuses. The file-level tests share
 * one path: standardLines gives 22 good lines, withLine swaps one, crlfFile joins them into bytes,
 * and load reads them into a RecorderConfig. Items are known by position alone, so a stray comma,
 * quote or line end in one line moves the values after it, and several tests pin down exactly
 * where they land.
 */
#include "config/config_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "state/operation_error.h"

namespace fixlog {
namespace {

using namespace std::string_literals;

// A file that gives one byte a read.
class TrickleFile : public InputFile {
 public:
  explicit TrickleFile(std::string bytes) : bytes_(std::move(bytes)) {}
  size_t read(char* buffer, size_t size) override {
    // A return of 0 is what the reader takes as the end of the file, so it must not come while
    // bytes are left.
    if (pos_ >= bytes_.size() || size == 0) return 0;
    buffer[0] = bytes_[pos_++];
    // With one byte a read, the reader refills its buffer between the CR and LF of a line end,
    // inside quotes and next to a Ctrl+Z.
    return 1;
  }

 private:
  std::string bytes_;
  size_t pos_ = 0;
};

struct ItemCase {
  const char* name;
  // A std::string, not a C string, so that the cases with the s suffix keep their NUL bytes and
  // whatever follows them.
  std::string bytes;
  std::vector<std::string> items;  // every item the bytes hold, in order
};

// Reads every expected item, then checks that the next read meets the end.
TEST(ConfigReader, ItemRules) {
  // Two cases that are easy to misjudge. "ab\n\r\rcd": the LF is dropped, the first CR is
  // swallowed because it follows an LF, and the second CR ends the item, giving "ab" and "cd".
  // "\t\"a,b\"": the tab makes the item unquoted, so the comma splits it; the first part loses its
  // opening quote and becomes "a", while the second keeps its closing one and becomes b".
  const ItemCase cases[] = {
      {"line end", "COM1\r\n", {"COM1"}},
      {"surrounding spaces", "  COM1  \r\n", {"COM1"}},
      {"empty lines", "\r\n\r\n", {"", ""}},
      {"comma separates", "a,b\r\nc", {"a", "b", "c"}},
      {"comma-led options", ",CS0,DS0\r\n", {"", "CS0", "DS0"}},
      {"spaces before a comma", "  ,x", {"", "x"}},
      {"quoted then a word", "\"COM1\" word\r\n", {"COM1", "word"}},
      {"quoted then spaces and comma", "\"COM1\"  ,x", {"COM1", "x"}},
      {"quoted keeps everything", "\"a,b\r\nc\"\r\nnext", {"a,b\r\nc", "next"}},
      {"quoted keeps spaces", "\" keep  \"\r\n", {" keep  "}},
      {"quoted empty", "\"\"\r\n", {""}},
      {"end inside quotes", "\"open", {"open"}},
      {"tab after quote begins next item", "\" a \"\t,x", {" a ", "", "x"}},
      {"quotes inside unquoted", "a \"b\" c,d", {"a \"b\" c", "d"}},
      {"lf only", "a\nb\nc", {"abc"}},
      {"cr after lf run", "ab\n\n\rcd\r\n", {"abcd"}},
      {"second cr ends", "ab\n\r\rcd", {"ab", "cd"}},
      {"lf cr lf between items", "x\r\n\n\r\ny", {"x", "y"}},
      {"nul dropped", "CO\0M1\r\n\0"s, {"COM1"}},
      {"nul inside quotes", "\"CO\0M1\"\0,x"s, {"COM1", "x"}},
      {"ctrl-z ends the file",
       "COM1\r\n\x1a"
       "4800\r\n",
       {"COM1"}},
      {"ctrl-z inside quotes",
       "\"CO\x1a"
       "M1\"",
       {"CO"}},
      {"only ctrl-z", "\x1a", {}},
      {"only spaces", "   ", {}},
      {"nothing", "", {}},
      {"trailing tab stays", "\t 5 \t \r\n", {"5 \t"}},
      {"tab then quote", "\t\"a b\" c\r\n", {"a b"}},
      {"tab then quote unclosed", "\t \"a b  \r\n", {"a b"}},
      {"tab then quote with comma", "\t\"a,b\"\r\n", {"a", "b\""}},
      // An item keeps its first 64 KiB; the rest of it is dropped, and the
      // next item is read as usual.
      {"long item", std::string(100000, 'x') + "\r\nnext\r\n", {std::string(65536, 'x'), "next"}},
      {"long quoted item",
       "\"" + std::string(100000, 'q') + "\",after\r\n",
       {std::string(65536, 'q'), "after"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The bytes whole, and a file that hands them out one at a time: the
    // rules hold across every boundary between reads.
    ConfigReader whole(c.bytes);
    ConfigReader trickled(std::make_unique<TrickleFile>(c.bytes));
    for (ConfigReader* reader : {&whole, &trickled}) {
      // With no expected items this loop does nothing, so the read below is the first one and must
      // already fail: blanks alone or a leading Ctrl+Z hold no item, unlike an empty line, which
      // holds an empty one.
      for (const auto& expected : c.items) EXPECT_EQ(reader->readItem(), expected);
      try {
        reader->readItem();
        ADD_FAILURE() << "read past the last item";
      } catch (const OperationError& e) {
        EXPECT_EQ(e.message(), "Input past end of file");
      }
    }
  }
}

// A configuration as the program's users write it: each value on its own line
// followed by a describing line.
std::vector<std::string> standardLines() {
  // Line n is item n only because no line here holds a comma or starts with a quote. The two empty
  // strings count as items 3 and 7; taking one out would shift the rest.
  return {"FIXLOG configuration",
          "Reserved",
          "",
          "Reserved",
          "COM1",
          "Serial port COM1 or COM2",
          "",
          "Extra channel options",
          "4800",
          "Line speed",
          "0",
          "Interval mode",
          "15",
          "Minutes between data files",
          "Y",
          "Recover after device errors",
          "Y",
          "Sound",
          "0",
          "NMEA mode",
          "-8",
          "Hours to local time"};
}

// The line end also follows the last line. Passing "\n" gives a file without a single CR.
std::string crlfFile(const std::vector<std::string>& lines, const char* lineEnd = "\r\n") {
  std::string bytes;
  for (const auto& line : lines) bytes += line + lineEnd;
  return bytes;
}

RecorderConfig load(const std::string& bytes) {
  ConfigReader reader(bytes);
  RecorderConfig config;
  // The reserved items must be read first: readSettingItems takes whatever comes next as item 5.
  readReservedItems(reader);
  readSettingItems(reader, config);
  // checkSettings is not called here, so tests can look at values it would refuse, such as a speed
  // of 0.
  return config;
}

std::vector<std::string> withLine(int lineNumber, const std::string& text) {
  auto lines = standardLines();
  // The line number counts from 1 and is not checked, so it must be 1 to 22.
  lines[lineNumber - 1] = text;
  return lines;
}

TEST(ConfigFile, StandardFileFillsEveryField) {
  RecorderConfig config = load(crlfFile(standardLines()));
  EXPECT_EQ(config.serialPort, "COM1");
  EXPECT_EQ(config.serialExtraOptions, "");
  EXPECT_EQ(config.serialSpeed, 4800);
  EXPECT_EQ(config.intervalMode, 0);
  EXPECT_EQ(config.rotationMinutes, 15);
  EXPECT_EQ(config.autoRecover, "Y");
  EXPECT_EQ(config.soundOn, "Y");
  EXPECT_EQ(config.nmeaMode, "0");
  EXPECT_EQ(config.hourOffset, "-8");
  // The blank after the colon comes from numberText, since the reader joins port, ":" and number
  // with nothing between them.
  EXPECT_EQ(config.serialOpenSpec, "COM1: 4800,N,8,1,ASC");
  EXPECT_EQ(config.serialOpenText(), "COM1: 4800,N,8,1,ASC");
}

TEST(ConfigFile, QuotedOptionsAreAppendedToTheOpenText) {
  // The quotes keep the commas inside one item. The leading comma belongs to the value, because
  // the options are appended directly after "ASC".
  RecorderConfig config = load(crlfFile(withLine(7, "\",CS0,DS0\"")));
  EXPECT_EQ(config.serialExtraOptions, ",CS0,DS0");
  EXPECT_EQ(config.serialOpenText(), "COM1: 4800,N,8,1,ASC,CS0,DS0");
}

TEST(ConfigFile, SpeedForms) {
  const struct {
    const char* item;
    float speed;
    const char* openSpec;
  } cases[] = {
      {"4800 baud", 4800, "COM1: 4800,N,8,1,ASC"},
      {"04800", 4800, "COM1: 4800,N,8,1,ASC"},
      {"", 0, "COM1: 0,N,8,1,ASC"},
      {"115200", 115200, "COM1: 115200,N,8,1,ASC"},
      {"230400", 230400, "COM1: 230400,N,8,1,ASC"},
      {"9 600", 9600, "COM1: 9600,N,8,1,ASC"},
  };
  for (const auto& c : cases) {
    RecorderConfig config = load(crlfFile(withLine(9, c.item)));
    EXPECT_EQ(config.serialSpeed, c.speed) << c.item;
    EXPECT_EQ(config.serialOpenSpec, c.openSpec) << c.item;
  }
}

TEST(ConfigFile, UnquotedCommaLedOptionsShiftTheSpeed) {
  RecorderConfig config = load(crlfFile(withLine(7, ",CS0,DS0")));
  EXPECT_EQ(config.serialExtraOptions, "");
  // CS0 is passed over as item 8 and DS0 is read as the speed.
  EXPECT_EQ(config.serialSpeed, 0);
  EXPECT_EQ(config.serialOpenSpec, "COM1: 0,N,8,1,ASC");
}

TEST(ConfigFile, CommaInADescribingLineReadsEveryLaterValueOneItemLate) {
  auto lines = withLine(6, "Serial port, COM1 or COM2");
  lines.push_back("never read, \"and may hold anything");
  ConfigReader reader(crlfFile(lines));
  RecorderConfig config;
  readReservedItems(reader);
  readSettingItems(reader, config);
  EXPECT_EQ(config.serialPort, "COM1");
  EXPECT_EQ(config.serialExtraOptions, "COM1 or COM2");
  EXPECT_EQ(config.serialSpeed, 0);   // "Extra channel options"
  EXPECT_EQ(config.intervalMode, 0);  // "Line speed"
  EXPECT_EQ(config.rotationMinutes, 0);
  EXPECT_EQ(config.autoRecover, "Minutes between data files");
  EXPECT_EQ(config.nmeaMode, "Sound");
  EXPECT_EQ(config.hourOffset, "NMEA mode");
  // Line 21 gave item 22, so the reader stands at line 22.
  EXPECT_EQ(reader.readItem(), "Hours to local time");
}

TEST(ConfigFile, ValuesAreComparedAsWritten) {
  auto lines = standardLines();
  // Index 14 is item 15. Case and a plus sign survive the reading; only the blanks around a value
  // go.
  lines[14] = "y";
  lines[16] = "Yes";
  lines[18] = " 0 ";
  lines[20] = "  +2  ";
  RecorderConfig config = load(crlfFile(lines));
  EXPECT_EQ(config.autoRecover, "y");
  EXPECT_EQ(config.soundOn, "Yes");
  EXPECT_EQ(config.nmeaMode, "0");
  EXPECT_EQ(config.hourOffset, "+2");
}

TEST(ConfigFile, QuotedPortFollowedByAWord) {
  // The word becomes item 6, so the real describing line 6 is read as item 7.
  RecorderConfig config = load(crlfFile(withLine(5, "\"COM1\" serial")));
  EXPECT_EQ(config.serialPort, "COM1");
  EXPECT_EQ(config.serialExtraOptions, "Serial port COM1 or COM2");
}

TEST(ConfigFile, FilesThatRunOutOfItems) {
  auto shortLines = standardLines();
  shortLines.pop_back();
  auto cutByCtrlZ = standardLines();
  // Item 13 still comes back as "15", ended by the mark; it is item 14 that finds no more text.
  cutByCtrlZ[12] += "\x1a";
  const struct {
    const char* name;
    std::string bytes;
    bool endsWithinReserved;
  } cases[] = {
      {"21 lines", crlfFile(shortLines), false},
      {"lf line ends", crlfFile(standardLines(), "\n"), true},
      {"ctrl-z in line 13", crlfFile(cutByCtrlZ), false},
      {"empty file", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ConfigReader reader(c.bytes);
    RecorderConfig config;
    try {
      readReservedItems(reader);
      // Reached only once four items were read. With bare LF line ends the whole file is one item,
      // so item 2 must already have failed.
      EXPECT_FALSE(c.endsWithinReserved);
      readSettingItems(reader, config);
      ADD_FAILURE() << "all 22 items were read";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Input past end of file");
    }
  }
}

TEST(ConfigFile, NumberBeyondDoubleRangeFails) {
  // These are the three items turned into numbers while the file is read.
  for (int line : {9, 11, 13}) {
    try {
      load(crlfFile(withLine(line, "1E400")));
      ADD_FAILURE() << "line " << line << " was accepted";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Overflow");
    }
  }
  // The hour offset stays text until it is used; the start's check refuses it.
  const RecorderConfig beyond = load(crlfFile(withLine(21, "1E400")));
  EXPECT_EQ(beyond.hourOffset, "1E400");
  EXPECT_THROW(checkSettings(beyond), OperationError);
}

// Settings the program could only fail with later are refused before anything
// is asked: the message names the item, its value as written and what is allowed.
TEST(ConfigFile, CheckedSettings) {
  // Limits are included: 10080 is 7 * 24 * 60 minutes, and -24 and 24 hours both pass. 5.75 hours
  // is 345 whole minutes, and "PST" counts as 0.
  const struct {
    int line;
    const char* value;
  } accepted[] = {
      {5, "COM2"},     {5, "com1"}, {9, "4800 baud"}, {9, "230400"},   {9, "75"},     {7, ""},
      {7, "\",DS0\""}, {13, "0"},   {13, "60"},       {13, "120"},     {13, "1.5"},   {13, "10080"},
      {21, "-8"},      {21, "5.5"}, {21, "-3.5"},     {21, "5.75"},    {21, "12.75"}, {21, "-24"},
      {21, "24"},      {21, ""},    {21, "PST"},      {21, "-9.5 NT"},
  };
  for (const auto& c : accepted) {
    EXPECT_NO_THROW(checkSettings(load(crlfFile(withLine(c.line, c.value)))))
        << "line " << c.line << " " << c.value;
  }
  // Spells out the speed list as checkSettings builds it from kSerialSpeeds, so a change to that
  // table must be repeated here.
  const std::string speeds =
      "75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, 115200 or 230400";
  // Each case spoils one line only, because checkSettings stops at the first setting it refuses.
  // "4800.5" is found in the speed table once cut to 4800, and fails on the comparison with the
  // uncut value; "5.01" is 300.6 minutes, not a whole number.
  const struct {
    int line;
    const char* value;
    std::string message;
  } refused[] = {
      {5, "COM3", "item 5, the serial port, is \"COM3\": it must be COM1 or COM2"},
      {5, "/dev/ttyUSB0", "item 5, the serial port, is \"/dev/ttyUSB0\": it must be COM1 or COM2"},
      {9, "9601", "item 9, the speed, is \"9601\": it must be " + speeds + " bits per second"},
      {9, "", "item 9, the speed, is \"\": it must be " + speeds + " bits per second"},
      {9, "4800.5", "item 9, the speed, is \"4800.5\": it must be " + speeds + " bits per second"},
      {7, "\",XX\"",
       "item 7, the extra serial options, is \",XX\": the open text \"COM1: 4800,N,8,1,ASC,XX\" "
       "cannot be used (FIXLOG.TXT lists the options)"},
      {13, "-1",
       "item 13, the minutes between data files, is \"-1\": it must be 0 (never) to "
       "10080 (a week)"},
      {13, "10081",
       "item 13, the minutes between data files, is \"10081\": it must be 0 (never) "
       "to 10080 (a week)"},
      {21, "30",
       "item 21, the hours added to UTC, is \"30\": it must be -24 to 24 hours in whole "
       "minutes (-8, 5.5 for 5:30, 5.75 for 5:45)"},
      {21, "5.01",
       "item 21, the hours added to UTC, is \"5.01\": it must be -24 to 24 hours in "
       "whole minutes (-8, 5.5 for 5:30, 5.75 for 5:45)"},
  };
  for (const auto& c : refused) {
    try {
      checkSettings(load(crlfFile(withLine(c.line, c.value))));
      ADD_FAILURE() << "line " << c.line << " " << c.value << " was accepted";
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Illegal function call") << c.value;
      // The shared start of the detail is added here, so the table holds the text from "item" on.
      EXPECT_EQ(e.detail(), "FIXLOG.CFG " + c.message);
    }
  }
}

}  // namespace
}  // namespace fixlog
