#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db_error.h"

namespace repair {

// Bounds on the waits of a connection, so that no run can hang. Each of `connect`
// and `read_write` bounds a whole step, counted on a steady clock from the step's
// start, whatever the peer sends or withholds: a peer that trickles a byte now and
// then cannot stretch it. Connector/C also applies each to every single wait for the
// network (it does not retry a timed-out read): a second line of defence, since the
// whole step ends first. Not covered: the host name lookup, which the system's
// resolver bounds; its time counts against `connect`.
struct Timeouts {
  // The whole opening: the TCP connect, the server's greeting, the login, the choice
  // of the database and the session settings.
  std::chrono::seconds connect{15};
  // The server's wait for a table lock that another session holds; its own default
  // is a whole day, which would freeze the operator's window.
  std::chrono::seconds lock_wait{15};
  // The whole of one TMyQuery::Execute: sending the SQL and reading every result. A
  // server that stops answering, or answers too slowly, ends the run (error 2013).
  // Two minutes leave room for an honest DROP of a large table on a busy disk while
  // an operator waiting at the window still gets an answer.
  std::chrono::seconds read_write{120};
};

// Why a connection to `host`:`port` must not be attempted, or nothing when it may: a
// port outside 1 to 65535 (looked at first), or what HostProblem finds. Looks at the
// texts only.
std::optional<std::string> EndpointProblem(std::string_view host, int port);

// Why `host` is not a plain host name, or nothing when it is: it is empty (the client
// library would read it as localhost), or holds a NUL or ";", "=", ",", "://" (which
// the library would read as options, a list of hosts or a plugin address).
std::optional<std::string> HostProblem(std::string_view host);

// A MySQL/MariaDB connection over TCP, opened and closed through Connected. The
// settings are plain values, read when the connection opens.
//
// Opening always uses TCP to Server:Port (never a local socket, even for
// "localhost"), reads no option file and no environment variable, and enables
// several statements and several results per request. It uses TLS whenever the
// server offers it, without verifying the server's certificate, and none otherwise;
// either way the password never crosses the network as it is.
class TMyConnection {
 public:
  explicit TMyConnection(Timeouts timeouts = {});
  ~TMyConnection();
  TMyConnection(TMyConnection&&) noexcept;
  TMyConnection& operator=(TMyConnection&&) noexcept;
  TMyConnection(const TMyConnection&) = delete;
  TMyConnection& operator=(const TMyConnection&) = delete;

  std::string Database;
  std::string Server;
  int Port = 3306;
  std::string Username;
  std::string Password;

  bool Connected() const noexcept;

  // false: closes the connection if it is open; never throws.
  // true: opens it if it is closed. Throws DbError when the port lies outside 1 to
  // 65535 or the host text is not a plain host name (HostProblem: empty, or with ";",
  // "=", ",", "://"), both before any traffic, when the connect, the login or the choice of the database
  // fails, or when opening takes longer than Timeouts::connect (error 2013, "Opening the connection to
  // HOST:PORT did not finish within N seconds"); the connection then stays closed.
  void SetConnected(bool connected);

  // The open handle, for the statement runner; null while closed. It is set up for
  // Connector/C's non-blocking calls as well as its blocking ones.
  MYSQL* Handle() const noexcept;

  const Timeouts& GetTimeouts() const noexcept { return timeouts_; }

 private:
  struct HandleCloser {
    void operator()(MYSQL* handle) const noexcept;
  };
  void Open();
  // A new handle with every option of an opening, asking for TLS when `tls` is true.
  std::unique_ptr<MYSQL, HandleCloser> NewHandle(bool tls) const;

  Timeouts timeouts_;
  std::unique_ptr<MYSQL, HandleCloser> handle_;
};

// Runs its SQL text on its connection.
class TMyQuery {
 public:
  TMyConnection* Connection = nullptr;
  std::string SQL;

  // A value of a result row, as text; nothing for NULL.
  using Cell = std::optional<std::string>;
  using Rows = std::vector<std::vector<Cell>>;

  // Sends SQL as one request and reads every result, so the connection stays in
  // step. Throws DbError for the first statement the server rejects (the later ones
  // are not run), for a lost connection, or when Connection is not open. When all of
  // it takes longer than the connection's Timeouts::read_write, closes Connection and
  // throws DbError 2013, "The script did not finish within N seconds".
  void Execute();

  // What a reader running several statements under one deadline allows each of them:
  // the deadline of the whole reading, and how much one answer may hold, so that a
  // server sending rows without end fills no memory.
  struct Limits {
    std::chrono::steady_clock::time_point deadline;
    std::chrono::seconds whole{0};  // the time the whole reading was given
    std::size_t max_rows = 0;
    std::size_t max_bytes = 0;  // of the values, counted as they arrive
    // The message past the deadline, given `whole`, in the operator's language ("The
    // check did not finish within 120 seconds"); without it, "The reading did not
    // finish within 120 seconds".
    std::string (*past_deadline)(std::chrono::seconds whole) = nullptr;
  };

  // Execute for a reading statement, returning the rows of its first result, ending
  // by `limits.deadline` as well as by the connection's own bound, and reading the
  // rows one at a time. Past the deadline: DbError 2013 with past_deadline's message.
  // An answer of more than max_rows rows or max_bytes bytes: DbError 0 naming the
  // limit. Either way the connection is closed.
  Rows FetchWithin(const Limits& limits);
};

}  // namespace repair
