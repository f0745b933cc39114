// One open SQLite connection with the statements it has prepared. Queries are
// prepared once per connection and reused (the text of a query is its key), so
// a request pays for binding and stepping only. A connection is used by one
// thread at a time; the repository sees to that.
#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "util/result.h"

namespace zserver {

class SqliteConnection {
 public:
  enum class Mode { kReadWrite, kReadOnly };

  // Opens `path` (creating it in read-write mode) with WAL journaling. A
  // read-only connection refuses every INSERT, UPDATE and DELETE when it is
  // prepared and remembers that one was tried (see write_refused()).
  static Result<std::unique_ptr<SqliteConnection>> Open(const std::string& path, Mode mode);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* handle() const { return db_; }
  bool read_only() const { return mode_ == Mode::kReadOnly; }

  // True once a write was refused since the last ClearWriteRefused().
  bool write_refused() const { return write_refused_; }
  void ClearWriteRefused() { write_refused_ = false; }

  // Runs a statement without parameters or rows (BEGIN, COMMIT...) from the cache.
  bool Exec(std::string_view sql);
  std::string LastError(const char* what) const;

 private:
  friend class SqliteStatement;
  struct Cached {
    sqlite3_stmt* stmt = nullptr;
    bool in_use = false;  // a statement is lent to one SqliteStatement at a time
  };
  struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
  };

  SqliteConnection(sqlite3* db, Mode mode) : db_(db), mode_(mode) {}
  static int Authorize(void* self, int action, const char*, const char*, const char*, const char*);

  sqlite3* db_;
  Mode mode_;
  bool write_refused_ = false;
  std::unordered_map<std::string, Cached, TextHash, std::equal_to<>> statements_;
};

}  // namespace zserver
