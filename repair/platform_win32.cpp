#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
// Before windows.h, which would otherwise bring the older winsock.h.
#include <windows.h>
#include <winsock2.h>
// After windows.h, which they need.
#include <bcrypt.h>
#include <shellapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "paths.h"
#include "platform.h"

namespace repair::platform {
namespace {

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

// Hands all of `text` to `write`, which, like the Windows calls, may take less than it is given.
template <typename Char, typename Write>
void WriteAll(std::basic_string_view<Char> text, Write write) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!write(text.data(), static_cast<DWORD>(text.size()), &written) || written == 0) return;
    text.remove_prefix(written);
  }
}

}  // namespace

bool CopyFileFailIfExists(const std::string& source, const std::string& target) noexcept {
  try {
    // Only a regular file is copied: opened as a file first, a folder fails and a
    // device shows a type other than a disk file.
    // Below a deep folder the paths pass MAX_PATH, which the extended form lifts.
    const std::wstring wide_source = Widen(ExtendedLengthPath(source));
    const HANDLE file = CreateFileW(wide_source.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const bool regular = GetFileType(file) == FILE_TYPE_DISK;
    CloseHandle(file);
    if (!regular) return false;
    // With fail-if-exists the system creates the target exclusively and removes it
    // again when the copy fails.
    return CopyFileW(wide_source.c_str(), Widen(ExtendedLengthPath(target)).c_str(), TRUE) != FALSE;
  } catch (...) {
    return false;
  }
}

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) {
      buffer.resize(length);
      return Narrow(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
}

std::vector<std::string> Arguments(int argc, char** argv) {
  int count = 0;
  const std::unique_ptr<LPWSTR, decltype(&LocalFree)> wide(CommandLineToArgvW(GetCommandLineW(), &count),
                                                           &LocalFree);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < count; ++i) arguments.push_back(Narrow(wide.get()[i]));
  return arguments;
}

void WriteLine(Stream stream, std::string_view utf8_text) {
  std::fflush(nullptr);  // whatever the C library still holds goes first
  const HANDLE handle = GetStdHandle(stream == Stream::Output ? STD_OUTPUT_HANDLE : STD_ERROR_HANDLE);
  if (handle == nullptr || handle == INVALID_HANDLE_VALUE) return;
  const std::string line = std::string(utf8_text) + "\r\n";

  // A console shows UTF-16 whatever its code page; a file or pipe gets the UTF-8 bytes.
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    WriteAll<wchar_t>(Widen(line), [handle](const wchar_t* text, DWORD size, DWORD* written) {
      return WriteConsoleW(handle, text, size, written, nullptr);
    });
  } else {
    WriteAll<char>(line, [handle](const char* text, DWORD size, DWORD* written) {
      return WriteFile(handle, text, size, written, nullptr);
    });
  }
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

bool WaitForSocket(Socket socket, bool wants_read, bool wants_write, int milliseconds) noexcept {
  // select, not WSAPoll: before Windows 10 version 2004 WSAPoll does not report a
  // refused connect, which select shows in its exception set on every version.
  const auto handle = static_cast<SOCKET>(socket);
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  if (wants_read) FD_SET(handle, &readable);
  if (wants_write) FD_SET(handle, &writable);
  FD_SET(handle, &failed);
  timeval limit{milliseconds / 1000, (milliseconds % 1000) * 1000};
  return select(0, &readable, &writable, &failed, &limit) != 0;  // SOCKET_ERROR too: see platform.h
}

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

std::optional<bool> EncryptsWithRsaOaep() noexcept {
  // A key of the smallest size made here, and a few bytes encrypted with it as the
  // client library encrypts the password. A key that cannot be made tells nothing.
  BCRYPT_ALG_HANDLE rsa = nullptr;
  if (!BCRYPT_SUCCESS(BCryptOpenAlgorithmProvider(&rsa, BCRYPT_RSA_ALGORITHM, nullptr, 0)))
    return std::nullopt;
  std::optional<bool> encrypts;
  BCRYPT_KEY_HANDLE key = nullptr;
  if (BCRYPT_SUCCESS(BCryptGenerateKeyPair(rsa, &key, 512, 0)) &&
      BCRYPT_SUCCESS(BCryptFinalizeKeyPair(key, 0))) {
    UCHAR text[] = "probe";
    UCHAR sealed[64];
    ULONG length = 0;
    BCRYPT_OAEP_PADDING_INFO padding{BCRYPT_SHA1_ALGORITHM, nullptr, 0};
    encrypts = BCRYPT_SUCCESS(BCryptEncrypt(key, text, sizeof text, &padding, nullptr, 0, sealed,
                                            sizeof sealed, &length, BCRYPT_PAD_OAEP));
  }
  if (key) BCryptDestroyKey(key);
  BCryptCloseAlgorithmProvider(rsa, 0);
  return encrypts;
}

}  // namespace repair::platform
