#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include "frame_margins.h"

namespace app {

std::optional<FrameMargins> WindowFrameMargins(std::uintptr_t native_window) noexcept {
  const auto window = reinterpret_cast<HWND>(native_window);
  RECT outer, client;
  POINT origin{0, 0};  // the client area's top left on the screen
  if (!GetWindowRect(window, &outer) || !GetClientRect(window, &client) || !ClientToScreen(window, &origin)) {
    return std::nullopt;
  }
  return FrameMargins{static_cast<int>(origin.x - outer.left), static_cast<int>(origin.y - outer.top),
                      static_cast<int>(outer.right - (origin.x + client.right)),
                      static_cast<int>(outer.bottom - (origin.y + client.bottom))};
}

}  // namespace app
