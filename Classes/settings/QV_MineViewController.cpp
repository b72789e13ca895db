/*
 * Shows the signed-in user's tab as a table of cards: a header card with avatar, name and account,
 * then two cards of buttons leading to other screens. buildRows() fixes the layout from the
 * red-packet switch, cellForRow() turns it into tagged buttons, and buttonClick() turns a tag back
 * into a destination using the same stored switch. The header is filled from the server object's
 * shared user record, which notifications and server replies refresh. Building the header card
 * replaces the label and avatar pointers that the refresh methods write to, so those methods must
 * cope with them being null before the first card exists.
 */
#include "QV_MineViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_Collect_QVViewController.h"
#include "QV_MyWallet_QVViewController.h"
#include "QV_PersonalData_QVViewController.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageScroll_QVVC.h"
#include "QV_ZPSecuritySetting_QVVC.h"
#include "QV_ZPSetting_QVVC.h"
#include "QV_ZPSettings_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMultipleLogin.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+User.h"
#include "ZPServer+Wallet.h"
#include "ZPSessionNotifications.h"
#include "userWeiboVC.h"

#include <algorithm>

using platform::Color;
using platform::Rect;

namespace {

const Color kTitleColour = ZPHouseStyle::kBodyText;      // (58, 64, 76)
const Color kAccountColour = Color::fromRgb(0x969696);    // (150, 150, 150)
const Color kRowLineColour = Color::fromRgb(0xF8F8F7);    // (248, 248, 247)
constexpr const char* kArrowImage = "QV_Back";
constexpr const char* kQrImage = "My_ErWeiMa";
// "账号:%@" with the account, or nothing after the colon.
constexpr const char* kAccountKey = "ZPMine_Account";
// Used only by the layout without red packets; the other layout has its own key for the same
// destination.
constexpr const char* kOtherSettingsOffKey = "ZPMine_OtherSettings";

// Holds a text key, not the text: the tables below are built once per run, while buildRows() looks
// the text up each time it runs.
struct RowSpec {
    const char* key;
    const char* icon;
};

// The rows of sections 1 and 2 by the red-packet switch.
const std::vector<std::vector<RowSpec>>& rowSpecs(bool redPacketOn) {
    // An entry's position decides its tag in tagForRow(), and the tag decides what opens. Moving,
    // adding or removing an entry therefore needs matching changes in tagForRow() and rowForTag(),
    // or a row will open another row's screen.
    static const std::vector<std::vector<RowSpec>> on = {
        {{"ZP_MyBalance", "MyWallet"}, {"ZP_MyCollection", "MyCollection"}, {"Quvo_LifeStatus_Quvo", "My_DongTai"}},
        {{"ZP_SecuritySettings", "My_AnQuanSheZhi"},
         {"ZP_PrivacySettings", "My_YinSiSheZhi"},
         {"Quvo_OtherSetting_Quvo", "My_QiTaSheZhi"}},
    };
    // Without red packets the wallet and posts rows are gone, so the first card has one row and
    // the second keeps three, with a different set of icons.
    static const std::vector<std::vector<RowSpec>> off = {
        {{"ZP_MyCollection", "icon_wd_collect"}},
        {{"ZP_SecuritySettings", "icon_wd_secure"},
         {"ZP_PrivacySettings", "icon_wd_privacy"},
         {kOtherSettingsOffKey, "icon_wd_set"}},
    };
    return redPacketOn ? on : off;
}

// Puts the account in place of the first "%@" of the localized text. With no user the placeholder
// is replaced by nothing, so it never shows on screen; a text without the placeholder is returned
// unchanged.
std::string accountText(const QV_ZPUserObject* me) {
    const std::string account = me ? ZPTextOrJson(me->profile().account) : std::string();
    std::string text = localized(kAccountKey);
    const size_t at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, account);
    return text;
}

std::shared_ptr<platform::ImageView> iconView(Rect frame, const std::string& name) {
    auto view = std::make_shared<platform::ImageView>(frame);
    view->setImage(QV_SkinManage::imageNamed(name));
    return view;
}

} // namespace

QV_MineViewController::QV_MineViewController() : TGBaseViewController(kScreenDefaults) {
    // A tab of the main screen: nothing to go back to.
    qv_isGotoBack = false;
}
QV_MineViewController::~QV_MineViewController() = default;

// Only the value 1 turns the red-packet layout on; any other number means off.
bool QV_MineViewController::redPacketShown() { return ZPInteger(AppDelegateHooks::shared().isShowRedPacket) == 1; }

// Numbers the buttons by section and row. With red packets on, section 1 gives 1, 2, 3 and section
// 2 gives 5, 6, 7; with them off, section 1 gives 1 and section 2 gives 4, 5, 6. Tags 5 and 6 thus
// occur in both layouts for different rows, so a tag means nothing without the switch it was made
// with. Any other section gives the header card's tag.
int QV_MineViewController::tagForRow(int section, int row, bool redPacketOn) {
    if (section == 1) return row + 1;
    if (section == 2) return row + 2 + (redPacketOn ? 3 : 2);
    return kPersonalDataTag;
}

// The inverse of tagForRow(), and it must be given the same switch value. The header card's tag is
// tested first because it means the same in both layouts. An unknown tag gives None, which
// buttonClick() ignores.
QV_MineViewController::Row QV_MineViewController::rowForTag(int tag, bool redPacketOn) {
    if (tag == kPersonalDataTag) return Row::PersonalData;
    if (redPacketOn) {
        switch (tag) {
        case kWalletTag: return Row::Wallet;
        case kCollectionTag: return Row::Collection;
        case kMyPostsTag: return Row::MyPosts;
        case kSecurityTag: return Row::Security;
        case kPrivacyTag: return Row::Privacy;
        case kOtherSettingsTag: return Row::OtherSettings;
        default: return Row::None;
        }
    }
    switch (tag) {
    case kCollectionTagOff: return Row::Collection;
    case kSecurityTagOff: return Row::Security;
    case kPrivacyTagOff: return Row::Privacy;
    case kOtherSettingsTagOff: return Row::OtherSettings;
    default: return Row::None;
    }
}

// Drops the country prefix only when the area code is 86 and the number really begins with it:
// "86123" becomes "123", while "123" or a number with another area code comes back whole. The user
// record itself is not changed.
std::string QV_MineViewController::nationalTelephone(const QV_ZPUserObject& user) {
    const std::string& telephone = user.profile().telephone;
    if (ZPTextOrJson(user.profile().areaCode) == "86" && telephone.starts_with("86")) return telephone.substr(2);
    return telephone;
}

void QV_MineViewController::init() {
    // Guards the balance request, so calling init() again does not send it twice.
    if (initialised_) return;
    initialised_ = true;
    // Once per main screen: the balance the wallet screens start from.
    ZPServer::sharedServer().wallet().QV_getUserMoenyToView(
        reply()
            .onOk([](const nlohmann::json& dict) { AppDelegateHooks::shared().storeBalanceReply(dict); })
            .onFail([] { return 0; })
            .onError([] { return 0; }));
}

void QV_MineViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("ZP_My"));
    // Both heights must be set before createContentView(), which subtracts them from the screen
    // height to size the table.
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = standardFooterHeight();
    createHeadAndFoot();
    if (qv_tableBody) qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // Must run before the table is created, since createContentView() ends with a reload that
    // reads these arrays.
    buildRows();
    // The labels do not exist yet at this point. That is harmless, as showHeader() skips missing
    // labels and the header card fills itself when it is built.
    getCurrentUserInfo();
    createContentView();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // This notification redraws from the record already held and loads the avatar again; the one
    // below asks the server for the record first. Both observers hold the screen weakly, so being
    // registered does not keep it alive.
    qv_addObserver(zpaccount::kUpdateUserNotification, [weak](const auto&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).QV_doRefresh();
    });
    qv_addObserver(zpsession::kUserInfoChangedNotification, [weak](const auto&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).qv_updateUserInfo();
    });
}

// Runs on every appearance, so changes made on a pushed screen show when the user comes back to
// this tab.
void QV_MineViewController::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    QV_doRefresh();
}

void QV_MineViewController::buildRows() {
    // The switch is stored with the rows because tags are made and read later. If the global
    // setting changes in between, taps still match the rows on screen until buildRows() runs
    // again.
    qv_redPacketOn = redPacketShown();
    // One empty entry stands for the header card, so the two groups from rowSpecs() land at
    // indexes 1 and 2, the section numbers tagForRow() expects. Titles and icons are kept in
    // parallel and must stay the same length.
    qv_dataArray = {{""}};
    qv_imgsArray = {{""}};
    for (const auto& section : rowSpecs(qv_redPacketOn)) {
        std::vector<std::string> titles, icons;
        for (const RowSpec& row : section) {
            titles.push_back(localized(row.key));
            icons.emplace_back(row.icon);
        }
        qv_dataArray.push_back(std::move(titles));
        qv_imgsArray.push_back(std::move(icons));
    }
}

void QV_MineViewController::getCurrentUserInfo() {
    auto users = QV_ZPUserObject::sharedUserInstance();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The handler is set before the request starts so that the answer cannot arrive without it.
    // Any status other than 0 leaves the header as it was.
    users->setComplete([weak](int status, const nlohmann::json&, const ZPConnectionError*) {
        if (status != 0) return;
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).showHeader();
    });
    users->getCurrentUser();
}

void QV_MineViewController::createContentView() {
    const double inset = UIFactory::sharedUIFactory().globelEdgeInset;
    // The inset is taken off both sides: with an inset of 12, a 375 point screen gives a table 351
    // wide. The cards take their width from the table.
    const double width = platform::Screen::width() - 2 * inset;
    const double height = platform::Screen::height() - qv_heightHeader - qv_heightFooter;
    qv_tableView = std::make_shared<platform::TableView>(Rect(inset, 0, width, height));
    qv_tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    qv_tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // shared_from_this() throws if no shared_ptr owns the screen, so it cannot be created on the
    // stack or loaded from its constructor.
    auto self = std::static_pointer_cast<QV_MineViewController>(shared_from_this());
    qv_tableView->setDataSource(self);
    qv_tableView->setDelegate(self);
    (qv_tableBody ? static_cast<platform::View&>(*qv_tableBody) : *view()).addSubview(qv_tableView);
    qv_tableView->reloadData();
}

// Copies name and account from the shared record into whichever labels exist. With nobody signed
// in, the name is cleared and the account line keeps only its fixed text.
void QV_MineViewController::showHeader() {
    const auto& me = ZPServer::sharedServer().myself;
    if (qv_nameLabel) qv_nameLabel->setText(me ? me->userNickname : std::string());
    if (userId) userId->setText(accountText(me.get()));
}

// Besides redrawing, this sends a message on each call, so it also goes out on every appearance of
// the tab and not only after a real change.
void QV_MineViewController::QV_doRefresh() {
    // My other clients hear that my information changed.
    ZPMultipleLogin::sharedInstance()->sendUpdateMyInfoMsg();
    auto& server = ZPServer::sharedServer();
    if (qv_headImgView && server.myself) {
        // Clears the old picture first, so it does not stay on screen as the current one while the
        // new avatar is being loaded.
        qv_headImgView->setImage(nullptr);
        server.avatars().QV_getHeadImageSmallWIthUserId(server.myself->userId, server.myself->userNickname,
                                                        qv_headImgView);
    }
    showHeader();
}

// Fetches the user again and reads the reply into the existing shared record rather than a new
// one, so other holders of that record see the change too.
void QV_MineViewController::qv_updateUserInfo() {
    auto& server = ZPServer::sharedServer();
    if (!server.myself) return;
    server.getUser(server.myself->userId, reply()
                                              .onOk([this](const nlohmann::json& dict) {
                                                  auto& me = ZPServer::sharedServer().myself;
                                                  // Checked again because the user may have signed out
                                                  // between the request and its reply.
                                                  if (!me) return;
                                                  me->QV_getDataFromDict(dict);
                                                  showHeader();
                                              })
                                              .onFail([] { return 0; })
                                              .onError([] { return 0; }));
}

// Fetches the settings before opening their page, so the page appears only after a successful
// reply. Each of the three outcomes ends the waiting state started here; an outcome that did not
// would leave it on.
void QV_MineViewController::openPrivacySettings() {
    auto& server = ZPServer::sharedServer();
    startWaiting();
    server.users().QV_getFriendSettingsWithUserId(std::to_string(server.user_id()),
                                                  reply()
                                                      .onOk([this](const nlohmann::json& dict) {
                                                          auto settings =
                                                              std::make_shared<QV_ZPSettings_QVViewController>();
                                                          // A reply that is not an object becomes an empty
                                                          // object, so the settings page can count on getting
                                                          // an object.
                                                          settings->dataSorce =
                                                              dict.is_object() ? dict : nlohmann::json::object();
                                                          ZPNavigation::push(settings);
                                                          stopWaiting();
                                                      })
                                                      .onFail([this] {
                                                          stopWaiting();
                                                          return 0;
                                                      })
                                                      .onError([this] {
                                                          stopWaiting();
                                                          return 0;
                                                      }));
}

// The single entry point for the header card and all rows, and also for qrIconTap() when the code
// card is switched off. The tag is read with the switch stored by buildRows(), not with the
// current setting.
void QV_MineViewController::buttonClick(int tag) {
    auto& server = ZPServer::sharedServer();
    switch (rowForTag(tag, qv_redPacketOn)) {
    case Row::PersonalData: {
        // The page edits the shared record; it shows the telephone through
        // nationalTelephone(), the record keeps the stored one.
        if (!server.myself) break;
        auto screen = std::make_shared<QV_PersonalData_QVViewController>();
        // Hands over the shared record itself and, below, the avatar as currently displayed, which
        // may still be empty if it has not loaded.
        screen->setUser(server.myself);
        if (qv_headImgView) screen->setQv_headImage(qv_headImgView->image());
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case Row::Wallet: {
        auto screen = std::make_shared<QV_MyWallet_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case Row::Collection: {
        auto screen = std::make_shared<QV_Collect_QVViewController>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case Row::MyPosts: {
        auto screen = std::make_shared<userWeiboVC>();
        screen->user = server.myself;
        screen->qv_isGotoBack = true;
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case Row::Security: ZPNavigation::push(std::make_shared<QV_ZPSecuritySetting_QVVC>()); break;
    case Row::Privacy: openPrivacySettings(); break;
    case Row::OtherSettings: {
        auto screen = std::make_shared<QV_ZPSetting_QVVC>();
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case Row::None: break;
    }
}

// Opens the avatar full screen. The tap recogniser sits on the picture, so the rest of the header
// card still leads to the personal data page.
void QV_MineViewController::imageTap() {
    const auto& me = ZPServer::sharedServer().myself;
    if (!me) return;
    presentViewController(QV_ZPImageScroll_QVVC::forAvatar(me->userId, me->userNickname), true);
}

void QV_MineViewController::qrIconTap() {
    const auto& server = ZPServer::sharedServer();
    const auto& me = server.myself;
    if (!me) return;
    // A missing configuration counts as switched off. In that case the QR icon acts like the card
    // around it and opens the personal data page.
    if (!server.config || ZPInteger(server.config->isOpenTwoBarCode) != 1) {
        buttonClick(kPersonalDataTag);
        return;
    }
    presentViewController(QV_QRCode_QVViewController::userCard(me->userId, me->userNickname), false);
}

// The map holds buttons weakly, since the cells own them. The result is null both for a tag never
// built and for a button whose cell has been released.
std::shared_ptr<platform::Button> QV_MineViewController::buttonWithTag(int tag) const {
    const auto found = buttons_.find(tag);
    return found == buttons_.end() ? nullptr : found->second.lock();
}

// ---- table -----------------------------------------------------------------------------------

int QV_MineViewController::numberOfSections(platform::TableView&) { return static_cast<int>(qv_dataArray.size()); }

// One row per section: the card.
int QV_MineViewController::numberOfRows(platform::TableView&, int section) {
    return section >= 0 && section < static_cast<int>(qv_dataArray.size()) ? 1 : 0;
}

// A whole card is a single table row, so its height is the row height times its number of entries:
// three entries give three row heights. The header card is handled first because its placeholder
// entry would otherwise count as one ordinary row.
double QV_MineViewController::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.section == 0) return kHeaderCardHeight;
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(qv_dataArray.size())) return 0;
    return kRowHeight * static_cast<double>(qv_dataArray[static_cast<size_t>(indexPath.section)].size());
}

std::shared_ptr<platform::View> QV_MineViewController::viewForHeader(platform::TableView&, int) {
    auto header = std::make_shared<platform::View>(Rect(0, 0, 1, kSectionHeaderHeight));
    header->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    return header;
}

std::shared_ptr<platform::TableViewCell> QV_MineViewController::cellForRow(platform::TableView& table,
                                                                          const platform::IndexPath& indexPath) {
    // Builds a new cell on every call instead of reusing one, so no old buttons need removing. The
    // price is that each reload also makes a new header card and asks for the avatar again.
    auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kCellIdentifier);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(Color::whiteColor());
    const auto& factory = UIFactory::sharedUIFactory();
    cell->setCornerRadius(10);
    cell->setClipsToBounds(true);
    cell->setBorderColor(factory.cardBorderColor);
    cell->setBorderWidth(factory.cardBorderWithd);
    const double width = table.bounds().width();
    // Clamped before the cast, because a negative section would wrap to a huge unsigned index.
    const auto section = static_cast<size_t>(std::max(indexPath.section, 0));
    if (indexPath.section == 0) {
        cell->contentView()->addSubview(headerCard(width));
        return cell;
    }
    if (section >= qv_dataArray.size()) return cell;
    const auto& titles = qv_dataArray[section];
    for (size_t row = 0; row < titles.size(); ++row) {
        const int tag = tagForRow(indexPath.section, static_cast<int>(row), qv_redPacketOn);
        const double y = kRowHeight * static_cast<double>(row);
        cell->contentView()->addSubview(rowButton(y, width, qv_imgsArray[section][row], titles[row], tag));
        // A line goes between neighbouring rows only: three rows get two lines, a single row gets
        // none. It is added after the button so that it draws on top of the button's last point.
        if (row + 1 < titles.size()) {
            auto line = std::make_shared<platform::View>(Rect(0, y + kRowHeight - 1, width, 1));
            line->setBackgroundColor(kRowLineColour);
            cell->contentView()->addSubview(line);
        }
    }
    return cell;
}

// The card is itself a button, so a tap on a free area opens the personal data page, while the
// avatar and the QR button on top of it handle their own taps. Each call points the avatar, name,
// account and QR members at the new views; the refresh methods then no longer reach an earlier
// card.
std::shared_ptr<platform::Button> QV_MineViewController::headerCard(double width) {
    auto card = std::make_shared<platform::Button>(Rect(0, 0, width, kHeaderCardHeight));
    card->setTag(kPersonalDataTag);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    card->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).buttonClick(kPersonalDataTag);
    });
    qv_headImgView = std::make_shared<platform::ImageView>(Rect(20, 20, 40, 40));
    qv_headImgView->setCornerRadius(UIFactory::sharedUIFactory().headViewCornerRadius);
    qv_headImgView->setClipsToBounds(true);
    qv_headImgView->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).imageTap();
    });
    qv_headImgView->addGestureRecognizer(tap);
    card->addSubview(qv_headImgView);
    // The avatar ends at 20 + 40 = 60, and 12 more is the gap. Both labels stop 50 points before
    // the right edge, which keeps them clear of the QR icon at width - 47.
    const double x = 60 + 12;
    qv_nameLabel = std::make_shared<platform::Label>(Rect(x, 16, width - 50 - x, 20));
    qv_nameLabel->setFont(platform::Font::named("PingFangSC-Medium", 15));
    qv_nameLabel->setTextColor(kTitleColour);
    card->addSubview(qv_nameLabel);
    userId = std::make_shared<platform::Label>(Rect(x, 44, width - 50 - x, 20));
    userId->setFont(platform::Font::named("PingFangSC-Regular", 14));
    userId->setTextColor(kAccountColour);
    card->addSubview(userId);
    card->addSubview(iconView(Rect(width - 47, 30, 20, 20), kQrImage));
    // An invisible touch area of 44 by 44 around the 20 by 20 icon. Both are centred on width - 37
    // and y 40, so moving one means moving the other.
    qv_qrButton = std::make_shared<platform::Button>(Rect(width - 59, 18, 44, 44));
    qv_qrButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).qrIconTap();
    });
    card->addSubview(qv_qrButton);
    card->addSubview(iconView(Rect(width - 19, 34, 7, 12), kArrowImage));
    buttons_[kPersonalDataTag] = card;
    // The header follows myself at once; the avatar loads on appearance.
    showHeader();
    // Loaded here as well because QV_doRefresh() may have run before this image view existed, and
    // a reload replaces the view without any new appearance.
    auto& server = ZPServer::sharedServer();
    if (server.myself)
        server.avatars().QV_getHeadImageSmallWIthUserId(server.myself->userId, server.myself->userNickname,
                                                        qv_headImgView);
    return card;
}

// Makes one full-width row whose whole area is the touch target. The icon and arrow are both
// centred on y 27 (17 + 10 and 21 + 6), so a change of row height needs new offsets, whereas the
// label follows it.
std::shared_ptr<platform::Button> QV_MineViewController::rowButton(double y, double width, const std::string& icon,
                                                                   const std::string& title, int tag) {
    auto button = std::make_shared<platform::Button>(Rect(0, y, width, kRowHeight));
    button->setTag(tag);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The tag is captured by value, so the handler does not depend on the button's own tag;
    // setTag() above only labels the view.
    button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_MineViewController&>(*self).buttonClick(tag);
    });
    button->addSubview(iconView(Rect(20, 17, 20, 20), icon));
    auto label = std::make_shared<platform::Label>(Rect(60, 0, width - 60 - 30, kRowHeight));
    label->setFont(platform::Font::named("PingFangSC-Regular", 15));
    label->setTextColor(kTitleColour);
    label->setText(title);
    button->addSubview(label);
    button->addSubview(iconView(Rect(width - 19, 21, 7, 12), kArrowImage));
    // A rebuilt row overwrites the entry for its tag, so buttonWithTag() finds the newest button.
    buttons_[tag] = button;
    return button;
}
