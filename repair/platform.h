#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The few calls of the repair and its access layer that differ between Linux and
// Windows. Their implementations live in platform_posix.cpp and platform_win32.cpp,
// the only files of repair/ that use the system's own interfaces; paths are UTF-8
// throughout. The front ends keep their own such calls (cli/console_*.cpp,
// app/frame_margins_*.cpp), as the check does (check/*_posix.cpp, check/*_win32.cpp).
namespace repair::platform {

// Copies `source` to `target` unless `target` already exists. The existence check is
// the exclusive creation of `target` itself, so an existing file, or a link planted at
// that name, is never replaced or followed. A copy that fails part-way removes what it
// created. Only a regular file is copied: any other source (a folder, a FIFO, a
// device) is a failed copy, found without waiting on it. A source that is a link (on
// Windows any reparse point) is not followed: a failed copy as well. The copy is
// readable by no more than the source is: on Linux it takes the source's permission
// bits, less the umask; on Windows it inherits the folder's permissions, as the
// folder's other files do. Returns whether the copy was made; never throws.
bool CopyFileFailIfExists(const std::string& source, const std::string& target) noexcept;

// The full path of the running program file; empty if the system cannot tell.
std::string ExecutablePath();

// A connected socket as the system names it (the client library's my_socket).
#ifdef _WIN32
using Socket = std::uintptr_t;  // SOCKET
#else
using Socket = int;
#endif

// Waits at most `milliseconds` until `socket` can be read (wants_read) or written
// (wants_write), or has an error or a hang-up, which the next call on it then meets.
// Returns whether one of these came: false when the time ran out or a signal cut the
// wait short, so the caller consults its own clock again. A wait the system refuses
// counts as ready, so that the caller's next call on the socket meets the fault.
bool WaitForSocket(Socket socket, bool wants_read, bool wants_write, int milliseconds) noexcept;

// Whether this system can encrypt with RSA and OAEP padding (SHA-1), which the client
// library asks of Windows (BCryptEncrypt) for caching_sha2_password's full login
// without TLS. Nothing where it cannot tell, and elsewhere, where the library brings
// its own cryptography.
std::optional<bool> EncryptsWithRsaOaep() noexcept;

// The name of the user's language as the system gives it: on Linux the locale of
// LC_MESSAGES in use ("zh_CN.UTF-8", "C"), which the program takes from the
// environment with setlocale first; on Windows the user's interface language
// ("zh-CN"). Empty where the system cannot tell.
std::string UserLanguageName();

}  // namespace repair::platform
