#include "config/device_file.h"

#include <gtest/gtest.h>

#include <string>

namespace fixlog {
namespace {

// The text is refused with exactly this message.
void expectRefused(const char* text, const char* message) {
  // An exception of another type leaves this function and fails the test. EXPECT_STREQ compares
  // the characters, not the two pointers.
  try {
    parseDeviceFile(text);
    ADD_FAILURE() << "accepted: " << text;
  } catch (const DeviceFileError& e) {
    EXPECT_STREQ(e.what(), message) << text;
  }
}

TEST(DeviceFile, EmptyTextKeepsTheDefaults) {
  // The parser's loop never runs for an empty text, so these are the initial values in
  // DeviceSettings.
  DeviceSettings settings = parseDeviceFile("");
  EXPECT_EQ(settings.com1, "/dev/ttyS0");
  EXPECT_EQ(settings.com2, "/dev/ttyS1");
  EXPECT_EQ(settings.clock, ClockMode::program);
  EXPECT_EQ(settings.sound, SoundMode::automatic);
}

TEST(DeviceFile, ReadsEveryKey) {
  // One text mixes the forms allowed: both line endings, blanks and tabs around keys and values, a
  // blank inside a path, an indented comment, and a last line with no newline.
  DeviceSettings settings = parseDeviceFile(
      "# devices of the survey laptop\r\n"
      "\r\n"
      "  com1 =  /dev/ttyUSB0  \r\n"
      "Com2=/tmp/fixlog pty\r\n"
      "   # indented comment\n"
      "\t\n"
      "CLOCK = System\n"
      "sound\t=\tOFF");
  EXPECT_EQ(settings.com1, "/dev/ttyUSB0");
  EXPECT_EQ(settings.com2, "/tmp/fixlog pty");
  EXPECT_EQ(settings.clock, ClockMode::system);
  EXPECT_EQ(settings.sound, SoundMode::off);
}

TEST(DeviceFile, ValueNames) {
  // Each row sets one key but both fields are checked, so a value that landed in the wrong setting
  // would show.
  const struct {
    const char* line;
    ClockMode clock;
    SoundMode sound;
  } cases[] = {
      {"CLOCK = program", ClockMode::program, SoundMode::automatic},
      {"CLOCK = system", ClockMode::system, SoundMode::automatic},
      {"SOUND = auto", ClockMode::program, SoundMode::automatic},
      {"SOUND = speaker", ClockMode::program, SoundMode::speaker},
      {"SOUND = Audio", ClockMode::program, SoundMode::audio},
      {"SOUND = off", ClockMode::program, SoundMode::off},
  };
  for (const auto& c : cases) {
    DeviceSettings settings = parseDeviceFile(c.line);
    EXPECT_EQ(settings.clock, c.clock) << c.line;
    EXPECT_EQ(settings.sound, c.sound) << c.line;
  }
}

TEST(DeviceFile, PathsAreTakenAsWritten) {
  // Everything after the first "=" is the path, "=" and a "#" inside a word
  // included.
  DeviceSettings settings = parseDeviceFile("COM1 = /dev/serial/by-id/a=b#1\n");
  EXPECT_EQ(settings.com1, "/dev/serial/by-id/a=b#1");
}

TEST(DeviceFile, AHashAfterABlankStartsAComment) {
  const struct {
    const char* text;
    const char* com1;
    ClockMode clock;
  } cases[] = {
      {"COM1 = /dev/ttyUSB0 # my puck\n", "/dev/ttyUSB0", ClockMode::program},
      {"COM1 = /dev/ttyUSB0\t#tab before it\r\n", "/dev/ttyUSB0", ClockMode::program},
      {"CLOCK = system         # program (default) or system\n", "/dev/ttyS0", ClockMode::system},
      {"COM1 = /dev/gps#2 # the second one\n", "/dev/gps#2", ClockMode::program},
      {"COM1 = tcp://mux:10110 # the boat # its multiplexer\n", "tcp://mux:10110",
       ClockMode::program},
      {"# COM1 = /dev/ttyUSB9\n  #CLOCK = system\n", "/dev/ttyS0", ClockMode::program},
  };
  for (const auto& c : cases) {
    const DeviceSettings settings = parseDeviceFile(c.text);
    EXPECT_EQ(settings.com1, c.com1) << c.text;
    EXPECT_EQ(settings.clock, c.clock) << c.text;
  }
  // A comment leaves nothing of the value: it is still refused as empty.
  expectRefused("COM1 = # none yet\n", "FIXLOG.DEV line 1: empty device path for COM1");
  expectRefused("COM1 #= /dev/ttyUSB0\n",
                "FIXLOG.DEV line 1: expected KEY = VALUE, found \"COM1\"");
}

// An unknown key's message lists every key the file takes.
#define KNOWN_KEYS                                                                              \
  " (known: COM1, COM2, CLOCK, SOUND, POSITION, TIME, POSITIONS, STAMP, LOG, QUALITY, MINFIX, " \
  "MAXHDOP, AVERAGE, CORRECTIONS, INTERVAL, FILE, DECIMAL, HEADER)"

TEST(DeviceFile, RefusedLinesNameTheLineAndTheFault) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"# ports\nCOM1 = /dev/ttyUSB0\nCOM3 = /dev/ttyUSB1\n",
       "FIXLOG.DEV line 3: unknown key \"COM3\"" KNOWN_KEYS},
      {"COM1 /dev/ttyUSB0\r\n",
       "FIXLOG.DEV line 1: expected KEY = VALUE, found \"COM1 /dev/ttyUSB0\""},
      {"\r\n\r\nCOM2 =   \r\n", "FIXLOG.DEV line 3: empty device path for COM2"},
      {"com1=", "FIXLOG.DEV line 1: empty device path for COM1"},
      {"\nCLOCK = fast\n",
       "FIXLOG.DEV line 2: unknown CLOCK value \"fast\" (program, system or chrony:PATH)"},
      {"SOUND = loud",
       "FIXLOG.DEV line 1: unknown SOUND value \"loud\" (auto, speaker, audio or off)"},
      {"SOUND =", "FIXLOG.DEV line 1: unknown SOUND value \"\" (auto, speaker, audio or off)"},
      {"= /dev/ttyUSB0", "FIXLOG.DEV line 1: unknown key \"\"" KNOWN_KEYS},
      // What the file holds never reaches the terminal as control bytes.
      {"\x1b[2J\x1b]0;title\x07 = 1",
       "FIXLOG.DEV line 1: unknown key \"\\x1b[2J\\x1b]0;title\\x07\"" KNOWN_KEYS},
      {"CLOCK = \xf8"
       "C\\",
       "FIXLOG.DEV line 1: unknown CLOCK value \"\\xf8C\\x5c\" (program, system or chrony:PATH)"},
      // A second line for a key never overrides the first, whatever its case
      // or value.
      {"COM1 = /dev/ttyUSB0\nCLOCK = program\n\n# later\nclock = System\n",
       "FIXLOG.DEV line 5: CLOCK given twice, first on line 2"},
      {"LOG = off\r\nLOG = off\r\n", "FIXLOG.DEV line 2: LOG given twice, first on line 1"},
      {"COM2 = /dev/a\nCOM1 = /dev/b\nCom2 = tcp://h:1\n",
       "FIXLOG.DEV line 3: COM2 given twice, first on line 1"},
  };
  for (const auto& c : cases) expectRefused(c.text, c.message);
}

TEST(DeviceFile, ChronyTakesTheAbsolutePathOfItsSocket) {
  DeviceSettings settings = parseDeviceFile("CLOCK = Chrony: /run/chrony.fixlog.sock\n");
  EXPECT_EQ(settings.clock, ClockMode::chrony);
  EXPECT_EQ(settings.chronySocket, "/run/chrony.fixlog.sock");
  const std::string tooLong = "CLOCK = chrony:/" + std::string(107, 'a');
  for (const std::string& text :
       {std::string("CLOCK = chrony:"), std::string("CLOCK = chrony:gps.sock"), tooLong}) {
    SCOPED_TRACE(text);
    try {
      parseDeviceFile(text);
      ADD_FAILURE() << "accepted";
    } catch (const DeviceFileError& e) {
      EXPECT_NE(std::string(e.what()).find("(chrony: and the absolute path of chronyd's SOCK"),
                std::string::npos)
          << e.what();
    }
  }
}

TEST(DeviceFile, CorrectionsNameACasterAndNoMessageShowsThePassword) {
  EXPECT_FALSE(parseDeviceFile("").corrections);
  EXPECT_FALSE(parseDeviceFile("CORRECTIONS = off").corrections);
  const DeviceSettings settings =
      parseDeviceFile("CORRECTIONS = ntrip://alice:s3cret@caster.example.net/VRS3\n");
  ASSERT_TRUE(settings.corrections);
  EXPECT_EQ(settings.corrections->password, "s3cret");
  EXPECT_EQ(settings.corrections->mount, "VRS3");
  expectRefused("CORRECTIONS = ntrip://alice:s3cret@caster.example.net\n",
                "FIXLOG.DEV line 1: bad CORRECTIONS value \"ntrip://...@caster.example.net\": no "
                "/MOUNT after the host (off, or ntrip://[user:password@]host[:port]/MOUNT)");
  expectRefused("CORRECTIONS = ntrip://alice:s3c@ret@caster example.net/M\n",
                "FIXLOG.DEV line 1: bad CORRECTIONS value \"ntrip://...@caster example.net/M\": "
                "\"caster example.net:2101\" is not HOST:PORT (character \" \" in the host) (off, "
                "or ntrip://[user:password@]host[:port]/MOUNT)");
  // A line that lost its "=" is quoted without what may be the password.
  expectRefused("CORRECTIONS ntrip://alice:s3cret@caster.example.net/VRS3\n",
                "FIXLOG.DEV line 1: expected KEY = VALUE, found \"CORRECTIONS "
                "ntrip://...@caster.example.net/VRS3\"");
}

TEST(DeviceFile, TimeSentence) {
  EXPECT_EQ(parseDeviceFile("").time, TimeSentence::automatic);
  EXPECT_EQ(parseDeviceFile("TIME = auto").time, TimeSentence::automatic);
  EXPECT_EQ(parseDeviceFile("TIME = ZDA").time, TimeSentence::zda);
  EXPECT_EQ(parseDeviceFile("time = rmc\r\n").time, TimeSentence::rmc);
  try {
    parseDeviceFile("TIME = GGA");
    ADD_FAILURE() << "accepted GGA";
  } catch (const DeviceFileError& e) {
    EXPECT_STREQ(e.what(), "FIXLOG.DEV line 1: unknown TIME value \"GGA\" (auto, ZDA or RMC)");
  }
}

TEST(DeviceFile, PositionsAndStamp) {
  struct Case {
    const char* text;
    PositionSentences positions;
    RecordStamp stamp;
  };
  // The last two rows each move one setting away from its default and check that the other stays.
  const Case cases[] = {
      {"", PositionSentences::fixes, RecordStamp::position},
      {"POSITIONS = fixes\nSTAMP = position", PositionSentences::fixes, RecordStamp::position},
      {"positions = ALL\r\n", PositionSentences::all, RecordStamp::position},
      {"Stamp = Sentence", PositionSentences::fixes, RecordStamp::sentence},
  };
  for (const Case& c : cases) {
    const DeviceSettings settings = parseDeviceFile(c.text);
    EXPECT_EQ(settings.positions, c.positions) << c.text;
    EXPECT_EQ(settings.stamp, c.stamp) << c.text;
  }
  const struct {
    const char* text;
    const char* message;
  } refused[] = {
      {"POSITIONS = valid", "FIXLOG.DEV line 1: unknown POSITIONS value \"valid\" (fixes or all)"},
      {"\nSTAMP =", "FIXLOG.DEV line 2: unknown STAMP value \"\" (position or sentence)"},
      {"STAMP = gll", "FIXLOG.DEV line 1: unknown STAMP value \"gll\" (position or sentence)"},
  };
  for (const auto& c : refused) expectRefused(c.text, c.message);
}

TEST(DeviceFile, EventLogPath) {
  EXPECT_EQ(parseDeviceFile("").log, "FIXLOG.LOG");
  EXPECT_EQ(parseDeviceFile("LOG = /var/log/fixlog/survey.log\n").log,
            "/var/log/fixlog/survey.log");
  EXPECT_EQ(parseDeviceFile("log = Off").log, "");
  try {
    parseDeviceFile("\nLOG =\n");
    ADD_FAILURE() << "accepted an empty LOG";
  } catch (const DeviceFileError& e) {
    EXPECT_STREQ(e.what(), "FIXLOG.DEV line 2: empty LOG value (a path, or off)");
  }
}

// A long line is quoted by its first 80 bytes only.
TEST(DeviceFile, ALongLineIsCutInItsMessage) {
  // With no newline and no equals sign, the million bytes are one malformed line.
  std::string line(1'000'000, 'x');
  try {
    parseDeviceFile(line);
    ADD_FAILURE() << "accepted";
  } catch (const DeviceFileError& e) {
    // Plain letters are not widened by escaping, so exactly 80 are left, with the dots outside the
    // quotes.
    EXPECT_EQ(std::string(e.what()),
              "FIXLOG.DEV line 1: expected KEY = VALUE, found \"" + std::string(80, 'x') + "\"...");
  }
}

// What the URL check found wrong quotes the file's bytes too: escaped, never raw.
TEST(DeviceFile, ABadUrlSchemeIsEscapedInItsMessage) {
  try {
    parseDeviceFile("COM1 = \x1b[2J" + std::string(200, 'x') + "://host:1\n");
    ADD_FAILURE() << "accepted";
  } catch (const DeviceFileError& e) {
    const std::string message = e.what();
    EXPECT_EQ(message.find('\x1b'), std::string::npos) << message;
    // This text comes from the exception of parseNetworkSource, not from the quoted value, so it
    // shows that the second part of the message is escaped as well.
    EXPECT_NE(message.find("unknown scheme \"\\x1b[2J"), std::string::npos) << message;
    // The longest message possible here has 205 characters: 19 of prefix, 13 naming the key, 88
    // for the quoted value (80 bytes, one of them widened to 4, two quotes and the dots), 2 for
    // the separator and at most 83 for the reason.
    EXPECT_LT(message.size(), 300u) << message;
  }
}

TEST(DeviceFile, NetworkPortsAreCheckedAndKeptAsWritten) {
  // A gpsd URL may leave out the port, while a tcp one may not, as the second half shows.
  DeviceSettings settings =
      parseDeviceFile("COM1 = tcp://192.168.4.1:10110\nCOM2 = gpsd://localhost\n");
  EXPECT_EQ(settings.com1, "tcp://192.168.4.1:10110");
  EXPECT_EQ(settings.com2, "gpsd://localhost");
  try {
    parseDeviceFile("# the boat's multiplexer\nCOM1 = tcp://mux\n");
    ADD_FAILURE() << "a tcp URL without a port was accepted";
  } catch (const DeviceFileError& e) {
    EXPECT_STREQ(e.what(),
                 "FIXLOG.DEV line 2: bad COM1 URL \"tcp://mux\": no port: tcp://HOST:PORT");
    EXPECT_EQ(e.line(), 2);
  }
}

TEST(DeviceFile, QualityKeys) {
  const DeviceSettings defaults = parseDeviceFile("");
  EXPECT_TRUE(defaults.quality);
  EXPECT_EQ(defaults.minFix, FixLevel::any);
  // Zero means no limit and comes only from leaving the key out, since the parser refuses MAXHDOP
  // = 0.
  EXPECT_EQ(defaults.maxHdop, 0);
  EXPECT_EQ(defaults.average, 0);

  const DeviceSettings set =
      parseDeviceFile("QUALITY = Off\nMINFIX = float\nMAXHDOP = 2.5\nAVERAGE = 10\n");
  EXPECT_FALSE(set.quality);
  EXPECT_EQ(set.minFix, FixLevel::rtkFloat);
  // 2.5 is exact in binary, so comparing the doubles for equality holds.
  EXPECT_EQ(set.maxHdop, 2.5);
  EXPECT_EQ(set.average, 10);

  const struct {
    const char* line;
    FixLevel level;
  } levels[] = {{"MINFIX = gps", FixLevel::gps},
                {"minfix = DGPS", FixLevel::dgps},
                {"MINFIX = fixed", FixLevel::rtkFixed}};
  for (const auto& c : levels) EXPECT_EQ(parseDeviceFile(c.line).minFix, c.level) << c.line;
  // Off gives the same 0 as the default, so this shows that the word is accepted, not that it
  // changes the setting.
  EXPECT_EQ(parseDeviceFile("AVERAGE = off").average, 0);
  EXPECT_EQ(parseDeviceFile("QUALITY = on").quality, true);
}

TEST(DeviceFile, BadQualityValuesAreRefused) {
  // The numbers fail for different reasons: -1 has a character other than digits and dots, 0 is
  // outside the range, 1.2.3 has two dots, AVERAGE 1 is below 2, 10000 has five digits and ten has
  // none.
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"QUALITY = yes", "FIXLOG.DEV line 1: unknown QUALITY value \"yes\" (on or off)"},
      {"MINFIX = rtk",
       "FIXLOG.DEV line 1: unknown MINFIX value \"rtk\" (gps, dgps, float or fixed)"},
      {"\nMAXHDOP = -1",
       "FIXLOG.DEV line 2: bad MAXHDOP value \"-1\" (a number above 0 and below 100, such as "
       "2.0)"},
      {"MAXHDOP = 0",
       "FIXLOG.DEV line 1: bad MAXHDOP value \"0\" (a number above 0 and below "
       "100, such as 2.0)"},
      {"MAXHDOP = 1.2.3",
       "FIXLOG.DEV line 1: bad MAXHDOP value \"1.2.3\" (a number above 0 and "
       "below 100, such as 2.0)"},
      {"AVERAGE = 1",
       "FIXLOG.DEV line 1: bad AVERAGE value \"1\" (a count of fixes from 2 to 9999, or off)"},
      {"AVERAGE = 10000",
       "FIXLOG.DEV line 1: bad AVERAGE value \"10000\" (a count of fixes "
       "from 2 to 9999, or off)"},
      {"AVERAGE = ten",
       "FIXLOG.DEV line 1: bad AVERAGE value \"ten\" (a count of fixes from 2 to 9999, or off)"},
  };
  for (const auto& c : cases) expectRefused(c.text, c.message);
}

// The start-up answers are kept as the operator would have typed them, in the
// PC character set; a question without one is asked.
TEST(DeviceFile, StartUpAnswers) {
  const PresetAnswers none = parseDeviceFile("").answers;
  EXPECT_FALSE(none.interval || none.file || none.decimal || none.header);

  const PresetAnswers given =
      parseDeviceFile("INTERVAL = 5\nFILE = harbour\nDECIMAL = n\nHEADER = \"Pier 4, day 2\"\n")
          .answers;
  EXPECT_TRUE(given.complete());
  EXPECT_EQ(given.interval, "5");
  EXPECT_EQ(given.file, "harbour");
  EXPECT_EQ(given.decimal, "n");
  EXPECT_EQ(given.header, "\"Pier 4, day 2\"");

  // auto is the empty answer, the automatic name; an empty header writes none.
  EXPECT_EQ(parseDeviceFile("FILE = Auto").answers.file, "");
  EXPECT_EQ(parseDeviceFile("HEADER =").answers.header, "");
  EXPECT_EQ(parseDeviceFile("INTERVAL = 0.5").answers.interval, "0.5");
  EXPECT_EQ(parseDeviceFile("HEADER = K\xc3\xbcste").answers.header, "K\x81ste");
  EXPECT_FALSE(parseDeviceFile("FILE = x").answers.complete());
}

TEST(DeviceFile, StartUpAnswersAreCheckedAsTheQuestionsCheckThem) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"INTERVAL = five",
       "FIXLOG.DEV line 1: bad INTERVAL value \"five\": not a number of seconds"},
      {"INTERVAL =", "FIXLOG.DEV line 1: bad INTERVAL value \"\": not a number of seconds"},
      {"INTERVAL = 5, 6",
       "FIXLOG.DEV line 1: bad INTERVAL value \"5, 6\": not a number of seconds"},
      {"INTERVAL = 1e300", "FIXLOG.DEV line 1: bad INTERVAL value \"1e300\": too large a number"},
      {"FILE = a,b", "FIXLOG.DEV line 1: bad FILE value \"a,b\": a comma outside double quotes"},
      {"FILE =",
       "FIXLOG.DEV line 1: bad FILE value \"\": empty (a name, or auto for the automatic name)"},
      {"DECIMAL = x", "FIXLOG.DEV line 1: bad DECIMAL value \"x\": not Y or N"},
      {"HEADER = Pier 4, day 2",
       "FIXLOG.DEV line 1: bad HEADER value \"Pier 4, day 2\": a comma outside double quotes "
       "(quote the whole header)"},
      {"HEADER = a\tb",
       "FIXLOG.DEV line 1: bad HEADER value \"a\\x09b\": a control character cannot be typed"},
      {"HEADER = \xff", "FIXLOG.DEV line 1: bad HEADER value \"\\xff\": not UTF-8 text"},
  };
  for (const auto& c : cases) expectRefused(c.text, c.message);
  const std::string tooLong = "HEADER = " + std::string(256, 'x');
  try {
    parseDeviceFile(tooLong);
    ADD_FAILURE() << "a 256-character header was accepted";
  } catch (const DeviceFileError& e) {
    EXPECT_TRUE(std::string(e.what()).ends_with(": longer than 255 characters")) << e.what();
  }
}

}  // namespace
}  // namespace fixlog
