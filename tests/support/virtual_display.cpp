#include "virtual_display.h"

#include <sstream>
#include <stdexcept>

#include "process.h"
#include "wait_until.h"

namespace support {

namespace {

std::string RunDisplayScript(const std::string& command, const std::string& folder) {
  const auto result = RunProcess({"bash", UNR_DISPLAY_SCRIPT, command, folder});
  if (result.exit_code != 0) {
    throw std::runtime_error("the virtual display script failed: " + result.err);
  }
  return result.out;
}

std::string LastLine(std::string text) {
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text.substr(text.find_last_of('\n') + 1);
}

// xdotool's command that focuses `window` and does `verb` there; keys ("ctrl+a ctrl+c")
// go to it one argument each.
std::vector<std::string> XdotoolInput(const std::string& window, const std::string& verb,
                                      const std::string& argument) {
  std::vector<std::string> argv{"xdotool", "windowfocus", "--sync", window, verb};
  if (verb != "key") {
    argv.push_back(argument);
    return argv;
  }
  std::istringstream keys(argument);
  for (std::string key; keys >> key;) argv.push_back(key);
  return argv;
}

}  // namespace

VirtualDisplay::VirtualDisplay() : name_(LastLine(RunDisplayScript("start", folder_.path().string()))) {}

VirtualDisplay::~VirtualDisplay() {
  try {
    RunDisplayScript("stop", folder_.path().string());
  } catch (...) {  // the folder goes anyway
  }
}

std::vector<std::string> VirtualDisplay::On(std::vector<std::string> argv) const {
  argv.insert(argv.begin(), {"env", "DISPLAY=" + name_});
  return argv;
}

std::string VirtualDisplay::Run(std::vector<std::string> argv) const {
  const auto result = RunProcess(On(argv), {}, std::chrono::seconds(30));
  if (result.exit_code != 0) {
    throw std::runtime_error("'" + argv[0] + " " + argv[1] + "' failed: " + result.err);
  }
  return result.out;
}

std::string VirtualDisplay::FindWindow(const std::string& title) const {
  const auto found = RunProcess(On({"xdotool", "search", "--onlyvisible", "--name", title}));
  return found.exit_code == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

bool VirtualDisplay::HasWindow(const std::string& title) const { return !FindWindow(title).empty(); }

std::string VirtualDisplay::VisibleWindowTitles() const {
  const auto found = RunProcess(On({"xdotool", "search", "--onlyvisible", "--name", "."}));
  std::string titles;
  std::size_t start = 0;
  for (std::size_t end; (end = found.out.find('\n', start)) != std::string::npos; start = end + 1) {
    auto name = RunProcess(On({"xdotool", "getwindowname", found.out.substr(start, end - start)})).out;
    if (!name.empty() && name.back() == '\n') name.pop_back();
    titles += (titles.empty() ? "'" : ", '") + name + "'";
  }
  return titles.empty() ? "none" : titles;
}

std::string VirtualDisplay::WaitForWindow(const std::string& title, int seconds) const {
  const auto found = RunProcess(On({"bash", UNR_DISPLAY_SCRIPT, "window", title, std::to_string(seconds)}),
                                {}, std::chrono::seconds(seconds + 30));
  return found.exit_code == 0 ? found.out.substr(0, found.out.find('\n')) : std::string();
}

// Keys go through the X server's input (XTEST) to the focused window: Qt ignores
// events sent to a window directly.
void VirtualDisplay::Key(const std::string& window, const std::string& keys) const {
  Run(XdotoolInput(window, "key", keys));
}

bool VirtualDisplay::TryKey(const std::string& window, const std::string& keys) const {
  return TryInput(window, "key", keys);
}

bool VirtualDisplay::TryType(const std::string& window, const std::string& text) const {
  return TryInput(window, "type", text);
}

void VirtualDisplay::Click(const std::string& window, int x, int y) const {
  Run({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click",
       "1"});
}

VirtualDisplay::Rect VirtualDisplay::Geometry(const std::string& window) const {
  const std::string info = Run({"xwininfo", "-id", window});
  const auto value = [&](const std::string& label) {
    const auto at = info.find(label + ":");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + label.size() + 1));
  };
  return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
}

bool VirtualDisplay::TryInput(const std::string& window, const std::string& verb,
                              const std::string& argument) const {
  return RunProcess(On(XdotoolInput(window, verb, argument)), {}, std::chrono::seconds(30)).exit_code == 0;
}

// An empty or foreign clipboard makes xclip fail ("target ... not available"): that
// is an empty text here, for the caller to wait on.
std::string VirtualDisplay::Clipboard() const {
  const auto result = RunProcess(On({"xclip", "-selection", "clipboard", "-o", "-target", "UTF8_STRING"}), {},
                                 std::chrono::seconds(30));
  return result.exit_code == 0 ? result.out : std::string();
}

// xclip keeps serving the empty text in the background until another program takes
// the clipboard.
void VirtualDisplay::EmptyClipboard() const { Run({"xclip", "-selection", "clipboard", "-i", "/dev/null"}); }

bool VirtualDisplay::TryCopy(const std::string& window, const std::string& keys,
                             const std::function<bool(const std::string&)>& wanted,
                             std::chrono::seconds limit, std::string& last) const {
  EmptyClipboard();
  return WaitUntil(
      [&] {
        // The copy reaches the X clipboard a moment after the key: give it that
        // moment before pressing again.
        return TryInput(window, "key", keys) &&
               WaitUntil([&] { return wanted(last = Clipboard()); }, std::chrono::seconds(2));
      },
      limit);
}

std::string VirtualDisplay::Copy(const std::string& window, const std::string& keys,
                                 const std::function<bool(const std::string&)>& wanted,
                                 std::chrono::seconds limit) const {
  std::string last;
  if (!TryCopy(window, keys, wanted, limit, last)) {
    throw std::runtime_error("'" + keys + "' did not copy the awaited text within " +
                             std::to_string(limit.count()) + " s; the clipboard held '" + last + "'");
  }
  return last;
}

void VirtualDisplay::ReplaceFieldText(const std::string& window, int x, int y, const std::string& text,
                                      std::chrono::seconds limit) const {
  std::string held;
  const auto any_text = [](const std::string& copied) { return !copied.empty(); };
  const bool replaced = WaitUntil(
      [&] {
        Click(window, x, y);
        return TryInput(window, "key", "ctrl+a") && TryInput(window, "type", text) &&
               TryCopy(window, "ctrl+a ctrl+c", any_text, std::chrono::seconds(10), held) && held == text;
      },
      limit);
  if (!replaced) {
    throw std::runtime_error("the field did not come to hold '" + text + "' within " +
                             std::to_string(limit.count()) + " s; it held '" + held + "'");
  }
}

std::string VirtualDisplay::Pixels(const std::string& window) const {
  return Run({"import", "-window", window, "-depth", "8", "rgb:-"});
}

void VirtualDisplay::Screenshot(const std::string& window, const std::string& png) const {
  Run({"import", "-frame", "-window", window, png});
}

}  // namespace support
