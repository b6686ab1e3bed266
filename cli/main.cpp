// unique-no-repair: the repair for machines without a desktop. Runs the same
// procedure as the window, on the same script, with this program's own folder as
// the one the server's ValtuMySQL folder lies in. With --check it only looks: what a
// repair would throw away and whether it would work, changing nothing.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <clocale>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arguments.h"
#include "check_json.h"
#include "check_report.h"
#include "console.h"
#include "double_click.h"
#include "help_formatter.h"
#include "judgement.h"
#include "keep_rows.h"
#include "message_text.h"
#include "my_connection.h"
#include "platform.h"
#include "port_text.h"
#include "read_facts.h"
#include "repair_settings.h"
#include "run_repair.h"
#include "translation.h"
#include "usage_error.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
// What was done is done (a check made, a repair run), but what it has to say could not
// be written whole to standard output: a full device, a closed output.
constexpr int kExitOutputLost = 4;

// `text` cut at each line end, without an empty last line.
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
  }
  return lines;
}

// What a usage error prints after its complaint: every way to call the program, in
// lines that fit an 80-column console.
std::vector<std::string> UsageLines() {
  return Lines(
      repair::Tr("Usage: unique-no-repair [--check [--json] | --keep-rows] [--host HOST]\n"
                 "                        [--port PORT] | --help | --version"));
}

// What the help says after the options, in lines that fit an 80-column console.
std::string ExitCodes() {
  return repair::Say(
      "Exit codes:\n"
      "  0  repaired; with --check: no repair needed; with --keep-rows: kept, or\n"
      "     the table is usable\n"
      "  1  failed (the error is on stderr); with --check: cannot tell\n"
      "  2  bad usage\n"
      "  3  with --check: a repair is needed (whether or not it would work)\n"
      "  4  the output could not be written whole\n"
      "  5 to 11  --keep-rows refused and changed nothing: 5 the table is not\n"
      "     damaged so; 6 InnoDB's record differs from the repair's definition;\n"
      "     7 whether it does cannot be told; 8 the folder is not proven the\n"
      "     server's; 9 unique_no.frm is present; 10 the scratch database\n"
      "     {0} holds something else; 11 the table did\n"
      "     not read back whole, and the file placed was removed\n"
      "On Windows, /? shows this help, and /check, /port 3306 and the like are\n"
      "read as --check, --port 3306.",
      keep_rows::kScratchDatabase);
}

// Everything this program says goes through here: the texts of servers, of the client
// library and of CLI11 can hold what others typed, which a terminal must only show.
// Returns whether the whole line was written.
bool Tell(cli::console::Stream stream, std::string_view text) {
  return cli::console::WriteLine(stream, repair::Visible(text));
}

// Writes `lines` to standard output, stopping at the first that cannot be written
// whole; then says `lost` (what could not be written) on standard error and returns
// kExitOutputLost. Otherwise returns `exit_code`.
int TellAll(const std::vector<std::string>& lines, std::string_view lost, int exit_code) {
  using cli::console::Stream;
  for (const std::string& line : lines) {
    if (!Tell(Stream::Output, line)) {
      Tell(Stream::Error, "unique-no-repair: " + std::string(lost));
      return kExitOutputLost;
    }
  }
  return exit_code;
}

// The command line is for scripts: a port text the window would replace by 3306 is
// refused here, before anything is connected to or copied. Checked while CLI11 parses,
// so that "--port --host x" (which gives --port the text "--host") is reported as a
// port text and not as the stray "x" after it.
std::string RefuseNonNumbers(const std::string& port_text) {
  if (repair::ParsePortText(port_text)) return {};
  return repair::Say("{0} is not a port number", cli::Quoted(port_text));
}

// A host text the connection would refuse is bad usage here, refused before anything
// runs as a port text is: above all an empty one (a script's --host "$SERVER" with
// SERVER unset), which the client library would read as this machine.
std::string RefuseNonHostNames(const std::string& host) { return repair::HostProblem(host).value_or(""); }

}  // namespace

int main(int argc, char** argv) {
  using cli::console::Stream;
#ifndef _WIN32
  // WriteLine writes in the charset of the locale's LC_CTYPE, the terminal's, and the
  // texts are in the language of its LC_MESSAGES; a program runs in the "C" locale until
  // it takes the user's. Windows needs no locale: there WriteLine gives a console UTF-16,
  // and the language is the user's interface language.
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_MESSAGES, "");
#endif
  repair::UseLanguage(repair::OperatorsLanguage());
  using repair::Tr;
  CLI::App app(Tr("Drops and re-creates the table unique_no of the database velkarin, empty,\n"
                  "with its counter at 55723; --check only looks, --keep-rows keeps the rows."),
               "unique-no-repair");
  app.formatter(std::make_shared<cli::HelpFormatter>());
  app.option_defaults()->group(Tr("Options"));
  std::string host(repair::kDefaultHost);
  std::string port_text(repair::kDefaultPortText);
  // The help fits an 80-column console: the descriptions start at CLI11's column 30,
  // so each line of one takes at most 50 columns (25 Chinese characters), and the
  // exit codes follow below.
  app.set_help_flag("-h,--help", Tr("Print this help message and exit"));
  app.add_option("--host", host, Tr("server host, as typed (not trimmed)"))
      ->capture_default_str()
      ->check(RefuseNonHostNames);
  app.add_option("--port", port_text,
                 Tr("server port: decimal, or hexadecimal after $, x\n"
                    "or 0x (full-width forms too)"))
      ->capture_default_str()
      ->check(RefuseNonNumbers);
  bool check = false;
  app.add_flag("--check", check,
               Tr("only look, changing nothing: whether the table\n"
                  "needs a repair, what a repair would drop and\n"
                  "whether it would work"));
  bool json = false;
  app.add_flag("--json", json, Tr("with --check: the same as one JSON object"))->needs("--check");
  bool keep = false;
  app.add_flag("--keep-rows", keep,
               Tr("bring a damaged table back with its rows and\n"
                  "its counter, where that is proven safe;\n"
                  "otherwise change nothing"))
      ->excludes("--check");
  app.footer(ExitCodes());
  app.set_version_flag("--version", UNR_VERSION, Tr("Display program version information and exit"));

  // CLI11 reads the arguments as given; these are UTF-8 on every platform (read in the
  // locale's charset, which setlocale above has taken).
  std::vector<std::string> arguments = cli::console::Arguments(argc, argv);
  // Started by a double-click: a repair would run unseen in a console that closes when
  // it ends. What this program is, and how to run it, is said instead.
  if (cli::ExplainsInsteadOfRepairing(cli::console::HasConsoleOfItsOwn(),
                                      static_cast<int>(arguments.size()) - 1)) {
    for (const std::string& line : cli::DoubleClickExplanation()) Tell(Stream::Output, line);
    cli::console::WaitForEnter(cli::kExplanationWait);
    return kExitUsage;
  }

#ifdef _WIN32
  // A Windows program answers /? with its help.
  std::replace(arguments.begin() + 1, arguments.end(), std::string("/?"), std::string("--help"));
#endif

  arguments = cli::EmptyValuesApart(app, arguments);
  std::vector<char*> argument_pointers;
  for (std::string& argument : arguments) argument_pointers.push_back(argument.data());

  std::optional<std::string> complaint = cli::FlagGivenAValue(app, arguments);
  try {
    if (!complaint) app.parse(static_cast<int>(argument_pointers.size()), argument_pointers.data());
  } catch (const CLI::CallForHelp&) {
    return TellAll(Lines(app.help()), Tr("the help could not be written whole to standard output."), 0);
  } catch (const CLI::CallForVersion& e) {
    return TellAll({e.what()}, Tr("the version could not be written whole to standard output."), 0);
  } catch (const CLI::ParseError& e) {
    complaint = cli::UsageComplaint(e, app);
  }
  if (complaint) {
    Tell(Stream::Error, "unique-no-repair: " + *complaint);
    for (const std::string& line : UsageLines()) Tell(Stream::Error, line);
    return kExitUsage;
  }

  try {
    repair::TMyConnection con;
    if (check) {
      const table_check::CheckFacts facts =
          table_check::ReadFacts(host, port_text, repair::platform::ExecutablePath(), con);
      const table_check::Judgement judgement = table_check::Judge(facts);
      const auto lines =
          json ? table_check::CheckJson(facts, judgement) : table_check::CheckReport(facts, judgement);
      return TellAll(lines,
                     json ? Tr("the check's JSON could not be written whole to standard output.")
                          : Tr("the check's report could not be written whole to standard output."),
                     table_check::ExitCode(judgement));
    }
    if (keep) {
      const keep_rows::Result result =
          keep_rows::KeepRows(host, port_text, repair::platform::ExecutablePath(), con);
      return TellAll(result.lines, Tr("what --keep-rows did could not be written whole to standard output."),
                     keep_rows::ExitCodeOf(result.outcome));
    }
    repair::TMyQuery qry1;
    qry1.Connection = &con;
    repair::RunRepair({.host = host,
                       .port_text = port_text,
                       .script = std::string(repair::kRepairScript),
                       .executable_path = repair::platform::ExecutablePath()},
                      con, qry1);
  } catch (const std::exception& e) {
    // The full stop is judged on the message as the server wrote it, as in the window.
    Tell(Stream::Error, repair::ShownError(e));
    return kExitFailed;
  }
  return TellAll(
      {std::string(repair::kCompletionMessage)},
      Tr("the table was repaired, but the completion message could not be written whole to standard "
         "output."),
      0);
}
