#include <iconv.h>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "console.h"
#include "message_text.h"

namespace cli::console {

using repair::EscapedCodePoint;
using repair::ForEachCharacter;
using repair::Utf8Character;
using repair::Visible;

namespace {

// Whether the terminal's text is UTF-8 as it is, both ways. So in a UTF-8 locale, and
// in the "C" or "POSIX" locale (codeset ANSI_X3.4-1968) too: that one says no locale
// was chosen rather than that the terminal reads ASCII only. Scripts and services
// commonly run under LANG=C, and the terminals and logs they write to read UTF-8;
// converting to ASCII would turn each Chinese character of the completion text into
// an escape.
bool TakesUtf8AsItIs(const char* codeset) {
  return std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "ANSI_X3.4-1968") == 0;
}

// `text`, written in the charset `codeset`, as UTF-8. A byte the charset does not
// read is kept as it is, so that Visible shows it escaped; where the C library cannot
// convert from the charset at all, the whole text is kept.
std::string Utf8FromCharset(std::string_view text, const char* codeset) {
  const iconv_t conversion = iconv_open("UTF-8", codeset);
  if (conversion == reinterpret_cast<iconv_t>(-1)) return std::string(text);
  std::string utf8;
  char buffer[256];
  char* in = const_cast<char*>(text.data());  // iconv does not write to its input
  std::size_t in_left = text.size();
  const auto convert = [&](char** from, std::size_t* from_left) {
    char* out = buffer;
    std::size_t out_left = sizeof buffer;
    const std::size_t result = iconv(conversion, from, from_left, &out, &out_left);
    utf8.append(buffer, static_cast<std::size_t>(out - buffer));
    return result != static_cast<std::size_t>(-1) || errno == E2BIG;
  };
  while (in_left > 0) {
    if (!convert(&in, &in_left)) {
      utf8 += *in;
      ++in;
      --in_left;
    }
  }
  convert(nullptr, nullptr);  // the end of a charset with shift states
  iconv_close(conversion);
  return utf8;
}

}  // namespace

std::vector<std::string> Arguments(int argc, char** argv) {
  // The arguments come in the charset of the locale's LC_CTYPE, as typed at the
  // terminal (the program sets it with setlocale before asking).
  const char* codeset = nl_langinfo(CODESET);
  if (TakesUtf8AsItIs(codeset)) return {argv, argv + argc};
  std::vector<std::string> arguments;
  for (int i = 0; i < argc; ++i) arguments.push_back(Utf8FromCharset(argv[i], codeset));
  return arguments;
}

namespace {

// One character from UTF-8 into the charset of `conversion`, appended to `out`. Fails,
// appending nothing, where the charset cannot hold the character: iconv then refuses
// it, or (above 0) reports that it wrote a mere likeness.
bool AppendConverted(iconv_t conversion, std::string_view character, std::string& out) {
  char buffer[32];                                 // one character in any charset, shift sequences included
  char* in = const_cast<char*>(character.data());  // iconv does not write to its input
  std::size_t in_left = character.size();
  char* converted = buffer;
  std::size_t out_left = sizeof buffer;
  if (iconv(conversion, &in, &in_left, &converted, &out_left) != 0 || in_left != 0) return false;
  out.append(buffer, static_cast<std::size_t>(converted - buffer));
  return true;
}

// `utf8_text` in the charset `codeset`. A character the charset cannot hold is written
// as EscapedCodePoint gives it, a byte outside well-formed UTF-8 as Visible does; and
// where the C library cannot convert into the charset at all, so is every character
// beyond ASCII. However the conversion fares, the whole message is written.
std::string InCharset(std::string_view utf8_text, const char* codeset) {
  const iconv_t conversion = iconv_open(codeset, "UTF-8");
  const bool can_convert = conversion != reinterpret_cast<iconv_t>(-1);
  std::string text;
  ForEachCharacter(utf8_text, [&](const Utf8Character& character, std::string_view bytes) {
    if (character.length == 0) {
      text += Visible(bytes);
    } else if (!(can_convert && AppendConverted(conversion, bytes, text))) {
      if (character.code_point < 0x80u) {
        text += bytes;
      } else {
        text += EscapedCodePoint(character.code_point);
      }
    }
  });
  if (can_convert) iconv_close(conversion);
  return text;
}

}  // namespace

bool WriteLine(Stream stream, std::string_view utf8_text) {
  std::FILE* file = stream == Stream::Output ? stdout : stderr;
  // The terminal reads the charset of the locale's LC_CTYPE, which the program takes
  // from the environment with setlocale at its start (until then it is "C").
  const char* codeset = nl_langinfo(CODESET);
  std::string line = TakesUtf8AsItIs(codeset) ? std::string(utf8_text) : InCharset(utf8_text, codeset);
  line += '\n';
  // Flushed at once, so that a failure is found with the line it belongs to.
  const bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  return std::fflush(file) == 0 && written;
}

bool HasConsoleOfItsOwn() { return false; }

bool WaitForEnter(std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left =
        std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return false;
    pollfd entry{STDIN_FILENO, POLLIN, 0};
    const int ready = ::poll(&entry, 1, static_cast<int>(std::min<long long>(left, INT_MAX)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return false;
    char buffer[256];
    const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    if (std::memchr(buffer, '\n', static_cast<std::size_t>(got))) return true;
  }
}

}  // namespace cli::console
