/*
 * Walks the rows of one query and reads their columns by index or name. next() steps the statement
 * and sets hasRow_, which the value readers check through rowStatement(), so without a current row
 * they give a null, zero or empty value. The statement is borrowed: release() hands it back to the
 * Database at the end of the rows, on an error, on close() or on destruction. The error code and
 * message stay in the result set after that, so a caller can still tell a failure from a plain
 * end.
 */
#include "ResultSet.h"

#include "Database.h"
#include "PreparedStatement.h"

#include <sqlite3.h>

#include <utility>

namespace platform {

// Holding the shared pointer keeps the Database object alive as long as rows may be read, even if
// the caller drops its own. The column count is known before the first step; next() takes it again
// after that step.
ResultSet::ResultSet(std::shared_ptr<Database> database, PreparedStatement* statement) noexcept
    : database_(std::move(database)), statement_(statement),
      columnCount_(statement && statement->handle() ? sqlite3_column_count(statement->handle()) : 0) {}

// Has no statement, so next() returns false at once. Code 0 becomes SQLITE_ERROR, so a failed
// result never looks like a success.
ResultSet ResultSet::failed(int code, std::string message) {
    ResultSet rs;
    rs.errorCode_ = code != SQLITE_OK ? code : SQLITE_ERROR;
    rs.errorMessage_ = std::move(message);
    return rs;
}

// Takes the statement out of `other`, so that only one result set hands it back. The moved-from
// object has no statement, no row and no columns.
ResultSet::ResultSet(ResultSet&& other) noexcept
    : database_(std::move(other.database_)), statement_(std::exchange(other.statement_, nullptr)),
      columnCount_(std::exchange(other.columnCount_, 0)), errorCode_(other.errorCode_),
      hasRow_(std::exchange(other.hasRow_, false)), stepped_(other.stepped_),
      namesChecked_(other.namesChecked_), nextGuess_(other.nextGuess_), errorMessage_(std::move(other.errorMessage_)) {}

ResultSet& ResultSet::operator=(ResultSet&& other) noexcept {
    if (this != &other) {
        // The statement held so far goes back before its pointer is overwritten. On
        // self-assignment this would drop the very statement being kept, hence the check above.
        release();
        database_ = std::move(other.database_);
        statement_ = std::exchange(other.statement_, nullptr);
        columnCount_ = std::exchange(other.columnCount_, 0);
        errorCode_ = other.errorCode_;
        hasRow_ = std::exchange(other.hasRow_, false);
        stepped_ = other.stepped_;
        namesChecked_ = other.namesChecked_;
        nextGuess_ = other.nextGuess_;
        errorMessage_ = std::move(other.errorMessage_);
    }
    return *this;
}

ResultSet::~ResultSet() { release(); }

// May run repeatedly: the second call finds no statement and does nothing more. The order matters:
// the statement goes back while database_ is still held, since dropping the last reference
// destroys the Database. The pointer is never deleted here, because the result set does not own
// it.
void ResultSet::release() noexcept {
    hasRow_ = false;
    if (statement_) {
        if (database_) database_->releaseStatement(statement_);
        statement_ = nullptr;
    }
    database_.reset();
}

void ResultSet::close() noexcept { release(); }

void ResultSet::fail(int code, std::string message) {
    errorCode_ = code != SQLITE_OK ? code : SQLITE_ERROR;
    errorMessage_ = std::move(message);
}

bool ResultSet::next() {
    // Calling again after the end or a failure returns false and leaves the recorded error as it
    // was.
    if (!statement_) return false;
    sqlite3_stmt* stmt = statement_->handle();
    if (!stmt) {
        // The database was closed under this result set.
        fail(SQLITE_MISUSE, "database is not open");
        release();
        return false;
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
        if (!stepped_) {
            // The first step may have re-prepared the statement after a
            // schema change; its column count is settled now.
            stepped_ = true;
            columnCount_ = sqlite3_column_count(stmt);
        }
        hasRow_ = true;
        return true;
    }
    hasRow_ = false;
    if (rc != SQLITE_DONE) {
        // Must come before release(), which clears both database_ and statement_. The code and
        // message are copied here because later calls on the database overwrite its own.
        database_->recordError(rc, "query", statement_->sql());
        fail(database_->lastErrorCode(), database_->lastErrorMessage());
    }
    // The statement goes back as soon as the rows end, not when the result set is destroyed.
    release();
    return false;
}

int ResultSet::columnCount() const noexcept { return columnCount_; }

std::string ResultSet::columnName(int index) const {
    if (!statement_ || !statement_->handle() || index < 0 || index >= columnCount_) return {};
    const char* name = sqlite3_column_name(statement_->handle(), index);
    return name ? std::string(name) : std::string();
}

std::vector<std::string> ResultSet::columnNames() const {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(columnCount_));
    for (int i = 0; i < columnCount_; ++i) names.push_back(columnName(i));
    return names;
}

int ResultSet::columnIndexForName(std::string_view name) const {
    // Records are mostly read column after column: try the one after the
    // last found before hashing.
    if (namesChecked_ && statement_) {
        // With columns a, b, c read in order, finding "a" sets the guess to 1, "b" to 2 and "c" to
        // 3. As 3 is past the end, the next row starts again at 0 and finds "a" without a lookup.
        const int guess = nextGuess_ < columnCount_ ? nextGuess_ : 0;
        if (statement_->columnIsAt(guess, name)) {
            nextGuess_ = guess + 1;
            return guess;
        }
    }
    return lookUpColumn(name);
}

// The slow path, also taken for a name in another case. The name map is checked once per result
// set, at the first lookup. An unknown name gives -1, which the readers treat as a null column,
// and leaves the guess alone.
int ResultSet::lookUpColumn(std::string_view name) const {
    if (!statement_) return -1;
    if (!namesChecked_) {
        statement_->refreshColumnNames();
        namesChecked_ = true;
    }
    const int index = statement_->columnIndex(name);
    if (index >= 0) nextGuess_ = index + 1;
    return index;
}

namespace {

// The statement positioned on a row, when `index` names one of its
// columns; otherwise null (the caller returns the null value).
inline sqlite3_stmt* rowStatement(const PreparedStatement* statement, bool hasRow, int index, int count) {
    // hasRow_ is true only while statement_ is set, so `statement` is not null past this check.
    // Its handle can still be null when the database was closed in the middle of the rows.
    if (!hasRow || index < 0 || index >= count) return nullptr;
    return statement->handle();
}

} // namespace

ColumnType ResultSet::columnType(int index) const {
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    if (!s) return ColumnType::Null;
    switch (sqlite3_column_type(s, index)) {
    case SQLITE_INTEGER: return ColumnType::Integer;
    case SQLITE_FLOAT: return ColumnType::Real;
    case SQLITE_TEXT: return ColumnType::Text;
    case SQLITE_BLOB: return ColumnType::Blob;
    default: return ColumnType::Null;
    }
}

bool ResultSet::columnIsNull(int index) const {
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    return !s || sqlite3_column_type(s, index) == SQLITE_NULL;
}

// The view points into SQLite's memory: it ends with the next next() or release, or when the same
// column is read as another type. Use stringForColumn() for a copy that outlives the row.
std::string_view ResultSet::textForColumn(int index) const {
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    if (!s) return {};
    // column_text before column_bytes: the byte count is then of the text.
    const unsigned char* text = sqlite3_column_text(s, index);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(s, index))};
}

std::string ResultSet::stringForColumn(int index) const { return std::string(textForColumn(index)); }

std::int64_t ResultSet::int64ForColumn(int index) const {
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    return s ? sqlite3_column_int64(s, index) : 0;
}

// Keeps the low 32 bits of a larger value: 4294967297 reads as 1. Use int64ForColumn() where that
// can occur.
int ResultSet::intForColumn(int index) const {
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    return s ? sqlite3_column_int(s, index) : 0;
}

double ResultSet::doubleForColumn(int index) const {
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    return s ? sqlite3_column_double(s, index) : 0.0;
}

// Goes through the integer conversion, so a REAL 0.5 becomes 0 and reads as false, as does text
// without a leading number.
bool ResultSet::boolForColumn(int index) const { return int64ForColumn(index) != 0; }

std::span<const std::uint8_t> ResultSet::dataViewForColumn(int index) const {
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    if (!s) return {};
    const void* data = sqlite3_column_blob(s, index);
    // SQLite gives a null pointer for a zero-length blob too, so an empty blob and NULL both come
    // out as an empty span; columnIsNull() tells them apart.
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(sqlite3_column_bytes(s, index))};
}

Blob ResultSet::dataForColumn(int index) const {
    auto view = dataViewForColumn(index);
    return Blob(view.begin(), view.end());
}

ColumnValue ResultSet::column(int index) const {
    ColumnValue v;
    sqlite3_stmt* s = rowStatement(statement_, hasRow_, index, columnCount_);
    if (!s) return v;
    // One call that takes the connection's mutex; the reads of the value
    // take none (the result set is used on one thread).
    sqlite3_value* value = sqlite3_column_value(s, index);
    // Kept so that the converted...() methods can ask SQLite for another type later. It belongs to
    // the statement, so the ColumnValue is good only while this row is current.
    v.value_ = value;
    // The stored type is read first, since a conversion can change what SQLite reports. Each case
    // then fetches the value as its own type, so nothing is converted here.
    switch (sqlite3_value_type(value)) {
    case SQLITE_INTEGER:
        v.type_ = ColumnType::Integer;
        v.integer_ = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        v.type_ = ColumnType::Real;
        v.real_ = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        // value_text before value_bytes: the byte count is then of the text.
        v.type_ = ColumnType::Text;
        v.bytes_ = reinterpret_cast<const char*>(sqlite3_value_text(value));
        v.size_ = v.bytes_ ? static_cast<std::size_t>(sqlite3_value_bytes(value)) : 0;
        break;
    case SQLITE_BLOB:
        v.type_ = ColumnType::Blob;
        v.bytes_ = static_cast<const char*>(sqlite3_value_blob(value));
        v.size_ = v.bytes_ ? static_cast<std::size_t>(sqlite3_value_bytes(value)) : 0;
        break;
    default: break;
    }
    return v;
}

// SQLite converts from whatever is stored: text "12abc" gives 12, and text with no leading number
// gives 0.
std::int64_t ColumnValue::convertedInt64() const { return value_ ? sqlite3_value_int64(value_) : 0; }

double ColumnValue::convertedReal() const { return value_ ? sqlite3_value_double(value_) : 0.0; }

std::string_view ColumnValue::convertedText() const {
    if (!value_) return {};
    const unsigned char* text = sqlite3_value_text(value_);
    if (!text) return {};
    return {reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_value_bytes(value_))};
}

std::span<const std::uint8_t> ColumnValue::convertedBlob() const {
    if (!value_) return {};
    const void* data = sqlite3_value_blob(value_);
    if (!data) return {};
    return {static_cast<const std::uint8_t*>(data), static_cast<std::size_t>(sqlite3_value_bytes(value_))};
}

// Keeps the stored type, so an INTEGER 1 does not turn into text. NULL, a bad index and a missing
// row all end in the default SqlValue.
SqlValue ResultSet::valueForColumn(int index) const {
    const ColumnValue v = column(index);
    switch (v.type()) {
    case ColumnType::Integer: return SqlValue(v.int64());
    case ColumnType::Real: return SqlValue(v.real());
    case ColumnType::Text: return SqlValue(v.text());
    case ColumnType::Blob: return SqlValue(v.blob());
    case ColumnType::Null: break;
    }
    return SqlValue();
}

} // namespace platform
