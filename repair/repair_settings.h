#pragma once

#include <string_view>

#include "repair_script.h"  // kRepairScript, generated from repair_script.sql

// The fixed values of a repair run: the application's database and the account the
// application installs, and the script that re-creates the table.
namespace repair {

inline constexpr std::string_view kDatabase = "velkarin";
inline constexpr std::string_view kUsername = "root";
// scripts/throwaway-server.sh reads this line to give its servers the same password:
// keep it on one line, in this form.
inline constexpr std::string_view kPassword = "9746";

// The command-line program's defaults, the same as the window's presets.
inline constexpr std::string_view kDefaultHost = "127.0.0.1";
inline constexpr std::string_view kDefaultPortText = "3306";

// Set on the repair's session before the script: a server whose sql_mode lacks
// NO_ENGINE_SUBSTITUTION and which cannot make InnoDB tables (enforce_storage_engine,
// InnoDB disabled) would otherwise create the table with another engine, warn and
// report success. With it the script's CREATE fails with the server's own message.
inline constexpr std::string_view kNoEngineSubstitution =
    "SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), 'NO_ENGINE_SUBSTITUTION')";

// The port used when the port text is not a number.
inline constexpr int kFallbackPort = 3306;

}  // namespace repair
