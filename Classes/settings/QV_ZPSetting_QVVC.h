#pragma once

#include "AppDelegateHooks.h"
#include "QV_ZPImageView.h"
#include "QV_ZPSelector_QVVC.h"
#include "TGBaseViewController.h"
#include "ZPHouseStyle.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform

// The settings screen: a column of rounded cards with the app-wide actions.
//
//   card 1  clear the cache (the size of the cache folders on the right),
//           clear all chat records
//   card 2  mass send (the receiver picker)
//   card 3  the interface language (its name on the right)
//   card 4  the chat background, the chat font
//   card 5  the login password (change mode)
//   card 6  about
//   the red logout button
//
// The cache is everything below <home>/tmp/, the folder that holds each
// user's media (FileInfo::temporaryMediaFolder(), <home>/tmp/<user id>/)
// among the rest, and below <home>/Library/Caches/ (the picture loader's
// disk cache, fetched voice clips and animations); the database and the
// user's files in Documents are no cache. Web pages keep their data in
// memory only. Clearing it deletes the files and keeps the folders and
// the files that stored messages still waiting to be uploaded or sent
// point to, then empties the local media table. Clearing the chat records
// clears every conversation's messages but those of the system account
// "10000" and the new-friends entry "10001", on the device in one
// transaction, then asks the server ("vornel/emptyMyMsg" type 1); a
// refusal is shown. The language switch writes "kLocalLanguage", reloads
// the texts, renames the system rows and signs out. Signing out goes
// through "user/logout"; a second after its reply (refused or not) the
// local sign-out runs (doSwitch) and a fresh login screen is the only
// screen. A connection error leaves the user signed in.
//
// Create, init(), push. Main thread only.
class QV_ZPSetting_QVVC : public TGBaseViewController,
                          public ZPSelectorTarget,
                          public QV_ZPSelector_QVVCDelegate,
                          public AppAlertDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kCardGap = 12;
    static constexpr double kLogoutTop = 526;
    static constexpr double kLogoutHeight = 44;
    static constexpr uint32_t kLogoutRgb = 0xED6350; // RGB(237, 99, 80)
    static constexpr uint32_t kValueTextRgb = 0x969696; // RGB(150, 150, 150)
    static constexpr const char* kChevronImage = "QV_Back";
    static constexpr double kLogoutTapInterval = 1;

    static constexpr long kClearCacheAlertTag = 1345;
    static constexpr long kClearChatLogAlertTag = 1134;
    static constexpr long kLanguageAlertTag = 3333;
    // Conversations whose messages clearing the chat records keeps.
    static constexpr const char* kSystemAccountId = "10000";
    static constexpr const char* kNewFriendsId = "10001";
    static constexpr double kLogoutAfterLanguage = 0.5;
    static constexpr double kSwitchDelay = 1;
    static constexpr double kClearCacheWaitSeconds = 1;

    // The languages offered: the key of the name shown (each language's
    // own name, the same in every language) and the code stored under
    // "kLocalLanguage", by index.
    struct Language {
        const char* nameKey;
        const char* code;
    };
    static constexpr Language kLanguages[] = {
        {"ZPSetting_LanguageZh", "zh"}, {"ZPSetting_LanguageBig5", "big5"}, {"ZPSetting_LanguageEn", "en"}};
    // "zh" 0, "big5" 1, anything else 2.
    static int64_t languageIndexOf(const std::string& code);

    QV_ZPSetting_QVVC();
    ~QV_ZPSetting_QVVC() override;

    void init();

    // ---- the rows' actions
    void onClear();
    void onClearChatLog();
    void groupMessages();
    void languageSwitch();
    void setChatBackground();
    void setChatTextFont();
    void onForgetPassWord();
    void onAbout();
    void onLogout();

    // ---- what the confirmations run
    void clearCache();
    void clearChatLog();
    void applyLanguage();
    // "user/logout" with the user record's area code.
    void doLogout();
    // The local sign-out (ZPXMPP::loginOutMethod) and the fresh login
    // screen as the only screen.
    void doSwitch();

    // The language selector's choice.
    void selector(QV_ZPSelector_QVVC& selector, int64_t index) override;
    // The confirmations: the tagged ones and the logout's (no tag).
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;

    // ---- the cache
    // <home>/tmp/ (with the trailing slash).
    static std::string cacheFolder();
    // Every folder the app keeps caches in: the temporary folder and
    // <home>/Library/Caches/ (the pictures, voice clips and animations
    // fetched for display), each with the trailing slash.
    static std::vector<std::string> cacheFolders();
    // "%.2fM" of the bytes of every entry below the folder, at any depth;
    // nullopt when the folder does not exist.
    static std::optional<std::string> folderSizeAtPath(const std::string& path);
    // The same of all cache folders together; nullopt when none exists.
    static std::optional<std::string> cacheSize();
    // The size of the item (its file-size attribute, a link's own); 0 when
    // there is none.
    static uint64_t fileSizeAtPath(const std::string& path);
    // Deletes every file below the folder, at any depth, except those of
    // `kept` (paths as the filesystem names them); the folders stay. Links
    // are deleted themselves, never followed.
    static void clearFolderKeeping(const std::string& folder, const std::vector<std::string>& kept);
    // The files the stored messages waiting to be uploaded or sent point
    // to: their absolute paths, and a plain name's file in the temporary
    // media folder.
    static std::vector<std::string> pendingMediaFiles();

    int64_t currentLanguageIndex = 2;
    std::shared_ptr<platform::Label> fileSizelab;
    std::shared_ptr<platform::Label> languageLabel;

    // The rows, from the top, the cards, and the logout button.
    std::shared_ptr<QV_ZPImageView> clearCacheRow;
    std::shared_ptr<QV_ZPImageView> clearChatLogRow;
    std::shared_ptr<QV_ZPImageView> groupMessagesRow;
    std::shared_ptr<QV_ZPImageView> languageRow;
    std::shared_ptr<QV_ZPImageView> backgroundRow;
    std::shared_ptr<QV_ZPImageView> fontRow;
    std::shared_ptr<QV_ZPImageView> changePasswordRow;
    std::shared_ptr<QV_ZPImageView> aboutRow;
    std::vector<std::shared_ptr<platform::View>> cards;
    std::shared_ptr<platform::Button> logOutButton;

private:
    using RowAction = void (QV_ZPSetting_QVVC::*)();
    std::shared_ptr<platform::View> bgViewWithOrginY(double y, double height);
    std::shared_ptr<QV_ZPImageView> QV_createNoVekButton(const std::string& text, double top, bool drawTop,
                                                         bool drawBottom, RowAction click, platform::View& superView);
    std::shared_ptr<platform::Label> valueLabel(QV_ZPImageView& row);
    void rowTapped(QV_ZPImageView& row);
    void showCacheSize();
    void confirm(const char* key, long tag);

    bool initialised_ = false;
};
