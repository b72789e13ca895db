// The messages tab's header: the plus button and its menu, the search
// field with the message search, the title's reconnect question, and the
// no-network bar with its help page.
#include "QV_ZPMsg_QVViewController.h"

#include "AppDelegateHooks.h"
#include "AppDelegateState.h"
#include "Button.h"
#include "CaptureDevices.h"
#include "ImageView.h"
#include "QV_SkinManage.h"
#include "QV_RoomData.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_AddFriend_QVController.h"
#include "QV_ZPCollectMoney_QVVC.h"
#include "QV_ZPMsgActionScreens.h"
#include "QV_ZPNear_QVVC.h"
#include "QV_ZPSearchUser_QVVC.h"
#include "QV_ZPSelectFriends_QVVC.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPScanQR_QVViewController.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_SelectMenuView.h"
#include "QV_ZPRedPacket_QVCell.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "Window.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer.h"
#include "ZPXMPP.h"
#include "memberData.h"

// Hands the plus menu's choice to the list.
class QV_ZPMsg_QVViewController::ActionsMenuDelegate : public ZPSelectMenuViewDelegate {
public:
    explicit ActionsMenuDelegate(QV_ZPMsg_QVViewController& list) : list_(list) {}
    void didMenuView(QV_ZP_SelectMenuView& menu, int index) override { list_.didMenuView(menu, index); }

private:
    // The list holds this object in actionsMenuDelegate_, so the way back is a plain reference: it
    // keeps nothing alive and must not be used once the list is gone.
    QV_ZPMsg_QVViewController& list_;
};

namespace {

// True only for a non-empty JSON array: no user record, a role that is not an array, and [] all
// count as no role. What the array holds is not looked at.
bool msgSearchHasRole() {
    const auto& me = ZPServer::sharedServer().myself;
    return me && me->role.json().is_array() && !me->role.json().empty();
}

} // namespace

// Reads the field and not searchText, so emptying the field ends search mode at once, before any
// reload. False until the header has been built.
bool QV_ZPMsg_QVViewController::isSearchMode() const { return seekTextField && !seekTextField->text().empty(); }

// The plus button is made on the first call and kept; the table's header view, its search field
// and the bar are made anew on each call. Text typed in the old field is lost with it, so a caller
// that had results must drop them, as setQv_isShowTopPromptV does.
void QV_ZPMsg_QVViewController::QV_createTableHeadView() {
    ++headerBuildCount;
    UIFactory& ui = UIFactory::sharedUIFactory();
    const double width = view()->bounds().width();
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    if (!moreContainer) {
        // On a view 320 wide the container starts at 266 and ends at 310, which leaves 10 points
        // at the right edge. Container and icon both call onMore, so a tap beside the icon opens
        // the menu too.
        moreContainer = std::make_shared<platform::Button>(platform::Rect(width - 54, tall ? 44 : 20, 44, 44));
        auto container = std::static_pointer_cast<platform::Button>(moreContainer);
        container->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { onMore(); });
        moreBtn = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
            std::string("icon_home_add"), std::nullopt, [this](platform::Control&) { onMore(); });
        moreBtn->setFrame(platform::Rect(20, 10, 28, 28));
        UIControl_QV_Custom::setCustom_acceptEventInterval(*moreBtn, 1);
        UIControl_QV_Custom::setCustom_acceptEventInterval(*container, 1);
        moreContainer->addSubview(moreBtn);
        if (qv_tableHeader) qv_tableHeader->addSubview(moreContainer);
    }

    // The old view has to come off first: once tableHeadView is overwritten, nothing here can
    // reach it.
    if (tableHeadView) tableHeadView->removeFromSuperview();
    topPrompV.reset();
    const bool bar = qv_isShowTopPromptV();
    tableHeadView = std::make_shared<platform::View>(
        platform::Rect(0, qv_heightHeader, width, bar ? 100 : 50));
    view()->addSubview(tableHeadView);
    if (tableView) {
        tableView->setTableHeaderView(tableHeadView);
        tableView->setBackgroundColor(ui.globalBgColor);
    }
    // Added before the search field, so that it lies behind it.
    auto strip = std::make_shared<platform::View>(platform::Rect(0, 0.5, width, 44));
    strip->setBackgroundColor(platform::Color::whiteColor());
    tableHeadView->addSubview(strip);

    seekTextField = UIFactory::QV_create_QVSearchField(platform::Rect(10, 8, width - 20, 30),
                                                       localized("ZP_SearchChatLog"));
    seekTextField->addTarget(platform::ControlEvent::EditingChanged,
                             [this](platform::Control&) { textFieldDidChange(); });
    tableHeadView->addSubview(seekTextField);
    searchText.clear();

    if (bar) {
        // The field ends at 8 + 30 = 38, so the bar starts at 46.
        topPrompV = QV_TopPrompt_QVView::initWithFrame(
            platform::Rect(0, seekTextField->frame().maxY() + 8, width, QV_TopPrompt_QVView::kHeight));
        auto tap = std::make_shared<platform::TapGestureRecognizer>();
        tap->addTarget([this](platform::GestureRecognizer&) { clickTopPromptV(); });
        topPrompV->addGestureRecognizer(tap);
        tableHeadView->addSubview(topPrompV);
    }
    // The reachability monitoring (re)starts with each header; it may set
    // the bar's flag at once, which builds the header again.
    AppDelegateHooks::shared().networkStatusChange();
}

void QV_ZPMsg_QVViewController::setQv_isShowTopPromptV(bool show) {
    // The early return also ends the recursion: the rebuild calls networkStatusChange, which may
    // come back here, and the same value a second time stops it.
    if (show == showTopPrompt_) return;
    // Stored before the rebuild, because QV_createTableHeadView takes the bar and the view's
    // height from this flag.
    showTopPrompt_ = show;
    QV_createTableHeadView();
    if (!searchArray.empty()) {
        // These results belonged to the text of the field just replaced, so the conversations are
        // read back.
        searchArray.clear();
        QV_getServerData();
    }
}

void QV_ZPMsg_QVViewController::clickTopPromptV() {
    auto help = std::make_shared<QV_NoInternet_QVController>();
    help->init();
    ZPNavigation::push(help);
}

// Each edit starts the search over: the old results go, the listed conversations are asked one by
// one for messages that match, and the hits are added in the order of qv_array. The search leaves
// qv_array itself as it is.
void QV_ZPMsg_QVViewController::textFieldDidChange() {
    searchText = seekTextField ? seekTextField->text() : std::string();
    searchArray.clear();
    if (searchText.empty()) {
        QV_getServerData();
        return;
    }
    QV_ZPMessageObject query;
    for (const auto& row : qv_array) {
        if (!row || !row->user) continue;
        const auto found = query.fetchSearchMessageWithUserId(row->user->userId, searchText);
        if (!found) continue;
        for (const auto& message : *found) {
            if (!message || !message->content || message->content->empty()) continue;
            // A contact with three matching messages gives three rows, each with the same user and
            // its own message.
            auto result = std::make_shared<QV_ZPMsgAndUserObject>();
            result->user = row->user;
            result->message = message;
            searchArray.push_back(result);
        }
    }
    if (tableView) tableView->reloadData();
    getTotalNewMsgCount();
}

void QV_ZPMsg_QVViewController::QV_cancelBtnAction() {
    if (seekTextField && !seekTextField->text().empty()) {
        seekTextField->setText("");
        // The field is emptied first, so isSearchMode is already false when QV_getServerData runs.
        // The text and the results are cleared here by hand rather than left to the field's edit
        // event.
        searchText.clear();
        searchArray.clear();
        QV_getServerData();
    }
    if (seekTextField) seekTextField->resignFirstResponder();
}

void QV_ZPMsg_QVViewController::QV_actionTitle(ZPLabel&) {
    ZPXMPP& xmpp = ZPXMPP::sharedInstance();
    // Any state but 1 brings the question, so a tap while the session is still connecting (0) does
    // too.
    if (xmpp.isLogined != 1) xmpp.showXmppOfflineAlert();
}

// The three lists run in parallel: one index names the title, icon and action of one entry.
// Without a config every switch reads 0, and the menu then has group chat, scan, nearby and public
// number, plus receiving when red packets are shown.
QV_ZPMsg_QVViewController::PlusMenuEntries QV_ZPMsg_QVViewController::plusMenuEntries() {
    const auto& config = ZPServer::sharedServer().config;
    const auto flag = [&](const nlohmann::json QV_VersionManageTool::*field) {
        return config ? ZPInteger((*config).*field) : 0;
    };
    const bool hasRole = msgSearchHasRole();
    PlusMenuEntries m;
    const auto add = [&](const char* title, const char* image, const char* sel) {
        m.titles.push_back(localized(title));
        m.images.emplace_back(image);
        m.sels.emplace_back(sel);
    };
    if (!(flag(&QV_VersionManageTool::isCommonCreateGroup) == 1 && !hasRole))
        add("ZP_LaunchGroupChat", "icon_group_chat_entry", "onNewRoom");
    // The entry needs hideSearchByFriends to be 1, whatever the name suggests; a role lifts the
    // second condition but not this one.
    if (flag(&QV_VersionManageTool::hideSearchByFriends) == 1 &&
        (flag(&QV_VersionManageTool::isCommonFindFriends) == 0 || hasRole))
        add("ZP_AddFriends", "icon_add_friend", "onSearch");
    add("ZP_Scan", "icon_scan", "showScanViewController");
    if (flag(&QV_VersionManageTool::isOpenPositionService) == 0)
        add("Quvo_ZPNear_QuvoVC_NearPer", "message_near_person_black", "onNear");
    if (QV_ZPRedPacket_QVCell::isShowRedPacket()) add("ZP_Receiving", "icon_payment_received", "onReceiving");
    add("ZP_SearchPublicNumber", "message_search_publicNumber", "searchPublicNumber");
    return m;
}

void QV_ZPMsg_QVViewController::onMore() {
    // Built on each tap, so the menu follows the switches and my role of that moment.
    const PlusMenuEntries entries = plusMenuEntries();
    menuView = QV_ZP_SelectMenuView::initWithTitle(entries.titles, entries.images, 45);
    menuView->sels = entries.sels;
    if (!actionsMenuDelegate_) actionsMenuDelegate_ = std::make_shared<ActionsMenuDelegate>(*this);
    menuView->delegate = actionsMenuDelegate_;
    if (const auto window = AppDelegateState::window()) window->addSubview(menuView);
}

// Goes by the action's name, since positions shift with the switches: with the group entry at 0,
// index 1 is onSearch when that entry is there and showScanViewController when it is not. An index
// outside the menu's own list or an unknown name does nothing.
void QV_ZPMsg_QVViewController::didMenuView(QV_ZP_SelectMenuView& menu, int index) {
    if (index < 0 || static_cast<size_t>(index) >= menu.sels.size()) return;
    const std::string sel = menu.sels[static_cast<size_t>(index)];
    if (sel == "onNewRoom") onNewRoom();
    else if (sel == "onSearch") onSearch();
    else if (sel == "showScanViewController") showScanViewController();
    else if (sel == "onNear") onNear();
    else if (sel == "onReceiving") onReceiving();
    else if (sel == "searchPublicNumber") searchPublicNumber();
}

void QV_ZPMsg_QVViewController::onNewRoom() { QV_ZPSelectFriends_QVVC::openForNewGroup(); }

void QV_ZPMsg_QVViewController::onSearch() {
    auto add = std::make_shared<QV_AddFriend_QVController>();
    add->init();
    ZPNavigation::push(add);
    QV_cancelBtnAction();
}

void QV_ZPMsg_QVViewController::showScanViewController() {
    const auto status = platform::CaptureDevices::shared().authorizationStatus(platform::CaptureMediaType::Video);
    // Only these two stop here with a message; every other status goes on to the scanner.
    if (status == platform::CaptureAuthorization::Restricted || status == platform::CaptureAuthorization::Denied) {
        ZPServer::sharedServer().showMsg(localized("ZP_CanNotopenCenmar"));
        return;
    }
    auto scanner = std::make_shared<QV_ZPScanQR_QVViewController>();
    scanner->init();
    ZPNavigation::push(scanner);
}

void QV_ZPMsg_QVViewController::onNear() {
    auto near = std::make_shared<QV_ZPNear_QVVC>();
    near->init();
    ZPNavigation::push(near);
}

void QV_ZPMsg_QVViewController::onReceiving() {
    auto collect = std::make_shared<QV_ZPCollectMoney_QVVC>();
    collect->init();
    ZPNavigation::push(collect);
}

void QV_ZPMsg_QVViewController::searchPublicNumber() {
    auto search = std::make_shared<QV_ZPSearchUser_QVVC>();
    search->type = 1;
    search->init();
    ZPNavigation::push(search);
}
