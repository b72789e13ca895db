#pragma once

#include <compare>
#include <string>

class BMChineseSortSetting;

// The order of the name sort's keys. Class operations; the receiver (the
// key on the left) comes first.
class NSString_mySort {
public:
    // Two keys that are the special title (BMChineseSortSetting) are equal;
    // the special title comes before every other key when
    // specialCharPositionIsFront is set, after it otherwise. Other keys
    // compare by the collation of the device's locale, ignoring case, with
    // runs of digits compared by value ("Z2" before "Z10", "ZS" before
    // "ZSA"). Reads the shared options.
    static std::weak_ordering mySort(const std::string& receiver, const std::string& other);
    // The same with the given options.
    static std::weak_ordering mySort(const std::string& receiver, const std::string& other,
                                     const BMChineseSortSetting& setting);
    // The key as bytes that order as mySort orders keys: two keys compare
    // as their sortKeys do (std::string's comparison, bytes unsigned), so a
    // long sort makes each key's collation once instead of per comparison.
    static std::string sortKey(const std::string& key, const BMChineseSortSetting& setting);
};
