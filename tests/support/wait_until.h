#pragma once

#include <chrono>
#include <thread>

namespace support {

// Asks `condition` every 20 ms until it holds, for at most `limit`; returns whether
// it came to hold. The default bound is ample on two busy cores.
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace support
