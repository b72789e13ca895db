#pragma once

#include <memory>
#include <string>

// The interface texts and reference values that ship with the app in the
// constants database ("constant.db" in the app's resources).
class QV_ZPConstant {
public:
    static QV_ZPConstant& sharedConstant();
    // Closes the database and forgets the cached language and chat font.
    static void resetForTesting();

    // The text of `key` in the current language; for a key the language
    // table lacks, the key followed by "SQL错误".
    std::string LocalizedWithStr(const std::string& key);
    // The language code of the texts now in use ("zh", "big5", "en", ...).
    std::string sysLanguage();
    // The chat text size in points, chosen by the user ("kChatFont" in the
    // user defaults when above 0, else 16).
    double chatFont();
    // Changes the size in memory only; the chat-font setting stores
    // "kChatFont" itself.
    void setChatFont(double points);
    // The language column of the texts: "zh", "big5", "malay" and "th" for
    // those codes, "en" for every other one.
    std::string getCurCountryFieldName();
    // Reads the language again (after "kLocalLanguage" changed) and reloads
    // the texts and the chat font.
    void resetlocalized();

    QV_ZPConstant(const QV_ZPConstant&) = delete;
    QV_ZPConstant& operator=(const QV_ZPConstant&) = delete;

private:
    QV_ZPConstant();
    ~QV_ZPConstant();
    struct Impl;
    // The loaded state; loaded again after resetForTesting().
    Impl& ready();
    std::unique_ptr<Impl> impl_;
};
