#include "listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace support {
namespace {

// A TCP socket bound to a port of the system's choice on 127.0.0.1; sets `port`.
int BoundSocket(int& port) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    throw std::runtime_error("cannot bind a loopback port");
  }
  port = ntohs(address.sin_port);
  return fd;
}

// A loopback socket listening on a port of the system's choice; sets `port`. With
// `nonblocking`, accepting never waits.
int ListeningSocket(int& port, bool nonblocking = false) {
  const int fd = BoundSocket(port);
  if ((nonblocking && fcntl(fd, F_SETFL, O_NONBLOCK) != 0) || listen(fd, 16) != 0) {
    close(fd);
    throw std::runtime_error("listen failed");
  }
  return fd;
}

// Waits for `fd` to be readable, looking at `stop` every 100 ms; false once it is asked.
bool AwaitReadable(int fd, const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 100) > 0) return true;
  }
  return false;
}

// The payload's length that a packet's header (its first 4 bytes) gives.
std::size_t PayloadLength(std::string_view header) {
  const auto byte = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(header[i]));
  };
  return byte(0) | byte(1) << 8 | byte(2) << 16;
}

// A packet of the client/server protocol: 3 bytes of length, the sequence number, the body.
std::string Packet(std::uint8_t sequence, std::string_view body) {
  const auto byte = [&](int shift) { return static_cast<char>((body.size() >> shift) & 0xFFu); };
  return std::string{byte(0), byte(8), byte(16), static_cast<char>(sequence)} + std::string(body);
}

std::string LengthCoded(std::string_view text) {
  return static_cast<char>(text.size()) + std::string(text);  // texts here are shorter than 251 bytes
}

// Reads one whole packet from `client`, its payload into `payload` where given; false
// once it has gone or the listener is ending.
bool ReadPacket(int client, const std::stop_token& stop, std::string* payload = nullptr) {
  std::string header;
  if (payload) payload->clear();
  for (std::size_t wanted = 4; wanted > 0;) {
    if (!AwaitReadable(client, stop)) return false;
    char buffer[4096];
    const ssize_t got = recv(client, buffer, std::min(wanted, sizeof buffer), 0);
    if (got <= 0) return false;
    wanted -= static_cast<std::size_t>(got);
    if (header.size() < 4) {
      header.append(buffer, static_cast<std::size_t>(got));
      if (header.size() == 4) wanted = PayloadLength(header);
    } else if (payload) {
      payload->append(buffer, static_cast<std::size_t>(got));
    }
  }
  return true;
}

// A value of a row: NULL as 0xfb, a text after its length (one byte below 251, else
// 0xfc and two).
std::string RowValue(const std::optional<std::string>& value) {
  if (!value) return "\xfb";
  if (value->size() < 251) return LengthCoded(*value);
  return std::string{'\xfc', static_cast<char>(value->size() & 0xFF),
                     static_cast<char>((value->size() >> 8) & 0xFF)} +
         *value;
}

// A column's definition: a text column named `name`.
std::string ColumnDefinition(std::string_view name) {
  return LengthCoded("def") + LengthCoded("") + LengthCoded("") + LengthCoded("") + LengthCoded(name) +
         LengthCoded("") + std::string("\x0c\x21\x00\xff\xff\x00\x00\xfd\x00\x00\x00\x00\x00", 13);
}

// The end of the columns or of the rows: no warnings, autocommit on.
constexpr std::string_view kEof("\xfe\x00\x00\x02\x00", 5);

bool SendAll(int client, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(client, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// OK: no rows affected, no insert id, autocommit on, no warnings.
constexpr std::string_view kOk("\x00\x00\x00\x02\x00\x00\x00", 7);

// Whether `received` begins with one whole packet.
bool HoldsAPacket(std::string_view received) {
  return received.size() >= 4 && received.size() >= 4 + PayloadLength(received);
}

// Reads one whole packet from `client` and returns its body; nothing once the client
// has gone or the listener is ending.
std::optional<std::string> ReceivePacket(int client, const std::stop_token& stop) {
  std::string packet;
  while (!HoldsAPacket(packet)) {
    if (!AwaitReadable(client, stop)) return std::nullopt;
    const std::size_t wanted =
        packet.size() < 4 ? 4 - packet.size() : 4 + PayloadLength(packet) - packet.size();
    char buffer[4096];
    const ssize_t got = recv(client, buffer, std::min(wanted, sizeof buffer), 0);
    if (got <= 0) return std::nullopt;
    packet.append(buffer, static_cast<std::size_t>(got));
  }
  return packet.substr(4);
}

// An OK for every statement until the client quits (COM_QUIT, 1) or goes.
void AnswerStatements(int client, const std::stop_token& stop) {
  for (auto command = ReceivePacket(client, stop); command && *command != "\x01";
       command = ReceivePacket(client, stop)) {
    if (!SendAll(client, Packet(1, kOk))) return;
  }
}

}  // namespace

// Never accepted: the system completes the connections into the backlog.
SilentListener::SilentListener() { fd_ = ListeningSocket(port_); }

SilentListener::~SilentListener() { close(fd_); }

TricklingListener::TricklingListener() {
  // Accepting never blocks, so each tick takes whoever has connected since the last.
  fd_ = ListeningSocket(port_, true);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

TricklingListener::~TricklingListener() {
  thread_.request_stop();
  thread_.join();
  close(fd_);
}

void TricklingListener::Serve(std::stop_token stop) {
  // Length 64 KiB (the library accepts a greeting that long; at a byte a second it
  // takes some 18 hours), sequence 0, then the body.
  constexpr std::string_view kHeader("\x00\x00\x01\x00", 4);
  struct Client {
    int fd;
    std::size_t sent;
  };
  std::vector<Client> clients;
  std::mutex mutex;
  std::condition_variable_any tick;  // its wait ends early when the listener goes
  std::unique_lock lock(mutex);
  while (!stop.stop_requested()) {
    for (int client; (client = accept4(fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0;) {
      clients.push_back({client, 0});
    }
    for (auto& client : clients) {
      const char byte = client.sent < kHeader.size() ? kHeader[client.sent] : 'x';
      // A client that went away fails the send; its socket is closed at the end.
      if (send(client.fd, &byte, 1, MSG_NOSIGNAL) == 1) ++client.sent;
    }
    tick.wait_for(lock, stop, std::chrono::seconds(1), [] { return false; });
  }
  for (const auto& client : clients) close(client.fd);
}

ErrorGreetingListener::ErrorGreetingListener(unsigned number, std::string_view message) {
  // Sequence number 0, then the error: 0xFF, the number (2 bytes, little-endian), the
  // text; a server sends no SQLSTATE before the handshake.
  const auto byte = [number](int shift) { return static_cast<char>((number >> shift) & 0xFFu); };
  packet_ = Packet(0, std::string{'\xff', byte(0), byte(8)} + std::string(message));
  fd_ = ListeningSocket(port_);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

ErrorGreetingListener::~ErrorGreetingListener() {
  thread_.request_stop();
  thread_.join();
  close(fd_);
}

void ErrorGreetingListener::Serve(std::stop_token stop) {
  while (AwaitReadable(fd_, stop)) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A packet this small leaves in one send; a client already gone fails it, harmlessly.
    send(client, packet_.data(), packet_.size(), MSG_NOSIGNAL);
    close(client);
  }
}

ScriptedServer::ScriptedServer(Answer answer, std::size_t value_size)
    : answer_(answer), value_size_(value_size) {
  fd_ = ListeningSocket(port_);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

ScriptedServer::ScriptedServer(Script script)
    : answer_(Answer::Script), value_size_(0), script_(std::move(script)) {
  fd_ = ListeningSocket(port_);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

std::string ScriptedServer::ScriptedAnswer(std::string_view statement) const {
  if (statement.starts_with("SET ")) return Packet(1, kOk);
  for (const auto& [within, rows] : script_) {
    if (statement.find(within) == std::string_view::npos) continue;
    const std::size_t columns = rows.empty() ? 1 : rows.front().size();
    std::uint8_t sequence = 1;
    std::string answer = Packet(sequence++, std::string(1, static_cast<char>(columns)));
    for (std::size_t i = 0; i < columns; ++i)
      answer += Packet(sequence++, ColumnDefinition("c" + std::to_string(i)));
    answer += Packet(sequence++, kEof);
    for (const auto& row : rows) {
      std::string body;
      for (const auto& value : row) body += RowValue(value);
      answer += Packet(sequence++, body);
    }
    return answer + Packet(sequence, kEof);
  }
  // Error 1109 (little-endian), its SQLSTATE, its text.
  return Packet(1, "\xff\x55\x04#42S02Unknown table");
}

ScriptedServer::~ScriptedServer() {
  thread_.request_stop();
  thread_.join();
  close(fd_);
}

void ScriptedServer::Serve(std::stop_token stop) {
  while (AwaitReadable(fd_, stop)) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Converse(client, stop);
    close(client);
  }
}

void ScriptedServer::Converse(int client, std::stop_token stop) {
  // Protocol 10: version, connection id, scramble (8 + 12 bytes), capabilities (4.1
  // protocol, secure connection, several statements and results, plugin auth), the
  // character set utf8mb4, status autocommit, and the plugin's name.
  const std::string greeting = std::string(
                                   "\x0a"
                                   "5.5.62-scripted\0"
                                   "\x01\x00\x00\x00"
                                   "abcdefgh\0",
                                   30) +
                               std::string(
                                   "\x0f\xa2"
                                   "\x2d"
                                   "\x02\x00"
                                   "\x0b\x00"
                                   "\x15",
                                   8) +
                               std::string(10, '\0') + std::string("ijklmnopqrst\0", 13) +
                               std::string("mysql_native_password\0", 22);
  if (!SendAll(client, Packet(0, greeting)) || !ReadPacket(client, stop) || !SendAll(client, Packet(2, kOk)))
    return;
  std::string request;
  for (bool first = true; ReadPacket(client, stop, &request); first = false) {
    if (first) {
      if (!SendAll(client, Packet(1, kOk))) return;
    } else if (answer_ == Answer::Script) {
      // The request: COM_QUERY (3), then the statement.
      if (!SendAll(client, ScriptedAnswer(std::string_view(request).substr(1)))) return;
    } else if (answer_ == Answer::Trickle) {
      for (const char byte : Packet(1, kOk)) {
        if (!SendAll(client, std::string_view(&byte, 1))) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
    } else {
      // A column count, the column, the end of the columns, then rows until the client goes.
      std::uint8_t sequence = 4;
      const std::string head = Packet(1, "\x01") + Packet(2, ColumnDefinition("a")) + Packet(3, kEof);
      if (!SendAll(client, head)) return;
      // A value of up to 250 bytes takes one length byte; longer ones 0xfc and two.
      const std::string value = value_size_ < 251
                                    ? static_cast<char>(value_size_) + std::string(value_size_, 'x')
                                    : std::string{'\xfc', static_cast<char>(value_size_ & 0xFF),
                                                  static_cast<char>((value_size_ >> 8) & 0xFF)} +
                                          std::string(value_size_, 'x');
      while (!stop.stop_requested()) {
        std::string rows;
        for (int i = 0; i < 64; ++i) rows += Packet(sequence++, value);
        if (!SendAll(client, rows)) return;
      }
      return;
    }
  }
}

LoginSwitchListener::LoginSwitchListener(std::string_view greeting_plugin, std::string_view switch_plugin,
                                         std::string_view switch_data) {
  // Protocol 10, as a MySQL 5.5 server greets: its version, a connection id, the
  // scramble's first 8 bytes, its capabilities (the 4.1 protocol and its secure
  // login, several statements and results, login methods by name; no TLS), latin1,
  // the status, the scramble's length and its other 12 bytes, the login method.
  using namespace std::string_view_literals;
  greeting_ =
      "\x0a"
      "5.5.62\0"
      "\x01\0\0\0"
      "scramble\0"
      "\x0f\xa2"
      "\x08"
      "\x02\0"
      "\x0b\0"
      "\x15"
      "\0\0\0\0\0\0\0\0\0\0"
      "scramble2345\0"sv;
  greeting_ += greeting_plugin;
  greeting_ += '\0';
  greeting_ = Packet(0, greeting_);
  if (!switch_plugin.empty()) {
    std::string request = "\xfe";
    request += switch_plugin;
    request += '\0';
    request += switch_data;
    switch_request_ = Packet(2, request);  // after the greeting (0) and the client's answer (1)
  }
  fd_ = ListeningSocket(port_);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

LoginSwitchListener::~LoginSwitchListener() {
  thread_.request_stop();
  thread_.join();
  close(fd_);
}

std::string LoginSwitchListener::Received() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

void LoginSwitchListener::Serve(std::stop_token stop) {
  while (AwaitReadable(fd_, stop)) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Converse(client, stop);
    close(client);
  }
}

void LoginSwitchListener::Converse(int client, std::stop_token stop) {
  std::string answer;  // this client's bytes
  // Reads what has come; false once the client has gone or the listener is ending.
  const auto read_more = [&] {
    if (!AwaitReadable(client, stop)) return false;
    char buffer[4096];
    const ssize_t got = recv(client, buffer, sizeof buffer, 0);
    if (got <= 0) return false;
    answer.append(buffer, static_cast<std::size_t>(got));
    const std::lock_guard lock(mutex_);
    received_.append(buffer, static_cast<std::size_t>(got));
    return true;
  };
  if (send(client, greeting_.data(), greeting_.size(), MSG_NOSIGNAL) < 0) return;
  while (!HoldsAPacket(answer)) {
    if (!read_more()) return;
  }
  if (!switch_request_.empty() &&
      send(client, switch_request_.data(), switch_request_.size(), MSG_NOSIGNAL) < 0) {
    return;
  }
  while (read_more()) {
  }
}

// An RSA key pair of the server's, made afresh, as MySQL 8.0 makes one at its first start.
struct Sha2FullLoginServer::Key {
  EVP_PKEY* pair = EVP_RSA_gen(2048);
  std::string public_pem;

  Key() {
    BIO* pem = BIO_new(BIO_s_mem());
    if (!pair || !pem || PEM_write_bio_PUBKEY(pem, pair) != 1) {
      BIO_free(pem);
      EVP_PKEY_free(pair);
      throw std::runtime_error("OpenSSL made no RSA key");
    }
    char* data = nullptr;
    const long length = BIO_get_mem_data(pem, &data);
    public_pem.assign(data, static_cast<std::size_t>(length));
    BIO_free(pem);
  }
  ~Key() { EVP_PKEY_free(pair); }

  // `sealed` decrypted with the private key and OAEP padding; nothing when it fails.
  std::optional<std::string> Open(std::string_view sealed) const {
    EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(pair, nullptr);
    std::optional<std::string> opened;
    std::size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
    if (context && EVP_PKEY_decrypt_init(context) == 1 &&
        EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_OAEP_PADDING) == 1 &&
        EVP_PKEY_decrypt(context, nullptr, &length, in, sealed.size()) == 1) {
      std::string text(length, '\0');
      if (EVP_PKEY_decrypt(context, reinterpret_cast<unsigned char*>(text.data()), &length, in,
                           sealed.size()) == 1) {
        opened = text.substr(0, length);
      }
    }
    EVP_PKEY_CTX_free(context);
    return opened;
  }
};

Sha2FullLoginServer::Sha2FullLoginServer(std::string_view password)
    : password_(password), key_(std::make_unique<Key>()) {
  fd_ = ListeningSocket(port_);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

Sha2FullLoginServer::~Sha2FullLoginServer() {
  thread_.request_stop();
  thread_.join();
  close(fd_);
}

int Sha2FullLoginServer::LoggedIn() const {
  const std::lock_guard lock(mutex_);
  return logged_in_;
}

void Sha2FullLoginServer::Serve(std::stop_token stop) {
  while (AwaitReadable(fd_, stop)) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Converse(client, stop);
    close(client);
  }
}

void Sha2FullLoginServer::Converse(int client, std::stop_token stop) {
  // As LoginSwitchListener's greeting, with MySQL 8.0's version, utf8mb4 and its
  // default login method.
  using namespace std::string_view_literals;
  const std::string scramble = "scramble2345scramble";
  const std::string hello = std::string(
                                "\x0a"
                                "8.0.36\0"
                                "\x01\0\0\0"sv) +
                            scramble.substr(0, 8) +
                            std::string(
                                "\0"
                                "\x0f\xa2"
                                "\x2d"
                                "\x02\0"
                                "\x0b\0"
                                "\x15"
                                "\0\0\0\0\0\0\0\0\0\0"sv) +
                            scramble.substr(8) + std::string("\0caching_sha2_password\0"sv);
  // The client's answer holds the password's fast hash, which no cache here knows:
  // the full login (4) follows, as "more data" (1). The client asks for the public
  // key (2) and sends the password, ended by a NUL and XORed with the scramble,
  // encrypted for it.
  if (!SendAll(client, Packet(0, hello)) || !ReceivePacket(client, stop) ||
      !SendAll(client, Packet(2, "\x01\x04"))) {
    return;
  }
  const auto request = ReceivePacket(client, stop);
  if (request != "\x02" || !SendAll(client, Packet(4, "\x01" + key_->public_pem))) return;
  const auto sealed = ReceivePacket(client, stop);
  if (!sealed) return;
  std::string expected = password_ + '\0';
  for (std::size_t i = 0; i < expected.size(); ++i) expected[i] ^= scramble[i % scramble.size()];
  if (key_->Open(*sealed) != expected) {
    SendAll(client,
            Packet(6, "\xff\x15\x04#28000Access denied for user 'root'@'127.0.0.1' (using password: YES)"));
    return;
  }
  if (!SendAll(client, Packet(6, kOk))) return;
  {
    const std::lock_guard lock(mutex_);
    ++logged_in_;
  }
  AnswerStatements(client, stop);
}

TlsRefusingServer::TlsRefusingServer() {
  fd_ = ListeningSocket(port_);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

TlsRefusingServer::~TlsRefusingServer() {
  thread_.request_stop();
  thread_.join();
  close(fd_);
}

int TlsRefusingServer::AskedForTls() const {
  const std::lock_guard lock(mutex_);
  return asked_for_tls_;
}

int TlsRefusingServer::LoggedIn() const {
  const std::lock_guard lock(mutex_);
  return logged_in_;
}

void TlsRefusingServer::Serve(std::stop_token stop) {
  while (AwaitReadable(fd_, stop)) {
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    Converse(client, stop);
    close(client);
  }
}

void TlsRefusingServer::Converse(int client, std::stop_token stop) {
  // As LoginSwitchListener's greeting, with MySQL 5.7's version and CLIENT_SSL (0x0800)
  // among the capabilities.
  using namespace std::string_view_literals;
  const std::string_view hello =
      "\x0a"
      "5.7.30\0"
      "\x01\0\0\0"
      "scramble\0"
      "\x0f\xaa"
      "\x08"
      "\x02\0"
      "\x0b\0"
      "\x15"
      "\0\0\0\0\0\0\0\0\0\0"
      "scramble2345\0"
      "mysql_native_password\0"sv;
  if (!SendAll(client, Packet(0, hello))) return;
  const auto answer = ReceivePacket(client, stop);
  if (!answer) return;
  // A request for TLS is the capabilities alone (32 bytes), CLIENT_SSL among them; the
  // client's first bytes of TLS follow it, and the alert answers them.
  if (answer->size() == 32 && (static_cast<unsigned char>((*answer)[1]) & 0x08u) != 0) {
    {
      const std::lock_guard lock(mutex_);
      ++asked_for_tls_;
    }
    char hello_bytes[4096];
    if (AwaitReadable(client, stop)) recv(client, hello_bytes, sizeof hello_bytes, 0);
    SendAll(client, "\x15\x03\x01\x00\x02\x02\x46"sv);  // alert: fatal, protocol version
    return;
  }
  if (!SendAll(client, Packet(2, kOk))) return;
  {
    const std::lock_guard lock(mutex_);
    ++logged_in_;
  }
  AnswerStatements(client, stop);
}

int UnusedPort() {
  int port = 0;
  close(BoundSocket(port));
  return port;
}

}  // namespace support
