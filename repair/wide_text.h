#pragma once

#ifdef _WIN32
#include <string>
#include <string_view>

// Windows takes its text as UTF-16; this program's text is UTF-8 throughout. For the
// Windows files of the repair and of the front ends only.
namespace repair::platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

}  // namespace repair::platform
#endif
