#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace platform {

// Bytes stored in a BLOB column.
using Blob = std::vector<std::uint8_t>;

// One SQL value: what a statement is bound with, or what a column holds.
// It is the variant itself (std::get, std::holds_alternative and std::visit
// work on it); the constructors fold every C++ type a caller may pass into
// one of the five storage classes of SQLite:
//   nullptr, an empty std::optional         -> NULL
//   bool, any integer type, an enum         -> INTEGER (64-bit; unsigned
//                                              values above INT64_MAX wrap)
//   float, double                           -> REAL
//   std::string, std::string_view, char*    -> TEXT (UTF-8, NUL bytes kept)
//   Blob, a span of bytes                   -> BLOB
// Plain `char` is refused: a single character is almost always meant as
// text, and binding its code silently would be a bug.
using SqlVariant = std::variant<std::nullptr_t, std::int64_t, double, std::string, Blob>;

class SqlValue : public SqlVariant {
public:
    SqlValue() noexcept : SqlVariant(nullptr) {}
    SqlValue(std::nullptr_t) noexcept : SqlVariant(nullptr) {}

    template <typename T>
        requires((std::is_integral_v<T> && !std::is_same_v<T, char>) || std::is_enum_v<T>)
    SqlValue(T v) noexcept : SqlVariant(std::in_place_index<1>, static_cast<std::int64_t>(v)) {}

    template <std::floating_point T>
    SqlValue(T v) noexcept : SqlVariant(std::in_place_index<2>, static_cast<double>(v)) {}

    SqlValue(std::string v) noexcept : SqlVariant(std::in_place_index<3>, std::move(v)) {}
    SqlValue(std::string_view v) : SqlVariant(std::in_place_index<3>, v) {}
    // A null pointer binds NULL.
    SqlValue(const char* v) : SqlVariant(nullptr) {
        if (v) emplace<3>(v);
    }

    SqlValue(Blob v) noexcept : SqlVariant(std::in_place_index<4>, std::move(v)) {}
    SqlValue(std::span<const std::uint8_t> v) : SqlVariant(std::in_place_index<4>, v.begin(), v.end()) {}

    template <typename T>
    SqlValue(const std::optional<T>& v) : SqlValue() {
        if (v) *this = SqlValue(*v);
    }

    bool isNull() const noexcept { return index() == 0; }
    bool isInteger() const noexcept { return index() == 1; }
    bool isReal() const noexcept { return index() == 2; }
    bool isText() const noexcept { return index() == 3; }
    bool isBlob() const noexcept { return index() == 4; }

    friend bool operator==(const SqlValue& a, const SqlValue& b) {
        return static_cast<const SqlVariant&>(a) == static_cast<const SqlVariant&>(b);
    }
};

} // namespace platform
