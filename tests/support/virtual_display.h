#pragma once

#include <chrono>
#include <functional>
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
  // The titles of the visible windows, quoted and comma-separated: what a failure to
  // find one saw instead.
  std::string VisibleWindowTitles() const;

  // The X input: focus `window`, then press keys ("ctrl+a", "Return"), or click at a
  // place in the window (its client area's coordinates).
  void Key(const std::string& window, const std::string& keys) const;
  // Key, telling whether the keys were sent: false when the window is gone or did not
  // take the focus.
  bool TryKey(const std::string& window, const std::string& keys) const;
  // Types `text` into `window` as keys; false as TryKey.
  bool TryType(const std::string& window, const std::string& text) const;
  void Click(const std::string& window, int x, int y) const;

  // Where the X window `window` lies on the screen: under the window manager a
  // window's client area, without the frame the manager draws; on a Wine virtual
  // desktop the whole window, with the frame Wine draws.
  struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
  };
  Rect Geometry(const std::string& window) const;

  // Clicks the text field at (x, y) of `window`, replaces its text by `text`, and
  // copies it back until the field is seen to hold it: on a busy machine a key can
  // reach a window before it takes keys. Throws, saying what the field held, when it
  // does not come to hold `text` within `limit`.
  void ReplaceFieldText(const std::string& window, int x, int y, const std::string& text,
                        std::chrono::seconds limit = std::chrono::seconds(60)) const;
  // Presses `keys` (a copy: "ctrl+c") in `window` until the clipboard holds a new text
  // for which `wanted` holds, and returns it. The clipboard is emptied first, so that
  // an earlier copy is never taken for this one. Throws, saying what the clipboard
  // held last, when no such text came within `limit`.
  std::string Copy(const std::string& window, const std::string& keys,
                   const std::function<bool(const std::string&)>& wanted,
                   std::chrono::seconds limit = std::chrono::seconds(60)) const;
  // The window's pixels, 3 bytes (red, green, blue) each, row by row.
  std::string Pixels(const std::string& window) const;
  // Saves a picture of the window with its frame to `png`.
  void Screenshot(const std::string& window, const std::string& png) const;

 private:
  // The clipboard's text; empty when it holds none.
  std::string Clipboard() const;
  // Leaves the clipboard empty.
  void EmptyClipboard() const;
  // Focuses `window` and has xdotool `verb` ("key", "type") `argument` there; false
  // when the window is gone or did not take the focus.
  bool TryInput(const std::string& window, const std::string& verb, const std::string& argument) const;
  // Copy without the throw: whether `wanted` came to hold, the last text in `last`.
  bool TryCopy(const std::string& window, const std::string& keys,
               const std::function<bool(const std::string&)>& wanted, std::chrono::seconds limit,
               std::string& last) const;
  // The id of a visible window whose title matches `title`; empty when there is none.
  std::string FindWindow(const std::string& title) const;
  // Runs `argv` on this display; throws with its stderr when it fails.
  std::string Run(std::vector<std::string> argv) const;

  TempFolder folder_;
  std::string name_;
};

}  // namespace support
