#pragma once

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

#include "translation.h"

namespace repair {

// What both front ends tell the operator when a repair has run.
inline constexpr std::string_view kCompletionMessage = "修复完成！";

// What both front ends add to the error of a repair whose connection was lost during
// the script: the server may have run part of it.
// Translated where it is added (Tr).
inline constexpr std::string_view kScriptMayHaveRunInPart =
    ToTranslate("The script may have run in part: run unique-no-repair --check.");

// An error message as the operator reads it: a "." is appended when the last
// character's code lies above that of "." (so after a letter, a digit or a CJK
// character, but not after ")", "!" or "."). An empty message stays empty. So a
// Chinese message of ours ends without "。", as its English ends without ".", and
// gains the same "." (scripts/catalogue.sh checks that the two end alike).
std::string WithFullStop(std::string message);

// An error as both front ends show it: its message with WithFullStop, then the note
// of a DbError that has one, after a blank.
std::string ShownError(const std::exception& error);

// The character UTF-8 text begins with: its length in bytes and its code point. The
// length is 0 when the text does not begin with a well-formed UTF-8 sequence (it is
// empty, or begins with a stray or truncated byte, an overlong form, a surrogate or a
// code above U+10FFFF).
struct Utf8Character {
  std::size_t length = 0;
  char32_t code_point = 0;
};
Utf8Character FirstCharacter(std::string_view utf8);

// Calls visit(character, bytes) for each character of `utf8` in turn, `bytes` being
// its encoding; a byte outside any character comes alone, with a character of length 0.
template <typename Visit>
void ForEachCharacter(std::string_view utf8, Visit&& visit) {
  while (!utf8.empty()) {
    const Utf8Character character = FirstCharacter(utf8);
    const std::string_view bytes = utf8.substr(0, character.length > 0 ? character.length : 1);
    visit(character, bytes);
    utf8.remove_prefix(bytes.size());
  }
}

// The columns a console gives `utf8`: two for a wide character (Chinese, Japanese and
// Korean characters, full-width forms, CJK punctuation such as "。" and "："), one for
// any other, and one for a byte outside any character.
std::size_t DisplayWidth(std::string_view utf8);

// A code point in escaped ASCII: "\u" and four lowercase hexadecimal digits, or "\U"
// and eight above U+FFFF ("\u009b", "\u4fee", "\U0001f600").
std::string EscapedCodePoint(char32_t code_point);

// Whether `code` sets or marks the direction of the text around it: U+061C, U+200E,
// U+200F, U+202A..U+202E, U+2066..U+2069. Shown as they are, they reorder what the
// operator reads ("was not failed" can read as "was failed").
bool IsDirectionControl(char32_t code);

// Whether `code` sets the direction of text (IsDirectionControl) or breaks it, though
// no control character: U+2028 (line separator), U+2029 (paragraph separator). Shown
// as they are, they rearrange what the operator reads; a break can pass the rest of a
// server's text off as a line of the program's own.
bool IsLayoutControl(char32_t code);

// `utf8` with each layout control written as EscapedCodePoint gives it ("\u202e",
// "\u2028") and everything else as it is: a server's message as the window's error box
// shows it.
std::string LayoutControlsEscaped(std::string_view utf8);

// Text that came from elsewhere (a server's error, an argument) as a terminal may be
// given it: printable characters, Chinese included, unchanged; every control character
// and every byte outside a well-formed UTF-8 sequence escaped, so that what the text
// holds shows instead of acting on the terminal (moving the cursor, clearing the
// screen, setting the title):
//   C0 (U+0000..U+001F: TAB, LF and CR too) and DEL  "\x" and two lowercase hex digits: "\x1b"
//   C1 (U+0080..U+009F)                              EscapedCodePoint: "\u009b"
//   a layout control (IsLayoutControl)               EscapedCodePoint: "\u202e", "\u2028"
//   a byte outside well-formed UTF-8                 "\x" and its two hex digits: "\x9b"
// A C1 character shows as the character it is, which sets it apart from a stray byte of
// the same value (some terminals take a lone 0x9b for CSI as well). A backslash is kept
// as it is: the result is for reading, and cannot always be decoded back.
std::string Visible(std::string_view utf8);

}  // namespace repair
