#pragma once

#include <chrono>
#include <string_view>

// What the command-line program does when it was started by a double-click: Explorer
// gives it a console of its own, which closes, unread, the moment it ends. A repair
// run there would throw the table's rows away unseen.
namespace cli {

// Whether the command-line program, given `argument_count` arguments (its own name
// not counted), explains itself instead of repairing: so when it has a console of its
// own and was given no argument. Any argument, "--port 3306" included, means someone
// started it on purpose.
bool ExplainsInsteadOfRepairing(bool has_console_of_its_own, int argument_count);

// The explanation, in Chinese and English, one line each.
inline constexpr std::string_view kDoubleClickExplanation[] = {
    "这是 unique-no-repair，【unique_no】表修复工具的命令行程序。它没有修复任何东西。",
    "窗口程序是同一文件夹中的 Project1.exe：双击它，确认主机和端口，点击“修复”。",
    "要使用命令行程序，请在此文件夹中打开命令提示符（cmd.exe）并输入，例如：",
    "  unique-no-repair.exe --host 127.0.0.1 --port 3306",
    "",
    "This is unique-no-repair, the command-line program of the unique_no table repair. It has repaired "
    "nothing.",
    "The window is Project1.exe in the same folder: double-click it, check host and port, and press 修复.",
    "To use the command-line program, open a console (cmd.exe) in this folder and type, for example:",
    "  unique-no-repair.exe --host 127.0.0.1 --port 3306",
    "",
    "按 Enter 键关闭此窗口（10 分钟后自动关闭）。 Press Enter to close this window (it closes by itself "
    "after 10 minutes).",
};

// How long the explanation waits for Enter: long enough to be read, but no wait is
// without end.
inline constexpr std::chrono::minutes kExplanationWait{10};

}  // namespace cli
