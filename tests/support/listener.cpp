#include "listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string_view>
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
  // The packet's length (3 bytes) and sequence number 0, then the error: 0xFF, the
  // number (2 bytes), the text. Both numbers are little-endian; a server sends no
  // SQLSTATE before the handshake.
  const std::size_t length = 3 + message.size();
  const auto byte = [](std::size_t value, int shift) { return static_cast<char>((value >> shift) & 0xFFu); };
  packet_ = {byte(length, 0), byte(length, 8), byte(length, 16), '\0',
             '\xff',          byte(number, 0), byte(number, 8)};
  packet_ += message;
  fd_ = ListeningSocket(port_);
  thread_ = std::jthread([this](std::stop_token stop) { Serve(stop); });
}

ErrorGreetingListener::~ErrorGreetingListener() {
  thread_.request_stop();
  thread_.join();
  close(fd_);
}

void ErrorGreetingListener::Serve(std::stop_token stop) {
  while (!stop.stop_requested()) {
    // A short wait, so that the thread sees the stop soon after it is asked for.
    pollfd entry{fd_, POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    const int client = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A packet this small leaves in one send; a client already gone fails it, harmlessly.
    send(client, packet_.data(), packet_.size(), MSG_NOSIGNAL);
    close(client);
  }
}

namespace {

// A packet of the client/server protocol: its length (3 bytes, little-endian), its
// sequence number, its payload.
std::string Packet(unsigned char sequence, std::string_view payload) {
  const std::size_t length = payload.size();
  std::string packet = {static_cast<char>(length & 0xFFu), static_cast<char>((length >> 8) & 0xFFu),
                        static_cast<char>((length >> 16) & 0xFFu), static_cast<char>(sequence)};
  packet += payload;
  return packet;
}

// Whether `received` begins with one whole packet.
bool HoldsAPacket(std::string_view received) {
  if (received.size() < 4) return false;
  const auto byte = [&](std::size_t i) {
    return static_cast<std::size_t>(static_cast<unsigned char>(received[i]));
  };
  return received.size() >= 4 + (byte(0) | byte(1) << 8 | byte(2) << 16);
}

// Waits for `fd` to be readable, looking at `stop` every 100 ms; false once it is asked.
bool AwaitReadable(int fd, const std::stop_token& stop) {
  while (!stop.stop_requested()) {
    pollfd entry{fd, POLLIN, 0};
    if (poll(&entry, 1, 100) > 0) return true;
  }
  return false;
}

}  // namespace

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

int UnusedPort() {
  int port = 0;
  close(BoundSocket(port));
  return port;
}

}  // namespace support
