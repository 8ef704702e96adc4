#pragma once

#include <string>

#include "state/operation_error.h"

namespace fixlog {

// The failure message an action raises, or "" when it completes.
template <typename Action>
std::string failureOf(Action&& action) {
  try {
    action();
  } catch (const OperationError& e) {
    return e.message();
  }
  return "";
}

}  // namespace fixlog
