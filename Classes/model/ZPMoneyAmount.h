#pragma once

#include <nlohmann/json_fwd.hpp>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A sum of money in whole fen (1/100 yuan), never a binary float. Typed
// amounts, server values, digests' amount texts, the "¥" display, balance
// checks and the withdrawal fee all go through this one type, so that "8.",
// "8.00" and the server's 8 are the same 800 fen everywhere.
class ZPMoneyAmount {
public:
    constexpr ZPMoneyAmount() = default; // 0
    static constexpr ZPMoneyAmount fromFen(int64_t fen) { return ZPMoneyAmount(fen); }
    // Yuan as the user types it: digits, then optionally "." and at most two
    // digits. "8." "0.29" "12.50" "99999.99" "0.5" pass; "" ".5" "05" "00"
    // "1.234" "1a" "-1" " 1" and overflow are refused (nullopt).
    static std::optional<ZPMoneyAmount> fromTyped(std::string_view text);
    // Yuan as a server sends it: a JSON number or a decimal text (any number
    // of decimals, rounded half away from zero to the fen); nullopt for
    // anything else (booleans, null, objects, "1e3", "12,5", overflow).
    static std::optional<ZPMoneyAmount> fromServer(const nlohmann::json& value);
    // Yuan from a decimal text of any precision (the same rules as
    // fromServer's text form): an optional "-", digits, optionally "." and
    // digits.
    static std::optional<ZPMoneyAmount> fromDecimalText(std::string_view text);

    constexpr int64_t fen() const { return fen_; }
    // "8", "12.5", "0.29", "1.05", "-3": no trailing zeros, no point for whole
    // yuan (the amount form of the money digests and of "moneyStr").
    std::string shortest() const;
    // "8.00", "-1.50".
    std::string twoDecimals() const;
    // "¥8.00".
    std::string display() const;
    constexpr bool isPositive() const { return fen_ > 0; }

    friend constexpr auto operator<=>(ZPMoneyAmount, ZPMoneyAmount) = default;
    friend constexpr ZPMoneyAmount operator+(ZPMoneyAmount a, ZPMoneyAmount b) { return ZPMoneyAmount(a.fen_ + b.fen_); }
    friend constexpr ZPMoneyAmount operator-(ZPMoneyAmount a, ZPMoneyAmount b) { return ZPMoneyAmount(a.fen_ - b.fen_); }
    constexpr ZPMoneyAmount& operator+=(ZPMoneyAmount other) { fen_ += other.fen_; return *this; }
    constexpr ZPMoneyAmount& operator-=(ZPMoneyAmount other) { fen_ -= other.fen_; return *this; }

    // The amount field's edit filter of the money screens: may `current`
    // become `proposed` by inserting `inserted` ("" = a deletion, always
    // allowed)? An insertion is refused when it holds anything but digits and
    // ".", when it would make the text start with ".", hold a second "." or a
    // third decimal, or when the text is "0" and the insertion is not "."
    // (so no "05" or "00" either side of the caret).
    static bool acceptsEdit(std::string_view current, std::string_view proposed, std::string_view inserted);
    // The withdrawal fee: the exact ceiling, in fen, of fen x rate / 100, the
    // rate a percentage as configured (the JSON value of "transferRate":
    // number or text, e.g. 0.6); a missing, negative or bad rate is 0.
    static ZPMoneyAmount withdrawalFee(ZPMoneyAmount amount, const nlohmann::json& ratePercent);
    // The rate as configured, for display: "0.6%", "1%", "1.5%"; "0%" when
    // missing or bad.
    static std::string rateDisplay(const nlohmann::json& ratePercent);

private:
    constexpr explicit ZPMoneyAmount(int64_t fen) : fen_(fen) {}
    int64_t fen_ = 0;
};
