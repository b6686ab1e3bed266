#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace repair {

// How the platform writes paths: which characters end a folder name, and which one
// this program writes between folder names.
enum class PathStyle { Posix, Windows };

#ifdef _WIN32
inline constexpr PathStyle kNativePathStyle = PathStyle::Windows;
#else
inline constexpr PathStyle kNativePathStyle = PathStyle::Posix;
#endif

// The executable path up to and including its last separator ("/"; on Windows "\" or
// ":", whichever comes last); empty when the path has none.
std::string ProgramFolder(std::string_view executable_path, PathStyle style = kNativePathStyle);

// The data folder of the server installed beside the program:
// <program folder>ValtuMySQL/data/, ending in a separator.
std::string DataFolder(std::string_view executable_path, PathStyle style = kNativePathStyle);

// The folder of the application's database in the server installed beside the
// program: <program folder>ValtuMySQL/data/velkarin/, ending in a separator.
std::string DatabaseFolder(std::string_view executable_path, PathStyle style = kNativePathStyle);

// `path` as Windows takes it at any length. Windows refuses a path of MAX_PATH (260)
// UTF-16 units or more unless it is in the extended form, which takes it as it is
// ("." and ".." are not resolved there, nor "/" read as "\"): so such a path that is
// absolute comes back in that form, "\\?\C:\..." or "\\?\UNC\server\share\...",
// its "/" written as "\". Any other path comes back unchanged: a shorter one, a
// relative one, one already in the form ("\\?\" or "\\.\"), and every path of
// PathStyle::Posix.
std::string ExtendedLengthPath(std::string_view path, PathStyle style = kNativePathStyle);

// A UTF-8 path as std::filesystem takes it: paths are UTF-8 throughout, and a
// std::string path would mean the ANSI code page to std::filesystem on Windows.
inline std::filesystem::path PathFromUtf8(std::string_view text) {
  return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

// The definition file the repair copies, and the name it copies it to.
inline constexpr std::string_view kSourceDefinitionFile = "brda.frm";
inline constexpr std::string_view kTargetDefinitionFile = "unique_no.frm";

}  // namespace repair
