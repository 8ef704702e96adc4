#include "control/phase_table.h"

#include <gtest/gtest.h>

#include <set>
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

// A failure goes to the bad-configuration report until recording set-up begins
// (the report's own failure ends the program) and to device-error recovery from
// then on, recovery's own failures included.
TEST(PhaseTable, AFailureIsReportedBeforeSetUpAndRecoveredFromThenOn) {
  for (P from : kPhases) {
    if (from == P::ended) continue;
    const std::optional<P> next = nextPhase(from, O::operationError);
    ASSERT_TRUE(next.has_value()) << static_cast<int>(from);
    const P expected = from == P::startUp            ? P::badConfiguration
                       : from == P::badConfiguration ? P::ended
                                                     : P::recovery;
    EXPECT_EQ(*next, expected) << static_cast<int>(from);
  }
}

// Only the loop restarts (^X: into itself) or falls due for a rotation; it is
// never left by returning. A rotation and a recovery both go on in the
// resumed set-up, and both forms of set-up enter the loop.
TEST(PhaseTable, TheLoopIsLeftOnlyForRotationTerminationOrAFailure) {
  for (const PhaseTransition& t : kPhaseTable) {
    if (t.outcome == O::restart || t.outcome == O::rotationDue) {
      EXPECT_EQ(t.from, P::acquisition) << static_cast<int>(t.from);
    }
    if (t.outcome == O::terminate) {
      EXPECT_EQ(t.to, P::terminating) << static_cast<int>(t.from);
    }
  }
  EXPECT_FALSE(nextPhase(P::acquisition, O::done).has_value());
  EXPECT_EQ(nextPhase(P::acquisition, O::restart), P::acquisition);
  EXPECT_EQ(nextPhase(P::acquisition, O::rotationDue), P::rotation);
  for (P continuing : {P::rotation, P::recovery}) {
    EXPECT_EQ(nextPhase(continuing, O::done), P::resumedSetup) << static_cast<int>(continuing);
  }
  for (P setUp : {P::recordingSetup, P::resumedSetup}) {
    EXPECT_EQ(nextPhase(setUp, O::done), P::acquisition) << static_cast<int>(setUp);
  }
  EXPECT_EQ(nextPhase(P::startUp, O::done), P::recordingSetup);
}

// Every outcome is produced somewhere, so none is a name the runner never sees.
TEST(PhaseTable, EveryOutcomeHasARow) {
  for (O outcome : kOutcomes) {
    bool seen = false;
    for (const PhaseTransition& t : kPhaseTable) seen = seen || t.outcome == outcome;
    EXPECT_TRUE(seen) << static_cast<int>(outcome);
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
