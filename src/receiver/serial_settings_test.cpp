/*
 * Checks parseOpenText from both sides: the settings that accepted texts give and the
 * OperationError that refused ones raise. Tests of accepted texts compare fields of the returned
 * SerialSettings; tests of refusals go through failureOf for the message, or catch the exception
 * themselves to read its detail as well. Each call parses its own text, so the tests share no
 * state and can run in any order.
 */
#include "receiver/serial_settings.h"

#include <gtest/gtest.h>

#include "state/operation_error.h"

namespace fixlog {
namespace {

// Gives the refusal's message, or an empty text when parseOpenText accepts, so a text wrongly
// accepted fails the comparison with "Bad file name". An exception of another type passes through
// to gtest.
std::string failureOf(std::string_view text) {
  try {
    parseOpenText(text);
  } catch (const OperationError& e) {
    return e.message();
  }
  return "";
}

TEST(SerialSettings, TheRecordersOwnTextWithoutOptions) {
  SerialSettings s = parseOpenText("COM1: 4800,N,8,1,ASC");
  EXPECT_EQ(s.port, 1);
  EXPECT_EQ(s.speed, 4800);
  EXPECT_EQ(s.parity, Parity::none);
  EXPECT_EQ(s.dataBits, 8);
  EXPECT_EQ(s.stopBits, 1);
  EXPECT_TRUE(s.asciiMode);
  EXPECT_FALSE(s.rtsOff);
  EXPECT_EQ(s.ctsTimeout, 1000);
  EXPECT_EQ(s.dsrTimeout, 1000);
  EXPECT_EQ(s.cdTimeout, 0);
  EXPECT_EQ(s.openTimeout, 10000);
  EXPECT_EQ(s.receiveBufferSize, 512);
  EXPECT_EQ(s.transmitBufferSize, 512);
  EXPECT_FALSE(s.lfAfterCr);
  EXPECT_FALSE(s.parityCheck);
}

TEST(SerialSettings, DefaultsForFieldsLeftOut) {
  SerialSettings s = parseOpenText("COM2:");
  EXPECT_EQ(s.port, 2);
  EXPECT_EQ(s.speed, 300);
  EXPECT_EQ(s.parity, Parity::even);
  EXPECT_EQ(s.dataBits, 7);
  EXPECT_EQ(s.stopBits, 1);
  EXPECT_FALSE(s.asciiMode);

  // Empty fields count as left out. The default for stop bits follows the speed: 75 and 110 give
  // 2, 150 already gives 1, and a written 1 wins even at 110.
  SerialSettings slow = parseOpenText("COM1:110,,,");
  EXPECT_EQ(slow.stopBits, 2);
  EXPECT_EQ(slow.parity, Parity::even);
  EXPECT_EQ(parseOpenText("COM1:75").stopBits, 2);
  EXPECT_EQ(parseOpenText("COM1:150").stopBits, 1);
  EXPECT_EQ(parseOpenText("COM1:110,,,1").stopBits, 1);
}

TEST(SerialSettings, EitherCaseAndBlanksAnywhereAfterTheColon) {
  // Blanks drop out even inside a number or a word: "4 8 00" reads as 4800 and "c s 0" as CS0.
  SerialSettings s = parseOpenText("com1: 4 8 00 ,\tn , 8,1 , a sc , c s 0");
  EXPECT_EQ(s.port, 1);
  EXPECT_EQ(s.speed, 4800);
  EXPECT_EQ(s.parity, Parity::none);
  EXPECT_TRUE(s.asciiMode);
  EXPECT_EQ(s.ctsTimeout, 0);
  EXPECT_EQ(parseOpenText("cOm2:9600,m,7,2").parity, Parity::mark);
}

TEST(SerialSettings, EverySpeedOfTheTable) {
  // The speeds are written out instead of looping over kSerialSpeeds, so one dropped from that
  // table fails here; one added there needs adding here too.
  for (long speed : {75, 110, 150, 300, 600, 1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600,
                     115200, 230400}) {
    EXPECT_EQ(parseOpenText("COM1:" + std::to_string(speed) + ",N,8,1").speed, speed);
  }
}

TEST(SerialSettings, ParityLetters) {
  // The data bits left out stay at 7, which parity may go with; eight bits would be refused for O,
  // E and S.
  EXPECT_EQ(parseOpenText("COM1:,O").parity, Parity::odd);
  EXPECT_EQ(parseOpenText("COM1:,E").parity, Parity::even);
  EXPECT_EQ(parseOpenText("COM1:,S,5").parity, Parity::space);
  EXPECT_EQ(parseOpenText("COM1:,N").parity, Parity::none);
}

TEST(SerialSettings, Options) {
  struct Case {
    const char* extra;
    long cts, dsr, cd, open;
  };
  // Without a number after OP, the open timeout is ten times the larger of the CD and DS timeouts,
  // at most 65535: CD2000 against the default DS of 1000 gives 20000. CS has no part in it.
  const Case cases[] = {
      {",CS0,DS0", 0, 0, 0, 0},
      {",DS0", 1000, 0, 0, 0},
      {",CD2000", 1000, 1000, 2000, 20000},
      {",CD9000", 1000, 1000, 9000, 65535},  // ten times capped
      {",OP", 1000, 1000, 0, 10000},         // OP alone
      {",OP0", 1000, 1000, 0, 0},
      {",OP250,DS5000", 1000, 5000, 0, 250},  // a given OP wins over the rule
      {",CS", 0, 1000, 0, 10000},             // no number gives 0
      {",RS", 0, 1000, 0, 10000},             // RS drops the CTS wait...
      {",CS500,RS", 500, 1000, 0, 10000},     // ...unless CS is given, either side
      {",RS,CS500", 500, 1000, 0, 10000},
      {",DS65535", 1000, 65535, 0, 65535},
      {",,CS0", 1000, 1000, 0, 10000},  // the empty field ends the text
      {", ,CS0,XX", 1000, 1000, 0, 10000},
      {",", 1000, 1000, 0, 10000},
  };
  for (const Case& c : cases) {
    // The checks below are shared by all rows, so the trace tells which options failed.
    SCOPED_TRACE(c.extra);
    SerialSettings s = parseOpenText(std::string("COM1: 4800,N,8,1,ASC") + c.extra);
    EXPECT_EQ(s.ctsTimeout, c.cts);
    EXPECT_EQ(s.dsrTimeout, c.dsr);
    EXPECT_EQ(s.cdTimeout, c.cd);
    EXPECT_EQ(s.openTimeout, c.open);
  }
}

TEST(SerialSettings, WordOptionsAndBuffers) {
  SerialSettings s = parseOpenText("COM1: 4800,N,8,1,ASC,RS,LF,PE,RB2048,TB100");
  EXPECT_TRUE(s.rtsOff);
  EXPECT_TRUE(s.lfAfterCr);
  EXPECT_TRUE(s.parityCheck);
  EXPECT_EQ(s.receiveBufferSize, 2048);
  EXPECT_EQ(s.transmitBufferSize, 100);

  // A buffer size of 0, written or from a missing number, keeps the default 512, whereas a timeout
  // takes the 0.
  SerialSettings kept = parseOpenText("COM1: 4800,N,8,1,ASC,RB0,TB");
  EXPECT_EQ(kept.receiveBufferSize, 512);
  EXPECT_EQ(kept.transmitBufferSize, 512);

  EXPECT_FALSE(parseOpenText("COM1: 4800,N,8,1,BIN").asciiMode);
  EXPECT_TRUE(parseOpenText("COM1:4800,N,8,1,asc").asciiMode);
}

TEST(SerialSettings, MalformedTextsAreBadFileNames) {
  // The speeds 460800 and 2304000 lie past the table's top of 230400; the second is that top with
  // one more digit, so matching only the leading digits would let it through.
  const char* texts[] = {
      "COM3: 4800,N,8,1,ASC",  // no such port
      "KYBD: 4800,N,8,1,ASC",  // devices that cannot carry a receiver
      "scrn:",
      "CONS:",
      "LPT1: 4800",
      "lpt2:",
      "LPT3:",
      "PIPE:",
      "SURVEY.DAT",  // a disk file
      "COM1 4800,N,8,1",
      "COM1",
      "",
      "COM1: 4800.0,N,8,1,ASC",  // speeds outside the table or not digits
      "COM1: 0,N,8,1,ASC",
      "COM1: 14400,N,8,1,ASC",
      "COM1: 460800,N,8,1,ASC",
      "COM1: 2304000,N,8,1,ASC",
      "COM1: 4800,N,8,1,ASC,RB65536",  // the speed's wider range is its own
      "COM1: 4801,N,8,1,ASC",
      "COM1: 4800,X,8,1,ASC",  // parity, data and stop bits
      "COM1: 4800,NO,8,1,ASC",
      "COM1: 4800,N,4,1,ASC",
      "COM1: 4800,N,9,1,ASC",
      "COM1: 4800,N,8,0,ASC",
      "COM1: 4800,N,8,3,ASC",
      "COM1: 4800,E,8,1,ASC",      // parity with eight bits
      "COM1: 4800,,8,1",           // the default parity E, too
      "COM1: 4800,N,8,1,ASC,BIN",  // a second mode word
      "COM1: 4800,N,8,1,ASC,ASC",
      "COM1: 4800,N,8,1,ASCII",  // word options end their field
      "COM1: 4800,N,8,1,ASC,RS0",
      "COM1: 4800,N,8,1,ASC,LFX",
      "COM1: 4800,N,8,1,ASC,PE1",
      "COM1: 4800,N,8,1,ASC,XY",  // unknown options
      "COM1: 4800,N,8,1,ASC,C",
      "COM1: 4800,N,8,1,ASC,CS-1",  // numbers are digits only, up to 65535
      "COM1: 4800,N,8,1,ASC,CS1.5",
      "COM1: 4800,N,8,1,ASC,DS65536",
      "COM1: 4800,N,8,1,ASC,OP99999",
      "COM1: 4800,N,8,1,ASC,CSS0",
  };
  for (const char* text : texts) {
    EXPECT_EQ(failureOf(text), "Bad file name") << '"' << text << '"';
  }
}

TEST(SerialSettings, RefusalsSayWhatIsWrong) {
  // The detail quotes the part at fault: the speed as typed, the name before the colon, or for an
  // unknown option the whole text. 9999999999 does not fit a 32-bit long, yet must be refused with
  // its digits unchanged.
  const struct {
    const char* text;
    const char* detail;
  } cases[] = {
      {"COM1: 38401,N,8,1,ASC", "speed 38401 is not supported"},
      {"COM1: 4800.0,N,8,1,ASC", "speed 4800.0 is not supported"},
      {"COM1: 9999999999,N,8,1,ASC", "speed 9999999999 is not supported"},
      {"COM3: 4800,N,8,1,ASC", "\"COM3\" is not a serial port (COM1 or COM2)"},
      {"COM1: 4800,N,8,1,ASC,XY", "the open text \"COM1: 4800,N,8,1,ASC,XY\" cannot be used"},
  };
  for (const auto& c : cases) {
    try {
      parseOpenText(c.text);
      // Without this an accepted text would leave the try block with nothing checked. It records
      // the failure and lets the remaining cases run.
      ADD_FAILURE() << "accepted " << c.text;
    } catch (const OperationError& e) {
      EXPECT_EQ(e.message(), "Bad file name") << c.text;
      EXPECT_EQ(e.detail(), c.detail) << c.text;
    }
  }
}

}  // namespace
}  // namespace fixlog
