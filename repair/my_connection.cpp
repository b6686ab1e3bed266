#include "my_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <utility>

#include "platform.h"
#include "translation.h"

struct st_plugin_vio;  // MYSQL_PLUGIN_VIO, the library's channel for a login method's packets

namespace repair {
namespace {

using Clock = std::chrono::steady_clock;

// The number a step that outlasts its bound raises: CR_SERVER_LOST, the one Connector/C
// gives when a single wait times out, so that callers see a run that ran out of time
// the same way whichever of the two bounds ended it.
constexpr unsigned kOutOfTime = CR_SERVER_LOST;

// Resumptions granted to a call that is being ended: each one ends a wait at once, and
// the library gives up after the first (or after one per address while connecting).
constexpr int kEndingSteps = 16;

// MySQL's before 8.0 and MariaDB's usual method, MySQL 8.0's default, MariaDB's ed25519.
constexpr char kAllowedLoginMethods[] = "mysql_native_password,caching_sha2_password,client_ed25519";

// A login method as the client library describes it (st_mysql_client_plugin_AUTHENTICATION
// of its mysql/client_plugin.h, which Debian's package cannot compile: a header it
// includes is missing): the header every plugin has, then the method's step.
struct LoginMethod {
  MYSQL_CLIENT_PLUGIN_HEADER
  int (*authenticate_user)(st_plugin_vio* vio, MYSQL* h);
};

constexpr int kLoginMethodType = 2;  // MYSQL_CLIENT_AUTHENTICATION_PLUGIN, of the same header

// caching_sha2_password's own step, as the client library has it.
int (*sha2_login)(st_plugin_vio* vio, MYSQL* h) = nullptr;

// Whether that step, in this thread's latest opening, failed without TLS and without a
// word of its own: as when the system cannot encrypt the password for the server's key.
thread_local bool sha2_failed_unsaid = false;
// What the step returns when it succeeded (CR_OK, CR_OK_HANDSHAKE_COMPLETE of the
// library's plugin_auth_common.h); anything else is a failure, a system's own error
// code among them.
constexpr int kLoginStepDone = -1;
constexpr int kLoginStepDoneWholly = -2;

// Connector/C 3.3's caching_sha2_password takes a connection for encrypted whenever
// TLS was asked for, and sends the password on it as it is, though the server offered
// no TLS and none was made. Its step is run here with TLS asked for only when the
// connection has it, so that the password otherwise goes encrypted for the server's
// RSA key. The login has made its TLS, or none, before any method's step runs.
int Sha2LoginTrueToTls(st_plugin_vio* vio, MYSQL* h) {
  const bool tls = mysql_get_ssl_cipher(h) != nullptr;
  if (!tls) {
    const my_bool no_tls = 0;
    mysql_optionsv(h, MYSQL_OPT_SSL_ENFORCE, &no_tls);
  }
  const int result = sha2_login(vio, h);
  sha2_failed_unsaid =
      !tls && result != kLoginStepDone && result != kLoginStepDoneWholly && mysql_errno(h) == 0;
  return result;
}

// Puts Sha2LoginTrueToTls in the place of the method's step, for every connection
// (the library keeps one description of each method). False when the library has no
// caching_sha2_password, whose logins then fail on their own.
bool GuardSha2Login() {
  MYSQL* h = mysql_init(nullptr);
  if (!h) return false;
  auto* method =
      reinterpret_cast<LoginMethod*>(mysql_client_find_plugin(h, "caching_sha2_password", kLoginMethodType));
  mysql_close(h);
  if (!method) return false;
  sha2_login = method->authenticate_user;
  method->authenticate_user = &Sha2LoginTrueToTls;
  return true;
}

void InitLibraryOnce() {
  // mysql_init would do this too, but not safely when two threads get there first.
  static const bool initialised = [] {
    if (mysql_library_init(0, nullptr, nullptr) != 0) return false;
    GuardSha2Login();
    return true;
  }();
  if (!initialised) {
    throw DbError::Layer(Tr("The MariaDB client library could not start"));
  }
}

unsigned Seconds(std::chrono::seconds value) { return static_cast<unsigned>(value.count()); }

DbError OptionRefused() {
  return DbError::Layer(Tr("The MariaDB client library refused a connection option"));
}

template <typename Value>
void SetOption(MYSQL* handle, mysql_option option, const Value* value) {
  if (mysql_optionsv(handle, option, value) != 0) throw OptionRefused();
}

// A host as a failure names it: at most the 100 bytes the client library quotes of
// it, cut where a character begins.
std::string HostAsNamed(const std::string& host) {
  constexpr std::size_t kNamed = 100;
  if (host.size() <= kNamed) return host;
  std::size_t end = kNamed;
  while (end > 0 && (static_cast<unsigned char>(host[end]) & 0xC0) == 0x80) --end;
  return host.substr(0, end) + "…";
}

std::uint64_t Count(std::chrono::seconds bound) { return static_cast<std::uint64_t>(bound.count()); }

// Waits for what a suspended non-blocking call asked for in `status`, and returns the
// events to resume it with: the socket's readiness, or MYSQL_WAIT_TIMEOUT once the
// library's own bound on this single wait has passed. Returns nothing once `deadline`
// has passed; it is looked at first, so it wins when both bounds fall together.
std::optional<int> AwaitEvents(MYSQL* h, int status, Clock::time_point deadline) {
  const Clock::time_point wait_ends =
      (status & MYSQL_WAIT_TIMEOUT) != 0
          ? Clock::now() + std::chrono::milliseconds(mysql_get_timeout_value_ms(h))
          : Clock::time_point::max();
  // Asked again each time: while connecting, each address has a socket of its own.
  const platform::Socket socket = mysql_get_socket(h);
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return std::nullopt;
    if (now >= wait_ends) return MYSQL_WAIT_TIMEOUT;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::min(deadline, wait_ends) - now);
    const int milliseconds =
        static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
    if (platform::WaitForSocket(socket, (status & MYSQL_WAIT_READ) != 0, (status & MYSQL_WAIT_WRITE) != 0,
                                milliseconds)) {
      // The library repeats its own call on the socket, which tells it what happened.
      return status & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE | MYSQL_WAIT_EXCEPT);
    }
  }
}

// The deadline of the call FinishesBy runs in this thread, and whether a wait inside the
// library met it.
thread_local Clock::time_point call_deadline = Clock::time_point::max();
thread_local bool call_deadline_met = false;

// The library's wait for its socket where it waits itself instead of handing the wait
// to FinishesBy: over Schannel's TLS (Windows), whose reads and writes wait inside the
// library even in a non-blocking call. Waits at most `timeout_ms` (the library's bound
// on this single wait; none when not above 0) and never past the call's deadline.
// Returns 1 when the socket is ready, 0 when the time ran out.
int WaitWithinDeadline(platform::Socket socket, my_bool is_read, int timeout_ms) {
  const Clock::time_point wait_ends =
      timeout_ms > 0 ? Clock::now() + std::chrono::milliseconds(timeout_ms) : Clock::time_point::max();
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (now >= call_deadline) {
      call_deadline_met = true;
      return 0;
    }
    if (now >= wait_ends) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::min(call_deadline, wait_ends) - now);
    const int milliseconds =
        static_cast<int>(std::min<std::chrono::milliseconds::rep>(left.count(), INT_MAX));
    if (platform::WaitForSocket(socket, is_read != 0, is_read == 0, milliseconds)) return 1;
  }
}

// Runs one non-blocking call of Connector/C to its end unless `deadline` comes first:
// `start` makes the _start call, `resume(events)` the matching _cont call, each
// returning the library's status. Returns whether the call finished in time.
//
// When the deadline comes first, the call is ended too: told that its wait timed
// out, the library unwinds it as after a timeout of its own, without traffic or
// further waiting, and frees what the call holds (a socket still connecting, rows
// half read); a connection it was reading from is then closed. Should it still ask
// for more after kEndingSteps resumptions, the call is left suspended and mysql_close
// drops it.
template <typename Start, typename Resume>
bool FinishesBy(MYSQL* h, Clock::time_point deadline, Start start, Resume resume) {
  call_deadline = deadline;
  call_deadline_met = false;
  const auto finished = [](bool in_time) {
    call_deadline = Clock::time_point::max();
    return in_time && !call_deadline_met;
  };
  int status = start();
  while (status != 0) {
    const std::optional<int> events = AwaitEvents(h, status, deadline);
    if (!events) {
      for (int step = 0; status != 0 && step < kEndingSteps; ++step) status = resume(MYSQL_WAIT_TIMEOUT);
      return finished(false);
    }
    status = resume(*events);
  }
  return finished(true);
}

// Sends `sql` as one request, under `within_bound` (a query's deadline); throws the
// server's error for it.
template <typename WithinBound>
void Send(MYSQL* h, const std::string& sql, const WithinBound& within_bound) {
  int failed = 0;
  const auto length = static_cast<unsigned long>(sql.size());
  within_bound([&] { return mysql_real_query_start(&failed, h, sql.data(), length); },
               [&](int events) { return mysql_real_query_cont(&failed, h, events); });
  if (failed != 0) throw DbError::FromHandle(h);
}

// Moves on to the request's next result, under `within_bound`; false when there is
// none. Throws the server's error for the statement it belongs to.
template <typename WithinBound>
bool NextResult(MYSQL* h, const WithinBound& within_bound) {
  int next = 0;
  within_bound([&] { return mysql_next_result_start(&next, h); },
               [&](int events) { return mysql_next_result_cont(&next, h, events); });
  if (next > 0) throw DbError::FromHandle(h);
  return next == 0;
}

// What a failed opening adds after the library's text, which names the host at most: the
// host and the port, a wrong port being the commonest mistake. After a refused login
// it adds what that login cannot say for itself, unless it went over TLS: a server
// that requires a secure connection (require_secure_transport) refuses a login without
// one in the words of a wrong password. `tls_refused` holds the library's words when
// TLS could not be agreed with the server.
std::string FailedOpeningContext(MYSQL* h, bool login_refused, const std::string& host, int port,
                                 const std::string& tls_refused) {
  const std::string named = HostAsNamed(host);
  unsigned long capabilities = 0;  // as the server's greeting gave them; 0 without one
  const char* tls_library = nullptr;
  mariadb_get_infov(h, MARIADB_CONNECTION_SERVER_CAPABILITIES, &capabilities);
  mariadb_get_infov(nullptr, MARIADB_TLS_LIBRARY, &tls_library);
  const bool offered = (capabilities & CLIENT_SSL) != 0;
  const bool can = tls_library != nullptr && std::string_view(tls_library) != "Off";
  if (login_refused && !tls_refused.empty()) {
    return Say(
        " — {0}, port {1}. The connection was not encrypted (TLS could not be agreed with the server: {2}), "
        "and a server that requires a secure connection refuses every login without one in just these words",
        named, port, tls_refused);
  }
  if (login_refused && !offered) {
    return Say(
        " — {0}, port {1}. The connection was not encrypted (the server offers no TLS), and a server that "
        "requires a secure connection refuses every login without one in just these words",
        named, port);
  }
  if (login_refused && !can) {
    return Say(
        " — {0}, port {1}. The connection was not encrypted (this program's client library has no TLS), and "
        "a server that requires a secure connection refuses every login without one in just these words",
        named, port);
  }
  return Say(" — {0}, port {1}", named, port);
}

// Drops the connection at once: the library then sends nothing more (not even its
// goodbye, which could wait on a peer that reads nothing) before `h` is closed.
void CutOff(MYSQL* h) noexcept { mariadb_cancel(h); }

}  // namespace

std::optional<std::string> EndpointProblem(std::string_view host, int port) {
  // Port 0 would let the library take MYSQL_TCP_PORT from the environment.
  if (port < 1 || port > 65535) return Say("Port {0} is outside the range 1 to 65535", port);
  return HostProblem(host);
}

std::optional<std::string> HostProblem(std::string_view host) {
  // The library reads an empty host as localhost: a script's unset variable would
  // repair the server on this machine.
  if (host.empty()) return Tr("The host name is empty");
  if (host.find('\0') != std::string_view::npos) return Tr("The host name contains a NUL character");
  // Connector/C 3.3 reads more than a host name into its host argument: with "=" or
  // ";" it is a connection string that may set any option (an init command, that is
  // SQL, among them), with "," a list of hosts each with a port of its own, with
  // "://" the address of a connection plugin it loads. No host name has any of them.
  for (const std::string_view reserved : {";", "=", ",", "://"}) {
    if (host.find(reserved) != std::string_view::npos) {
      return Say("The host name contains \"{0}\", which no host name has", reserved);
    }
  }
  return std::nullopt;
}

void TMyConnection::HandleCloser::operator()(MYSQL* handle) const noexcept { mysql_close(handle); }

TMyConnection::TMyConnection(Timeouts timeouts) : timeouts_(timeouts) {}
TMyConnection::~TMyConnection() = default;
TMyConnection::TMyConnection(TMyConnection&&) noexcept = default;
TMyConnection& TMyConnection::operator=(TMyConnection&&) noexcept = default;

bool TMyConnection::Connected() const noexcept { return handle_ != nullptr; }

MYSQL* TMyConnection::Handle() const noexcept { return handle_.get(); }

void TMyConnection::SetConnected(bool connected) {
  if (!connected) {
    handle_.reset();
  } else if (!handle_) {
    Open();
  }
}

std::unique_ptr<MYSQL, TMyConnection::HandleCloser> TMyConnection::NewHandle(bool tls) const {
  // Owned before anything can fail, so every exit frees it.
  std::unique_ptr<MYSQL, HandleCloser> handle(mysql_init(nullptr));
  if (!handle) throw DbError(DbError::Origin::Client, CR_OUT_OF_MEMORY, "HY000", Tr("Out of memory"));
  MYSQL* h = handle.get();
  // Connector/C reads an option file only when asked to, so none is named here.
  const unsigned protocol = MYSQL_PROTOCOL_TCP;
  const unsigned connect_timeout = Seconds(timeouts_.connect);
  const unsigned read_write_timeout = Seconds(timeouts_.read_write);
  const unsigned no_local_files = 0;  // a hostile server could otherwise ask for any file
  const std::string lock_wait =
      "SET SESSION lock_wait_timeout=" + std::to_string(timeouts_.lock_wait.count());
  SetOption(h, MYSQL_OPT_PROTOCOL, &protocol);
  SetOption(h, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
  SetOption(h, MYSQL_OPT_READ_TIMEOUT, &read_write_timeout);
  SetOption(h, MYSQL_OPT_WRITE_TIMEOUT, &read_write_timeout);
  SetOption(h, MYSQL_OPT_LOCAL_INFILE, &no_local_files);
  SetOption(h, MYSQL_SET_CHARSET_NAME, "utf8mb4");
  SetOption(h, MYSQL_INIT_COMMAND, lock_wait.c_str());
  // Only the login methods the application's servers use. The server names the
  // method, and others would let it steer the client: "dialog" prompts on the
  // terminal and waits there, beyond any bound, to send the server what is typed;
  // "mysql_clear_password" sends the password as it is.
  SetOption(h, MARIADB_OPT_RESTRICTED_AUTH, kAllowedLoginMethods);
  // With `tls`, TLS whenever the server offers it, and none when it does not:
  // Connector/C 3.3 then refuses a server without TLS only when it verifies the
  // certificate. It verifies none: the operator has no certificate authority to name,
  // so TLS keeps the password and the data from a listener on the way, not from a
  // server that pretends to be the one meant (and a later library that verifies by
  // default is told not to).
  const my_bool use_tls = tls ? 1 : 0;
  const my_bool verify_certificate = 0;
  SetOption(h, MYSQL_OPT_SSL_ENFORCE, &use_tls);
  SetOption(h, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify_certificate);
  // Where the library waits for its socket itself, the deadline holds too.
  if (mysql_optionsv(h, MARIADB_OPT_IO_WAIT, &WaitWithinDeadline) != 0) throw OptionRefused();
  // The library's non-blocking calls let this layer keep a deadline on the whole
  // opening and on a whole script, where its own timeouts bound single waits only.
  SetOption(h, MYSQL_OPT_NONBLOCK, static_cast<const size_t*>(nullptr));  // default stack

  return handle;
}

void TMyConnection::Open() {
  // The whole opening counts from here.
  const Clock::time_point deadline = Clock::now() + timeouts_.connect;

  if (const auto problem = EndpointProblem(Server, Port)) throw DbError::Layer(*problem);

  InitLibraryOnce();

  // The password is always passed (never null), so MYSQL_PWD is never consulted.
  // mysql_real_connect_start looks the host name up (getaddrinfo) before it returns,
  // blocking: the deadline cannot cut that wait short, only count it. The system's
  // resolver bounds each lookup (its timeout and attempts), and the library repeats
  // one that failed for the moment for at most the connect timeout. Everything after
  // the lookup, up to the init command's result, runs under the deadline below.
  MYSQL* connected = nullptr;
  const auto connect = [&](MYSQL* h) {
    sha2_failed_unsaid = false;
    return FinishesBy(
        h, deadline,
        [&] {
          return mysql_real_connect_start(&connected, h, Server.c_str(), Username.c_str(), Password.c_str(),
                                          Database.c_str(), static_cast<unsigned>(Port), nullptr,
                                          CLIENT_MULTI_STATEMENTS | CLIENT_MULTI_RESULTS);
        },
        [&](int events) { return mysql_real_connect_cont(&connected, h, events); });
  };
  auto handle = NewHandle(true);
  bool in_time = connect(handle.get());
  // A server whose TLS this system will not agree to (an old MySQL offers TLS 1.0 and
  // 1.1 only, which current systems refuse) is logged into without TLS, as it was before
  // TLS was asked for, under the same deadline. Only someone who can break the
  // handshake on the way can bring that about, and such a one could pose as the server
  // anyway: the certificate is not verified. The handshake comes before the login, so
  // nothing of the password went out.
  std::string tls_refused;  // the library's words on the failed handshake
  if (in_time && !connected && mysql_errno(handle.get()) == CR_SSL_CONNECTION_ERROR) {
    tls_refused = mysql_error(handle.get());
    handle = NewHandle(false);
    in_time = connect(handle.get());
  }
  MYSQL* h = handle.get();
  if (!in_time) {
    CutOff(h);
    const std::string address = Server.find(':') == std::string::npos ? Server : "[" + Server + "]";
    throw DbError(DbError::Origin::Layer, kOutOfTime, "HY000",
                  SayCount("Opening the connection to {1}:{2} did not finish within {0} second",
                           "Opening the connection to {1}:{2} did not finish within {0} seconds",
                           Count(timeouts_.connect), address, Port));
  }
  if (!connected) {
    const DbError failed = DbError::FromHandle(h);
    std::string text = failed.Text();
    if (failed.Number() == CR_PLUGIN_NOT_ALLOWED) {
      // Connector/C 3.3 names the refused method wrongly in this message, with bytes of
      // its own login answer in its place: only the number and the state are kept.
      text =
          Say("The server asked for a login method that this program does not use (it logs in with {0} only)",
              kAllowedLoginMethods);
    } else if (sha2_failed_unsaid && platform::EncryptsWithRsaOaep() == false) {
      // The library's text, "Can't connect to server (0)", says nothing of it.
      text = Tr(
          "The server asked for caching_sha2_password's full login, which without TLS sends the password "
          "encrypted for the server's RSA key, and this system cannot encrypt so (RSA with OAEP padding). A "
          "server that offers TLS needs no such encryption, nor does one that has let this account in "
          "since it started");
    }
    // The library's text stays whole; the host and the port follow it.
    throw DbError(
        failed.GetOrigin(), failed.Number(), failed.SqlState(), text,
        FailedOpeningContext(h, failed.Number() == ER_ACCESS_DENIED_ERROR, Server, Port, tls_refused));
  }
  handle_ = std::move(handle);
}

namespace {

DbError NotOpen() {
  return DbError(DbError::Origin::Layer, CR_SERVER_GONE_ERROR, "HY000", Tr("The connection is not open"));
}

}  // namespace

void TMyQuery::Execute() {
  MYSQL* h = Connection ? Connection->Handle() : nullptr;
  if (!h) throw NotOpen();

  // One deadline for the request and all its results.
  const std::chrono::seconds bound = Connection->GetTimeouts().read_write;
  const Clock::time_point deadline = Clock::now() + bound;
  const auto within_bound = [&](auto start, auto resume) {
    if (FinishesBy(h, deadline, start, resume)) return;
    CutOff(h);
    // A connection left in the middle of a result is of no further use.
    Connection->SetConnected(false);
    throw DbError(DbError::Origin::Layer, kOutOfTime, "HY000",
                  SayCount("The script did not finish within {0} second",
                           "The script did not finish within {0} seconds", Count(bound)));
  };

  Send(h, SQL, within_bound);
  do {
    MYSQL_RES* result = nullptr;
    within_bound([&] { return mysql_store_result_start(&result, h); },
                 [&](int events) { return mysql_store_result_cont(&result, h, events); });
    if (result) {
      mysql_free_result(result);  // stored whole: freeing it reads nothing more
    } else if (mysql_field_count(h) != 0) {
      throw DbError::FromHandle(h);
    }
  } while (NextResult(h, within_bound));
}

TMyQuery::Rows TMyQuery::FetchWithin(const Limits& limits) {
  MYSQL* h = Connection ? Connection->Handle() : nullptr;
  if (!h) throw NotOpen();

  const std::chrono::seconds bound = Connection->GetTimeouts().read_write;
  const Clock::time_point own_deadline = Clock::now() + bound;
  const Clock::time_point deadline = std::min(own_deadline, limits.deadline);
  // A connection left in the middle of an answer is of no further use. An answer read
  // only in part is freed apart from it: freed with it, the library would read the
  // rest first, which a server sending rows without end never ends.
  MYSQL_RES* result = nullptr;
  const auto give_up = [&](const DbError& error) {
    CutOff(h);
    if (result) {
      result->handle = nullptr;
      mysql_free_result(result);
    }
    Connection->SetConnected(false);
    throw error;
  };
  const auto within_bound = [&](auto start, auto resume) {
    if (FinishesBy(h, deadline, start, resume)) return;
    std::string text;
    if (limits.deadline > own_deadline) {
      text = SayCount("The statement did not finish within {0} second",
                      "The statement did not finish within {0} seconds", Count(bound));
    } else if (limits.past_deadline) {
      text = limits.past_deadline(limits.whole);
    } else {
      text = SayCount("The reading did not finish within {0} second",
                      "The reading did not finish within {0} seconds", Count(limits.whole));
    }
    give_up(DbError(DbError::Origin::Layer, kOutOfTime, "HY000", text));
  };

  Send(h, SQL, within_bound);

  Rows rows;
  std::size_t bytes = 0;
  for (bool first_result = true;; first_result = false) {
    // Row by row: a stored result would take in all of an answer before it could be
    // measured.
    result = mysql_use_result(h);
    if (result) {
      const unsigned columns = mysql_num_fields(result);
      for (;;) {
        MYSQL_ROW row = nullptr;
        within_bound([&] { return mysql_fetch_row_start(&row, result); },
                     [&](int events) { return mysql_fetch_row_cont(&row, result, events); });
        if (!row) break;
        const unsigned long* lengths = mysql_fetch_lengths(result);
        for (unsigned i = 0; i < columns; ++i) bytes += lengths[i];
        if (first_result) {
          if (rows.size() >= limits.max_rows) {
            give_up(DbError::Layer(SayCount("The answer to a statement held more than {0} row",
                                            "The answer to a statement held more than {0} rows",
                                            limits.max_rows)));
          }
          if (bytes > limits.max_bytes) {
            give_up(DbError::Layer(SayCount("The answer to a statement held more than {0} byte",
                                            "The answer to a statement held more than {0} bytes",
                                            limits.max_bytes)));
          }
          auto& cells = rows.emplace_back();
          for (unsigned i = 0; i < columns; ++i) {
            cells.push_back(row[i] ? Cell(std::string(row[i], lengths[i])) : Cell());
          }
        }
      }
      // Read to its end (or failed): freeing it reads nothing more.
      const bool broken = mysql_errno(h) != 0;
      const DbError error = broken ? DbError::FromHandle(h) : DbError::Layer("");
      mysql_free_result(std::exchange(result, nullptr));
      if (broken) throw error;
    } else if (mysql_field_count(h) != 0) {
      throw DbError::FromHandle(h);
    }
    if (!NextResult(h, within_bound)) return rows;
  }
}

}  // namespace repair
