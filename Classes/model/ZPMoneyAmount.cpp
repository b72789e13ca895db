/*
 * Turns yuan amounts into whole fen and back by working on decimal digits, so no sum is ever
 * computed in binary floating point. Typed text, server JSON and fee rates all pass through one
 * splitter that checks the syntax; amounts are then accumulated into an int64_t with overflow
 * checks, while rates become an exact fraction. Server numbers are first written out as decimal
 * text, so they follow the same path as strings. Parsing failures travel up as nullopt, and the
 * fee and rate display turn them into zero.
 */
#include "ZPMoneyAmount.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace {

// A decimal text split at its point: "-12.50" is negative, "12", "50".
struct ZPMoneyAmountDecimal {
    bool negative = false;
    // Both views point into the text that was split, so that text must outlive this struct.
    std::string_view whole;
    std::string_view fraction;
};

bool zpMoneyAmountIsDigit(char c) { return c >= '0' && c <= '9'; }

// True for an empty text, which is what lets "8." through with an empty fraction.
bool zpMoneyAmountAllDigits(std::string_view text) {
    for (char c : text) {
        if (!zpMoneyAmountIsDigit(c)) return false;
    }
    return true;
}

// An optional "-", at least one digit, then optionally "." and digits.
std::optional<ZPMoneyAmountDecimal> zpMoneyAmountSplit(std::string_view text) {
    ZPMoneyAmountDecimal parts;
    if (!text.empty() && text.front() == '-') {
        parts.negative = true;
        text.remove_prefix(1);
    }
    // Without a point, substr(0, npos) takes the whole text. A second point lands in the fraction
    // and fails the digit check.
    const auto point = text.find('.');
    parts.whole = text.substr(0, point);
    if (point != std::string_view::npos) parts.fraction = text.substr(point + 1);
    if (parts.whole.empty() || !zpMoneyAmountAllDigits(parts.whole) || !zpMoneyAmountAllDigits(parts.fraction)) {
        return std::nullopt;
    }
    return parts;
}

// Whole fen of a split decimal, rounded half away from zero at the third
// decimal; nullopt when it does not fit.
std::optional<int64_t> zpMoneyAmountFen(const ZPMoneyAmountDecimal& parts) {
    int64_t fen = 0;
    for (char c : parts.whole) {
        if (__builtin_mul_overflow(fen, int64_t{10}, &fen) || __builtin_add_overflow(fen, int64_t{c - '0'}, &fen)) {
            return std::nullopt;
        }
    }
    // Missing decimals count as 0, so "12.5" goes 12, 125, 1250 fen.
    for (size_t i = 0; i < 2; ++i) {
        const int64_t digit = i < parts.fraction.size() ? parts.fraction[i] - '0' : 0;
        if (__builtin_mul_overflow(fen, int64_t{10}, &fen) || __builtin_add_overflow(fen, digit, &fen)) {
            return std::nullopt;
        }
    }
    // The third digit alone settles the rounding: "0.0049" stays 0 fen and "0.005" becomes 1. The
    // sign is applied afterwards, so "-0.005" gives -1.
    if (parts.fraction.size() > 2 && parts.fraction[2] >= '5' && __builtin_add_overflow(fen, int64_t{1}, &fen)) {
        return std::nullopt;
    }
    // The magnitude is at most INT64_MAX, so negating it cannot overflow.
    return parts.negative ? -fen : fen;
}

// The plain decimal text of a JSON number ("0.29" for the double 0.29, the
// shortest text that reads back as the same double), or the text itself.
std::optional<std::string> zpMoneyAmountJsonText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    // is_number_integer() is also true for unsigned values, which are left to the next line
    // because they may exceed int64_t.
    if (value.is_number_integer() && !value.is_number_unsigned()) return std::to_string(value.get<int64_t>());
    if (value.is_number_unsigned()) return std::to_string(value.get<uint64_t>());
    if (value.is_number_float()) {
        const double number = value.get<double>();
        if (!std::isfinite(number)) return std::nullopt;
        // Fixed notation of a double can need over 300 characters, for very large and very small
        // values alike.
        std::array<char, 400> buffer{};
        const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number, std::chars_format::fixed);
        if (result.ec != std::errc()) return std::nullopt;
        return std::string(buffer.data(), result.ptr);
    }
    return std::nullopt;
}

// A percentage rate as an exact fraction numerator / 10^scale (0.6 is 6 / 10^1);
// nullopt when missing, negative, malformed or too precise to hold.
struct ZPMoneyAmountRate {
    uint64_t numerator = 0;
    int scale = 0;
    std::string whole;
    std::string fraction;
};

std::optional<ZPMoneyAmountRate> zpMoneyAmountRate(const nlohmann::json& value) {
    auto text = zpMoneyAmountJsonText(value);
    if (!text) return std::nullopt;
    ZPMoneyAmountRate rate;
    // The parts are views into the local text; the rate copies them into strings before returning.
    // Outer zeros are trimmed first, so "00.60" becomes "0" and "6".
    auto parts = zpMoneyAmountSplit(*text);
    if (!parts) return std::nullopt;
    while (!parts->fraction.empty() && parts->fraction.back() == '0') parts->fraction.remove_suffix(1);
    while (parts->whole.size() > 1 && parts->whole.front() == '0') parts->whole.remove_prefix(1);
    // "-0.00" still counts as a zero rate; other negatives are refused.
    const bool zero = parts->whole == "0" && parts->fraction.empty();
    if (parts->negative && !zero) return std::nullopt;
    // With at most 18 decimals, the fee's denominator stays within 100 x 10^18, which fits 128
    // bits.
    if (parts->fraction.size() > 18) return std::nullopt;
    // Both parts run together into one integer: 1.25 gives numerator 125 with scale 2.
    for (std::string_view digits : {parts->whole, parts->fraction}) {
        for (char c : digits) {
            if (__builtin_mul_overflow(rate.numerator, uint64_t{10}, &rate.numerator) ||
                __builtin_add_overflow(rate.numerator, uint64_t(c - '0'), &rate.numerator)) {
                return std::nullopt;
            }
        }
    }
    rate.scale = int(parts->fraction.size());
    rate.whole = std::string(parts->whole);
    rate.fraction = std::string(parts->fraction);
    return rate;
}

} // namespace

std::optional<ZPMoneyAmount> ZPMoneyAmount::fromTyped(std::string_view text) {
    const auto parts = zpMoneyAmountSplit(text);
    if (!parts || parts->negative || parts->fraction.size() > 2) return std::nullopt;
    // Refuses "05" and "00" but keeps "0" and "0.5".
    if (parts->whole.size() > 1 && parts->whole.front() == '0') return std::nullopt;
    const auto fen = zpMoneyAmountFen(*parts);
    if (!fen) return std::nullopt;
    return fromFen(*fen);
}

std::optional<ZPMoneyAmount> ZPMoneyAmount::fromServer(const nlohmann::json& value) {
    const auto text = zpMoneyAmountJsonText(value);
    if (!text) return std::nullopt;
    return fromDecimalText(*text);
}

std::optional<ZPMoneyAmount> ZPMoneyAmount::fromDecimalText(std::string_view text) {
    const auto parts = zpMoneyAmountSplit(text);
    if (!parts) return std::nullopt;
    const auto fen = zpMoneyAmountFen(*parts);
    if (!fen) return std::nullopt;
    return fromFen(*fen);
}

std::string ZPMoneyAmount::twoDecimals() const {
    // Negating as unsigned also gives the right magnitude for INT64_MIN.
    const uint64_t magnitude = fen_ < 0 ? uint64_t(0) - uint64_t(fen_) : uint64_t(fen_);
    std::string cents = std::to_string(magnitude % 100);
    if (cents.size() < 2) cents.insert(0, "0");
    // The sign is written separately because -50 fen has 0 whole yuan and would otherwise lose it.
    return (fen_ < 0 ? "-" : "") + std::to_string(magnitude / 100) + "." + cents;
}

std::string ZPMoneyAmount::shortest() const {
    // The point always present in twoDecimals() stops the zero trimming, so "100.00" ends as
    // "100", not "1".
    std::string text = twoDecimals();
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

std::string ZPMoneyAmount::display() const { return "¥" + twoDecimals(); }

bool ZPMoneyAmount::acceptsEdit(std::string_view current, std::string_view proposed, std::string_view inserted) {
    // Deletions skip the checks below, so removing the 0 of "0.5" can leave ".5", which fromTyped
    // refuses.
    if (inserted.empty()) return true;
    for (char c : inserted) {
        if (!zpMoneyAmountIsDigit(c) && c != '.') return false;
    }
    if (current == "0" && inserted != ".") return false;
    if (!proposed.empty() && proposed.front() == '.') return false;
    if (proposed.size() > 1 && proposed[0] == '0' && zpMoneyAmountIsDigit(proposed[1])) return false;
    const auto point = proposed.find('.');
    if (point == std::string_view::npos) return true;
    if (proposed.find('.', point + 1) != std::string_view::npos) return false;
    // The point and two decimals fit: "12.50" has size 5 with its point at 2, while "12.505" is
    // too long.
    return proposed.size() <= point + 3;
}

ZPMoneyAmount ZPMoneyAmount::withdrawalFee(ZPMoneyAmount amount, const nlohmann::json& ratePercent) {
    const auto rate = zpMoneyAmountRate(ratePercent);
    if (!rate || amount.fen_ <= 0) return {};
    // fen x numerator / (100 x 10^scale), rounded up: at most 63 + 64 bits.
    unsigned __int128 denominator = 100;
    for (int i = 0; i < rate->scale; ++i) denominator *= 10;
    const unsigned __int128 product = (unsigned __int128)uint64_t(amount.fen_) * rate->numerator;
    // Adding denominator - 1 rounds up: 1001 fen at 0.6 gives (6006 + 999) / 1000 = 7 fen, and
    // 1000 fen gives exactly 6.
    const unsigned __int128 fee = (product + denominator - 1) / denominator;
    if (fee > (unsigned __int128)INT64_MAX) return {};
    return fromFen(int64_t(fee));
}

std::string ZPMoneyAmount::rateDisplay(const nlohmann::json& ratePercent) {
    const auto rate = zpMoneyAmountRate(ratePercent);
    if (!rate || rate->numerator == 0) return "0%";
    // Built from the trimmed digits, so "0.60" shows as "0.6%".
    std::string text = rate->whole;
    if (!rate->fraction.empty()) text += "." + rate->fraction;
    return text + "%";
}
