#pragma once

#include <fmt/format.h>

#include <cstdint>
#include <string>
#include <string_view>

// The operator's language for every text the programs compose themselves. A text is
// written in English in the code, which is its key in the catalogue (po/zh_CN.po, GNU
// gettext's format, compiled into the programs at build time); the Chinese is looked
// up by it. The texts of servers and of the client library are never translated, and
// neither are the window's designed texts.
//
// A text with values names them in fmt's braces, {0}, {1}..., so that a translation
// can put them in its own order. Tr, Say and SayCount are the names
// scripts/catalogue.sh gives xgettext: a text meant for the operator goes through one
// of them as a literal, or it is not in the catalogue.
namespace repair {
namespace translation_detail {
inline std::string_view View(fmt::string_view text) { return {text.data(), text.size()}; }
}  // namespace translation_detail

enum class Language { English, Chinese };

// The language a locale or language name stands for: "zh_CN.UTF-8", "zh_CN.GB18030",
// "zh_SG", "zh-CN" or "zh-Hans" give Chinese (Simplified, the catalogue's); "C", "en_*"
// and anything else (Traditional Chinese among them) give English.
Language LanguageOfName(std::string_view locale_name);

// The operator's language as the system tells it: on Linux the locale's LC_MESSAGES
// (so the program must have taken the user's locale with setlocale first), on Windows
// the user's interface language.
Language OperatorsLanguage();

// The language Tr, Say and SayCount use from now on; English until this is called.
void UseLanguage(Language language);
Language LanguageInUse();

namespace translation_detail {
// `english` in the language in use: the catalogue's text, or `english` itself.
std::string_view Lookup(std::string_view english);
}  // namespace translation_detail

// `english` in the language in use.
inline std::string Tr(std::string_view english) { return std::string(translation_detail::Lookup(english)); }

// Marks `english` for the catalogue where it is kept to be shown later (a table of
// texts, a constant); Tr translates it where it is shown.
constexpr std::string_view ToTranslate(std::string_view english) { return english; }

// Tr(english) with `values` put in its braces. The English is checked against the
// values when compiling; a translation that does not fit them gives the English.
template <typename... Values>
std::string Say(fmt::format_string<Values...> english, Values&&... values) {
  const std::string_view english_text = translation_detail::View(english);
  const std::string_view shown = translation_detail::Lookup(english_text);
  if (shown.data() != english_text.data()) {
    try {
      return fmt::vformat(shown, fmt::make_format_args(values...));
    } catch (const fmt::format_error&) {
    }
  }
  return fmt::vformat(english_text, fmt::make_format_args(values...));
}

namespace translation_detail {
// The text for `count` of the plural pair: `one` for 1 and `many` otherwise in
// English, the catalogue's one form in Chinese.
std::string_view CountText(std::string_view one, std::string_view many, std::uint64_t count);
}  // namespace translation_detail

// Say for a text about `count` things: {0} is the count, and `values` follow as {1}...
template <typename... Values>
std::string SayCount(fmt::format_string<std::uint64_t, Values...> one,
                     fmt::format_string<std::uint64_t, Values...> many, std::uint64_t count,
                     Values&&... values) {
  const std::string_view one_text = translation_detail::View(one);
  const std::string_view many_text = translation_detail::View(many);
  const std::string_view shown = translation_detail::CountText(one_text, many_text, count);
  const std::string_view english = count == 1 ? one_text : many_text;
  if (shown.data() != english.data()) {
    try {
      return fmt::vformat(shown, fmt::make_format_args(count, values...));
    } catch (const fmt::format_error&) {
    }
  }
  return fmt::vformat(english, fmt::make_format_args(count, values...));
}

}  // namespace repair
