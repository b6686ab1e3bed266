#pragma once

#include <stdexcept>
#include <string>

typedef struct st_mysql MYSQL;

namespace repair {

// The one error the access layer raises. It knows where it came from, and keeps the
// number, the SQLSTATE and the text exactly as the server or the client library gave
// them; this layer's own words on where or why (the host and port of a failed opening,
// what a lock wait means) are held apart and joined after that text only in what().
// The server's text is untrusted: show it as plain text only.
class DbError : public std::runtime_error {
 public:
  enum class Origin {
    Server,  // the server refused or failed a statement or the login
    Client,  // the client library: the network, the handshake, the login's mechanics
    Layer,   // this layer: its bounds, and what it refuses before any traffic
  };

  // Number of the errors this layer refuses with before any network traffic.
  static constexpr unsigned kLayerError = 0;

  // `text` as its origin gave it; `context`, this layer's words shown right after it
  // (" — 127.0.0.1, port 3307"), may be empty.
  DbError(Origin origin, unsigned number, std::string sql_state, std::string text, std::string context = {});

  // An error of this layer's own, found before any traffic: number kLayerError,
  // SQLSTATE HY000.
  static DbError Layer(const std::string& text);

  // Reads the error of the last failed call on `handle`: the client library's when its
  // number is one of the library's own (2000 to 2999, 5000 to 5999), else the server's.
  // Every error the client library or the server reports becomes a DbError here.
  static DbError FromHandle(MYSQL* handle);

  Origin GetOrigin() const noexcept { return origin_; }
  bool FromServer() const noexcept { return origin_ == Origin::Server; }
  unsigned Number() const noexcept { return number_; }
  const std::string& SqlState() const noexcept { return sql_state_; }
  // The server's or the library's text, whole; this layer's own for a Layer error.
  const std::string& Text() const noexcept { return text_; }
  // This layer's words after the text; what() is the two joined.
  const std::string& Context() const noexcept { return context_; }
  // This error with `context` after its text, in place of any it had.
  DbError WithContext(std::string context) const;

  // A note of this program's own, shown after the message and its full stop (see
  // ShownError); empty for most errors. The message itself stays as given.
  const std::string& Note() const noexcept { return note_; }
  // This error with `note`.
  DbError WithNote(std::string note) const;

 private:
  Origin origin_;
  unsigned number_;
  std::string sql_state_;
  std::string text_;
  std::string context_;
  std::string note_;
};

}  // namespace repair
