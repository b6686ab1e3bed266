#pragma once

#include <string>
#include <vector>

#include "temp_folder.h"

namespace support {

// A virtual X display with a window manager, started by scripts/virtual-display.sh
// and stopped when this object ends, and the X input and screen of real windows on
// it: what a person at that display would do and see.
class VirtualDisplay {
 public:
  VirtualDisplay();
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // ":N"
  const std::string& name() const { return name_; }

  // `argv` run with this display as its DISPLAY.
  std::vector<std::string> On(std::vector<std::string> argv) const;

  // The id of a visible window whose title matches the regular expression `title`,
  // waiting for one at most `seconds`; empty when none appeared.
  std::string WaitForWindow(const std::string& title, int seconds = 30) const;
  // Whether a visible window's title matches `title` now.
  bool HasWindow(const std::string& title) const;

  // The X input: focus `window`, then press keys ("ctrl+a", "Return"), type text, or
  // click at a place in the window (its client area's coordinates).
  void Key(const std::string& window, const std::string& keys) const;
  void Type(const std::string& window, const std::string& text) const;
  void Click(const std::string& window, int x, int y) const;

  // Where the window's client area lies on the screen, without the frame.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Rect ClientArea(const std::string& window) const;

  // The clipboard's text.
  std::string Clipboard() const;
  // The window's pixels, 3 bytes (red, green, blue) each, row by row.
  std::string Pixels(const std::string& window) const;
  // Saves a picture of the window with its frame to `png`.
  void Screenshot(const std::string& window, const std::string& png) const;

 private:
  // The id of a visible window whose title matches `title`; empty when there is none.
  std::string FindWindow(const std::string& title) const;
  // Runs `argv` on this display; throws with its stderr when it fails.
  std::string Run(std::vector<std::string> argv) const;

  TempFolder folder_;
  std::string name_;
};

}  // namespace support
