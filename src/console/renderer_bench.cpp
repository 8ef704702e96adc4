#include <benchmark/benchmark.h>

#include <string>

#include "console/renderer.h"
#include "console/screen.h"

// The cost of one frame of the status screen: the changes a time record
// makes (the clock, the position, the local time, the cleared tag lines)
// taken from the screen model and turned into terminal bytes. "marked" takes
// only the cells the screen marked as changed; "whole" copies and compares
// every cell of the grid for each frame, as a renderer without the marks
// must.

namespace fixlog {
namespace {

void drawStatusScreen(Screen& screen) {
  screen.clear();
  screen.moveTo(10, 3);
  screen.printItem("Position:");
  screen.moveTo(12, 3);
  screen.printItem("Local time:");
  screen.moveTo(14, 3);
  screen.printItem("Tag message:");
  screen.setColors(0, 7);
  screen.moveTo(19, 1);
  screen.printItem(std::string(39, ' '));
  screen.setColors(7, 0);
}

// The "whole" way: every cell the screen model shows, all of them marked.
void copyScreen(const Screen& screen, Frame& frame) {
  for (int r = 1; r <= Screen::kRows; ++r) {
    for (int c = 1; c <= Screen::kColumns; ++c) frame.at(r, c) = screen.cell(r, c);
  }
  frame.row = screen.row();
  frame.column = screen.column();
  frame.changed = Frame::everything();
}

// What one record changes on the screen; `second` moves the clock on.
void recordChanges(Screen& screen, int second) {
  const std::string clock = "10:45:" + std::string(1, static_cast<char>('0' + second / 10 % 6)) +
                            std::string(1, static_cast<char>('0' + second % 10));
  screen.moveTo(1, 72);
  screen.printItem(clock);
  screen.newLine();
  screen.moveTo(10, 27);
  screen.printItem(
      "48\xf8"
      "23.5" +
      std::string(1, static_cast<char>('0' + second % 10)) +
      "7'N   123\xf8"
      "27.86" +
      std::string(1, static_cast<char>('0' + second % 7)) + "'W");
  screen.moveTo(12, 27);
  screen.printItem(clock);
  screen.moveTo(14, 27);
  screen.printItem(std::string(40, ' '));
  screen.setColors(0, 7);
  screen.moveTo(19, 1);
  screen.printItem(std::string(39, ' '));
  screen.setColors(7, 0);
  screen.moveTo(19, 49);
  screen.spaceOut(39);
}

void BM_RendererFrame(benchmark::State& state) {
  const bool marked = state.range(0) == 1;
  Screen screen;
  drawStatusScreen(screen);
  Renderer renderer(true);
  Frame frame;
  copyScreen(screen, frame);
  renderer.draw(frame);
  screen.takeChanges();
  int second = 0;
  size_t bytes = 0;
  for (auto _ : state) {
    recordChanges(screen, ++second);
    if (marked) {
      frame.forgetChanges();
      takeScreenChanges(screen, frame);
    } else {
      copyScreen(screen, frame);
    }
    std::string out = renderer.draw(frame);
    bytes += out.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes_per_frame"] =
      benchmark::Counter(static_cast<double>(bytes) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_RendererFrame)->ArgName("marked")->Arg(0)->Arg(1);

}  // namespace
}  // namespace fixlog
