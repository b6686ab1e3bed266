#include "message_text.h"

#include "db_error.h"

namespace repair {
namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

void AppendHex(std::string& text, char32_t value, int digits) {
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) text += kHexDigits[(value >> shift) & 0xFu];
}

// Unicode's East Asian Wide and Fullwidth ranges, as far as a console's text holds them.
bool IsWide(char32_t code) {
  return (code >= 0x1100u && code <= 0x115Fu) || (code >= 0x2E80u && code <= 0x303Eu) ||
         (code >= 0x3041u && code <= 0x33FFu) || (code >= 0x3400u && code <= 0x4DBFu) ||
         (code >= 0x4E00u && code <= 0x9FFFu) || (code >= 0xA000u && code <= 0xA4CFu) ||
         (code >= 0xAC00u && code <= 0xD7A3u) || (code >= 0xF900u && code <= 0xFAFFu) ||
         (code >= 0xFE30u && code <= 0xFE4Fu) || (code >= 0xFF00u && code <= 0xFF60u) ||
         (code >= 0xFFE0u && code <= 0xFFE6u) || (code >= 0x1F300u && code <= 0x1F64Fu) ||
         (code >= 0x1F900u && code <= 0x1F9FFu) || (code >= 0x20000u && code <= 0x3FFFDu);
}

}  // namespace

std::string WithFullStop(std::string message) {
  // In UTF-8 the last byte of a multi-byte character is at least 0x80, above "."
  // just as the character itself is, so looking at the last byte is enough.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') message += '.';
  return message;
}

std::size_t DisplayWidth(std::string_view utf8) {
  std::size_t columns = 0;
  ForEachCharacter(utf8, [&](const Utf8Character& character, std::string_view) {
    columns += character.length > 0 && IsWide(character.code_point) ? 2u : 1u;
  });
  return columns;
}

std::string ShownError(const std::exception& error) {
  std::string shown = WithFullStop(error.what());
  const auto* db_error = dynamic_cast<const DbError*>(&error);
  if (db_error && !db_error->Note().empty()) shown += " " + db_error->Note();
  return shown;
}

Utf8Character FirstCharacter(std::string_view utf8) {
  if (utf8.empty()) return {};
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(utf8[i]); };
  const unsigned lead = byte(0);
  if (lead < 0x80u) return {1, lead};
  std::size_t length = 0;
  char32_t code_point = 0;
  if (lead >= 0xC2u && lead <= 0xDFu) {  // 0xC0 and 0xC1 could only start overlong forms
    length = 2;
    code_point = lead & 0x1Fu;
  } else if (lead >= 0xE0u && lead <= 0xEFu) {
    length = 3;
    code_point = lead & 0x0Fu;
  } else if (lead >= 0xF0u && lead <= 0xF4u) {
    length = 4;
    code_point = lead & 0x07u;
  } else {
    return {};
  }
  if (utf8.size() < length) return {};
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return {};
    code_point = (code_point << 6) | (byte(i) & 0x3Fu);
  }
  const bool overlong = (length == 3 && code_point < 0x800u) || (length == 4 && code_point < 0x10000u);
  const bool surrogate = code_point >= 0xD800u && code_point <= 0xDFFFu;
  if (overlong || surrogate || code_point > 0x10FFFFu) return {};
  return {length, code_point};
}

std::string EscapedCodePoint(char32_t code_point) {
  std::string escaped = code_point > 0xFFFFu ? "\\U" : "\\u";
  AppendHex(escaped, code_point, code_point > 0xFFFFu ? 8 : 4);
  return escaped;
}

bool IsDirectionControl(char32_t code) {
  return code == 0x061Cu || code == 0x200Eu || code == 0x200Fu || (code >= 0x202Au && code <= 0x202Eu) ||
         (code >= 0x2066u && code <= 0x2069u);
}

bool IsLayoutControl(char32_t code) { return IsDirectionControl(code) || code == 0x2028u || code == 0x2029u; }

std::string LayoutControlsEscaped(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  ForEachCharacter(utf8, [&](const Utf8Character& character, std::string_view bytes) {
    // A byte outside any character stays as it is: what shows it is not this rule's.
    if (character.length > 0 && IsLayoutControl(character.code_point)) {
      shown += EscapedCodePoint(character.code_point);
    } else {
      shown += bytes;
    }
  });
  return shown;
}

std::string Visible(std::string_view utf8) {
  std::string shown;
  shown.reserve(utf8.size());
  ForEachCharacter(utf8, [&](const Utf8Character& character, std::string_view bytes) {
    const char32_t code = character.code_point;
    if (character.length == 0 || code < 0x20u || code == 0x7Fu) {
      // A single byte either way: a C0 control, DEL, or a byte outside any character.
      shown += "\\x";
      AppendHex(shown, static_cast<unsigned char>(bytes.front()), 2);
    } else if ((code >= 0x80u && code <= 0x9Fu) || IsLayoutControl(code)) {
      shown += EscapedCodePoint(code);
    } else {
      shown += bytes;
    }
  });
  return shown;
}

}  // namespace repair
