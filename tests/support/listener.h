#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace support {

// A loopback TCP port whose connections the system accepts but where nothing ever
// answers: a server that hangs before its greeting.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  int port() const { return port_; }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A loopback TCP port whose server accepts each connection and then sends it one byte
// a second for as long as the listener lives, beginning with the header of a long
// packet: a greeting that never completes, though something arrives well within any
// bound on a single wait. Its thread stops, and the connections close, when it is
// destroyed.
class TricklingListener {
 public:
  TricklingListener();
  ~TricklingListener();
  TricklingListener(const TricklingListener&) = delete;
  TricklingListener& operator=(const TricklingListener&) = delete;

  int port() const { return port_; }

 private:
  void Serve(std::stop_token stop);

  int fd_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

// A loopback TCP port whose server answers each connection with an error packet in
// place of its greeting, as a server that turns a client away before the handshake
// does (too many connections, a blocked host), and then closes it. The client library
// reports `message` as the server's error `number`. Its thread stops when it is
// destroyed.
class ErrorGreetingListener {
 public:
  ErrorGreetingListener(unsigned number, std::string_view message);
  ~ErrorGreetingListener();
  ErrorGreetingListener(const ErrorGreetingListener&) = delete;
  ErrorGreetingListener& operator=(const ErrorGreetingListener&) = delete;

  int port() const { return port_; }

 private:
  void Serve(std::stop_token stop);

  std::string packet_;
  int fd_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

// A loopback TCP port whose server lets a client in as any account (a greeting, then
// an OK for whatever login it sends), answers the first statement (the session's own
// settings) at once, and every later one in the way chosen:
//   Trickle  an OK packet, one byte each 200 ms (about 2 seconds a statement)
//   Flood    a result of one column whose rows, each a value of `value_size` bytes,
//            never end
//   Script   the rows of the first of `script`'s answers whose text the statement
//            holds; an OK to a SET, error 1109 (Unknown table) to anything else
// One connection at a time. Its thread stops, and the connection closes, when it is
// destroyed.
class ScriptedServer {
 public:
  enum class Answer { Trickle, Flood, Script };
  // A result's rows, each value a text or NULL; a result without rows has one column.
  using Rows = std::vector<std::vector<std::optional<std::string>>>;
  using Script = std::vector<std::pair<std::string, Rows>>;
  explicit ScriptedServer(Answer answer, std::size_t value_size = 1);
  explicit ScriptedServer(Script script);
  ~ScriptedServer();
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;

  int port() const { return port_; }

 private:
  void Serve(std::stop_token stop);
  void Converse(int client, std::stop_token stop);
  std::string ScriptedAnswer(std::string_view statement) const;

  Answer answer_;
  std::size_t value_size_;
  Script script_;
  int fd_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

// A loopback TCP port whose server greets each connection as a MySQL server whose
// account logs in with `greeting_plugin`, reads the client's answer and, unless
// `switch_plugin` is empty, asks the client to switch to that login method, handing
// it `switch_data` (for "dialog": the type of the question, then its text). It then
// keeps what the client sends until the client goes, and closes: a server that tries
// to make the client prompt, or send the password in clear. Its thread stops when it
// is destroyed.
class LoginSwitchListener {
 public:
  LoginSwitchListener(std::string_view greeting_plugin, std::string_view switch_plugin,
                      std::string_view switch_data);
  ~LoginSwitchListener();
  LoginSwitchListener(const LoginSwitchListener&) = delete;
  LoginSwitchListener& operator=(const LoginSwitchListener&) = delete;

  int port() const { return port_; }
  // Everything the clients have sent so far.
  std::string Received() const;

 private:
  void Serve(std::stop_token stop);
  void Converse(int client, std::stop_token stop);

  std::string greeting_;
  std::string switch_request_;
  mutable std::mutex mutex_;
  std::string received_;
  int fd_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

// A loopback TCP port whose server greets as MySQL 8.0 does for an account of
// caching_sha2_password, without TLS, and asks each client for the full login, as
// after the server's restart: the client asks for the server's RSA public key and
// sends the password encrypted for it (OAEP). The server decrypts it and lets the
// client in when it is `password`, with an OK then for every statement; else it sends
// error 1045 and closes. One connection at a time. Its thread stops, and the
// connection closes, when it is destroyed.
class Sha2FullLoginServer {
 public:
  explicit Sha2FullLoginServer(std::string_view password);
  ~Sha2FullLoginServer();
  Sha2FullLoginServer(const Sha2FullLoginServer&) = delete;
  Sha2FullLoginServer& operator=(const Sha2FullLoginServer&) = delete;

  int port() const { return port_; }
  // How many clients have sent the right password so far.
  int LoggedIn() const;

 private:
  struct Key;
  void Serve(std::stop_token stop);
  void Converse(int client, std::stop_token stop);

  std::string password_;
  std::unique_ptr<Key> key_;
  mutable std::mutex mutex_;
  int logged_in_ = 0;
  int fd_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

// A loopback TCP port whose server greets each connection offering TLS, as an old MySQL
// with a certificate does, and answers a client that asks for TLS with TLS's alert
// "protocol version", as a server with TLS 1.0 and 1.1 only meets a current client; a
// client that logs in without TLS is let in, and every statement answered with an OK.
// One connection at a time. Its thread stops when it is destroyed.
class TlsRefusingServer {
 public:
  TlsRefusingServer();
  ~TlsRefusingServer();
  TlsRefusingServer(const TlsRefusingServer&) = delete;
  TlsRefusingServer& operator=(const TlsRefusingServer&) = delete;

  int port() const { return port_; }
  // How many clients have asked for TLS, and how many logged in without it, so far.
  int AskedForTls() const;
  int LoggedIn() const;

 private:
  void Serve(std::stop_token stop);
  void Converse(int client, std::stop_token stop);

  mutable std::mutex mutex_;
  int asked_for_tls_ = 0;
  int logged_in_ = 0;
  int fd_ = -1;
  int port_ = 0;
  std::jthread thread_;
};

// A loopback port nothing listens on: one the system has just handed out and freed.
int UnusedPort();

}  // namespace support
