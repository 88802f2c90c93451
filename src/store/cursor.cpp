/*
 * Presents one SQLite table as a navigable, editable list of rows. The cursor keeps the ordered
 * rowids of the rows that pass its master scope and optional filter, and reads whole rows by rowid
 * into a bounded cache only when they are looked at. Reading the rowid list is deferred: deferKeys
 * marks it due and ensureKeys loads it on the first call that needs a count or a position. Changes
 * go through edit or append, then setValue, then post, which writes an INSERT or UPDATE inside a
 * savepoint and puts the rowid back at its sorted place in the list. Detail cursors linked with
 * linkTo follow their master, and observers hear Reset, Moved and RowChanged events, which are
 * held back while display is suspended.
 */
#include "store/cursor.h"

#include <algorithm>
#include <cstring>

#include <sqlite3.h>

#include "core/error.h"
#include "core/regional.h"
#include "core/textform.h"
#include "store/sqlite.h"

namespace store {

using core::Value;
using Kind = core::Value::Kind;

namespace {

// Number of cached records at which the cache is emptied whole before more are added. fetch clears
// at this size, and fetchBatch clears when a full batch could reach it.
constexpr std::size_t kCacheLimit = 50'000;
// Number of rowid placeholders in the batch statement. Slots that are not needed are bound to
// NULL, which an IN list never matches.
constexpr int kBatch = 100;

// Double quotes make SQL read a column or table name as an identifier, even when it is a keyword.
std::string quoted(const std::string& name) { return "\"" + name + "\""; }

// The rowid comes first, so a row's own columns start at result index 1, which is the firstColumn
// that readRow is given. For example, columns a and b give: rowid, "a", "b".
std::string selectList(const TableDef& t)
{
    std::string s = "rowid";
    for (const auto& c : t.columns)
        s += ", " + quoted(c.name);
    return s;
}

// The rowid goes last as a tie-breaker so the order is total, and compareOrder breaks ties the
// same way. For example, order {name} gives ' ORDER BY "name", rowid'.
std::string orderClause(const TableDef& t)
{
    std::string s = " ORDER BY ";
    for (const auto& c : t.order)
        s += quoted(c) + ", ";
    return s + "rowid";
}

/// SQLite's storage class order: NULL < numbers < text.
int storageRank(const Value& v)
{
    // Booleans and integers rank with reals so that they compare as numbers. Dates and times rank
    // as text because bindValue stores them as ISO strings.
    switch (v.kind()) {
    case Kind::Empty: return 0;
    case Kind::Integer:
    case Kind::Boolean:
    case Kind::Real: return 1;
    case Kind::Text:
    case Kind::Date:
    case Kind::Time: return 2;
    }
    // Reached only for a kind value outside the listed enumerators.
    return 0;
}

// Gives the text as the database holds it: dates and times become the ISO strings that bindValue
// writes. Other kinds give an empty string, but compareValues calls this only for text-ranked
// values.
std::string storageText(const Value& v)
{
    switch (v.kind()) {
    case Kind::Date: return core::toIsoDate(v.realPayload());
    case Kind::Time: return core::toIsoTime(v.realPayload());
    case Kind::Text: return v.textPayload();
    default: return {};
    }
}

// Three-way comparison (-1, 0, 1) that imitates SQLite's ordering, so a row placed in memory lands
// where the ORDER BY that loaded keys_ would put it.
int compareValues(const Value& a, const Value& b)
{
    const int ra = storageRank(a);
    const int rb = storageRank(b);
    if (ra != rb)
        return ra < rb ? -1 : 1;
    // Two empty values compare equal here.
    if (ra == 0)
        return 0;
    if (ra == 1) {
        // Two integer-like values compare exactly as 64-bit integers. A mix with a real goes
        // through double: for example, 3 against 2.5 gives 3.0 > 2.5, which returns 1.
        const bool ai = a.kind() != Kind::Real;
        const bool bi = b.kind() != Kind::Real;
        if (ai && bi)
            return a.intPayload() < b.intPayload() ? -1 : (a.intPayload() > b.intPayload() ? 1 : 0);
        const double x = ai ? static_cast<double>(a.intPayload()) : a.realPayload();
        const double y = bi ? static_cast<double>(b.intPayload()) : b.realPayload();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Dates and times compare by their stored text, as the database orders them.
    const std::string x = storageText(a);
    const std::string y = storageText(b);
    // Bytewise comparison, as in SQLite's binary collation. When one string is a prefix of the
    // other, the shorter one sorts first: "ab" comes before "abc".
    const int c = std::memcmp(x.data(), y.data(), std::min(x.size(), y.size()));
    if (c != 0)
        return c < 0 ? -1 : 1;
    return x.size() < y.size() ? -1 : (x.size() > y.size() ? 1 : 0);
}

// Used to test scope and filter membership. An empty value equals nothing, not even another empty
// value, just as "= ?" bound to NULL in whereClause matches no row.
bool valuesEqual(const Value& a, const Value& b)
{
    if (a.isEmpty() || b.isEmpty())
        return false;
    return compareValues(a, b) == 0;
}

/// Raises a refusal of the database in the user's words when it is a rule of the table that
/// the row broke; returns when it is some other error.
void explainRefusal(const SqlError& error, const Cursor& cursor, const Record& row)
{
    // No kind means the error is not a broken table rule, so the caller rethrows the original
    // SqlError.
    const auto kind = ConstraintError::kindOf(error.code());
    if (!kind)
        return;
    const TableDef& table = cursor.table();
    std::vector<ConstraintError::Column> columns;
    // A check rule names no columns, so its list stays empty. Other kinds need the column names
    // parsed from the message, and when none are found the original error stands.
    if (*kind != ConstraintError::Kind::Check) {
        const auto names = ConstraintError::columnsNamedIn(error.what(), table.name);
        if (names.empty())
            return;
        for (const std::string& name : names) {
            const int i = table.columnIndex(name);
            std::optional<std::string> value;
            // A value is shown only for a known column that holds one, written in the cursor's
            // regional form. An unknown name keeps the database's spelling and has no value.
            if (i >= 0 && !row.value(i).isEmpty())
                value = core::textForm(row.value(i), cursor.regional());
            columns.push_back({i >= 0 ? table.columns[static_cast<std::size_t>(i)].name : name, cursor.caption(name),
                               std::move(value)});
        }
    }
    // Reached only when the error is a rule violation and, for kinds other than Check, at least
    // one column was named.
    throw ConstraintError(error.code(), *kind, table.name, table.noun, std::move(columns), error.what());
}

} // namespace

// The database, table and regional settings are held by pointer, so they must outlive the cursor.
// The name prefixes every error message and defaults to the table's name.
Cursor::Cursor(Database& db, const TableDef& table, const core::Regional& regional, std::string name)
    : db_(&db), table_(&table), regional_(&regional), name_(name.empty() ? table.name : name)
{}

// Unhooks both ways: the cursor leaves its master's detail list, and its own details forget it as
// their master, so neither side keeps a pointer to a destroyed cursor.
Cursor::~Cursor()
{
    if (master_ != nullptr) {
        auto& d = master_->details_;
        d.erase(std::remove(d.begin(), d.end(), this), d.end());
    }
    for (Cursor* d : details_)
        d->master_ = nullptr;
}

// Calculated fields sit after the table columns in every Record, and records and modified_ are
// sized from calc_. That is why fields can be added only while the cursor is closed.
void Cursor::addCalcField(std::string name, ColType type)
{
    if (isOpen())
        throw core::Error(name_ + ": calculated columns are declared before the cursor opens");
    calc_.push_back({std::move(name), type});
}

void Cursor::requireOpen() const
{
    // Only the Inactive state counts as closed. Browse, Edit and Insert are all open.
    if (state_ == State::Inactive)
        throw core::Error(name_ + ": Cannot perform this operation on a closed dataset");
}

void Cursor::checkBrowseMode()
{
    requireOpen();
    // A pending edit or insert is written before any move. If post throws, the move does not
    // happen.
    if (state_ == State::Edit || state_ == State::Insert)
        post();
}

void Cursor::open()
{
    if (isOpen())
        return;
    // Prepared once and reused by fetch for every single-row read until close.
    fetchOne_ = std::make_unique<Statement>(*db_, "SELECT " + selectList(*table_) + " FROM " + quoted(table_->name)
                                                      + " WHERE rowid = ?");
    state_ = State::Browse;
    // If the scope value cannot be computed, the state and the statement are put back, so the
    // cursor stays closed and the error propagates.
    try {
        // A detail cursor takes its scope from the master's current row, converted to the type of
        // its own link column.
        if (master_ != nullptr)
            scope_.value =
                coerce(linkValue(), table_->columns[static_cast<std::size_t>(scope_.column)].type, *regional_);
    } catch (...) {
        state_ = State::Inactive;
        fetchOne_.reset();
        throw;
    }
    currentLoaded_ = false;
    // -1 makes the first setPosition count as a move, so observers and details hear of it.
    lastRowid_ = -1;
    deferKeys(Stand::First, 0, 0);
}

// Marks the rowid list as due, without reading it, and records where the cursor should stand once
// it is read.
void Cursor::deferKeys(Stand stand, std::int64_t rowid, int position)
{
    keysDue_ = true;
    dueStand_ = stand;
    // The first row of now, should a refresh come before anybody looks.
    dueRowid_ = stand == Stand::First ? firstKey() : rowid;
    duePosition_ = position;
    keys_.clear();
    pos_ = -1;
    currentLoaded_ = false;
    // Details need this cursor's current row to set their scope, so in that case the list is
    // loaded now. lastRowid_ is restored so that setPosition sees a move and passes it on to the
    // details.
    if (!details_.empty()) {
        // The cursors that follow this one take their scope from its row now.
        const std::int64_t before = lastRowid_;
        ensureKeys();
        lastRowid_ = before;
        setPosition(pos_);
    }
    notify(CursorEvent::Reset);
}

void Cursor::ensureKeys() const
{
    if (!keysDue_)
        return;
    auto* self = const_cast<Cursor*>(this);
    self->keysDue_ = false;
    self->loadKeys();
    const int n = static_cast<int>(keys_.size());
    int at = 0;
    // Stand::Row looks for the remembered rowid. If that row is gone, the cursor keeps the
    // remembered position clamped to the list: position 7 in a list of 5 rows gives 4.
    if (dueStand_ == Stand::Row) {
        if (const auto it = std::find(keys_.begin(), keys_.end(), dueRowid_); it != keys_.end())
            at = static_cast<int>(it - keys_.begin());
        else
            at = std::min(std::max(duePosition_, 0), n - 1);
    }
    self->pos_ = n == 0 ? -1 : at;
    // lastRowid_ is set directly, so loading the list raises no Moved event.
    self->lastRowid_ = pos_ >= 0 ? keys_[static_cast<std::size_t>(pos_)] : 0;
    self->currentLoaded_ = false;
    // After Stand::First the cursor is at the start. eof is set only when the list is empty.
    self->bof_ = dueStand_ == Stand::First || n == 0;
    self->eof_ = n == 0;
}

// Returns the rowid of the first row within the current scope and filter, in the cursor's order,
// or 0 when no row qualifies.
std::int64_t Cursor::firstKey()
{
    std::vector<const Condition*> binds;
    const std::string where = whereClause(binds);
    Statement st(*db_, "SELECT rowid FROM " + quoted(table_->name) + where
                           + (table_->order.empty() ? std::string(" ORDER BY rowid") : orderClause(*table_))
                           + " LIMIT 1");
    bindConditions(st, binds);
    return st.step() ? st.columnInt(0) : 0;
}

void Cursor::close()
{
    if (!isOpen())
        return;
    // Drops the list, the cache and both prepared statements. Details are told afterwards; since
    // this cursor is now closed, linkValue gives them an empty value and they show no rows.
    state_ = State::Inactive;
    keys_.clear();
    keysDue_ = false;
    cache_.clear();
    current_.reset();
    currentLoaded_ = false;
    pos_ = -1;
    bof_ = eof_ = true;
    fetchOne_.reset();
    batch_.reset();
    notify(CursorEvent::Reset);
    for (Cursor* d : details_)
        d->masterMoved();
}

Value Cursor::linkValue() const
{
    // An empty value is returned when there is no master, or the master is closed or has no rows.
    // Otherwise the result is the value of masterColumn_ in the master's current row.
    if (master_ == nullptr || !master_->isOpen() || master_->recordCount() == 0)
        return Value();
    return master_->value(masterColumn_);
}

std::string Cursor::whereClause(std::vector<const Condition*>& binds) const
{
    // Builds ' WHERE "col" = ? AND ...' and lists the conditions in placeholder order, scope
    // first. The filter counts only when filtering is switched on and a filter is set.
    std::string where;
    auto add = [&](const Condition& c) {
        where += where.empty() ? " WHERE " : " AND ";
        where += quoted(table_->columns[static_cast<std::size_t>(c.column)].name) + " = ?";
        binds.push_back(&c);
    };
    if (master_ != nullptr)
        add(scope_);
    if (filtered_ && filter_.active)
        add(filter_);
    return where;
}

void Cursor::bindConditions(Statement& st, const std::vector<const Condition*>& binds, int first) const
{
    // Placeholders are numbered one after another from first, in the order whereClause listed the
    // conditions.
    int i = first;
    for (const Condition* c : binds)
        bindValue(st, i++, c->value, table_->columns[static_cast<std::size_t>(c->column)].type);
}

void Cursor::bindValue(Statement& st, int index, const Value& value, ColType type) const
{
    // Dates and times are stored as ISO text. A real bound for a Date or Time column is also
    // written as ISO text, so it is stored the same way as date values are.
    switch (value.kind()) {
    case Kind::Empty: st.bindNull(index); return;
    case Kind::Integer:
    case Kind::Boolean: st.bind(index, value.intPayload()); return;
    case Kind::Text: st.bind(index, std::string_view(value.textPayload())); return;
    case Kind::Date: st.bind(index, std::string_view(core::toIsoDate(value.realPayload()))); return;
    case Kind::Time: st.bind(index, std::string_view(core::toIsoTime(value.realPayload()))); return;
    case Kind::Real:
        if (type == ColType::Date)
            st.bind(index, std::string_view(core::toIsoDate(value.realPayload())));
        else if (type == ColType::Time)
            st.bind(index, std::string_view(core::toIsoTime(value.realPayload())));
        else
            st.bind(index, value.realPayload());
        return;
    }
}

void Cursor::loadKeys()
{
    std::vector<const Condition*> binds;
    const std::string where = whereClause(binds);
    keys_.clear();
    // This shortcut is taken only when the rows are kept in rowid order, with no scope or filter,
    // and the table has at least one index.
    if (table_->order.empty() && where.empty() && !table_->indexes.empty()) {
        // The whole of a table kept in the order of storing (the history): the row identities
        // come from its smallest index rather than from a scan of every row, then are sorted.
        {
            Statement top(*db_, "SELECT max(rowid) FROM " + quoted(table_->name));
            // max(rowid) is only an upper bound on the row count, since rowids can have gaps. It
            // is clamped to 0..64,000,000 before being used to size the reservation.
            if (top.step() && !top.isNull(0))
                keys_.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(top.columnInt(0), 0, 64'000'000)));
        }
        Statement st(*db_, "SELECT rowid FROM " + quoted(table_->name) + " INDEXED BY "
                               + quoted(table_->indexes.front().first));
        while (st.step())
            keys_.push_back(st.columnInt(0));
        // An index yields rowids in index order. Sorting restores rowid order, which the binary
        // searches in insertionPoint and locate depend on.
        if (!std::is_sorted(keys_.begin(), keys_.end()))
            std::sort(keys_.begin(), keys_.end());
        return;
    }
    // The general path: the same scope, filter and order that firstKey and locate use.
    const std::string sql = "SELECT rowid FROM " + quoted(table_->name) + where
                            + (table_->order.empty() ? std::string(" ORDER BY rowid") : orderClause(*table_));
    Statement st(*db_, sql);
    bindConditions(st, binds);
    while (st.step())
        keys_.push_back(st.columnInt(0));
}

// Builds a Record from one result row whose table columns start at firstColumn. A SQL NULL leaves
// that slot as the new Record holds it.
Record Cursor::readRow(Statement& st, int firstColumn) const
{
    Record rec(*table_, calc_, *regional_);
    auto& vals = rec.values();
    for (std::size_t i = 0; i < table_->columns.size(); ++i) {
        const int col = firstColumn + static_cast<int>(i);
        const int type = st.columnType(col);
        if (type == SQLITE_NULL)
            continue;
        const bool numeric = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        // A stored value whose type does not fit the column is kept as text rather than dropped:
        // 'abc' in an Integer column comes back as text.
        switch (table_->columns[i].type) {
        case ColType::Integer:
        case ColType::AutoInc:
            vals[i] = type == SQLITE_INTEGER ? Value::integer(st.columnInt(col))
                      : type == SQLITE_FLOAT ? Value::real(st.columnReal(col))
                                             : Value::text(st.columnText(col));
            break;
        case ColType::Real:
            vals[i] = numeric ? Value::real(st.columnReal(col)) : Value::text(st.columnText(col));
            break;
        case ColType::Text: vals[i] = Value::text(st.columnText(col)); break;
        case ColType::Date: {
            // A number in a Date or Time column is taken as the date or time value itself. Text is
            // parsed as ISO, and text that does not parse stays text.
            if (numeric) {
                vals[i] = Value::date(st.columnReal(col));
                break;
            }
            std::string t = st.columnText(col);
            if (auto d = core::parseIsoDate(t))
                vals[i] = Value::date(*d);
            else
                vals[i] = Value::text(std::move(t));
            break;
        }
        case ColType::Time: {
            if (numeric) {
                vals[i] = Value::time(st.columnReal(col));
                break;
            }
            std::string t = st.columnText(col);
            if (auto d = core::parseIsoTime(t))
                vals[i] = Value::time(*d);
            else
                vals[i] = Value::text(std::move(t));
            break;
        }
        case ColType::Boolean:
            // Any nonzero number reads as true.
            vals[i] = numeric ? Value::boolean(st.columnReal(col) != 0.0) : Value::text(st.columnText(col));
            break;
        }
    }
    return rec;
}

// Returns the cached record or reads the row with fetchOne_. The returned reference stays valid
// only until the cache is next cleared or erased, so callers that fetch again must copy it first,
// as locate does.
const Record& Cursor::fetch(std::int64_t rowid)
{
    if (auto it = cache_.find(rowid); it != cache_.end())
        return it->second;
    // The cache is emptied whole, with no eviction order, once it holds kCacheLimit records.
    if (cache_.size() >= kCacheLimit)
        cache_.clear();
    Statement& st = *fetchOne_;
    st.bind(1, rowid);
    if (!st.step()) {
        // The statement is reset on both paths so it can be bound again on the next call.
        st.reset();
        throw core::Error(name_ + ": Record not found or changed by another user");
    }
    Record rec = readRow(st, 1);
    st.reset();
    return cache_.emplace(rowid, std::move(rec)).first->second;
}

// Reads up to kBatch rows not yet cached, starting at index, in one query. The statement is built
// once, with kBatch placeholders.
void Cursor::fetchBatch(int index)
{
    if (!batch_) {
        std::string sql = "SELECT " + selectList(*table_) + " FROM " + quoted(table_->name) + " WHERE rowid IN (";
        for (int i = 0; i < kBatch; ++i)
            sql += i == 0 ? "?" : ", ?";
        sql += ")";
        batch_ = std::make_unique<Statement>(*db_, sql);
    }
    // For example, 49,950 cached records plus a batch of 100 reaches the limit, so the cache is
    // cleared first.
    if (cache_.size() + kBatch >= kCacheLimit)
        cache_.clear();
    Statement& st = *batch_;
    int bound = 0;
    // Cached rowids are skipped, so the batch can reach beyond index + kBatch to find rows it
    // still needs.
    for (int i = index; i < static_cast<int>(keys_.size()) && bound < kBatch; ++i) {
        const auto id = keys_[static_cast<std::size_t>(i)];
        if (!cache_.contains(id))
            st.bind(++bound, id);
    }
    // When nothing needs reading, the statement is only reset.
    if (bound == 0) {
        st.reset();
        return;
    }
    for (int i = bound + 1; i <= kBatch; ++i)
        st.bindNull(i);
    while (st.step())
        cache_.insert_or_assign(st.columnInt(0), readRow(st, 1));
    st.reset();
}

// Empties every calculated slot, which lies after the table columns, then lets onCalcFields fill
// them. Table values are left untouched.
void Cursor::runCalc(Record& rec) const
{
    if (calc_.empty())
        return;
    auto& vals = rec.values();
    for (std::size_t i = table_->columns.size(); i < vals.size(); ++i)
        vals[i] = Value();
    if (onCalcFields)
        onCalcFields(rec);
}

void Cursor::loadCurrent() const
{
    // In edit or insert mode, current_ holds the row being changed and must not be replaced by the
    // stored copy.
    if (currentLoaded_ || state_ == State::Edit || state_ == State::Insert)
        return;
    ensureKeys();
    auto* self = const_cast<Cursor*>(this);
    if (pos_ < 0) {
        current_.reset();
    } else {
        // A copy is taken so that the calculated values never reach the cached record.
        Record rec = self->fetch(keys_[static_cast<std::size_t>(pos_)]);
        runCalc(rec);
        current_ = std::move(rec);
    }
    currentLoaded_ = true;
}

const Record& Cursor::record() const
{
    requireOpen();
    loadCurrent();
    // With no current row, a blank record is returned. It is built once and kept.
    if (!current_) {
        if (!empty_)
            empty_.emplace(*table_, calc_, *regional_);
        return *empty_;
    }
    return *current_;
}

// A throwaway Record provides its name lookup, which also covers the calculated fields.
int Cursor::fieldIndex(std::string_view name) const { return Record(*table_, calc_, *regional_).fieldIndex(name); }

// Moved is raised, and details rescoped, only when the rowid changes. The same rowid at a new
// position raises nothing. The bof and eof flags are left to the caller.
void Cursor::setPosition(int pos)
{
    pos_ = pos;
    currentLoaded_ = false;
    const std::int64_t rowid = pos >= 0 ? keys_[static_cast<std::size_t>(pos)] : 0;
    const bool moved = rowid != lastRowid_;
    lastRowid_ = rowid;
    if (moved) {
        notify(CursorEvent::Moved);
        for (Cursor* d : details_)
            d->masterMoved();
    }
}

void Cursor::masterMoved()
{
    // This is a no-op while the detail is closed or unlinked. A pending change is written first so
    // it keeps its old scope.
    if (!isOpen() || master_ == nullptr)
        return;
    if (state_ == State::Edit || state_ == State::Insert)
        post();
    scope_.value = coerce(linkValue(), table_->columns[static_cast<std::size_t>(scope_.column)].type, *regional_);
    deferKeys(Stand::First, 0, 0);
}

void Cursor::first()
{
    checkBrowseMode();
    // While the list is still due, nothing is loaded. The due position is just turned to the first
    // row, whose rowid is asked for now so that refresh can keep to it.
    if (keysDue_) {
        dueStand_ = Stand::First; // read when needed, standing on the first row
        dueRowid_ = firstKey();
        return;
    }
    setPosition(keys_.empty() ? -1 : 0);
    bof_ = true;
    eof_ = keys_.empty();
}

void Cursor::last()
{
    checkBrowseMode();
    ensureKeys();
    // With an empty list, the position becomes -1 and both flags become true.
    setPosition(static_cast<int>(keys_.size()) - 1);
    bof_ = keys_.empty();
    eof_ = keys_.empty();
}

void Cursor::next()
{
    checkBrowseMode();
    ensureKeys();
    if (eof_)
        return;
    bof_ = false;
    // At the last row, eof is set without moving, so a loop over next ends after one more call.
    if (pos_ + 1 < static_cast<int>(keys_.size()))
        setPosition(pos_ + 1);
    else
        eof_ = true;
}

void Cursor::prior()
{
    checkBrowseMode();
    ensureKeys();
    if (bof_)
        return;
    eof_ = false;
    // Mirrors next: at the first row, bof is set without moving.
    if (pos_ > 0)
        setPosition(pos_ - 1);
    else
        bof_ = true;
}

bool Cursor::eof() const
{
    requireOpen();
    ensureKeys();
    // An empty list counts as both ends, except while inserting, when the new row is the one being
    // shown.
    return eof_ || (keys_.empty() && state_ != State::Insert);
}

bool Cursor::bof() const
{
    requireOpen();
    ensureKeys();
    return bof_ || (keys_.empty() && state_ != State::Insert);
}

int Cursor::recordCount() const
{
    requireOpen();
    ensureKeys();
    return static_cast<int>(keys_.size());
}

int Cursor::recNo() const
{
    // Returns -1 when the cursor is closed, and also, through pos_, when the list is empty.
    if (!isOpen())
        return -1;
    ensureKeys();
    return pos_;
}

bool Cursor::moveTo(int index)
{
    checkBrowseMode();
    ensureKeys();
    // An index out of range leaves the position and the flags untouched.
    if (index < 0 || index >= static_cast<int>(keys_.size()))
        return false;
    setPosition(index);
    bof_ = eof_ = false;
    return true;
}

void Cursor::setValue(std::string_view name, const Value& value)
{
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        throw core::Error(name_ + ": Dataset not in edit or insert mode");
    const int idx = current_->fieldIndex(name);
    // Calculated and AutoInc fields are refused. AutoInc values come from the database on insert.
    if (current_->isCalculated(idx) || current_->fieldType(idx) == ColType::AutoInc)
        throw core::Error(name_ + ": Field '" + current_->fieldName(idx) + "' cannot be modified");
    current_->set(idx, value);
    // The mark tells post which columns to write in its UPDATE.
    modified_[static_cast<std::size_t>(idx)] = true;
    runCalc(*current_);
    notify(CursorEvent::RowChanged);
}

void Cursor::edit()
{
    requireOpen();
    if (state_ == State::Edit || state_ == State::Insert)
        return;
    ensureKeys();
    // Editing an empty cursor starts a new row instead.
    if (keys_.empty()) {
        append();
        return;
    }
    loadCurrent();
    editRowid_ = keys_[static_cast<std::size_t>(pos_)];
    modified_.assign(table_->columns.size() + calc_.size(), false);
    // The unchanged copy is kept only when a callback will receive it.
    if (onPosted || onBeforePost)
        original_ = *current_;
    state_ = State::Edit;
    notify(CursorEvent::RowChanged);
}

void Cursor::append()
{
    checkBrowseMode();
    ensureKeys();
    // The new row lives only in current_ until post. rowAt shows it at index keys_.size().
    current_.emplace(*table_, calc_, *regional_);
    modified_.assign(table_->columns.size() + calc_.size(), false);
    state_ = State::Insert;
    // A detail's new row takes the master's link value, marked as modified so that it is written.
    if (master_ != nullptr) {
        current_->set(scope_.column, linkValue());
        modified_[static_cast<std::size_t>(scope_.column)] = true;
    }
    // onNewRecord can fill in defaults. If it throws, the cursor goes back to browsing and the
    // error propagates, so nothing is added.
    if (onNewRecord) {
        try {
            onNewRecord(*this);
        } catch (...) {
            // The new row could not be made: nothing is added.
            state_ = State::Browse;
            currentLoaded_ = false;
            notify(CursorEvent::Reset);
            throw;
        }
    }
    runCalc(*current_);
    notify(CursorEvent::Reset);
}

// Applies the same scope and filter rules as whereClause, to decide whether a posted row still
// belongs in this cursor.
bool Cursor::matches(const Record& rec) const
{
    if (master_ != nullptr && !valuesEqual(rec.value(scope_.column), scope_.value))
        return false;
    if (filtered_ && filter_.active && !valuesEqual(rec.value(filter_.column), filter_.value))
        return false;
    return true;
}

// Mirrors orderClause: the order columns are compared in turn, then the rowid.
int Cursor::compareOrder(const Record& a, std::int64_t aid, const Record& b, std::int64_t bid) const
{
    for (const auto& col : table_->order) {
        const int i = table_->columnIndex(col);
        if (const int c = compareValues(a.value(i), b.value(i)); c != 0)
            return c;
    }
    return aid < bid ? -1 : (aid > bid ? 1 : 0);
}

int Cursor::insertionPoint(const Record& rec, std::int64_t rowid)
{
    // Without order columns, keys_ is sorted by rowid, so a plain lower bound finds the place.
    if (table_->order.empty())
        return static_cast<int>(std::lower_bound(keys_.begin(), keys_.end(), rowid) - keys_.begin());
    // Binary search for the first row not before rec. Each probe may read a row from the database.
    // For example, with A at rowid 5 and C at rowid 9, B at rowid 7 goes to index 1.
    int lo = 0;
    int hi = static_cast<int>(keys_.size());
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        const auto id = keys_[static_cast<std::size_t>(mid)];
        if (compareOrder(fetch(id), id, rec, rowid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

void Cursor::post()
{
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    Record& rec = *current_;
    // Runs before anything is written. It receives null as the original for an insert, or when no
    // copy was kept, and may change rec or throw to stop the post.
    if (onBeforePost)
        onBeforePost(*this, state_ == State::Insert ? nullptr : (original_ ? &*original_ : nullptr), rec);
    std::int64_t rowid = editRowid_;
    const bool inserting = state_ == State::Insert;
    // The row and what onPosted writes with it (the record of a typed time) are one change.
    Savepoint change(*db_, "post_row");
    if (state_ == State::Insert) {
        std::string cols;
        std::string params;
        std::vector<std::size_t> idx;
        // AutoInc columns are left out so the database assigns them. Afterwards the AutoInc column
        // is given lastInsertRowid.
        for (std::size_t i = 0; i < table_->columns.size(); ++i) {
            if (table_->columns[i].type == ColType::AutoInc)
                continue;
            cols += (cols.empty() ? "" : ", ") + quoted(table_->columns[i].name);
            params += params.empty() ? "?" : ", ?";
            idx.push_back(i);
        }
        Statement st(*db_, "INSERT INTO " + quoted(table_->name) + " (" + cols + ") VALUES (" + params + ")");
        int p = 1;
        for (std::size_t i : idx)
            bindValue(st, p++, rec.value(static_cast<int>(i)), table_->columns[i].type);
        try {
            st.run();
        } catch (const SqlError& e) {
            explainRefusal(e, *this, rec);
            throw;
        }
        rowid = db_->lastInsertRowid();
        if (const ColumnDef* ai = table_->autoIncColumn())
            rec.values()[static_cast<std::size_t>(table_->columnIndex(ai->name))] = Value::integer(rowid);
    } else {
        // Only the modified columns are written. With none, no statement runs, but the callbacks
        // and the re-placing below still happen.
        std::string sets;
        std::vector<std::size_t> idx;
        for (std::size_t i = 0; i < table_->columns.size(); ++i) {
            if (!modified_[i])
                continue;
            sets += (sets.empty() ? "" : ", ") + quoted(table_->columns[i].name) + " = ?";
            idx.push_back(i);
        }
        if (!idx.empty()) {
            Statement st(*db_, "UPDATE " + quoted(table_->name) + " SET " + sets + " WHERE rowid = ?");
            int p = 1;
            for (std::size_t i : idx)
                bindValue(st, p++, rec.value(static_cast<int>(i)), table_->columns[i].type);
            st.bind(p, rowid);
            try {
                st.run();
            } catch (const SqlError& e) {
                explainRefusal(e, *this, rec);
                throw;
            }
            if (db_->changes() == 0) {
                // Another program removed the row meanwhile (rebuilt the register, say): the
                // change went nowhere. The grid is read again and nothing is recorded.
                state_ = State::Browse;
                original_.reset();
                currentLoaded_ = false;
                invalidateCache();
                refresh();
                throw core::Error("This " + table_->noun
                                  + " is no longer in the table: another program changed the table meanwhile. It "
                                    "has been read again; make the change once more.");
            }
        }
    }
    // release is reached only after both the write and onPosted have returned.
    if (onPosted)
        onPosted(*this, inserting || !original_ ? nullptr : &*original_, rec);
    change.release();
    // The old rowid and its cached copy are removed because the order columns may have changed.
    // The row is placed again below.
    if (!inserting) {
        const auto old = std::find(keys_.begin(), keys_.end(), rowid);
        if (old != keys_.end())
            keys_.erase(old);
        cache_.erase(rowid);
    }
    state_ = State::Browse;
    original_.reset();
    // The cached copy drops the calculated values, so it looks like a fetched row.
    Record stored = rec;
    for (std::size_t i = table_->columns.size(); i < stored.values().size(); ++i)
        stored.values()[i] = Value();
    if (matches(rec)) {
        const int at = insertionPoint(rec, rowid);
        keys_.insert(keys_.begin() + at, rowid);
        cache_.insert_or_assign(rowid, std::move(stored));
        // -1 forces setPosition to report a move even when the rowid is unchanged, so observers
        // and details see the new values.
        lastRowid_ = -1;
        setPosition(at);
        runCalc(*current_);
        currentLoaded_ = true;
    } else {
        // The row left the cursor's scope or filter: it is written but no longer shown here.
        setPosition(std::min(std::max(pos_, 0), static_cast<int>(keys_.size()) - 1));
    }
    bof_ = eof_ = false;
    notify(CursorEvent::Reset);
    // Details are rescoped after every post, since the link column may have changed.
    for (Cursor* d : details_)
        d->masterMoved();
}

void Cursor::cancel()
{
    requireOpen();
    if (state_ != State::Edit && state_ != State::Insert)
        return;
    // Nothing is written. The stored row is read again on the next access.
    state_ = State::Browse;
    original_.reset();
    currentLoaded_ = false;
    notify(CursorEvent::Reset);
}

void Cursor::remove()
{
    requireOpen();
    // An unposted insert has no stored row, so removing it only cancels it. An edit is discarded
    // before the stored row is deleted.
    if (state_ == State::Insert) {
        cancel();
        return;
    }
    if (state_ == State::Edit)
        cancel();
    ensureKeys();
    if (keys_.empty())
        throw core::Error(name_ + ": Cannot perform this operation on an empty dataset");
    const auto rowid = keys_[static_cast<std::size_t>(pos_)];
    Statement st(*db_, "DELETE FROM " + quoted(table_->name) + " WHERE rowid = ?");
    st.bind(1, rowid);
    st.run();
    cache_.erase(rowid);
    keys_.erase(keys_.begin() + pos_);
    const int n = static_cast<int>(keys_.size());
    // The next row takes the deleted one's place, or the new last row when the last row was
    // deleted. Since the rowid differs, Moved is raised.
    setPosition(n == 0 ? -1 : std::min(pos_, n - 1));
    bof_ = eof_ = n == 0;
    notify(CursorEvent::Reset);
}

// Asks the database for the first matching row within the current scope and filter, in cursor
// order, then finds that row's place in keys_.
bool Cursor::locate(std::string_view column, const Value& value, bool prefix)
{
    checkBrowseMode();
    ensureKeys();
    const int col = table_->columnIndex(column);
    if (col < 0)
        throw core::Error(name_ + ": Field '" + std::string(column) + "' not found");
    const ColumnDef& def = table_->columns[static_cast<std::size_t>(col)];
    std::vector<const Condition*> binds;
    std::string where = whereClause(binds);
    where += where.empty() ? " WHERE " : " AND ";
    const int vi = static_cast<int>(binds.size()) + 1;
    Value v;
    // A prefix search compares the first length(?n) characters with the same parameter, used
    // twice. For example, "Sm" matches "Smith".
    if (prefix) {
        v = Value::text(core::textForm(value, *regional_));
        where += "substr(" + quoted(def.name) + ", 1, length(?" + std::to_string(vi) + ")) = ?" + std::to_string(vi);
    } else {
        // An exact search converts the value to the column type and uses IS, so an empty value
        // finds NULL.
        v = coerce(value, def.type, *regional_);
        where += quoted(def.name) + " IS ?" + std::to_string(vi);
    }
    Statement st(*db_, "SELECT rowid FROM " + quoted(table_->name) + where
                           + (table_->order.empty() ? std::string(" ORDER BY rowid") : orderClause(*table_))
                           + " LIMIT 1");
    bindConditions(st, binds);
    bindValue(st, vi, v, prefix ? ColType::Text : def.type);
    if (!st.step())
        return false;
    const auto rowid = st.columnInt(0);
    int at = -1;
    if (table_->order.empty()) {
        const auto it = std::lower_bound(keys_.begin(), keys_.end(), rowid);
        if (it != keys_.end() && *it == rowid)
            at = static_cast<int>(it - keys_.begin());
    } else {
        // A copy: the search fetches other rows, which may empty the cache the row came from.
        const Record found = fetch(rowid);
        // When keys_ agrees with the database, the insertion point is the row's own index.
        // Otherwise the linear search below decides.
        const int guess = insertionPoint(found, rowid);
        if (guess < static_cast<int>(keys_.size()) && keys_[static_cast<std::size_t>(guess)] == rowid)
            at = guess;
    }
    if (at < 0) {
        const auto it = std::find(keys_.begin(), keys_.end(), rowid);
        // The row may not be in keys_ when the table changed after the list was read. Then the
        // cursor does not move.
        if (it == keys_.end())
            return false;
        at = static_cast<int>(it - keys_.begin());
    }
    setPosition(at);
    bof_ = eof_ = false;
    return true;
}

void Cursor::setCaption(std::string_view field, std::string caption)
{
    // An empty caption removes the override, so caption falls back to the field name.
    const int i = fieldIndex(field); // an unknown column throws
    if (caption.empty())
        captions_.erase(i);
    else
        captions_[i] = std::move(caption);
}

std::string Cursor::caption(std::string_view field) const
{
    // Table columns are looked up first, then calculated fields by case-insensitive name.
    // Overrides are keyed by field index.
    int i = table_->columnIndex(field);
    for (std::size_t c = 0; i < 0 && c < calc_.size(); ++c)
        if (equalsNoCase(calc_[c].name, field))
            i = static_cast<int>(table_->columns.size() + c);
    if (i < 0)
        return std::string(field); // a column of the database that the cursor does not show
    if (const auto it = captions_.find(i); it != captions_.end())
        return it->second;
    const auto n = table_->columns.size();
    const auto u = static_cast<std::size_t>(i);
    return u < n ? table_->columns[u].name : calc_[u - n].name;
}

// Exact search on the table's key column.
bool Cursor::findKey(const Value& value) { return locate(table_->key, value, false); }

void Cursor::setFilter(std::string_view column, const Value& value)
{
    Condition c;
    c.column = table_->columnIndex(column);
    if (c.column < 0)
        throw core::Error(name_ + ": Field '" + std::string(column) + "' not found");
    // The value is converted once, here. The filter changes the rows only while filtering is
    // switched on, so the list is reloaded only then.
    c.value = coerce(value, table_->columns[static_cast<std::size_t>(c.column)].type, *regional_);
    c.active = true;
    filter_ = c;
    if (isOpen() && filtered_)
        reload();
}

// Describes the filter as "column = value" even while filtering is off.
std::string Cursor::filter() const
{
    if (!filter_.active)
        return {};
    return table_->columns[static_cast<std::size_t>(filter_.column)].name + " = "
           + core::textForm(filter_.value, *regional_);
}

void Cursor::clearFilter()
{
    filter_ = Condition{};
    if (isOpen() && filtered_)
        reload();
}

void Cursor::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    filtered_ = on;
    if (isOpen())
        reload();
}

void Cursor::reload()
{
    // Reloading goes back to the first row.
    checkBrowseMode();
    deferKeys(Stand::First, 0, 0);
}

// Reads everything again but keeps the current row, or its old position if the row is gone. This
// uses the due rowid when the list was never loaded.
void Cursor::refresh()
{
    checkBrowseMode();
    // The row it stands on, also when its rows were not read yet.
    std::int64_t rowid = 0;
    int position = 0;
    if (!keysDue_) {
        rowid = pos_ >= 0 ? keys_[static_cast<std::size_t>(pos_)] : 0;
        position = pos_;
    } else {
        rowid = dueRowid_;
        position = dueStand_ == Stand::Row ? duePosition_ : 0;
    }
    cache_.clear();
    if (master_ != nullptr)
        scope_.value = coerce(linkValue(), table_->columns[static_cast<std::size_t>(scope_.column)].type, *regional_);
    // -1 makes the next setPosition count as a move.
    lastRowid_ = -1;
    deferKeys(Stand::Row, rowid, position);
}

// Only the row data is dropped. The rowid list and the position stay.
void Cursor::invalidateCache()
{
    cache_.clear();
    currentLoaded_ = false;
}

// Calls nest: each suspend needs its own resume.
void Cursor::suspendDisplay() { ++suspend_; }

void Cursor::resumeDisplay()
{
    // An extra resume is ignored.
    if (suspend_ == 0)
        return;
    // Events held back during the suspension collapse into a single Reset, sent by the last
    // resume.
    if (--suspend_ == 0 && pendingEvent_) {
        pendingEvent_ = false;
        notify(CursorEvent::Reset);
    }
}

void Cursor::addObserver(CursorObserver* observer)
{
    // Pointers are kept, not owned, and adding the same observer twice has no effect.
    if (std::find(observers_.begin(), observers_.end(), observer) == observers_.end())
        observers_.push_back(observer);
}

void Cursor::removeObserver(CursorObserver* observer)
{
    observers_.erase(std::remove(observers_.begin(), observers_.end(), observer), observers_.end());
}

void Cursor::notify(CursorEvent event)
{
    if (suspend_ > 0) {
        pendingEvent_ = true;
        return;
    }
    // A copy is iterated, so an observer may add or remove observers during the call.
    const auto observers = observers_;
    for (CursorObserver* o : observers)
        o->cursorChanged(*this, event);
}

void Cursor::linkTo(Cursor& master, std::string masterColumn, std::string detailColumn)
{
    if (isOpen())
        throw core::Error(name_ + ": the link is made before the cursor opens");
    const int col = table_->columnIndex(detailColumn);
    if (col < 0)
        throw core::Error(name_ + ": Field '" + detailColumn + "' not found");
    master_ = &master;
    masterColumn_ = std::move(masterColumn);
    // The scope stays active with an empty value until open fills it from the master.
    scope_ = {col, Value(), true};
    master.details_.push_back(this);
}

// Returns a copy of the row at index, for display. It shows the row being edited or inserted in
// its place, and prefetches a batch when the row is not cached.
Record Cursor::rowAt(int index)
{
    requireOpen();
    ensureKeys();
    if ((state_ == State::Edit && index == pos_)
        || (state_ == State::Insert && index == static_cast<int>(keys_.size())))
        return *current_;
    if (index < 0 || index >= static_cast<int>(keys_.size()))
        throw core::Error(name_ + ": row " + std::to_string(index) + " is out of range");
    const auto id = keys_[static_cast<std::size_t>(index)];
    if (!cache_.contains(id))
        fetchBatch(index);
    Record rec = fetch(id);
    runCalc(rec);
    return rec;
}

} // namespace store
