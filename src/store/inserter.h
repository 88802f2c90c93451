#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/sqlite.h"

namespace store {

/// Inserts many rows into one table, several rows per run of one statement
/// (`INSERT ... VALUES (...), (...), ...`). The rows are stored in the order they are added,
/// with the same values and row numbers as one insert per row would give them, at a fraction
/// of the cost: each run of a statement has its fixed price, and a table with AUTOINCREMENT
/// updates its counter once per run, not once per row.
///
///     RowInserter in(db, "History", {"EmployeeNo", "Date"});
///     for (...) { in.set(0, no); in.set(1, date); in.endRow(); }
///     in.finish();
///
/// A row's values are copied when set; nothing is stored before a batch is full or `finish`
/// runs, so the caller's error handling (a transaction or savepoint) covers the whole insert.
class RowInserter {
public:
    RowInserter(Database& db, std::string_view table, const std::vector<std::string_view>& columns,
                int rowsPerRun = 32);
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;

    /// The current row's column `column` (0-based, in the order of the constructor's list).
    /// A column not set in a row is NULL.
    void setNull(int column);
    void set(int column, std::int64_t value);
    void set(int column, int value) { set(column, static_cast<std::int64_t>(value)); }
    void set(int column, double value);
    void set(int column, std::string_view value);
    /// An empty value is NULL.
    void set(int column, const std::optional<double>& value);
    void set(int column, const std::optional<std::string>& value);
    /// Ends the current row; a full batch is inserted.
    void endRow();
    /// Inserts the rows not yet inserted. Must be called after the last row.
    void finish();

private:
    struct Value {
        enum class Kind : std::uint8_t { Null, Int, Real, Text } kind = Kind::Null;
        std::int64_t i = 0;
        double d = 0;
        std::string text;
    };
    Value& at(int column);
    void run(Statement& st, int rows);
    std::string sqlFor(int rows) const;

    Database& db_;
    std::string head_;
    int columns_;
    int rowsPerRun_;
    int rows_ = 0; ///< rows ended in the current batch
    std::vector<Value> values_;
    Statement full_;
};

} // namespace store
