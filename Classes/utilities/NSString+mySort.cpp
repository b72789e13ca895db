#include "NSString+mySort.h"

#include "BMChineseSortSetting.h"

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/stringpiece.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

// One collator per thread (sorts run on the worker pool): the device's
// locale, case ignored, digits by value. The POSIX locale of a bare C
// environment orders capitals before every small letter, so it counts as
// the root locale here. Null when ICU cannot make one.
icu::Collator* mySortCollator() {
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        icu::Locale locale = icu::Locale::getDefault();
        if (std::string_view(locale.getVariant()) == "POSIX") locale = icu::Locale::getRoot();
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(icu::Collator::createInstance(locale, status));
        if (U_FAILURE(status) || !c) return std::unique_ptr<icu::Collator>();
        c->setStrength(icu::Collator::SECONDARY);
        c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        if (U_FAILURE(status)) return std::unique_ptr<icu::Collator>();
        return c;
    }();
    return collator.get();
}

char mySortFoldAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::weak_ordering mySortCollated(const std::string& left, const std::string& right) {
    if (icu::Collator* collator = mySortCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::StringPiece a(left.data(), static_cast<int32_t>(left.size()));
        const icu::StringPiece b(right.data(), static_cast<int32_t>(right.size()));
        const UCollationResult r = collator->compareUTF8(a, b, status);
        if (U_SUCCESS(status)) {
            if (r == UCOL_LESS) return std::weak_ordering::less;
            if (r == UCOL_GREATER) return std::weak_ordering::greater;
            return std::weak_ordering::equivalent;
        }
    }
    // Without ICU: bytes, ASCII letters without case.
    return std::lexicographical_compare_three_way(
        left.begin(), left.end(), right.begin(), right.end(),
        [](char a, char b) { return mySortFoldAscii(a) <=> mySortFoldAscii(b); });
}

// The collation key of a text: ICU's sort key without its closing zero,
// or, without ICU, the bytes with ASCII letters folded.
std::string mySortCollationKey(const std::string& text) {
    if (icu::Collator* collator = mySortCollator()) {
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        std::string key(text.size() * 2 + 16, '\0');
        for (;;) {
            const int32_t length =
                collator->getSortKey(u, reinterpret_cast<uint8_t*>(key.data()), static_cast<int32_t>(key.size()));
            if (length > 0 && static_cast<size_t>(length) <= key.size()) {
                key.resize(static_cast<size_t>(length) - 1);
                return key;
            }
            if (length <= 0) break;
            key.assign(static_cast<size_t>(length), '\0');
        }
    }
    std::string folded = text;
    for (char& c : folded) c = mySortFoldAscii(c);
    return folded;
}

} // namespace

std::string NSString_mySort::sortKey(const std::string& key, const BMChineseSortSetting& setting) {
    // A leading byte puts the special title before or after every other key.
    if (key == setting.specialTitle()) return std::string(1, setting.specialCharPositionIsFront ? '\x01' : '\x03');
    return '\x02' + mySortCollationKey(key);
}

std::weak_ordering NSString_mySort::mySort(const std::string& receiver, const std::string& other) {
    return mySort(receiver, other, BMChineseSortSetting::share());
}

std::weak_ordering NSString_mySort::mySort(const std::string& receiver, const std::string& other,
                                           const BMChineseSortSetting& setting) {
    const std::string& special = setting.specialTitle();
    const bool receiverSpecial = receiver == special;
    const bool otherSpecial = other == special;
    if (receiverSpecial && otherSpecial) return std::weak_ordering::equivalent;
    if (receiverSpecial || otherSpecial) {
        const bool receiverFirst = receiverSpecial == setting.specialCharPositionIsFront;
        return receiverFirst ? std::weak_ordering::less : std::weak_ordering::greater;
    }
    return mySortCollated(receiver, other);
}
