#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

// The command-line program's console: its arguments, its output, and what a console
// of its own means. Implemented in console_posix.cpp and console_win32.cpp, the only
// files of the command line that use the system's own interfaces.
namespace cli::console {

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
// written (a full device, a closed descriptor: false).
bool WriteLine(Stream stream, std::string_view utf8_text);

}  // namespace cli::console
