#include "virtual_display.h"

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

std::string VirtualDisplay::WaitForWindow(const std::string& title, int seconds) const {
  std::string id;
  WaitUntil([&] { return !(id = FindWindow(title)).empty(); }, std::chrono::seconds(seconds));
  return id;
}

// Keys go through the X server's input (XTEST) to the focused window: Qt ignores
// events sent to a window directly.
void VirtualDisplay::Key(const std::string& window, const std::string& keys) const {
  Run({"xdotool", "windowfocus", "--sync", window, "key", keys});
}

void VirtualDisplay::Type(const std::string& window, const std::string& text) const {
  Run({"xdotool", "windowfocus", "--sync", window, "type", text});
}

void VirtualDisplay::Click(const std::string& window, int x, int y) const {
  Run({"xdotool", "mousemove", "--sync", "--window", window, std::to_string(x), std::to_string(y), "click",
       "1"});
}

VirtualDisplay::Rect VirtualDisplay::ClientArea(const std::string& window) const {
  const std::string info = Run({"xwininfo", "-id", window});
  const auto value = [&](const std::string& label) {
    const auto at = info.find(label + ":");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + label.size() + 1));
  };
  return {value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"), value("Height")};
}

std::string VirtualDisplay::Clipboard() const {
  return Run({"xclip", "-selection", "clipboard", "-o", "-target", "UTF8_STRING"});
}

std::string VirtualDisplay::Pixels(const std::string& window) const {
  return Run({"import", "-window", window, "-depth", "8", "rgb:-"});
}

void VirtualDisplay::Screenshot(const std::string& window, const std::string& png) const {
  Run({"import", "-frame", "-window", window, png});
}

}  // namespace support
