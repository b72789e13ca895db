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
};
