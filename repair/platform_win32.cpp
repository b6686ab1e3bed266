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
#include "win32_helpers.h"

namespace repair::platform {
namespace {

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

std::wstring Widen(std::string_view text) {
  if (text.empty()) return {};
  const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string text(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(), length, nullptr,
                      nullptr);
  return text;
}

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

std::string UserLanguageName() {
  wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
  const LCID interface_language = MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT);
  if (LCIDToLocaleName(interface_language, name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return {};
  return Narrow(name);
}

}  // namespace repair::platform
