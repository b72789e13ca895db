/*
 * Builds the settings cards and carries out what their rows start. init() lays out the rows; each
 * row carries a pointer to its action, and rowTapped() calls it. Actions that delete data, change
 * the language or sign out first raise a confirmation, whose answer comes back through alertView()
 * and is told apart by the alert's tag. The cache functions share one list of folders, so the size
 * shown and the files deleted cover the same places. Signing out runs in two steps, doLogout() for
 * the server and, after its reply and a delay, doSwitch() for the device.
 */
#include "QV_ZPSetting_QVVC.h"

#include "AppDelegateHooks.h"
#include "AppPaths.h"
#include "Button.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_SkinManage.h"
#include "QV_ZPAbout_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGroupMessagesSelectFriend_QVVC.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPSetChatBackground_QVVC.h"
#include "QV_ZPSetChatTextFont_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_forgetPwd_QVVC.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "ZPConversationNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+History.h"
#include "ZPServer.h"
#include "ZPSettingsKeys.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <set>
#include <system_error>

namespace fs = std::filesystem;
using platform::Rect;

namespace {

constexpr const char* kRowFont = "PingFangSC-Regular";
constexpr const char* kLogoutFont = "PingFangSC-Medium";
constexpr double kRowFontSize = 15;
constexpr double kLogoutFontSize = 16;
constexpr double kBytesPerMegabyte = 1048576.0;
// The body scrolls to the button's top plus this when it is shorter than
// the button's top plus kLogoutRoom.
constexpr double kLogoutRoom = 65;
// With the button's top at 526 the scrolled content is 631 high, which leaves 61 points below the
// button's bottom edge at 570.
constexpr double kLogoutScrollExtent = 105;
// The chevron: its size, its distance from the card's right edge, its top.
constexpr double kChevronWidth = 7;
// Together with the top of 21 the chevron ends at 33, so it sits about in the middle of a row 55
// high.
constexpr double kChevronHeight = 12;
constexpr double kChevronRight = 19;
constexpr double kChevronTop = 21;
constexpr double kRowTextLeft = 20;
// The value ends this far from the row's right edge. The chevron starts 19 from the card's edge,
// so about 10 points stay free between the two.
constexpr double kValueLabelShift = 29;

// A path as the filesystem names it, for comparing: made absolute and
// normal, its links resolved as far as they exist.
std::string comparablePath(const std::string& path) {
    // Both the kept paths and the walked folder go through here; if one side skipped it, a linked
    // folder would give two spellings of the same file and a kept file would be deleted. When
    // resolving fails, the path is only tidied as text, with its links left in place.
    std::error_code ec;
    fs::path p = fs::weakly_canonical(fs::path(path), ec);
    if (ec) p = fs::path(path).lexically_normal();
    return p.string();
}

// A new screen, its properties set, initialised and pushed.
template <class Screen>
void pushNew(void (*prepare)(Screen&) = nullptr) {
    // The properties are set before init() runs, so a screen can already build itself according to
    // them.
    auto screen = std::make_shared<Screen>();
    if (prepare) prepare(*screen);
    screen->init();
    ZPNavigation::push(screen);
}

} // namespace

QV_ZPSetting_QVVC::QV_ZPSetting_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSetting_QVVC::~QV_ZPSetting_QVVC() = default;

// The result indexes kLanguages, so the numbers must follow the order of that table. An empty or
// unknown code gives 2, the "en" entry, which keeps the index within the table.
int64_t QV_ZPSetting_QVVC::languageIndexOf(const std::string& code) {
    if (code == "zh") return 0;
    if (code == "big5") return 1;
    return 2;
}

// ---- layout ---------------------------------------------------------------------------------

std::shared_ptr<platform::View> QV_ZPSetting_QVVC::bgViewWithOrginY(double y, double height) {
    // The card is added to the scrolling body and also kept in cards, so callers may drop the
    // returned pointer.
    const auto& style = UIFactory::sharedUIFactory();
    const double width = platform::Screen::width() - 2 * style.globelEdgeInset;
    auto card = std::make_shared<platform::View>(Rect(style.globelEdgeInset, y, width, height));
    card->setBackgroundColor(platform::Color::whiteColor());
    // The rows are square and fill the card's width; without clipping they would cover its rounded
    // corners.
    card->setClipsToBounds(true);
    card->setCornerRadius(style.cardCornerRadius);
    card->setBorderColor(style.cardBorderColor);
    card->setBorderWidth(style.cardBorderWithd);
    qv_tableBody->addSubview(card);
    cards.push_back(card);
    return card;
}

// Makes one tappable row inside a card. The action is stored in the row itself, so all rows can
// share rowTapped() as their handler. It calls shared_from_this(), so the screen must already be
// owned by a shared_ptr.
std::shared_ptr<QV_ZPImageView> QV_ZPSetting_QVVC::QV_createNoVekButton(const std::string& text, double top,
                                                                        bool drawTop, bool drawBottom,
                                                                        RowAction click, platform::View& superView) {
    const auto& style = UIFactory::sharedUIFactory();
    const double cardWidth = superView.bounds().width();
    const double width = std::floor(cardWidth);
    auto row = std::make_shared<QV_ZPImageView>(Rect(0, top, width, kRowHeight));
    row->setBackgroundColor(platform::Color::whiteColor());
    // Stored with the exact type RowAction, which rowTapped() asks for again; a value of another
    // type would make the tap do nothing.
    row->qv_object = click;
    row->qv_delegate = std::static_pointer_cast<QV_ZPSetting_QVVC>(shared_from_this());
    row->setDidTouch(&QV_ZPSetting_QVVC::rowTapped);

    // The text; a tap on it is the row's.
    auto caption = std::make_shared<ZPLabel>(
        Rect(kRowTextLeft, 0, (platform::Screen::width() - 2 * kRowTextLeft) / 2, kRowHeight));
    caption->setText(text);
    caption->setFont(platform::Font::named(kRowFont, kRowFontSize));
    caption->setTextColor(ZPHouseStyle::kBodyText);
    caption->setUserInteractionEnabled(false);
    row->addSubview(caption);

    // Draws a hairline as thick as the card's border. The bottom one starts that thickness above
    // the row's end, so it stays inside the row.
    const auto line = [&](double y) {
        auto l = std::make_shared<platform::View>(Rect(0, y, cardWidth, style.cardBorderWithd));
        l->setBackgroundColor(style.globalBgColor);
        row->addSubview(l);
    };
    if (drawTop) line(0);
    if (drawBottom) line(kRowHeight - style.cardBorderWithd);

    auto chevron = std::make_shared<platform::ImageView>(
        Rect(cardWidth - kChevronRight, kChevronTop, kChevronWidth, kChevronHeight));
    chevron->setImage(QV_SkinManage::imageNamed(kChevronImage));
    row->addSubview(chevron);
    superView.addSubview(row);
    return row;
}

// Adds a right-aligned text to the right half of a row, moved left to clear the chevron. In a row
// 345 wide it starts at 143.5 and ends at 316, while the chevron starts at 326.
std::shared_ptr<platform::Label> QV_ZPSetting_QVVC::valueLabel(QV_ZPImageView& row) {
    const double width = row.bounds().width();
    auto label = std::make_shared<platform::Label>(Rect(width / 2 - kValueLabelShift, 0, width / 2, kRowHeight));
    label->setTextAlignment(platform::TextAlignment::Right);
    label->setTextColor(platform::Color::fromRgb(kValueTextRgb));
    label->setFont(platform::Font::named(kRowFont, kRowFontSize));
    label->setUserInteractionEnabled(false);
    row.addSubview(label);
    return label;
}

void QV_ZPSetting_QVVC::init() {
    // A second call would add another set of cards on top of the first and replace the row
    // pointers.
    if (initialised_) return;
    initialised_ = true;
    setTitle(localized("ZPSetting_Title"));
    qv_isGotoBack = true;
    // The header and footer heights are set before createHeadAndFoot(); all the views made below
    // go into qv_tableBody, so they have to come after that call.
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    createHeadAndFoot();
    const auto& style = UIFactory::sharedUIFactory();
    qv_tableBody->setBackgroundColor(style.globalBgColor);
    qv_tableBody->setScrollEnabled(true);
    // Set before the language row is made, since its label takes the name at this index.
    currentLanguageIndex = languageIndexOf(QV_ZPConstant::sharedConstant().sysLanguage());

    // The cards and their rows; each card's top is the one above's bottom
    // plus the gap.
    double y = kCardGap;
    // Each call moves y on, so the calls have to stay in the order the cards appear. A card with
    // two rows is 111 high, one with a single row 55. The tops come to 12, 135, 202, 269, 392 and
    // 459, and y ends at 526, the value of kLogoutTop. That constant is not computed, so adding or
    // removing a row or card means changing it too.
    const auto card = [&](int rows) {
        auto view = bgViewWithOrginY(y, rows * kRowHeight + (rows > 1 ? 1 : 0));
        y += view->frame().height() + kCardGap;
        return view;
    };
    auto cache = card(2);
    clearCacheRow = QV_createNoVekButton(localized("Quvo_ZPSetting_QuvoVC_ClearCache"), 0, false, true,
                                         &QV_ZPSetting_QVVC::onClear, *cache);
    // The label stays empty until showCacheSize() runs at the end of init().
    fileSizelab = valueLabel(*clearCacheRow);
    clearChatLogRow = QV_createNoVekButton(localized("ZP_ClearAllChatRecords"), kRowHeight, false, false,
                                           &QV_ZPSetting_QVVC::onClearChatLog, *cache);
    // The pointer returned by card(1) is a temporary that lasts through this call; afterwards the
    // cards list holds the card.
    groupMessagesRow = QV_createNoVekButton(localized("ZPGroupMessages"), 0, false, true,
                                            &QV_ZPSetting_QVVC::groupMessages, *card(1));
    languageRow = QV_createNoVekButton(localized("ZP_LanguageSwitching"), 0, false, true,
                                       &QV_ZPSetting_QVVC::languageSwitch, *card(1));
    languageLabel = valueLabel(*languageRow);
    languageLabel->setText(localized(kLanguages[currentLanguageIndex].nameKey));
    auto chat = card(2);
    backgroundRow = QV_createNoVekButton(localized("ZP_SettingUpChatBackground"), 0, false, true,
                                         &QV_ZPSetting_QVVC::setChatBackground, *chat);
    fontRow = QV_createNoVekButton(localized("ZP_ChatFonts"), kRowHeight, false, false,
                                   &QV_ZPSetting_QVVC::setChatTextFont, *chat);
    changePasswordRow = QV_createNoVekButton(localized("ZP_UpdatePassWord"), 0, true, true,
                                             &QV_ZPSetting_QVVC::onForgetPassWord, *card(1));
    aboutRow = QV_createNoVekButton(localized("Quvo_AboutUs_Quvo"), 0, true, true, &QV_ZPSetting_QVVC::onAbout,
                                    *card(1));

    const double width = std::floor(platform::Screen::width() - 2 * style.globelEdgeInset);
    // The screen owns the button, so a shared pointer in the button's handler would form a cycle
    // and keep both alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    logOutButton = UIFactory::QV_create_QVLogOutButton(localized("Quvo_ZPSetting_QuvoVC_LogOut"),
                                                       [weak](platform::Control&) {
                                                           if (auto self = weak.lock())
                                                               static_cast<QV_ZPSetting_QVVC&>(*self).onLogout();
                                                       });
    logOutButton->setFrame(Rect(style.globelEdgeInset, kLogoutTop, width, kLogoutHeight));
    // The images are removed for both states so that the plain background colour set below shows.
    logOutButton->setBackgroundImage(nullptr, platform::ControlState::Normal);
    logOutButton->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
    logOutButton->setBackgroundColor(platform::Color::fromRgb(kLogoutRgb));
    logOutButton->setTitleColor(platform::Color::whiteColor());
    logOutButton->titleLabel()->setFont(platform::Font::named(kLogoutFont, kLogoutFontSize));
    logOutButton->setCornerRadius(style.cardCornerRadius);
    logOutButton->setClipsToBounds(true);
    UIControl_QV_Custom::setCustom_acceptEventInterval(*logOutButton, kLogoutTapInterval);
    qv_tableBody->addSubview(logOutButton);
    // A body 580 high leaves 54 points from the button's top, less than 65, so the content is made
    // 631 high and scrolls. At 600 it leaves 74 and the content size is not touched.
    const double bodyHeight = qv_tableBody->frame().height();
    if (bodyHeight - kLogoutTop < kLogoutRoom)
        qv_tableBody->setContentSize(platform::Size(qv_tableBody->bounds().width(), kLogoutTop + kLogoutScrollExtent));

    showCacheSize();
}

void QV_ZPSetting_QVVC::rowTapped(QV_ZPImageView& row) {
    // The pointer form of any_cast gives null instead of throwing when the row holds no RowAction,
    // so such a tap is ignored.
    if (const auto* action = std::any_cast<RowAction>(&row.qv_object)) (this->**action)();
}

// ---- the cache --------------------------------------------------------------------------------

std::string QV_ZPSetting_QVVC::cacheFolder() { return platform::AppPaths::home() + "/tmp/"; }

uint64_t QV_ZPSetting_QVVC::fileSizeAtPath(const std::string& path) {
    std::error_code ec;
    // The status is that of the item itself, not of a link's target. Only a regular file yields a
    // size; a folder, a link, a missing item or a failed read gives 0.
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return 0;
    if (fs::is_regular_file(status)) {
        const auto size = fs::file_size(path, ec);
        return ec ? 0 : size;
    }
    return 0;
}

std::vector<std::string> QV_ZPSetting_QVVC::cacheFolders() {
    // Both cacheSize() and clearCache() walk this list, so a folder added here is counted and also
    // emptied.
    return {cacheFolder(), platform::AppPaths::home() + "/Library/Caches/"};
}

namespace {

// The bytes of every file below the folder, at any depth; nullopt when the
// folder does not exist.
std::optional<uint64_t> settingFolderBytes(const std::string& path) {
    std::error_code ec;
    // A missing folder is kept apart from an empty one, which gives 0 bytes.
    if (!fs::is_directory(path, ec)) return std::nullopt;
    uint64_t total = 0;
    fs::recursive_directory_iterator it(path, fs::directory_options::skip_permission_denied, ec), end;
    // An error while moving on ends the walk, and the bytes counted so far are returned.
    for (; !ec && it != end; it.increment(ec)) {
        const auto& entry = *it;
        // Errors of a single file have their own code, so a file that vanishes or cannot be read
        // is left out of the sum without stopping the loop.
        std::error_code sizeError;
        // is_regular_file() looks through a link at its target, so links are excluded separately;
        // otherwise a target's bytes would be added for the link.
        if (entry.is_regular_file(sizeError) && !entry.is_symlink(sizeError)) {
            const auto size = entry.file_size(sizeError);
            if (!sizeError) total += size;
        }
    }
    return total;
}

std::string settingMegabytes(uint64_t bytes) {
    char text[64];
    // 1572864 bytes give "1.50M", and 5000 bytes give "0.00M". Even the largest 64-bit count fits
    // the buffer easily.
    std::snprintf(text, sizeof text, "%.2fM", static_cast<double>(bytes) / kBytesPerMegabyte);
    return std::string(text);
}

} // namespace

std::optional<std::string> QV_ZPSetting_QVVC::folderSizeAtPath(const std::string& path) {
    const auto bytes = settingFolderBytes(path);
    if (!bytes) return std::nullopt;
    return settingMegabytes(*bytes);
}

std::optional<std::string> QV_ZPSetting_QVVC::cacheSize() {
    // Stays empty until one existing folder is found, so a missing folder does not spoil the sum
    // of the other. The bytes are added before formatting, so rounding happens once.
    std::optional<uint64_t> total;
    for (const auto& folder : cacheFolders())
        if (const auto bytes = settingFolderBytes(folder)) total = total.value_or(0) + *bytes;
    if (!total) return std::nullopt;
    return settingMegabytes(*total);
}

void QV_ZPSetting_QVVC::clearFolderKeeping(const std::string& folder, const std::vector<std::string>& kept) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::set<std::string> keep;
    // The kept paths are brought to the same form as the walked ones, because the check below
    // compares plain strings.
    for (const auto& path : kept) keep.insert(comparablePath(path));
    // The walk starts from the folder's own resolved path and follows no
    // link, so each entry's path is already comparable.
    std::vector<fs::path> doomed;
    fs::recursive_directory_iterator it(comparablePath(folder), fs::directory_options::skip_permission_denied, ec),
        end;
    // The walk only collects; deleting starts when it is over. Whether a running directory
    // iterator still sees entries removed under it is unspecified.
    for (; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // A real folder is passed over and its contents are still walked. A link to a folder does
        // not stop here and is deleted like a file, leaving its target alone.
        if (it->is_directory(typeError) && !it->is_symlink(typeError)) continue;
        if (keep.count(it->path().lexically_normal().string())) continue;
        doomed.push_back(it->path());
    }
    size_t failed = 0;
    for (const auto& path : doomed) {
        // remove() also returns false, without an error, when the file is already gone; only real
        // errors are counted.
        std::error_code removeError;
        if (!fs::remove(path, removeError) && removeError) ++failed;
    }
    // A file that could not be deleted does not stop the clearing. The caller is not told, and the
    // size measured afterwards still includes the file.
    if (failed) ZPLOG_WARN("settings: {} cached files could not be deleted", failed);
}

std::vector<std::string> QV_ZPSetting_QVVC::pendingMediaFiles() {
    std::vector<std::string> files;
    const std::string media = FileInfo::temporaryMediaFolder();
    // An absolute name is taken as it is, and a plain one such as "clip.mp4" is appended to the
    // media folder, which therefore has to end with a slash. A relative name containing a slash
    // fits neither case and adds nothing.
    for (const auto& name : QV_ZPMessageObject::fetchPendingMediaFileNames()) {
        if (!name.empty() && name.front() == '/') files.push_back(name);
        else if (!media.empty() && name.find('/') == std::string::npos) files.push_back(media + name);
    }
    return files;
}

void QV_ZPSetting_QVVC::showCacheSize() {
    // The label is blank when none of the cache folders exists, and "0.00M" when they exist but
    // hold no bytes.
    fileSizelab->setText(cacheSize().value_or(std::string()));
}

void QV_ZPSetting_QVVC::clearCache() {
    auto indicator = QV_ZPProgressIndicator::sharedInstance();
    indicator->start(localized("ZPAlert_ClearCache"));
    // The list of files to spare is read before anything is deleted, and one list serves all the
    // folders.
    const auto pending = pendingMediaFiles();
    for (const auto& folder : cacheFolders()) clearFolderKeeping(folder, pending);
    QV_ZPMediaObject::sharedInstance()->deleteAll();
    // The folders are measured again rather than the label being reset, so files spared for
    // waiting messages still show in the size.
    showCacheSize();
    // The deletion is already finished here; the delay only keeps the indicator in view. The task
    // holds the indicator and not the screen, so it also works after the screen is gone.
    platform::RunLoop::main().postAfter(kClearCacheWaitSeconds, [indicator] { indicator->hide(); });
}

// ---- the rows -------------------------------------------------------------------------------

void QV_ZPSetting_QVVC::confirm(const char* key, long tag) {
    // Names this screen as the alert's delegate, so the answer arrives in alertView() with the
    // same tag.
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized(key), std::static_pointer_cast<QV_ZPSetting_QVVC>(shared_from_this()), tag, false);
}

void QV_ZPSetting_QVVC::onClear() { confirm("ZP_ConfirmClearData", kClearCacheAlertTag); }

void QV_ZPSetting_QVVC::onClearChatLog() { confirm("ZP_ConfirmClearAllLogs", kClearChatLogAlertTag); }

void QV_ZPSetting_QVVC::groupMessages() { pushNew<QV_ZPGroupMessagesSelectFriend_QVVC>(); }

void QV_ZPSetting_QVVC::setChatBackground() { pushNew<QV_ZPSetChatBackground_QVVC>(); }

void QV_ZPSetting_QVVC::setChatTextFont() { pushNew<QV_ZPSetChatTextFont_QVVC>(); }

void QV_ZPSetting_QVVC::onForgetPassWord() {
    // qv_isModify is set through the prepare step of pushNew(), that is, before the screen's
    // init().
    pushNew<QV_forgetPwd_QVVC>([](QV_forgetPwd_QVVC& screen) { screen.qv_isModify = true; });
}

void QV_ZPSetting_QVVC::onAbout() { pushNew<QV_ZPAbout_QVVC>(); }

void QV_ZPSetting_QVVC::onLogout() {
    // Tag 0 matches none of the tagged cases in alertView() and so reaches its default, the
    // logout.
    AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized("ZPAlert_LoginOut"), std::static_pointer_cast<QV_ZPSetting_QVVC>(shared_from_this()), 0, false);
}

void QV_ZPSetting_QVVC::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    // Only button 1 goes ahead; any other answer changes nothing here.
    if (!alert || buttonIndex != 1) return;
    switch (alert->tag) {
    case kClearCacheAlertTag: clearCache(); break;
    case kClearChatLogAlertTag: clearChatLog(); break;
    case kLanguageAlertTag: applyLanguage(); break;
    // Every tag without a case of its own signs the user out. A new confirmation therefore needs
    // its own case above, or agreeing to it would log out.
    default: doLogout(); break;
    }
}

// ---- the chat records ------------------------------------------------------------------------

void QV_ZPSetting_QVVC::clearChatLog() {
    // The device's records go first. A failure here is only logged, and the server is still asked
    // to clear its own.
    if (!QV_ZPMessageObject::deleteAllChatRecordsExcept({kSystemAccountId, kNewFriendsId}))
        ZPLOG_WARN("settings: the chat records could not be cleared on this device");
    startWaiting();
    ZPServer::sharedServer().history().QV_emptyMsgWithTouserId(
        std::nullopt, 1,
        reply()
            .onOk([this] {
                stopWaiting();
                AppDelegateHooks::shared().showAlert(localized("ZP_ClearSuccess"));
            })
            .onFail([this](const nlohmann::json& dict) {
                stopWaiting();
                // A reply that is no object, or has no text under "resultMsg", leaves this empty,
                // and the screen's own refusal text is shown instead.
                const std::string message =
                    dict.is_object() ? ZPStringOrEmpty(ZPValueIn(dict, "resultMsg")) : std::string();
                AppDelegateHooks::shared().showAlert(message.empty() ? localized("ZPSetting_ClearChatsRefused")
                                                                     : message);
                return 0;
            }));
    // Sent without waiting for the server's reply, since the deletion on the device has already
    // been tried; a later refusal does not take it back.
    platform::post(zpconversations::kDeleteAllChatLogNotification);
}

// ---- the language ----------------------------------------------------------------------------

void QV_ZPSetting_QVVC::languageSwitch() {
    // Read again because selector() changes the index before the user confirms. After a declined
    // switch it would otherwise still point at the language that was not taken.
    currentLanguageIndex = languageIndexOf(QV_ZPConstant::sharedConstant().sysLanguage());
    auto chooser = std::make_shared<QV_ZPSelector_QVVC>();
    // selector() recognises its chooser by this title, so both places must use the same key.
    chooser->setTitle(localized("ZP_SelectLanguage"));
    // The names are added in table order, so the index the chooser reports can be used directly in
    // kLanguages.
    for (const auto& language : kLanguages) chooser->QV_array.emplace_back(localized(language.nameKey));
    chooser->QV_selectIndex = currentLanguageIndex;
    chooser->qv_selectorDelegate = std::static_pointer_cast<QV_ZPSetting_QVVC>(shared_from_this());
    ZPNavigation::push(chooser);
}

void QV_ZPSetting_QVVC::selector(QV_ZPSelector_QVVC& chooser, int64_t index) {
    if (chooser.title() != localized("ZP_SelectLanguage")) return;
    // applyLanguage() uses the index without checking it, so values outside the table stop here.
    // With three languages 0 to 2 pass, and -1 or 3 are dropped.
    if (index < 0 || index >= static_cast<int64_t>(std::size(kLanguages))) return;
    // The choice waits here while the confirmation is open; applyLanguage() reads it from this
    // field. The label in the row is not changed.
    currentLanguageIndex = index;
    confirm("ZP_SwitchLanguageNeed", kLanguageAlertTag);
}

void QV_ZPSetting_QVVC::applyLanguage() {
    auto& defaults = platform::UserDefaults::standard();
    // The order matters: the new code is stored first, then the texts are reloaded, and then the
    // system rows are created again with the new names.
    defaults.set(zpdefaults::kLocalLanguage, std::string(kLanguages[currentLanguageIndex].code));
    defaults.synchronize();
    QV_ZPConstant::sharedConstant().resetlocalized();
    QV_ZPUserObject::sharedUserInstance()->QV_createSystemFriend();
    // The shared pointer keeps the screen alive until the delayed logout has started, even if it
    // is closed in between.
    auto self = std::static_pointer_cast<QV_ZPSetting_QVVC>(shared_from_this());
    platform::RunLoop::main().postAfter(kLogoutAfterLanguage, [self] { self->doLogout(); });
}

// ---- logging out -----------------------------------------------------------------------------

void QV_ZPSetting_QVVC::doLogout() {
    auto& server = ZPServer::sharedServer();
    // Without a user record an empty area code is sent.
    const std::string areaCode = server.myself ? ZPServer::getString(server.myself->profile().areaCode) : std::string();
    // The sign-out follows a second after the reply, whatever the screen
    // does meanwhile.
    auto self = std::static_pointer_cast<QV_ZPSetting_QVVC>(shared_from_this());
    // Shared by the accepted and the refused reply. It holds the screen by shared pointer, and so
    // does the delayed task inside, so doSwitch() always has a live object. The waiting state ends
    // at the reply, one second before the switch.
    const auto later = [self] {
        self->stopWaiting();
        platform::RunLoop::main().postAfter(kSwitchDelay, [self] { self->doSwitch(); });
    };
    startWaiting();
    // A failed connection takes neither route to doSwitch(): it ends the waiting state and nothing
    // more, so the user can try again.
    server.logout(areaCode, reply()
                                .onOk(later)
                                .onFail([later] {
                                    later();
                                    return 0;
                                })
                                .onError([this] {
                                    stopWaiting();
                                    return 0;
                                }));
}

void QV_ZPSetting_QVVC::doSwitch() {
    // The view is asked for only if it is loaded, so none has to be created just to be removed.
    if (isViewLoaded()) view()->removeFromSuperview();
    // No credential is kept in the user defaults: the token and the password
    // digest go from the secure stores, and a new login screen (entering by
    // push) is the navigator's only screen.
    ZPXMPP::sharedInstance().loginOutMethod();
}
