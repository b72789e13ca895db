#pragma once

#include "BMChineseSortElement.h"
#include "BMChineseSortModel.h"
#include "BMChineseSortSetting.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Lists of people in alphabet sections: each element gets a sort key made of
// the initials of its name (pinyin for Chinese characters, Latin letters as
// they are), the elements are sorted by key (NSString_mySort) and grouped
// by the key's first letter; names that do not begin with a letter, or
// have none, form the section of the special title ("#"). Options are the
// shared BMChineseSortSetting. Class operations.
//
// Threads: sortAndGroup reads the elements' names on the caller's thread
// (records are main-thread objects), makes the keys, sorts and groups on
// the worker pool and calls the completion on the main run loop; the empty
// list and the failures complete at once on the caller's thread.
class BMChineseSort {
public:
    using Elements = std::vector<BMChineseSortElement>;
    // success; every element in sorted order; the section titles in display
    // order (one letter each, or the special title); the sections, the n-th
    // holding the elements of the n-th title in sorted order. A failure
    // passes false and three nullopts.
    using Finish = std::function<void(bool success, std::optional<Elements> all,
                                      std::optional<std::vector<std::string>> titles,
                                      std::optional<std::vector<Elements>> sections)>;

    // Sorts and groups `elements` by the field `key` (nullopt: the elements
    // are names). The first element decides whether the call can run: a
    // dictionary must have a value under `key`, a record must declare the
    // field (for contacts and devices, among the fields of their base
    // record QV_ZPUserBaseObj), and without a key it must be a name;
    // otherwise the reason goes to logMsg and `finish` gets a failure.
    // Every element is kept: one without a name, or a later one that lacks
    // the field, goes under the special title; only names beginning with a
    // character of ignoreModelWithPrefix are left out. `finish` is called
    // exactly once.
    static void sortAndGroup(Elements elements, const std::optional<std::string>& key, Finish finish);

    // The element's model: its display name (for contacts and devices the
    // remark name when there is one, else the nickname, whatever `key`
    // names; for room members the nickname, for phone contacts the stored
    // name; for other elements the value of `key`, or the element itself
    // without one) and its key (the special title when there is no name).
    // nullopt when the name begins with a character of
    // ignoreModelWithPrefix.
    static std::optional<BMChineseSortModel>
    getModelWithObj(const BMChineseSortElement& obj, const std::optional<std::string>& key,
                    const BMChineseSortSetting& setting = BMChineseSortSetting::share());

    // The sort key of a name: upper-cased, polyphoneMapping applied, then the
    // initials (sortMode 1: of the pinyin syllables of transformChinese; any
    // other mode: one per UTF-16 unit, a Latin letter as it is, a character
    // U+4E00...U+9FA5 by the initials table, anything else "#"), upper-cased.
    // A key that does not begin with A-Z is the special title alone.
    // "张三" -> "ZS", "Tom" -> "TOM", "长安" -> "CA", "3D" -> "#".
    static std::string getFirstLetter(const std::string& name,
                                      const BMChineseSortSetting& setting = BMChineseSortSetting::share());

    // Mandarin to Latin letters with tone and other combining marks removed,
    // the syllables separated by single spaces ("张三" -> "zhang san"); other
    // text passes unchanged but for its marks.
    static std::string transformChinese(const std::string& text);

    // The diagnostic hook: the text goes to the debug log when logEable is
    // set.
    static void logMsg(const std::string& text);
};
