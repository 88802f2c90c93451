/*
 * Builds one multi-row INSERT for a fixed column list and buffers the values of up to rowsPerRun_
 * rows in one flat array, row after row. The setters write into the current row's slots, endRow
 * counts the row and runs the prepared full-size statement once the buffer is full, and finish
 * runs a statement sized to the rows left over. Binding walks the array in the same row-major
 * order as sqlFor writes the placeholders, and resets each slot to NULL for the next batch.
 */
#include "store/inserter.h"

#include <algorithm>
#include <stdexcept>

namespace store {

namespace {

// For table History with columns EmployeeNo and Date this gives `INSERT INTO "History"
// ("EmployeeNo", "Date") VALUES `; sqlFor appends the row groups.
std::string headOf(std::string_view table, const std::vector<std::string_view>& columns)
{
    std::string sql = "INSERT INTO \"" + std::string(table) + "\" (";
    for (std::size_t i = 0; i < columns.size(); ++i)
        sql += (i ? ", \"" : "\"") + std::string(columns[i]) + '"';
    return sql + ") VALUES ";
}

/// SQLite's default limit of parameters per statement is 32,766; stay well below it.
int batchRows(int columns, int wanted) { return std::max(1, std::min(wanted, 32000 / std::max(1, columns))); }

} // namespace

// The initializers run in the header's member order, so columns_ and rowsPerRun_ are set before
// values_ and full_ use them; with 2 columns and 32 wanted, 64 slots and a 32-group statement
// result.
RowInserter::RowInserter(Database& db, std::string_view table, const std::vector<std::string_view>& columns,
                         int rowsPerRun)
    : db_(db),
      head_(headOf(table, columns)),
      columns_(static_cast<int>(columns.size())),
      rowsPerRun_(batchRows(columns_, rowsPerRun)),
      values_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rowsPerRun_)),
      full_(db, sqlFor(rowsPerRun_))
{
    if (columns.empty())
        throw std::invalid_argument("RowInserter needs at least one column");
}

// With 2 columns and 3 rows: the head followed by `(?, ?), (?, ?), (?, ?)`; the reserve allows 2
// extra characters per group for the ", ".
std::string RowInserter::sqlFor(int rows) const
{
    std::string one = "(";
    for (int c = 0; c < columns_; ++c)
        one += c ? ", ?" : "?";
    one += ')';
    std::string sql = head_;
    sql.reserve(sql.size() + static_cast<std::size_t>(rows) * (one.size() + 2));
    for (int r = 0; r < rows; ++r)
        sql += (r ? ", " : "") + one;
    return sql;
}

// Row rows_, column c lies at rows_ * columns_ + c: with 3 columns, column 1 of the third row is
// slot 7. endRow runs the batch as rows_ reaches rowsPerRun_, so the slot stays inside values_.
RowInserter::Value& RowInserter::at(int column)
{
    if (column < 0 || column >= columns_)
        throw std::out_of_range("RowInserter: no column " + std::to_string(column));
    return values_[static_cast<std::size_t>(rows_ * columns_ + column)];
}

void RowInserter::setNull(int column) { at(column).kind = Value::Kind::Null; }

void RowInserter::set(int column, std::int64_t value)
{
    Value& v = at(column);
    v.kind = Value::Kind::Int;
    v.i = value;
}

void RowInserter::set(int column, double value)
{
    Value& v = at(column);
    v.kind = Value::Kind::Real;
    v.d = value;
}

void RowInserter::set(int column, std::string_view value)
{
    Value& v = at(column);
    v.kind = Value::Kind::Text;
    // assign keeps the string's capacity, so later batches reuse it.
    v.text.assign(value);
}

void RowInserter::set(int column, const std::optional<double>& value)
{
    if (value)
        set(column, *value);
    else
        setNull(column);
}

void RowInserter::set(int column, const std::optional<std::string>& value)
{
    if (value)
        set(column, std::string_view(*value));
    else
        setNull(column);
}

void RowInserter::endRow()
{
    ++rows_;
    if (rows_ == rowsPerRun_)
        run(full_, rows_);
}

// For 70 rows at 32 per run, endRow has run two full batches and this inserts the last 6 with a
// 6-group statement.
void RowInserter::finish()
{
    if (rows_ == 0)
        return;
    Statement rest(db_, sqlFor(rows_));
    run(rest, rows_);
}

void RowInserter::run(Statement& st, int rows)
{
    // The texts are bound where they lie: they stay unchanged until the statement has run.
    const std::size_t count = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns_);
    for (std::size_t i = 0; i < count; ++i) {
        Value& v = values_[i];
        const int p = static_cast<int>(i) + 1;
        switch (v.kind) {
        case Value::Kind::Null: st.bindNull(p); break;
        case Value::Kind::Int: st.bind(p, v.i); break;
        case Value::Kind::Real: st.bind(p, v.d); break;
        case Value::Kind::Text: st.bindInPlace(p, v.text); break;
        }
        // Only the kind is reset: the text must stay where it lies until st.run, since it was
        // bound in place.
        v.kind = Value::Kind::Null;
    }
    // Reset before the statement runs, so if running fails the buffered rows are dropped and the
    // next row starts a fresh batch.
    rows_ = 0;
    st.run();
}

} // namespace store
