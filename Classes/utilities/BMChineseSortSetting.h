#pragma once

#include <map>
#include <string>

// The options of the name sort (BMChineseSort), one shared instance.
// Callers change them on the main thread before they start a sort; a sort
// works with a copy taken when it is started, so a change made while one
// runs applies to the next.
class BMChineseSortSetting {
public:
    // The shared options, created with the defaults below on first use.
    static BMChineseSortSetting& share();
    // Puts the defaults back.
    static void resetForTesting();

    // How keys are made: 1 = the whole name transliterated to pinyin, the
    // initials of its syllables; any other value = the built-in initials
    // table, one letter per character (callers set 2).
    long sortMode = 2;
    // Whether the sort's diagnostic texts go to the debug log.
    bool logEable = true;
    // The title and key of names that do not begin with a letter (digits,
    // symbols, no name at all). An empty title counts as "#".
    std::string specialCharSectionTitle = "#";
    // That section before A (true) or after Z (false).
    bool specialCharPositionIsFront = false;
    // Characters: an element whose name begins with one of them is left out.
    std::string ignoreModelWithPrefix;
    // Replacements in the upper-cased name before its key is made, for
    // characters and words whose usual reading gives the wrong initial.
    // Longer texts are replaced first (so "重庆" before a single "重"),
    // texts of one length in the map's order.
    std::map<std::string, std::string> polyphoneMapping = {
        {"重庆", "CQ"}, {"厦门", "XM"}, {"长", "C"}, {"沈", "S"}, {"哦", "O"}};

    // Adds the entries to polyphoneMapping; a text given again takes the
    // new replacement. Nothing is removed.
    void setPolyphoneMapping(const std::map<std::string, std::string>& mapping);

    // specialCharSectionTitle, or "#" when that is empty.
    const std::string& specialTitle() const;
};
