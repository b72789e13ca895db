#pragma once

#include "SqlValue.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

struct sqlite3_stmt;

namespace platform {

class PreparedStatement;

template <typename T>
inline constexpr bool kAlwaysFalse = false;

// Binds values, in order, to the parameters of a prepared statement. The
// typed calls go straight to sqlite3_bind_*; bindValue() picks the call
// for a C++ type at compile time, so Database's variadic calls bind without
// building SqlValue objects.
//
// With copyValues off, text and blobs are bound by pointer (SQLITE_STATIC):
// the caller keeps them alive until the statement has been stepped and
// reset, which is the case inside executeUpdate(). A result set outlives
// the arguments, so queries copy (SQLITE_TRANSIENT).
//
// The first failure is kept (result()); binding stops there.
class StatementBinder {
public:
    StatementBinder(PreparedStatement& statement, bool copyValues) noexcept;

    void bindNull();
    void bindInt64(std::int64_t value);
    void bindDouble(double value);
    void bindText(std::string_view value);
    void bindBlob(const void* data, std::size_t size);
    void bind(const SqlValue& value);

    template <typename T>
    void bindValue(const T& value);

    // SQLITE_OK (0) while every bind succeeded, else the first error code.
    int result() const noexcept { return rc_; }

private:
    sqlite3_stmt* stmt_;
    int index_ = 1;
    int rc_ = 0;
    bool copy_;
};

template <typename T>
void StatementBinder::bindValue(const T& value) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::nullptr_t>) {
        bindNull();
    } else if constexpr (std::is_same_v<U, SqlValue>) {
        bind(value);
    } else if constexpr (std::is_same_v<U, bool>) {
        bindInt64(value ? 1 : 0);
    } else if constexpr (std::is_same_v<U, char>) {
        static_assert(kAlwaysFalse<U>, "bind a single char as std::string(1, c) or as an integer type");
    } else if constexpr (std::is_integral_v<U> || std::is_enum_v<U>) {
        bindInt64(static_cast<std::int64_t>(value));
    } else if constexpr (std::is_floating_point_v<U>) {
        bindDouble(static_cast<double>(value));
    } else if constexpr (std::is_same_v<U, std::string> || std::is_same_v<U, std::string_view>) {
        bindText(value);
    } else if constexpr (std::is_same_v<U, const char*> || std::is_same_v<U, char*>) {
        if (value)
            bindText(std::string_view(value));
        else
            bindNull();
    } else if constexpr (std::is_array_v<U> && std::is_same_v<std::remove_cv_t<std::remove_extent_t<U>>, char>) {
        // A string literal or a char buffer: text up to the first NUL.
        bindText(std::string_view(value, ::strnlen(value, std::extent_v<U>)));
    } else if constexpr (std::is_same_v<U, Blob> || std::is_same_v<U, std::span<const std::uint8_t>> ||
                         std::is_same_v<U, std::span<std::uint8_t>>) {
        bindBlob(value.data(), value.size());
    } else if constexpr (std::is_same_v<U, std::vector<std::byte>> || std::is_same_v<U, std::span<const std::byte>>) {
        bindBlob(value.data(), value.size());
    } else if constexpr (requires { typename U::value_type; requires std::is_same_v<U, std::optional<typename U::value_type>>; }) {
        if (value)
            bindValue(*value);
        else
            bindNull();
    } else {
        static_assert(kAlwaysFalse<U>, "no SQL binding for this type");
    }
}

} // namespace platform
