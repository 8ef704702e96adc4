#pragma once

namespace fixlog {

// The phases of one run; the table of transitions is in control/phase_table.h.
enum class ProgramPhase {
  startUp,
  recordingSetup,  // the first form: the start-up questions and the header line
  resumedSetup,    // after a rotation or a recovery: the next numbered file, no questions
  acquisition,
  rotation,
  recovery,
  terminating,
  badConfiguration,
  ended,
};

// How a phase ended: what it returns, or what the runner caught from it.
enum class PhaseOutcome {
  done,            // the phase did its work
  rotationDue,     // the loop: the clock shows the rotation minute
  restart,         // the loop: ^X reopened the port; the loop starts again at its entry step
  terminate,       // ^Z, or a recovery that may not or cannot go on
  operationError,  // an OperationError abandoned the phase
  programEnd,      // a ProgramEnd: a break, a stop signal or the end of keyboard input
};

}  // namespace fixlog
