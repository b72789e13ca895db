#include "StatementBinder.h"

#include "PreparedStatement.h"

#include <sqlite3.h>

#include <climits>
#include <variant>

namespace platform {

namespace {

// SQLite takes an int length; longer values are refused rather than cut.
constexpr std::size_t kMaxLength = static_cast<std::size_t>(INT_MAX);

} // namespace

StatementBinder::StatementBinder(PreparedStatement& statement, bool copyValues) noexcept
    : stmt_(statement.handle()), copy_(copyValues) {}

void StatementBinder::bindNull() {
    if (rc_ != SQLITE_OK) return;
    rc_ = sqlite3_bind_null(stmt_, index_++);
}

void StatementBinder::bindInt64(std::int64_t value) {
    if (rc_ != SQLITE_OK) return;
    rc_ = sqlite3_bind_int64(stmt_, index_++, value);
}

void StatementBinder::bindDouble(double value) {
    if (rc_ != SQLITE_OK) return;
    rc_ = sqlite3_bind_double(stmt_, index_++, value);
}

void StatementBinder::bindText(std::string_view value) {
    if (rc_ != SQLITE_OK) return;
    if (value.size() > kMaxLength) {
        rc_ = SQLITE_TOOBIG;
        return;
    }
    // A null pointer would bind NULL; an empty text must stay a text.
    const char* data = value.data() ? value.data() : "";
    rc_ = sqlite3_bind_text(stmt_, index_++, data, static_cast<int>(value.size()),
                            copy_ ? SQLITE_TRANSIENT : SQLITE_STATIC);
}

void StatementBinder::bindBlob(const void* data, std::size_t size) {
    if (rc_ != SQLITE_OK) return;
    if (size > kMaxLength) {
        rc_ = SQLITE_TOOBIG;
        return;
    }
    // sqlite3_bind_blob with a null pointer binds NULL: an empty blob is a
    // zero-length blob instead.
    if (size == 0 || !data)
        rc_ = sqlite3_bind_zeroblob(stmt_, index_++, 0);
    else
        rc_ = sqlite3_bind_blob(stmt_, index_++, data, static_cast<int>(size),
                                copy_ ? SQLITE_TRANSIENT : SQLITE_STATIC);
}

void StatementBinder::bind(const SqlValue& value) {
    switch (value.index()) {
    case 0: bindNull(); break;
    case 1: bindInt64(std::get<1>(value)); break;
    case 2: bindDouble(std::get<2>(value)); break;
    case 3: bindText(std::get<3>(value)); break;
    case 4: {
        const Blob& b = std::get<4>(value);
        bindBlob(b.data(), b.size());
        break;
    }
    default: bindNull(); break;
    }
}

} // namespace platform
