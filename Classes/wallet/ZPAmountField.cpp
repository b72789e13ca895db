/*
 * Decides, edit by edit, what an amount or count field accepts, and names what is wrong with a
 * finished amount. Each filter fills the field delegate's shouldChangeCharactersInRange, so the
 * one installed last is in force. The closure builds the text the edit would leave and judges that
 * whole text, not just the typed key. problemKeyOf works apart from the filters, on text already
 * entered.
 */
#include "ZPAmountField.h"
#include "AppDelegateHooks.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "Utf16.h"
#include "ZPMoneyAmount.h"

namespace {

constexpr const char* kAmountFieldTwoDecimalsKey = "ZPMoney_AtMostTwoDecimals";
constexpr const char* kAmountFieldDigitsKey = "ZPMoney_DigitsAndPoint";
constexpr const char* kAmountFieldEnterKey = "ZPMoney_EnterAmount";

bool amountFieldIsDigit(char c) { return c >= '0' && c <= '9'; }

// Digits and at most one point, whatever the number of decimals.
bool amountFieldIsDecimal(const std::string& text) {
    bool point = false;
    bool digit = false;
    for (char c : text) {
        if (c == '.') {
            if (point) return false;
            point = true;
        } else if (amountFieldIsDigit(c)) {
            digit = true;
        } else {
            return false;
        }
    }
    return digit;
}

bool amountFieldHasThreeDecimals(const std::string& text) {
    const auto point = text.find('.');
    // With "12.34" the point is at 2 and the size 5 is not above 5; "12.345" has size 6 and is
    // caught.
    return point != std::string::npos && text.size() > point + 3;
}

// The hint for a refused edit, or "" when the refusal needs none (a
// leading zero, a point first).
std::string amountFieldHintFor(const std::string& proposed, const std::string& inserted) {
    for (char c : inserted) {
        if (!amountFieldIsDigit(c) && c != '.') return kAmountFieldDigitsKey;
    }
    // The first and last point differ only when there are two or more. An empty text or a lone
    // point also fails the decimal test but gets no hint.
    if (!amountFieldIsDecimal(proposed)) return proposed.find('.') != proposed.rfind('.') ? kAmountFieldDigitsKey : "";
    return amountFieldHasThreeDecimals(proposed) ? kAmountFieldTwoDecimalsKey : "";
}

// The field's text as the edit would leave it.
std::string amountFieldProposed(const std::string& current, platform::TextRange range, const std::string& replacement) {
    // The range counts UTF-16 units while the string holds UTF-8 bytes, so both ends are converted
    // before cutting.
    const size_t from = platform::utf8OffsetForUtf16(current, range.location);
    const size_t to = platform::utf8OffsetForUtf16(current, range.end());
    return current.substr(0, from) + replacement + current.substr(to);
}

} // namespace

namespace zpamountfield {

void filterYuan(platform::TextField& field) {
    filterYuan(field, [](const std::string& current, const std::string& proposed, const std::string& inserted) {
        return ZPMoneyAmount::acceptsEdit(current, proposed, inserted);
    });
}

void filterYuan(platform::TextField& field, AcceptsEdit accepts) {
    field.delegate().shouldChangeCharactersInRange = [accepts = std::move(accepts)](
                                                         platform::TextField& input, platform::TextRange range,
                                                         const std::string& replacement) {
        const std::string& current = input.text();
        const std::string proposed = amountFieldProposed(current, range, replacement);
        if (accepts(current, proposed, replacement)) return true;
        const std::string hint = amountFieldHintFor(proposed, replacement);
        if (!hint.empty()) AppDelegateHooks::shared().showAlert(localized(hint));
        return false;
    };
}

void filterWholeCount(platform::TextField& field, int64_t maximum, std::function<void()> refused) {
    field.delegate().shouldChangeCharactersInRange = [maximum, refused = std::move(refused)](
                                                         platform::TextField& input, platform::TextRange range,
                                                         const std::string& replacement) {
        // Deletions pass before the checks, so the proposed text below holds at least the
        // replacement and front() has a character to read.
        if (replacement.empty()) return true;
        const std::string& current = input.text();
        const std::string proposed = amountFieldProposed(current, range, replacement);
        bool fits = proposed.front() != '0';
        int64_t count = 0;
        for (char c : proposed) {
            if (!fits) break;
            // The limit is tested after each digit and the loop then stops: with a maximum of 100,
            // "1000" gives 1, 10, 100, 1000 and is refused at the last.
            fits = amountFieldIsDigit(c) && (count = count * 10 + (c - '0')) <= maximum;
        }
        if (!fits && refused) refused();
        return fits;
    };
}

std::string problemKeyOf(const std::string& text, const std::string& zeroKey) {
    if (const auto amount = ZPMoneyAmount::fromTyped(text)) return amount->isPositive() ? std::string() : zeroKey;
    if (text.empty() || text == ".") return zeroKey;
    // Reached only by text fromTyped turned down: one like "1.234" gets the decimals key, one like
    // "1a" the general one.
    if (amountFieldIsDecimal(text) && amountFieldHasThreeDecimals(text)) return kAmountFieldTwoDecimalsKey;
    return kAmountFieldEnterKey;
}

} // namespace zpamountfield
