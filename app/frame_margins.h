#pragma once

#include <cstdint>
#include <optional>

// The window's frame as the system reports it: frame_margins_win32.cpp asks Windows,
// frame_margins_posix.cpp says nothing (the frame there is the window manager's, and
// the toolkit's report is all there is).
namespace app {

// The widths of a shown top-level window's frame around its client area, in the
// system's pixels: its borders and its caption.
struct FrameMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame of the shown window `native_window` (an HWND) as Windows reports it, which
// is what a window's outer size means there. Nothing elsewhere.
std::optional<FrameMargins> WindowFrameMargins(std::uintptr_t native_window) noexcept;

}  // namespace app
