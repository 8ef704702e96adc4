#pragma once

// The programs' one version number comes from the build (the CMake project's
// version), so --version, the event log and the man pages agree.
#ifndef FIXLOG_VERSION
#error "FIXLOG_VERSION is set by the build"
#endif
