/*
 * Shows the security settings as a table of cards and leads from each row to its screen. The rows
 * are JSON objects built from the server's configuration when the view loads, and a row is
 * recognised by its localized title. Cells read the state of the security questions and the pay
 * password afresh, so reloading the table is enough to bring those texts up to date. Reloads come
 * when the screen appears, on the success notification and from the questions screen's callback.
 * The pay-password rows go on to the phone-binding check or, when a pay password exists, to the
 * screen for a forgotten one.
 */
#include "QV_ZPSecuritySetting_QVVC.h"

#include "AlertController.h"
#include "BindTelephoneChecker.h"
#include "Label.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_ForgetPayPsw_QVVC.h"
#include "QV_PwsSecSettingViewController.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPAccountBinding_QVVC.h"
#include "QV_ZPConstant.h"
#include "QV_ZPDeviceLock_QVVC.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "QV_ZPUserObject.h"
#include "UIFactory.h"
#include "ZPAccountNotifications.h"
#include "ZPCardRows.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPPayPasswordFlag.h"
#include "ZPServer+Wallet.h"

#include <algorithm>

using platform::Rect;

namespace {

// The braces become a JSON object because each inner pair starts with a string. The title stored
// here also serves as the row's identity, see securitySettingRowIs, and the type is read back as a
// number in cellForRow.
nlohmann::json securitySettingRow(const char* titleKey, const std::string& content, uint64_t type) {
    return {{QV_ZPSecuritySetting_QVVC::kTitleField, localized(titleKey)},
            {QV_ZPSecuritySetting_QVVC::kContentField, content},
            {QV_ZPSecuritySetting_QVVC::kTypeField, type}};
}

// A configuration switch is on only when it reads as the integer 1.
bool securitySettingSwitchOn(const nlohmann::json& value) { return ZPInteger(value) == 1; }

// Whether the user record holds security questions. A list holding no
// question (the profile document keeps [""] for a user without any) is
// none.
bool securitySettingHasQuestions(const QV_ZPUserObject* user) {
    // No user, or questions that are not an array, count as none. One object in the list is
    // enough, whatever else it holds.
    if (!user || !user->profile().questions.is_array()) return false;
    const auto& list = user->profile().questions;
    return std::any_of(list.begin(), list.end(), [](const nlohmann::json& q) { return q.is_object(); });
}

// Compares the shown text, not the key, so it depends on the language being the same as when the
// rows were built. Two keys translated alike could not be told apart, and the first test in
// didSelectRow would win.
bool securitySettingRowIs(const nlohmann::json& row, const char* titleKey) {
    return ZPStringOrEmpty(ZPValueIn(row, QV_ZPSecuritySetting_QVVC::kTitleField)) == localized(titleKey);
}

} // namespace

QV_ZPSecuritySetting_QVVC::QV_ZPSecuritySetting_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSecuritySetting_QVVC::~QV_ZPSecuritySetting_QVVC() = default;

void QV_ZPSecuritySetting_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    setTitle(localized(kTitleKey));
    // The rows are filled before the table is created, so its first questions about sections and
    // rows already find them.
    commonInit();
    setupUI();
    // The observer holds the screen weakly, so the registration does not keep it alive and a late
    // notification finds nothing to refresh.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_addObserver(zpaccount::kPwsSecuSettingSuccessNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSecuritySetting_QVVC&>(*self).refreshPwsSecureQues();
    });
}

// Without a configuration only the device lock and the two pay-password rows appear, in two
// sections. With WeChat login and the questions both switched on there are three sections of 2, 1
// and 2 rows. Either login switch is enough for the binding row.
nlohmann::json QV_ZPSecuritySetting_QVVC::itemsForConfiguration() {
    const auto& config = ZPServer::sharedServer().config;
    nlohmann::json first = nlohmann::json::array();
    first.push_back(securitySettingRow(kDeviceLockKey, "", QV_AddFriend_QVCell::kTitleAndDetail));
    if (config && (securitySettingSwitchOn(config->wechatLoginStatus) || securitySettingSwitchOn(config->qqLoginStatus)))
        first.push_back(securitySettingRow(kAccountBindingKey, "", QV_AddFriend_QVCell::kTitleAndDetail));
    // json::array makes the nesting explicit: a list whose one element is the first section. Plain
    // braces around a single JSON value may be taken as a copy of it, which would lose the section
    // level.
    nlohmann::json sections = nlohmann::json::array({first});
    if (config && securitySettingSwitchOn(config->isQestionOpen))
        sections.push_back(nlohmann::json::array(
            {securitySettingRow(kQuestionsKey, localized(kNotSetKey), QV_AddFriend_QVCell::kTitleDetailAndArrow)}));
    sections.push_back(
        nlohmann::json::array({securitySettingRow(kSetPayPasswordKey, "", QV_AddFriend_QVCell::kTitleAndDetail),
                               securitySettingRow(kForgetPayPasswordKey, "", QV_AddFriend_QVCell::kTitleAndDetail)}));
    return sections;
}

void QV_ZPSecuritySetting_QVVC::commonInit() { items = itemsForConfiguration(); }

void QV_ZPSecuritySetting_QVVC::setupUI() { setupTable(); }

void QV_ZPSecuritySetting_QVVC::setupTable() {
    auto self = std::static_pointer_cast<QV_ZPSecuritySetting_QVVC>(shared_from_this());
    tableView = ZPMakeCardTable(*view(), qv_heightHeader, self, self);
    // The identifier must match the one cellForRow dequeues with.
    tableView->registerCellClass(kCellIdentifier, [] {
        return QV_AddFriend_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kCellIdentifier);
    });
}

// Redraws the cells but does not rebuild items, so a configuration that changed meanwhile neither
// adds nor removes rows. Does nothing until setupTable has run.
void QV_ZPSecuritySetting_QVVC::refreshPwsSecureQues() {
    if (tableView) tableView->reloadData();
}

// ---- table -----------------------------------------------------------------------------------

const nlohmann::json* QV_ZPSecuritySetting_QVVC::rowAt(const platform::IndexPath& indexPath) const {
    return ZPCardRowAt(items, indexPath);
}

int QV_ZPSecuritySetting_QVVC::numberOfSections(platform::TableView&) { return ZPCardSectionCount(items); }

int QV_ZPSecuritySetting_QVVC::numberOfRows(platform::TableView&, int section) { return ZPCardRowCount(items, section); }

std::shared_ptr<platform::TableViewCell> QV_ZPSecuritySetting_QVVC::cellForRow(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_AddFriend_QVCell>(table.dequeueReusableCell(kCellIdentifier));
    const nlohmann::json* row = rowAt(indexPath);
    // An index outside items gets the cell back without content, and a cell of another class comes
    // back as null.
    if (!cell || !row) return cell;
    cell->setType(static_cast<uint64_t>(ZPInteger(ZPValueIn(*row, kTypeField))));
    // The card's corners depend on the row's place in its section, so the row count is asked for
    // along with the index.
    cell->setBgRoundType(QV_CardStyle_QVCell::bgRoundTypeForRow(indexPath.row, numberOfRows(table, indexPath.section)));
    cell->iconImageView->setImage(nullptr);
    std::string content = ZPStringOrEmpty(ZPValueIn(*row, kContentField));
    // The content stored in items stays at "not set"; the cell replaces it with what the signed-in
    // user's record says now.
    if (securitySettingRowIs(*row, kQuestionsKey))
        content = localized(securitySettingHasQuestions(ZPServer::sharedServer().myself.get()) ? kQuestionsSetKey
                                                                                               : kNotSetKey);
    std::string title = ZPStringOrEmpty(ZPValueIn(*row, kTitleField));
    // Only the label changes. The row in items keeps the title of kSetPayPasswordKey, so
    // didSelectRow still recognises it while the cell shows the title for changing the password.
    if (securitySettingRowIs(*row, kSetPayPasswordKey))
        title = localized(ZPPayPasswordFlag::isSet() ? kChangePayPasswordKey : kSetPayPasswordKey);
    cell->contentLabel->setText(content);
    cell->titleLabel->setText(title);
    cell->accessoryImageView->setHidden(false);
    cell->setNeedsLayout();
    return cell;
}

std::shared_ptr<platform::View> QV_ZPSecuritySetting_QVVC::viewForHeader(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

std::shared_ptr<platform::View> QV_ZPSecuritySetting_QVVC::viewForFooter(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

void QV_ZPSecuritySetting_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    // Deselects before anything else, so the highlight goes even when the index leads to no row.
    table.deselectRow(indexPath, true);
    const nlohmann::json* row = rowAt(indexPath);
    if (!row) return;
    if (securitySettingRowIs(*row, kDeviceLockKey)) {
        auto lock = std::make_shared<QV_ZPDeviceLock_QVVC>();
        // This screen builds its views in init(), so it has to run before the push.
        lock->init();
        ZPNavigation::push(lock);
    } else if (securitySettingRowIs(*row, kAccountBindingKey)) {
        auto binding = std::make_shared<QV_ZPAccountBinding_QVVC>();
        // Shares the signed-in user's record with the binding screen, which needs it to show the
        // phone; it is set before the push so that it is there when the view loads.
        binding->userObject = ZPServer::sharedServer().myself;
        ZPNavigation::push(binding);
    } else if (securitySettingRowIs(*row, kQuestionsKey)) {
        auto questions = std::make_shared<QV_PwsSecSettingViewController>();
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        // Set before init(). An empty text is ignored, and the weak pointer lets the questions
        // screen outlive this one without harm.
        questions->questionBlock = [weak](const std::string& text) {
            if (text.empty()) return;
            if (auto self = weak.lock()) static_cast<QV_ZPSecuritySetting_QVVC&>(*self).refreshPwsSecureQues();
        };
        questions->init();
        ZPNavigation::push(questions);
    } else if (securitySettingRowIs(*row, kSetPayPasswordKey)) {
        onPayPassword();
    } else if (securitySettingRowIs(*row, kForgetPayPasswordKey)) {
        onForgetPayPassword();
    }
}

void QV_ZPSecuritySetting_QVVC::viewWillAppear(bool animated) {
    TGBaseViewController::viewWillAppear(animated);
    // The pay-password row's title follows a pay password set meanwhile.
    if (tableView) tableView->reloadData();
}

// ---- the pay password ------------------------------------------------------------------------

void QV_ZPSecuritySetting_QVVC::onPayPassword() {
    // Used both for setting and for changing the pay password; the entry kind tells the checker
    // that the user came from the security settings.
    BindTelephoneChecker::checkBindPhoneWithViewController(shared_from_this(),
                                                           QV_ZPPayPassword_QVVC::kEnterSecuritySettings);
}

void QV_ZPSecuritySetting_QVVC::onForgetPayPassword() {
    // With no pay password there is none to recover, so the user goes through the phone check with
    // an entry kind of its own. Otherwise the forgotten-password screen opens directly, without
    // that check here.
    if (!ZPPayPasswordFlag::isSet()) {
        BindTelephoneChecker::checkBindPhoneWithViewController(shared_from_this(),
                                                               QV_ZPPayPassword_QVVC::kEnterSecuritySettingsForgot);
        return;
    }
    auto forget = std::make_shared<QV_ForgetPayPsw_QVVC>();
    ZPNavigation::push(forget);
}

void QV_ZPSecuritySetting_QVVC::setPaypassForFirstTime() {
    auto alert = platform::AlertController::make("", localized(kSetPayPasswordFirstKey),
                                                 platform::AlertController::Style::Alert);
    // The action captures nothing of this screen and pushes through ZPNavigation. Both type and
    // enterType are set before the push, so the new screen has its mode when it loads.
    alert->addAction({localized(kConfirmKey), platform::AlertActionStyle::Default, [] {
                          auto screen = std::make_shared<QV_ZPPayPassword_QVVC>();
                          screen->type = QV_ZPPayPassword_QVVC::kSetNew;
                          screen->enterType = QV_ZPPayPassword_QVVC::kEnterSecuritySettings;
                          ZPNavigation::push(screen);
                      }});
    presentViewController(alert, true);
}

void QV_ZPSecuritySetting_QVVC::QV_didVerifyPay(const std::string& payPassword) {
    // A temporary record carries the password to the request, which keeps it out of the signed-in
    // user's own record. The reply is tied to this screen by a weak pointer only.
    QV_ZPUserObject user;
    user.profile().payPassword = payPassword;
    // Nothing of the reply is used; a refusal is the API client's to show.
    ZPServer::sharedServer().wallet().QV_checkPayPasswordWithUser(user, zpreply(weak_from_this()));
}

void QV_ZPSecuritySetting_QVVC::QV_dismiss_QVVerifyPayVC() {
    // Asks whether the view is loaded first, so that a view is not created just to be removed.
    // verVC itself stays set.
    if (verVC && verVC->isViewLoaded()) verVC->view()->removeFromSuperview();
}
