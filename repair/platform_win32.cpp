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
#include <utility>
#include <vector>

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

// A file handle, closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (valid()) CloseHandle(handle_);
  }
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  // Closes now and reports whether the last writes reached the file.
  bool close() { return CloseHandle(std::exchange(handle_, INVALID_HANDLE_VALUE)) != FALSE; }

 private:
  HANDLE handle_;
};

bool CopyContent(HANDLE from, HANDLE to) {
  std::vector<char> buffer(64 * 1024);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(from, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) return false;
    if (got == 0) return true;
    for (DWORD done = 0; done < got;) {
      DWORD written = 0;
      if (!WriteFile(to, buffer.data() + done, got - done, &written, nullptr) || written == 0) return false;
      done += written;
    }
  }
}

}  // namespace

bool CopyFileFailIfExists(const std::string& source, const std::string& target) noexcept {
  try {
    // Below a deep folder the paths pass MAX_PATH, which the extended form lifts.
    // The source is opened as itself, a link or junction included, and only a regular
    // file is copied: a reparse point is not followed, a folder fails to open without
    // FILE_FLAG_BACKUP_SEMANTICS, and a device or pipe shows a type other than a disk
    // file, found before anything is read from it.
    const Handle from(CreateFileW(Widen(ExtendedLengthPath(source)).c_str(), GENERIC_READ,
                                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_SEQUENTIAL_SCAN,
                                  nullptr));
    if (!from.valid() || GetFileType(from.get()) != FILE_TYPE_DISK) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(from.get(), &info) ||
        (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)) != 0) {
      return false;
    }
    // CREATE_NEW makes the create the existence check: any entry of that name, a link
    // included, fails it. No security descriptor of its own: the copy inherits the
    // folder's permissions, as the folder's other files do.
    const std::wstring wide_target = Widen(ExtendedLengthPath(target));
    Handle to(CreateFileW(wide_target.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                          nullptr));
    if (!to.valid()) return false;
    const bool copied = CopyContent(from.get(), to.get());
    if (to.close() && copied) return true;
    // A truncated definition would mislead the server more than a missing one.
    DeleteFileW(wide_target.c_str());
    return false;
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
