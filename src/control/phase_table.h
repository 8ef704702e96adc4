#pragma once

#include <array>
#include <optional>

#include "state/program_phase.h"

namespace fixlog {

struct PhaseTransition {
  ProgramPhase from;
  PhaseOutcome outcome;
  ProgramPhase to;
};

// Every transition of the program, in one place. The runner runs a phase,
// takes its outcome (an OperationError or a ProgramEnd it throws counts as
// one) and goes where this table says; a pair the table lacks stops the
// program as a fault of its own. An OperationError goes to the
// bad-configuration report until recording set-up begins (a report that fails
// itself ends the program rather than start again) and to device-error
// recovery from then on, recovery itself included. Every phase ends on a
// ProgramEnd: the runner then shows "*Break*" for a break and closes the files.
//
// The pause (^P) is a state of its own, though not a phase: the keyboard poll
// of the acquisition loop waits in it, the serial port closed, until the next
// ^P; a break or a stop in it ends the loop with programEnd.
inline constexpr std::array kPhaseTable = {
    // clang-format off
    //              from                            outcome                         to
    PhaseTransition{ProgramPhase::startUp,          PhaseOutcome::done,             ProgramPhase::recordingSetup},
    PhaseTransition{ProgramPhase::startUp,          PhaseOutcome::operationError,   ProgramPhase::badConfiguration},
    PhaseTransition{ProgramPhase::startUp,          PhaseOutcome::programEnd,       ProgramPhase::ended},
    PhaseTransition{ProgramPhase::badConfiguration, PhaseOutcome::done,             ProgramPhase::ended},
    PhaseTransition{ProgramPhase::badConfiguration, PhaseOutcome::operationError,   ProgramPhase::ended},
    PhaseTransition{ProgramPhase::badConfiguration, PhaseOutcome::programEnd,       ProgramPhase::ended},
    PhaseTransition{ProgramPhase::recordingSetup,   PhaseOutcome::done,             ProgramPhase::acquisition},
    PhaseTransition{ProgramPhase::recordingSetup,   PhaseOutcome::operationError,   ProgramPhase::recovery},
    PhaseTransition{ProgramPhase::recordingSetup,   PhaseOutcome::programEnd,       ProgramPhase::ended},
    PhaseTransition{ProgramPhase::resumedSetup,     PhaseOutcome::done,             ProgramPhase::acquisition},
    PhaseTransition{ProgramPhase::resumedSetup,     PhaseOutcome::operationError,   ProgramPhase::recovery},
    PhaseTransition{ProgramPhase::resumedSetup,     PhaseOutcome::programEnd,       ProgramPhase::ended},
    PhaseTransition{ProgramPhase::acquisition,      PhaseOutcome::rotationDue,      ProgramPhase::rotation},
    PhaseTransition{ProgramPhase::acquisition,      PhaseOutcome::restart,          ProgramPhase::acquisition},
    PhaseTransition{ProgramPhase::acquisition,      PhaseOutcome::terminate,        ProgramPhase::terminating},
    PhaseTransition{ProgramPhase::acquisition,      PhaseOutcome::operationError,   ProgramPhase::recovery},
    PhaseTransition{ProgramPhase::acquisition,      PhaseOutcome::programEnd,       ProgramPhase::ended},
    PhaseTransition{ProgramPhase::rotation,         PhaseOutcome::done,             ProgramPhase::resumedSetup},
    PhaseTransition{ProgramPhase::rotation,         PhaseOutcome::operationError,   ProgramPhase::recovery},
    PhaseTransition{ProgramPhase::rotation,         PhaseOutcome::programEnd,       ProgramPhase::ended},
    PhaseTransition{ProgramPhase::recovery,         PhaseOutcome::done,             ProgramPhase::resumedSetup},
    PhaseTransition{ProgramPhase::recovery,         PhaseOutcome::terminate,        ProgramPhase::terminating},
    PhaseTransition{ProgramPhase::recovery,         PhaseOutcome::operationError,   ProgramPhase::recovery},
    PhaseTransition{ProgramPhase::recovery,         PhaseOutcome::programEnd,       ProgramPhase::ended},
    PhaseTransition{ProgramPhase::terminating,      PhaseOutcome::done,             ProgramPhase::ended},
    PhaseTransition{ProgramPhase::terminating,      PhaseOutcome::operationError,   ProgramPhase::recovery},
    PhaseTransition{ProgramPhase::terminating,      PhaseOutcome::programEnd,       ProgramPhase::ended},
    // clang-format on
};

// Where the table sends `outcome` of `from`; nothing for a pair it lacks.
constexpr std::optional<ProgramPhase> nextPhase(ProgramPhase from, PhaseOutcome outcome) {
  for (const PhaseTransition& t : kPhaseTable) {
    if (t.from == from && t.outcome == outcome) return t.to;
  }
  return std::nullopt;
}

// One row a pair: a second row for the same pair would never be taken.
constexpr bool eachPairOnce() {
  for (size_t i = 0; i < kPhaseTable.size(); ++i) {
    for (size_t j = i + 1; j < kPhaseTable.size(); ++j) {
      if (kPhaseTable[i].from == kPhaseTable[j].from &&
          kPhaseTable[i].outcome == kPhaseTable[j].outcome) {
        return false;
      }
    }
  }
  return true;
}
static_assert(eachPairOnce(), "a phase and outcome pair appears twice in the phase table");

}  // namespace fixlog
