/*
 * Checks the channel's rules for opening, cutting lines, gathering short reads and closing, with a
 * scripted device and a test clock in place of a port and real time. A test opens the channel with
 * an open text, feeds bytes with deliver (at once) or stage (one arrival after another), then
 * reads lines or closes and compares what the fake device recorded. Time-outs are measured on the
 * test clock, with 0.1 s of slack where a wait runs out. Bytes are fed after the open, because the
 * open is what hands the device the channel's queue. Tables of cases build a fresh device and
 * channel for each row, so no state passes from one row to the next.
 */
#include "receiver/receiver_channel.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "state/operation_error.h"
#include "testing/failure_of.h"
#include "testing/fake_receiver_device.h"
#include "testing/serial_test_support.h"

namespace fixlog {
namespace {

// Names no time-outs, so the defaults hold: the open waits up to ten seconds for data-set-ready,
// and the close up to a second for clear-to-send. The DS0 of the text below takes the open wait
// away, for tests that are about something else.
constexpr const char* kPlainText = "COM1: 4800,N,8,1,ASC";
constexpr const char* kNoWaitText = "COM1: 4800,N,8,1,ASC,DS0";

class ReceiverChannelTest : public ::testing::Test {
 protected:
  double elapsedSeconds() const { return time.elapsedMicros() / 1e6; }

  FakeReceiverDevice device;
  SerialTestTime time;
  Interrupts interrupts;
  // Declared last because it keeps references to the three members above: members are destroyed in
  // reverse order, so the channel's destructor still finds them alive.
  ReceiverChannel channel{device, time, interrupts};
};

TEST_F(ReceiverChannelTest, OpenClaimsThePortAndRaisesDtrAndRts) {
  channel.open(kPlainText);
  EXPECT_TRUE(channel.isOpen());
  EXPECT_TRUE(device.claimed);
  EXPECT_EQ(device.port, 1);
  EXPECT_EQ(device.settings.speed, 4800);
  EXPECT_TRUE(device.dtr);
  EXPECT_TRUE(device.rts);
  EXPECT_EQ(time.elapsedMicros(), 0);  // the peer was ready: no wait

  FakeReceiverDevice second;
  ReceiverChannel onCom2(second, time, interrupts);
  // Lower case is accepted because the parser upper-cases the port name and the fields. The rs
  // option keeps RTS low while DTR is still raised.
  onCom2.open("com2: 9600,n,8,1,asc,rs");
  EXPECT_EQ(second.port, 2);
  EXPECT_TRUE(second.dtr);
  EXPECT_FALSE(second.rts);
}

// With no OP option the open time-out is ten times the larger of the CD and DSR time-outs, here 10
// * 1000 ms. A failed open must give the port back itself, exactly once, as the caller has no open
// channel to close.
TEST_F(ReceiverChannelTest, OpenWaitsTenSecondsForDataSetReadyThenReleases) {
  device.lines.dsr = false;
  EXPECT_EQ(failureOf([&] { channel.open(kPlainText); }), "Device timeout");
  EXPECT_GE(elapsedSeconds(), 10.0);
  EXPECT_LT(elapsedSeconds(), 10.1);
  EXPECT_FALSE(channel.isOpen());
  EXPECT_FALSE(device.claimed);
  EXPECT_EQ(device.releases, 1);
}

TEST_F(ReceiverChannelTest, OpenGoesOnOnceThePeerIsReady) {
  // Computes the lines afresh when they are asked for, so data-set-ready rises in the middle of
  // the wait. The upper bound of 3.1 s shows that the channel keeps looking and does not sleep
  // through the whole time-out.
  device.linesNow = [&] {
    ModemLines lines;
    lines.dsr = time.elapsedMicros() >= 3'000'000;
    return lines;
  };
  channel.open(kPlainText);
  EXPECT_TRUE(channel.isOpen());
  EXPECT_GE(elapsedSeconds(), 3.0);
  EXPECT_LT(elapsedSeconds(), 3.1);
}

TEST_F(ReceiverChannelTest, WhichLinesTheOpenWaitsFor) {
  struct Case {
    const char* text;
    ModemLines lines;
    double waited;  // seconds; a negative value: the open fails after that long
  };
  // The values stand in the order dsr, cd, cts.
  const ModemLines allLow{false, false, false};
  const ModemLines onlyDsr{true, false, false};
  // A line is awaited when its own time-out is not 0; OP only sets how long. CD100 alone gives 10
  // * max(100, 1000) = 10000 ms, since the DSR default is the larger; with DS0 it gives 10 * 100 =
  // 1000 ms, and DS20 gives 200 ms. Carrier detect is not awaited unless CD asks for it, so a
  // plain text opens with data-set-ready alone.
  const Case cases[] = {
      {"COM1: 4800,N,8,1,ASC,DS0", allLow, 0},
      {"COM1: 4800,N,8,1,ASC,OP0", allLow, 0},
      {"COM1: 4800,N,8,1,ASC,RS", allLow, -10},  // clear-to-send is not awaited, DSR is
      {"COM1: 4800,N,8,1,ASC", onlyDsr, 0},
      {"COM1: 4800,N,8,1,ASC,CD100", onlyDsr, -10},  // ten times the larger time-out
      {"COM1: 4800,N,8,1,ASC,CD100,DS0", onlyDsr, -1},
      {"COM1: 4800,N,8,1,ASC,DS0,OP2000", allLow, 0},  // nothing to wait for
      {"COM1: 4800,N,8,1,ASC,OP2000", allLow, -2},
      {"COM1: 4800,N,8,1,ASC,DS20", allLow, -0.2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeReceiverDevice dev;
    dev.lines = c.lines;
    SerialTestTime clock;
    ReceiverChannel ch(dev, clock, interrupts);
    std::string failure = failureOf([&] { ch.open(c.text); });
    double waited = clock.elapsedMicros() / 1e6;
    if (c.waited < 0) {
      EXPECT_EQ(failure, "Device timeout");
      EXPECT_GE(waited, -c.waited);
      EXPECT_LT(waited, -c.waited + 0.1);
      EXPECT_FALSE(dev.claimed);
    } else {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(waited, c.waited);
    }
  }
}

TEST_F(ReceiverChannelTest, OpenFailures) {
  // A port other than COM1 or COM2 is refused while the text is parsed, before the device is
  // touched.
  EXPECT_EQ(failureOf([&] { channel.open("COM3: 4800,N,8,1,ASC"); }), "Bad file name");
  EXPECT_EQ(device.opens, 0);

  device.portPresent[2] = false;
  EXPECT_EQ(failureOf([&] { channel.open("COM2: 4800,N,8,1,ASC"); }), "Device unavailable");
  EXPECT_FALSE(channel.isOpen());

  channel.open(kNoWaitText);
  EXPECT_EQ(failureOf([&] { channel.open(kNoWaitText); }), "File already open");
  EXPECT_TRUE(channel.isOpen());
  // The second open is refused by the channel without reaching the device, and the first one stays
  // in force.
  EXPECT_EQ(device.opens, 1);
}

TEST_F(ReceiverChannelTest, ABreakDuringTheOpenWaitEndsItAndReleasesThePort) {
  // The break arrives from inside the poll of the lines, one second into a wait that could last
  // ten. It leaves as ProgramEnd, not as an operation's failure, and the port must be freed on
  // that path too.
  device.linesNow = [&] {
    if (time.elapsedMicros() >= 1'000'000) interrupts.requestBreak();
    return ModemLines{false, false, false};
  };
  EXPECT_THROW(channel.open(kPlainText), ProgramEnd);
  EXPECT_LT(elapsedSeconds(), 1.1);
  EXPECT_FALSE(device.claimed);
  EXPECT_FALSE(channel.isOpen());
}

// One delivery of bytes and the results of the successive reads it should give.
struct LineCase {
  const char* name;
  std::string received;
  std::vector<std::string> lines;  // "!" and a message: that read fails
  bool binary = false;
};

TEST_F(ReceiverChannelTest, CuttingLines) {
  using namespace std::string_literals;
  // The s suffix keeps the bytes after a NUL, where a plain literal would be cut. Literals are
  // split after \x1a because a hex escape takes all the hex digits that follow: "\x1adef" would be
  // one escape. The byte 0x1a ends the input in text, but is data in binary mode, after an
  // unprintable byte in the same line, and at the start of a line that follows a binary one.
  const LineCase cases[] = {
      {"CR LF is one line end", "$GPGLL,1\r\n$GPZDA,2\r\n", {"$GPGLL,1", "$GPZDA,2"}},
      {"LF-only ends", "$GPGLL,1\n$GPZDA,2\n", {"$GPGLL,1", "$GPZDA,2"}},
      {"LF CR is two ends", "a\n\rb\r", {"a", "", "b"}},
      {"CR-only ends", "$GPGLL,1\r$GPZDA,2\r", {"$GPGLL,1", "$GPZDA,2"}},
      {"LFs and CRs each end a line, CR LF once", "\n\r\n$GPGLL,1\r", {"", "", "$GPGLL,1"}},
      {"a CR after a CR ends again", "\n\r\rX\r", {"", "", "", "X"}},
      {"empty lines", "\r\r", {"", ""}},
      {"NUL is dropped", "a\0b\0\r"s, {"ab"}},
      {"an LF ends a line", "a\nb\rc\r", {"a", "b", "c"}},
      {"end of input ends a line",
       "abc\x1a"
       "def\r",
       {"abc", "def"}},
      {"blanks and a comma after it go", "abc\x1a  ,def\r", {"abc", "def"}},
      {"a CR after it goes", "abc\x1a\rdef\r", {"abc", "def"}},
      {"only one comma goes", "abc\x1a,,d\r", {"abc", ",d"}},
      {"an LF after it goes", "abc\x1a\ndef\r", {"abc", "def"}},
      {"a CR LF after it goes", "abc\x1a\r\ndef\r", {"abc", "def"}},
      {"at the start of a read it fails",
       "\x1a"
       "abc\r",
       {"!Input past end of file", "abc"}},
      {"NULs do not count as the line",
       "\0\x1a"
       "x\r"s,
       {"!Input past end of file", "x"}},
      {"twice",
       "ab\x1a\x1a"
       "c\r",
       {"ab", "!Input past end of file", "c"}},
      {"binary mode keeps it",
       "ab\x1a"
       "c\r",
       {"ab\x1a"
        "c"},
       true},
      {"inside a binary frame it is data",
       "\xb5\x62\x01\x1a"
       "x$GPRMC,1\r",
       {"\xb5\x62\x01\x1a"
        "x$GPRMC,1"}},
      {"after a binary byte, text or not",
       "\x01"
       "ab\x1a\r",
       {"\x01"
        "ab\x1a"}},
      {"at the start of a line a binary frame's CR began",
       "\xb5\r\x1a"
       "b\r",
       {"\xb5",
        "\x1a"
        "b"}},
      {"after a text line it ends the input again",
       "\xb5\rtext\r\x1a"
       "c\r",
       {"\xb5", "text", "!Input past end of file", "c"}},
      {"commas and top-bit bytes are ordinary", "$GPGLL,\xf8,\x80\r", {"$GPGLL,\xf8,\x80"}},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.name);
    FakeReceiverDevice dev;
    ReceiverChannel ch(dev, time, interrupts);
    ch.open(c.binary ? "COM1: 4800,N,8,1,BIN,DS0" : kNoWaitText);
    dev.deliver(c.received);
    for (const std::string& expected : c.lines) {
      // A failed read uses up the end-of-input byte, so the reads after it go on with the bytes
      // behind it.
      if (expected.starts_with("!")) {
        EXPECT_EQ(failureOf([&] { ch.readLine(); }), expected.substr(1));
      } else {
        EXPECT_EQ(ch.readLine(), expected);
      }
    }
  }
}

TEST_F(ReceiverChannelTest, ALineWaitsForItsEndAcrossArrivals) {
  channel.open(kNoWaitText);
  device.stage("$GPGL");
  device.stage("L,48");
  // Ends one line and begins another: "$GP" has no line end, so the second read must not return
  // it.
  device.stage("23.517\r\n$GP");
  EXPECT_EQ(channel.readLine(), "$GPGLL,4823.517");
  EXPECT_THROW(channel.readLine(), ProgramEnd);  // the stream ran out mid-line
}

// The loop's side: a line is taken without waiting, and the device is asked
// once a wait. After a short read the wait the channel asks for watches no
// descriptor and lets the rest of the line gather for as long as 64 bytes
// take at the line's speed (20-50 ms).
TEST_F(ReceiverChannelTest, TheLoopTakesLinesWithoutWaitingAndAShortReadGathers) {
  // The gather time is 64 bytes of ten bits (start, eight data, stop) at the line's speed, held to
  // 20-50 ms. At 19200 that is 640 / 19200 s = 33333 us; at 4800 it would be 133333 us and is cut
  // to 50000; at 115200 it would be 5555 us and is raised to 20000.
  struct Case {
    const char* openText;
    int64_t gatherMicros;
  };
  for (const Case& c :
       {Case{"COM1: 4800,N,8,1,ASC,DS0", 50'000}, Case{"COM1: 19200,N,8,1,ASC,DS0", 33'333},
        Case{"COM1: 115200,N,8,1,ASC,DS0", 20'000}}) {
    SCOPED_TRACE(c.openText);
    FakeReceiverDevice dev;
    ReceiverChannel ch(dev, time, interrupts);
    ch.open(c.openText);
    // Nine bytes count as a short read, so the next wait gathers. The second stage brings 108
    // bytes, past the 64-byte mark, so the wait after it has no limit; its run of x has no line
    // end and stays behind as a partial line.
    dev.stage("$GPGLL,48");
    dev.stage("23.517\r\n" + std::string(100, 'x'));
    EXPECT_EQ(ch.takeLine(), std::nullopt);  // the second read waits for a wait
    EXPECT_EQ(dev.stagesLeft(), 1u);
    const ReceiverWait gather = ch.beginWait();
    EXPECT_EQ(gather.descriptor, -1);
    EXPECT_EQ(gather.withinMicros, c.gatherMicros);
    EXPECT_EQ(ch.takeLine(), "$GPGLL,4823.517");
    EXPECT_EQ(ch.takeLine(), std::nullopt);
    // A read of 64 bytes or more: the next wait is on the device, unlimited.
    EXPECT_EQ(ch.beginWait().withinMicros, ReceiverWait::kNoLimit);
    EXPECT_EQ(time.elapsedMicros(), 0);  // nothing waited
  }
}

TEST_F(ReceiverChannelTest, ALineErrorFailsTheReadAndLosesThePartialLine) {
  channel.open(kNoWaitText);
  device.stage("ab");
  // The byte with the error is queued with its top bit set: 'c' is 0x63 and comes back as 0xe3.
  // The "ab" before it is lost with the failed read.
  device.stage([&] { device.deliverWithError('c', ArrivalError::framing); });
  device.stage("d\r");
  EXPECT_EQ(failureOf([&] { channel.readLine(); }), "Device I/O error");
  EXPECT_EQ(channel.readLine(),
            "\xe3"
            "d");  // the marked byte stayed queued
}

// Seven data bits, because the parser refuses a parity together with eight. The release in between
// is needed, since opening an open channel fails.
TEST_F(ReceiverChannelTest, ParityErrorsCountOnlyWithPeAndAParity) {
  FakeReceiverDevice dev;
  ReceiverChannel ch(dev, time, interrupts);
  ch.open("COM1: 4800,E,7,1,ASC,DS0,PE");
  dev.deliverWithError('a', ArrivalError::parity);
  dev.deliver("\r");
  EXPECT_EQ(failureOf([&] { ch.readLine(); }), "Device I/O error");
  ch.release();

  ch.open("COM1: 4800,E,7,1,ASC,DS0");
  dev.deliverWithError('a', ArrivalError::parity);
  dev.deliver("\r");
  EXPECT_EQ(ch.readLine(), "a");
}

TEST_F(ReceiverChannelTest, OverflowFailsBeforeAnyByteIsReturned) {
  channel.open(kNoWaitText);
  // 511 bytes and the CR fill the default queue of 512, so "y" finds no room. The overflow is
  // reported once, ahead of the complete line already queued, and the next read returns that line.
  device.deliver(std::string(511, 'x') + "\r" + "y");
  EXPECT_EQ(failureOf([&] { channel.readLine(); }), "Communication-buffer overflow");
  EXPECT_EQ(channel.readLine(), std::string(511, 'x'));  // the queued bytes stayed
  device.deliver("\r");
  EXPECT_EQ(channel.readLine(), "");  // the 513th byte was dropped
}

TEST_F(ReceiverChannelTest, TheReceiveBufferOptionSizesTheQueue) {
  channel.open("COM1: 4800,N,8,1,ASC,DS0,RB16");
  // Sixteen bytes fill the queue exactly, which is not yet an overflow; the seventeenth is.
  device.deliver(std::string(16, 'x'));
  EXPECT_FALSE(channel.queue().overflowSeen());
  device.deliver("y");
  EXPECT_TRUE(channel.queue().overflowSeen());
}

TEST_F(ReceiverChannelTest, ALineIsHeldTo64KiB) {
  channel.open(kNoWaitText);
  // A chunk of 500 fits the 512-byte queue, so no overflow disturbs the test. 140 chunks make
  // 70000 bytes against a limit of 65536: the last 4464 and the "bbb" are dropped, yet the CR
  // still ends the line and "next" arrives whole.
  const std::string chunk(500, 'a');
  for (int i = 0; i < 140; ++i) device.stage(chunk);  // 70000 bytes, no line end yet
  device.stage(
      "bbb\r"
      "next\r");
  std::string line = channel.readLine();
  EXPECT_EQ(line.size(), ReceiverChannel::kMaxLine);
  EXPECT_EQ(line.find('b'), std::string::npos);
  EXPECT_EQ(channel.readLine(), "next");
}

TEST_F(ReceiverChannelTest, OpeningAgainStartsWithAnEmptyQueueAndNoFlags) {
  channel.open(kNoWaitText);
  // 600 bytes leave both a full queue and an overflow mark. Were either to outlast the reopening,
  // the read would fail or return the old bytes.
  device.deliver(std::string(600, 'x'));
  channel.close();
  channel.open(kNoWaitText);
  device.deliver("fresh\r");
  EXPECT_EQ(channel.readLine(), "fresh");
}

TEST_F(ReceiverChannelTest, AVanishedDeviceFailsTheReadAndIsReleasedByClose) {
  channel.open(kNoWaitText);
  device.deliver("$GPGLL,48");
  device.vanish();
  EXPECT_EQ(failureOf([&] { channel.readLine(); }), "Device I/O error");
  device.lines.cts = false;  // would otherwise hold the close for a second
  channel.close();
  EXPECT_FALSE(channel.isOpen());
  EXPECT_FALSE(device.claimed);
  // A close after the device has gone sends no end-of-input byte and waits for no line, but still
  // releases the port.
  EXPECT_EQ(device.written, "");
  EXPECT_EQ(time.elapsedMicros(), 0);
}

TEST_F(ReceiverChannelTest, CloseSendsEndOfInputThenLowersTheLinesAndReleases) {
  channel.open(kNoWaitText);
  device.deliver("left over\r");
  channel.close();
  EXPECT_EQ(device.written, "\x1a");
  ASSERT_EQ(device.controlAtWrite.size(), 1u);
  // DTR and RTS as they stood when the byte was written: both still raised, so 0x1a goes out
  // before the lines drop. An unread line does not hold up the close; it is discarded.
  EXPECT_EQ(device.controlAtWrite[0], std::make_pair(true, true));
  EXPECT_EQ(device.drains, 1);
  EXPECT_FALSE(device.dtr);
  EXPECT_FALSE(device.rts);
  EXPECT_FALSE(device.claimed);
  EXPECT_FALSE(channel.isOpen());
  EXPECT_EQ(channel.queue().size(), 0u);

  channel.close();  // closing a closed channel does nothing
  EXPECT_EQ(device.releases, 1);
}

// The byte 0x1a is ordinary data in this mode, so it cannot serve as an end mark.
TEST_F(ReceiverChannelTest, BinaryModeClosesWithoutSending) {
  channel.open("COM1: 4800,N,8,1,BIN,DS0");
  channel.close();
  EXPECT_EQ(device.written, "");
  EXPECT_FALSE(device.claimed);
}

TEST_F(ReceiverChannelTest, CloseWaitsASecondForClearToSendThenStaysOpen) {
  channel.open(kPlainText);
  device.lines.cts = false;
  EXPECT_EQ(failureOf([&] { channel.close(); }), "Device timeout");
  EXPECT_GE(elapsedSeconds(), 1.0);
  EXPECT_LT(elapsedSeconds(), 1.1);
  // A close that times out changes nothing: the port stays claimed and nothing is sent, so the
  // caller can close again once the line is up, or call release().
  EXPECT_TRUE(channel.isOpen());
  EXPECT_TRUE(device.claimed);
  EXPECT_EQ(device.written, "");
  EXPECT_EQ(failureOf([&] { channel.open(kPlainText); }), "File already open");

  device.lines.cts = true;
  channel.close();
  EXPECT_FALSE(channel.isOpen());
  EXPECT_EQ(device.written, "\x1a");
}

TEST_F(ReceiverChannelTest, WhichLinesTheCloseWaitsFor) {
  struct Case {
    const char* text;
    ModemLines lines;
    double failsAfter;  // seconds; 0: the close succeeds at once
  };
  // RS without CS sets the clear-to-send time-out to 0, so a low CTS does not matter there. The
  // close uses each line's own time-out, not ten times it: CD500 fails after 0.5 s.
  const Case cases[] = {
      {"COM1: 4800,N,8,1,ASC,CS0,OP0", {true, true, false}, 0},
      {"COM1: 4800,N,8,1,ASC,RS,OP0", {true, true, false}, 0},
      {"COM1: 4800,N,8,1,ASC,OP0", {false, true, true}, 1},   // DSR, 1000 ms
      {"COM1: 4800,N,8,1,ASC,DS0", {false, false, true}, 0},  // no DSR or CD wait
      {"COM1: 4800,N,8,1,ASC,CD500,OP0", {true, false, true}, 0.5},
      {"COM1: 4800,N,8,1,ASC,CS3000,OP0", {true, true, false}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FakeReceiverDevice dev;
    SerialTestTime clock;
    ReceiverChannel ch(dev, clock, interrupts);
    ch.open(c.text);
    // Set after the open, which found all lines raised; only the close meets these.
    dev.lines = c.lines;
    std::string failure = failureOf([&] { ch.close(); });
    double waited = clock.elapsedMicros() / 1e6;
    if (c.failsAfter > 0) {
      EXPECT_EQ(failure, "Device timeout");
      EXPECT_GE(waited, c.failsAfter);
      EXPECT_LT(waited, c.failsAfter + 0.1);
      EXPECT_TRUE(ch.isOpen());
    } else {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(waited, 0);
      EXPECT_FALSE(ch.isOpen());
    }
  }
}

TEST_F(ReceiverChannelTest, ReleaseAlwaysFreesThePort) {
  channel.release();  // never opened
  EXPECT_EQ(device.releases, 0);

  channel.open(kPlainText);
  // A close would wait on these lines and fail. The release neither waits nor sends, which makes
  // it the way out when the peer is gone.
  device.lines = {false, false, false};
  channel.release();
  EXPECT_FALSE(channel.isOpen());
  EXPECT_FALSE(device.claimed);
  EXPECT_EQ(device.written, "");
  EXPECT_EQ(time.elapsedMicros(), 0);
}

TEST_F(ReceiverChannelTest, ABreakIsHonouredWhileWaitingForBytes) {
  channel.open(kNoWaitText);
  device.stage("$GPGLL");
  device.stage([&] { interrupts.requestBreak(); });
  // The kind has to be checked, because a stream that runs out ends a read with ProgramEnd as
  // well; EXPECT_THROW could not tell the two apart.
  try {
    channel.readLine();
    ADD_FAILURE() << "readLine returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.kind, ProgramEnd::Kind::breakRequest);
  }
}

}  // namespace
}  // namespace fixlog
