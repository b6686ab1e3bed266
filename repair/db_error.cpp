#include "db_error.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include "translation.h"

namespace repair {

DbError::DbError(Origin origin, unsigned number, std::string sql_state, std::string text, std::string context)
    : std::runtime_error(text + context),
      origin_(origin),
      number_(number),
      sql_state_(std::move(sql_state)),
      text_(std::move(text)),
      context_(std::move(context)) {}

DbError DbError::WithContext(std::string context) const {
  DbError placed(origin_, number_, sql_state_, text_, std::move(context));
  placed.note_ = note_;
  return placed;
}

DbError DbError::WithNote(std::string note) const {
  DbError noted = *this;
  noted.note_ = std::move(note);
  return noted;
}

DbError DbError::Layer(const std::string& text) { return DbError(Origin::Layer, kLayerError, "HY000", text); }

DbError DbError::FromHandle(MYSQL* handle) {
  const unsigned number = mysql_errno(handle);
  const bool library = (number >= CR_MIN_ERROR && number <= CR_MAX_ERROR) ||
                       (number >= CER_MIN_ERROR && number <= CER_MAX_ERROR);
  // "Try restarting transaction" means nothing to an operator who started none; what
  // a repair waits for is another session's lock on the table (or the whole server).
  std::string context = number == ER_LOCK_WAIT_TIMEOUT ? Tr(" (the table is in use by another session)") : "";
  return DbError(library ? Origin::Client : Origin::Server, number, mysql_sqlstate(handle),
                 mysql_error(handle), std::move(context));
}

}  // namespace repair
