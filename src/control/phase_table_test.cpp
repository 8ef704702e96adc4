/*
 * Holds the transition table against a second copy written out by hand, then checks what a copy
 * alone would not show: that errors and program ends are covered and that the rows join up. The
 * first two tests ask nextPhase, as the phase machine does, while the last walks the rows of
 * kPhaseTable as a graph. A change of the table therefore needs the same change in kExpected, and
 * a new phase or outcome must also join the lists the loops run over.
 */
#include "control/phase_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <utility>
#include <vector>

namespace fixlog {
namespace {

using P = ProgramPhase;
using O = PhaseOutcome;

const std::vector<P> kPhases = {P::startUp,     P::recordingSetup,   P::resumedSetup,
                                P::acquisition, P::rotation,         P::recovery,
                                P::terminating, P::badConfiguration, P::ended};
const std::vector<O> kOutcomes = {O::done,      O::rotationDue,    O::restart,
                                  O::terminate, O::operationError, O::programEnd};

// What each phase can end with, and where the program goes then.
const std::map<std::pair<P, O>, P> kExpected = {
    {{P::startUp, O::done}, P::recordingSetup},
    {{P::startUp, O::operationError}, P::badConfiguration},
    {{P::startUp, O::programEnd}, P::ended},
    {{P::badConfiguration, O::done}, P::ended},
    {{P::badConfiguration, O::operationError}, P::ended},
    {{P::badConfiguration, O::programEnd}, P::ended},
    {{P::recordingSetup, O::done}, P::acquisition},
    {{P::recordingSetup, O::operationError}, P::recovery},
    {{P::recordingSetup, O::programEnd}, P::ended},
    {{P::resumedSetup, O::done}, P::acquisition},
    {{P::resumedSetup, O::operationError}, P::recovery},
    {{P::resumedSetup, O::programEnd}, P::ended},
    {{P::acquisition, O::rotationDue}, P::rotation},
    {{P::acquisition, O::restart}, P::acquisition},
    {{P::acquisition, O::terminate}, P::terminating},
    {{P::acquisition, O::operationError}, P::recovery},
    {{P::acquisition, O::programEnd}, P::ended},
    {{P::rotation, O::done}, P::resumedSetup},
    {{P::rotation, O::operationError}, P::recovery},
    {{P::rotation, O::programEnd}, P::ended},
    {{P::recovery, O::done}, P::resumedSetup},
    {{P::recovery, O::terminate}, P::terminating},
    {{P::recovery, O::operationError}, P::recovery},
    {{P::recovery, O::programEnd}, P::ended},
    {{P::terminating, O::done}, P::ended},
    {{P::terminating, O::operationError}, P::recovery},
    {{P::terminating, O::programEnd}, P::ended},
};

// Nine phases by six outcomes make 54 pairs: the 27 in kExpected must lead to the phase given
// there, and the other 27, such as startUp with restart, must give nothing.
TEST(PhaseTable, EveryOutcomeOfEveryPhaseLeadsWhereItShouldAndNoOtherPairLeadsAnywhere) {
  for (P from : kPhases) {
    for (O outcome : kOutcomes) {
      const auto expected = kExpected.find({from, outcome});
      const std::optional<P> next = nextPhase(from, outcome);
      if (expected == kExpected.end()) {
        EXPECT_FALSE(next.has_value())
            << "phase " << static_cast<int>(from) << " outcome " << static_cast<int>(outcome);
      } else {
        // Stops the test when the pair has no row, since the next check dereferences the optional.
        ASSERT_TRUE(next.has_value())
            << "phase " << static_cast<int>(from) << " outcome " << static_cast<int>(outcome);
        EXPECT_EQ(*next, expected->second)
            << "phase " << static_cast<int>(from) << " outcome " << static_cast<int>(outcome);
      }
    }
  }
}

TEST(PhaseTable, NoErrorOfAnyPhaseFallsOutsideTheTable) {
  for (P from : kPhases) {
    if (from == P::ended) continue;
    EXPECT_TRUE(nextPhase(from, O::operationError).has_value()) << static_cast<int>(from);
    // An empty optional is unequal to a phase, so a missing row fails here just as a wrong target
    // does.
    EXPECT_EQ(nextPhase(from, O::programEnd), P::ended) << static_cast<int>(from);
  }
  for (O outcome : kOutcomes) EXPECT_FALSE(nextPhase(P::ended, outcome).has_value());
}

// Every phase can be reached from the start, and from every phase the
// program can still reach its end: no phase is dead or a trap.
TEST(PhaseTable, EveryPhaseIsReachedFromTheStartAndReachesTheEnd) {
  std::set<P> reached = {P::startUp};
  for (bool grew = true; grew;) {
    grew = false;
    for (const PhaseTransition& t : kPhaseTable) {
      // The insert runs only for a row whose start is already reached, and its second member is
      // true only for a new phase. A row such as acquisition to acquisition on restart adds
      // nothing, so the passes stop after one that finds no new phase.
      if (reached.count(t.from) && reached.insert(t.to).second) grew = true;
    }
  }
  // The same walk against the arrows: a row whose target can reach the end brings in its start.
  // The programEnd rows all lead to ended, so the first pass already takes in the eight other
  // phases.
  std::set<P> ending = {P::ended};
  for (bool grew = true; grew;) {
    grew = false;
    for (const PhaseTransition& t : kPhaseTable) {
      if (ending.count(t.to) && ending.insert(t.from).second) grew = true;
    }
  }
  for (P phase : kPhases) {
    EXPECT_TRUE(reached.count(phase)) << static_cast<int>(phase);
    EXPECT_TRUE(ending.count(phase)) << static_cast<int>(phase);
  }
}

}  // namespace
}  // namespace fixlog
