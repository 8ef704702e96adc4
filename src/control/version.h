#pragma once

// The program's version, for the event log. The build may set it.
#ifndef FIXLOG_VERSION
#define FIXLOG_VERSION "3.5"
#endif
