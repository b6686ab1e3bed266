#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The few calls that differ between Linux and Windows. Their implementations live in
// platform_posix.cpp and platform_win32.cpp, the only files that use the system's own
// interfaces; paths are UTF-8 throughout.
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

// The program's arguments, argv[0] included, as UTF-8. On Windows they are read again
// from the wide command line, since argv holds them in the ANSI code page. Elsewhere
// they are read in the charset of the locale's LC_CTYPE (the program sets it with
// setlocale first), as WriteLine writes: a UTF-8 locale and the "C" and "POSIX"
// locales give the bytes as they are; a byte the charset does not read stays as it
// is.
std::vector<std::string> Arguments(int argc, char** argv);

// Whether the process has a console of its own, shared with no other process: one
// Windows made for it, as when Explorer starts a console program on a double-click,
// and which closes when it ends. Elsewhere a terminal is never the program's own: false.
bool HasConsoleOfItsOwn();

// Waits until Enter is pressed on the console or terminal of standard input, for at
// most `limit`. Returns whether it was; false at once when standard input is no
// console (Windows) or has ended.
bool WaitForEnter(std::chrono::milliseconds limit);

enum class Stream { Output, Error };

// Writes `utf8_text` and the platform's line end to standard output or standard error.
// A Windows console is given the text as UTF-16, which it shows whatever its code page;
// redirected output receives the UTF-8 bytes. Elsewhere the text is written in the
// charset of the locale's LC_CTYPE (the program sets it with setlocale), a character
// that charset cannot hold as an escape such as "\u4fee"; a UTF-8 locale and the "C"
// and "POSIX" locales receive the UTF-8 bytes. Returns whether the whole line was
// written (false on a full device, a closed output, a failed write).
bool WriteLine(Stream stream, std::string_view utf8_text);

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

// The widths of a shown top-level window's frame around its client area, in the
// system's pixels: its borders and its caption.
struct FrameMargins {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The frame of the shown window `native_window` (an HWND) as Windows reports it, which
// is what a window's outer size means there. Nothing elsewhere, where the frame is the
// window manager's and the toolkit's report is all there is.
std::optional<FrameMargins> WindowFrameMargins(std::uintptr_t native_window) noexcept;

// Whether this system can encrypt with RSA and OAEP padding (SHA-1), which the client
// library asks of Windows (BCryptEncrypt) for caching_sha2_password's full login
// without TLS. Nothing where it cannot tell, and elsewhere, where the library brings
// its own cryptography.
std::optional<bool> EncryptsWithRsaOaep() noexcept;

}  // namespace repair::platform
