#pragma once

// What fixlog's exit status says, so that a shell script or a service manager
// can tell an end that was asked for from one that was not (fixlog(1) lists
// them). Every status but kEnded is a failure.
namespace fixlog::exit_status {

// Ctrl+Z, SIGTERM or SIGHUP: the end that was asked for.
inline constexpr int kEnded = 0;
// --tag or --status: no FIXLOG records in this directory, or it refused the
// request (the reason is on stderr).
inline constexpr int kNotAnswered = 1;
// FIXLOG.CFG or FIXLOG.DEV missing or refused, a bad argument, or a working
// directory that cannot be written in: nothing was recorded.
inline constexpr int kBadSettings = 2;
// A device error ended the recording (automatic recovery off).
inline constexpr int kDeviceError = 3;
// The keyboard's input ended (standard input not a terminal, or closed).
inline constexpr int kKeyboardEnded = 4;
// A failure that is none of the program's own (EX_SOFTWARE).
inline constexpr int kInternalError = 70;
// A break: Ctrl+\, Ctrl+C in a question, SIGINT or SIGQUIT (128 + SIGINT, as
// a shell reports an interrupted program).
inline constexpr int kBreak = 130;

}  // namespace fixlog::exit_status
