/*
 * Lists the phone contacts that have not registered and invites them by text message, either one
 * through its row button or several at once in batch mode. init() builds the screen and then loads
 * the rows. Both ways of inviting end in openComposer(), which fills a message composer with the
 * invitation text and one recipient per contact. isShowSelect tells whether batch mode is on, and
 * selectABs holds the contacts the batch goes to.
 */
#include "QV_ZPInviteAddressBook_QVVC.h"

#include "AppInfo.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPServer.h"
#include "ZPTableView.h"

using platform::Rect;

namespace {

// The pattern with each "%@" taking the next value.
std::string inviteFill(const std::string& pattern, std::initializer_list<std::string> values) {
    // The search runs over the pattern only, so a "%@" inside a value is not filled again. "%@ at
    // %@" with "A" and "B" matches at 0 and 6 and gives "A at B". Surplus values are dropped;
    // surplus placeholders stay in the text.
    std::string out;
    size_t from = 0;
    for (const auto& value : values) {
        const size_t at = pattern.find("%@", from);
        if (at == std::string::npos) break;
        out += pattern.substr(from, at - from) + value;
        from = at + 2;
    }
    return out + pattern.substr(from);
}

} // namespace

QV_ZPInviteAddressBook_QVVC::QV_ZPInviteAddressBook_QVVC() = default;
QV_ZPInviteAddressBook_QVVC::~QV_ZPInviteAddressBook_QVVC() = default;

void QV_ZPInviteAddressBook_QVVC::init() {
    if (initialised_) return;
    initialised_ = true;
    listsInvites = true;
    buildList(localized("ZP_InviteFriends"));
    setEmptyText("ZPEmpty_PhoneInvitations", "ZPEmpty_PhoneInvitationsHint");
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    selectBtn = headerButton(Rect(platform::Screen::width() - 80, tall ? 54 : 30, 80, 24), localized("ZP_BatchInvite"),
                             [](ZPPhoneContactListScreen& screen) {
                                 static_cast<QV_ZPInviteAddressBook_QVVC&>(screen).QV_select_QVBtnAction();
                             });
    selectBtn->setTitleColor(platform::Color::white(0.2));
    selectBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    buildDoneBar([](ZPPhoneContactListScreen& screen) {
        static_cast<QV_ZPInviteAddressBook_QVVC&>(screen).QV_doneBtnAction();
    });
    QV_getServerData();
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
}

std::string QV_ZPInviteAddressBook_QVVC::invitationText() {
    // Without a config the website is empty and the text is still built. The app name fills the
    // first "%@" and the website the second, so every translation must keep that order.
    const auto& config = ZPServer::sharedServer().config;
    const std::string website = config ? config->website : std::string();
    return inviteFill(localized("ZP_SmsInvitation"), {platform::AppInfo::displayName(), website});
}

std::string QV_ZPInviteAddressBook_QVVC::recipientOf(const Record& record) {
    return record ? "+" + record->toTelephone : std::string();
}

void QV_ZPInviteAddressBook_QVVC::QV_getServerData() {
    // The rows come from phoneNumDict and replace the old ones whole, so a repeated call adds no
    // duplicates.
    array = ZPPhoneContactSections::unregistered(phoneNumDict);
    groupRows();
}

void QV_ZPInviteAddressBook_QVVC::configureCell(QV_ZPAddressBook_QVCell& cell, const platform::IndexPath& indexPath) {
    // No avatar: the two lines start 12 points from the left edge.
    const double line = UIFactory::sharedUIFactory().cardBorderWithd;
    platform::Rect avatar = cell.headImage->frame();
    avatar.size.width = 0;
    cell.headImage->setFrame(avatar);
    // The line ends at x = 0, just outside the cell's left edge: a width of 0.5 spans -0.5 to 0.
    cell.verticalLine->setFrame(Rect(-line, 0, line, cell.bounds().height()));
    for (const auto& label : {cell.nickName, cell.name}) {
        platform::Rect frame = label->frame();
        frame.origin.x = 12;
        label->setFrame(frame);
    }
    cell.setLineDisplayOrHidden(indexPath);
}

double QV_ZPInviteAddressBook_QVVC::heightForHeader(platform::TableView&, int) { return kSectionHeaderHeight; }

std::shared_ptr<platform::View> QV_ZPInviteAddressBook_QVVC::viewForHeader(platform::TableView&, int section) {
    return ZPPhoneContactSections::headerView(indexArray, section);
}

void QV_ZPInviteAddressBook_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    // Outside batch mode only the row's button invites.
    if (isShowSelect) flipRow(table, indexPath);
}

void QV_ZPInviteAddressBook_QVVC::QV_select_QVBtnAction() {
    isShowSelect = !isShowSelect;
    selectBtn->setTitle(localized(isShowSelect ? "ZP_Cencal" : "ZP_BatchInvite"));
    // Leaving batch mode drops the picks, so the next batch starts empty.
    if (!isShowSelect) selectABs.clear();
    showDoneBar(isShowSelect);
    tableView->reloadData();
}

void QV_ZPInviteAddressBook_QVVC::QV_doneBtnAction() {
    if (selectABs.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_PleaseSelectContacts"));
        return;
    }
    // Opening the composer leaves batch mode and the picks as they are.
    openComposer(selectABs);
}

void QV_ZPInviteAddressBook_QVVC::addressBookCellAddBtnAction(QV_ZPAddressBook_QVCell*, const Record& addressBook) {
    if (addressBook) openComposer({addressBook});
}

void QV_ZPInviteAddressBook_QVVC::openComposer(const std::vector<Record>& contacts) {
    if (!platform::MessageComposer::canSendText()) {
        cannotSendAlert = AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(localized("ZP_CannotSendSms"), {}, 0, true);
        return;
    }
    composer = std::make_shared<platform::MessageComposer>();
    composer->body = invitationText();
    for (const auto& contact : contacts) composer->recipients.push_back(recipientOf(contact));
    // The screen owns the composer, which owns this callback; a strong capture would close a cycle
    // and keep both alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    composer->onFinish = [weak](platform::MessageComposer& shown, platform::MessageComposer::Result result) {
        if (auto self = std::static_pointer_cast<QV_ZPInviteAddressBook_QVVC>(weak.lock()))
            self->messageComposeViewControllerDidFinishWithResult(shown, result);
    };
    if (!composer->present()) AppDelegateHooks::shared().showAlert(localized("ZP_CannotSendSms"));
}

void QV_ZPInviteAddressBook_QVVC::messageComposeViewControllerDidFinishWithResult(platform::MessageComposer& controller,
                                                                                 platform::MessageComposer::Result) {
    // Whoever shows the composer closes it once it is answered.
    if (composer.get() == &controller) composer.reset();
}
