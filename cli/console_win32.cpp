#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>

#include "console.h"
#include "win32_helpers.h"

namespace cli::console {
namespace {

using repair::platform::Narrow;
using repair::platform::Widen;

// Hands all of `text` to `write`, which, like the Windows calls, may take less than it
// is given. Returns whether all of it was taken.
template <typename Char, typename Write>
bool WriteAll(std::basic_string_view<Char> text, Write write) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!write(text.data(), static_cast<DWORD>(text.size()), &written) || written == 0) return false;
    text.remove_prefix(written);
  }
  return true;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                           &LocalFree);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide.get()[i]));
  return arguments;
}

bool WriteLine(Stream stream, std::string_view utf8_text) {
  std::fflush(nullptr);  // whatever the C library still holds goes first
  const HANDLE handle = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return false;
  const std::string line = std::string(utf8_text) + "\r\n";

  // A console shows UTF-16 whatever its code page; a file or pipe gets the UTF-8 bytes.
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    return WriteAll<wchar_t>(Widen(line), [handle](const wchar_t* text, DWORD size, DWORD* written) {
      return WriteConsoleW(handle, text, size, written, nullptr);
    });
  }
  return WriteAll<char>(line, [handle](const char* text, DWORD size, DWORD* written) {
    return WriteFile(handle, text, size, written, nullptr);
  });
}

bool HasConsoleOfItsOwn() {
  // The processes attached to this console: this one alone when Windows made it for
  // this program; none when it has no console.
  DWORD processes[2];
  return GetConsoleProcessList(processes, 2) == 1;
}

bool WaitForEnter(std::chrono::milliseconds limit) {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !GetConsoleMode(input, &mode)) return false;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    // The console's input is signalled while events (keys, the mouse, focus) wait in it.
    if (WaitForSingleObject(input, static_cast<DWORD>(std::min<long long>(left, INFINITE - 1))) !=
        WAIT_OBJECT_0) {
      return false;
    }
    INPUT_RECORD events[16];
    DWORD count = 0;
    if (!ReadConsoleInputW(input, events, 16, &count)) return false;
    for (DWORD i = 0; i < count; ++i) {
      const KEY_EVENT_RECORD& key = events[i].Event.KeyEvent;
      if (events[i].EventType == KEY_EVENT && key.bKeyDown && key.wVirtualKeyCode == VK_RETURN) return true;
    }
  }
}

}  // namespace cli::console
