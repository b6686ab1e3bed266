#include "translation.h"

#include <atomic>
#include <cstddef>
#include <string>
#include <unordered_map>

#include "platform.h"

namespace repair {
namespace translation_detail {
// po/zh_CN.po as msgfmt compiles it (little-endian), generated into the build.
extern const unsigned char kChineseCatalogue[];
extern const std::size_t kChineseCatalogueSize;
}  // namespace translation_detail

namespace {

std::atomic<Language> language_in_use{Language::English};

std::uint32_t Word(std::size_t offset) {
  using translation_detail::kChineseCatalogue;
  if (offset + 4 > translation_detail::kChineseCatalogueSize) return 0;
  return static_cast<std::uint32_t>(kChineseCatalogue[offset]) |
         static_cast<std::uint32_t>(kChineseCatalogue[offset + 1]) << 8 |
         static_cast<std::uint32_t>(kChineseCatalogue[offset + 2]) << 16 |
         static_cast<std::uint32_t>(kChineseCatalogue[offset + 3]) << 24;
}

// The string whose length and offset the table entry at `entry` gives; empty where
// they point outside the catalogue.
std::string_view StringAt(std::size_t entry) {
  const std::size_t length = Word(entry);
  const std::size_t offset = Word(entry + 4);
  if (offset > translation_detail::kChineseCatalogueSize ||
      length >= translation_detail::kChineseCatalogueSize - offset)
    return {};
  return {reinterpret_cast<const char*>(translation_detail::kChineseCatalogue) + offset, length};
}

// The catalogue's texts by their English, read once from the compiled-in .mo: its
// header (magic 0x950412de, revision, count, the offsets of the originals' and the
// translations' tables) and the two tables of (length, offset) pairs. A plural entry's
// key is its two English forms joined by a NUL, as gettext keeps it.
const std::unordered_map<std::string_view, std::string_view>& Chinese() {
  static const auto* const texts = [] {
    auto* map = new std::unordered_map<std::string_view, std::string_view>;
    if (Word(0) != 0x950412de) return map;
    const std::uint32_t count = Word(8);
    const std::uint32_t originals = Word(12);
    const std::uint32_t translations = Word(16);
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::string_view english = StringAt(originals + 8u * i);
      const std::string_view chinese = StringAt(translations + 8u * i);
      // The header's key is empty, and an untranslated text has no entry.
      if (!english.empty() && !chinese.empty()) map->emplace(english, chinese);
    }
    return map;
  }();
  return *texts;
}

}  // namespace

Language LanguageOfName(std::string_view name) {
  const auto starts = [&](std::string_view prefix) {
    if (!name.starts_with(prefix)) return false;
    const std::string_view rest = name.substr(prefix.size());
    return rest.empty() || rest.front() == '.' || rest.front() == '@';
  };
  for (const std::string_view simplified : {"zh", "zh_CN", "zh_SG", "zh-CN", "zh-SG", "zh-Hans"}) {
    if (starts(simplified)) return Language::Chinese;
  }
  if (name.starts_with("zh-Hans-")) return Language::Chinese;
  return Language::English;
}

Language OperatorsLanguage() { return LanguageOfName(platform::UserLanguageName()); }

void UseLanguage(Language language) { language_in_use = language; }

Language LanguageInUse() { return language_in_use; }

namespace translation_detail {

std::string_view Lookup(std::string_view english) {
  if (language_in_use != Language::Chinese) return english;
  const auto& texts = Chinese();
  const auto found = texts.find(english);
  return found == texts.end() ? english : found->second;
}

std::string_view CountText(std::string_view one, std::string_view many, std::uint64_t count) {
  const std::string_view english = count == 1 ? one : many;
  if (language_in_use != Language::Chinese) return english;
  std::string key(one);
  key += '\0';
  key += many;
  const auto& texts = Chinese();
  const auto found = texts.find(key);
  if (found == texts.end()) return english;
  // Chinese has one form: the first of the translation's NUL-separated forms.
  return found->second.substr(0, found->second.find('\0'));
}

}  // namespace translation_detail
}  // namespace repair
