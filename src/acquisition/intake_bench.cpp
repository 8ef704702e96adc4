#include <benchmark/benchmark.h>

#include <string>

#include "acquisition/sentence_intake.h"
#include "receiver/receiver_channel.h"
#include "testing/fake_receiver_device.h"
#include "testing/serial_test_support.h"

namespace fixlog {
namespace {

// One second of a receiver's output at 4800 baud, CR LF ends, as it comes off
// the line: 8 sentences, two of them the ones the recorder keeps.
const std::string kEpoch =
    "$GPGGA,184503.00,4823.517,N,12327.864,W,1,09,0.9,40.1,M,-17.0,M,,*74\r\n"
    "$GPGLL,4823.517,N,12327.864,W,184503.00,A,A*6B\r\n"
    "$GPRMC,184503.00,A,4823.517,N,12327.864,W,9.7,45.2,211295,,,A*65\r\n"
    "$GPGSA,A,3,02,05,07,09,13,15,18,21,24,,,,1.5,0.9,1.2*27\r\n"
    "$GPGSV,3,1,11,02,63,102,44,05,41,287,41,07,22,051,35,09,12,330,29*7A\r\n"
    "$GPGSV,3,2,11,13,78,190,46,15,35,140,40,18,08,250,22,21,55,020,43*71\r\n"
    "$GPGSV,3,3,11,24,17,095,31,27,30,310,37,29,47,215,42*4C\r\n"
    "$GPZDA,184503.00,21,12,1995,00,00*7E\r\n";
constexpr int kSentencesPerEpoch = 8;

struct Line {
  Line() {
    channel.open("COM1: 4800,N,8,1,ASC,DS0,RB4096");
    // Refill with the next epoch whenever the reader has taken everything.
    device.afterStages = [this] { device.deliver(kEpoch); };
  }
  FakeReceiverDevice device;
  SerialTestTime time;
  Interrupts interrupts;
  ReceiverChannel channel{device, time, interrupts};
};

// Every line read and sorted: the cost the recorder pays per sentence sent.
void BM_ReadAndClassifyEachSentence(benchmark::State& state) {
  Line line;
  const SentenceChoiceState inUse = madeChoice(PositionSentence::gll, TimeSentence::zda);
  for (auto _ : state) {
    std::string sentence = readSentence(line.channel);
    benchmark::DoNotOptimize(classifySentence(sentence, inUse));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadAndClassifyEachSentence);

// One recognised sentence per call, the six others in between skipped.
void BM_ReadRecognisedSentence(benchmark::State& state) {
  Line line;
  IntakeState intake;
  for (auto _ : state) {
    benchmark::DoNotOptimize(readRecognisedSentence(line.channel, intake));
  }
  state.SetItemsProcessed(state.iterations() * kSentencesPerEpoch / 2);
  state.counters["recognised/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadRecognisedSentence);

}  // namespace
}  // namespace fixlog
