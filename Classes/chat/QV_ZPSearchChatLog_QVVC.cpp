/*
 * Turns the text in a search field into a list of matching messages of one conversation, and a
 * tapped match into a chat screen. viewDidLoad puts the field in the table's header and lays the
 * quick-link panel over the rows; from then on edits of the field drive the screen. An edit
 * refills the result array, shows or hides the panel and reloads the table, whose rows are drawn
 * from that array. A tap passes one result to openResult, which fills in the chat before pushing
 * it. The conversation row has to be set before the first edit, as no search runs without it.
 */
#include "QV_ZPSearchChatLog_QVVC.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMsgAndUserObject.h"
#include "QV_ZPRoomPool.h"
#include "QV_ZPSearchFileLog_QVVC.h"
#include "QV_ZPSearchImageLog_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPXMPP.h"

namespace {

constexpr const char* kZPSearchLogCellId = "msg";
// The new-friends entry, whose badge is a dot.
constexpr const char* kZPSearchLogNewFriends = "10001";

// Either sign is enough: a row whose roomFlag is 0 but whose roomId is not empty still counts as a
// room.
bool zpSearchLogIsRoom(const QV_ZPUserObject& row) {
    return ZPInteger(row.roomFlag) > 0 || (row.roomId && !row.roomId->empty());
}

} // namespace

QV_ZPSearchChatLog_QVVC::QV_ZPSearchChatLog_QVVC() : QV_ZPTableViewController(kScreenDefaults) {
    isFrom = 3; // no pull controls
}

QV_ZPSearchChatLog_QVVC::~QV_ZPSearchChatLog_QVVC() = default;

std::shared_ptr<QV_ZPSearchChatLog_QVVC> QV_ZPSearchChatLog_QVVC::open(const std::shared_ptr<QV_ZPUserObject>& user,
                                                                       bool isGroup) {
    const auto navigation = ZPNavigation::appNavigator();
    if (!user || !navigation) {
        ZPLOG_INFO("history search: no conversation or no navigation stack; not opened");
        return nullptr;
    }
    auto screen = std::make_shared<QV_ZPSearchChatLog_QVVC>();
    screen->user = user;
    screen->isGroup = isGroup;
    ZPNavigation::push(screen);
    return screen;
}

void QV_ZPSearchChatLog_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(localized("ZP_FindChatContent"));
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);

    UIFactory& ui = UIFactory::sharedUIFactory();
    tableView->setBackgroundColor(ui.globalBgColor);
    const double width = tableView->frame().width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
    auto strip = std::make_shared<platform::View>(platform::Rect(0, 0.5, width, 44));
    strip->setBackgroundColor(platform::Color::whiteColor());
    header->addSubview(strip);

    seekTextField = UIFactory::QV_create_QVSearchField(platform::Rect(10, 8, width - 20, 30),
                                                       localized("ZP_SearchChatLog"));
    // The field belongs to this screen and keeps its handler, so a strong pointer in the handler
    // would be a cycle that keeps both alive. shared_from_this() also needs the screen to be held
    // by a shared_ptr already, which rules this code out of the constructor.
    std::weak_ptr<QV_ZPSearchChatLog_QVVC> weak = std::static_pointer_cast<QV_ZPSearchChatLog_QVVC>(shared_from_this());
    seekTextField->addTarget(platform::ControlEvent::EditingChanged, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->textFieldDidChange();
    });
    header->addSubview(seekTextField);
    tableView->setTableHeaderView(header);
    createSelectView();
}

void QV_ZPSearchChatLog_QVVC::createSelectView() {
    if (selectView || !tableView) return;
    const platform::Rect table = tableView->frame();
    // The panel starts below the header so that the search field stays reachable. A table at y 64
    // with height 600 gives a panel at y 114 with height 550.
    selectView = std::make_shared<platform::View>(
        platform::Rect(table.x(), table.y() + kHeaderHeight, table.width(), table.height() - kHeaderHeight));
    std::weak_ptr<QV_ZPSearchChatLog_QVVC> weak = std::static_pointer_cast<QV_ZPSearchChatLog_QVVC>(shared_from_this());
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->selectViewTap();
    });
    selectView->addGestureRecognizer(tap);

    selectTitle = std::make_shared<platform::Label>(platform::Rect(0, 50, table.width(), 30));
    selectTitle->setTextAlignment(platform::TextAlignment::Center);
    selectTitle->setTextColor(platform::Color::lightGrayColor());
    selectTitle->setFont(platform::Font::systemFont(14));
    selectTitle->setText(localized("ZP_SearchChatContentQuickly"));
    selectView->addSubview(selectTitle);

    // Indexed by button tag, so the order has to follow the QuickLink values.
    static constexpr const char* kTitles[kQuickLinkCount] = {"ZP_Image", "ZP_Video", "ZP_File", "ZPLink",
                                                             "ZP_Trading"};
    // Centres three columns on the screen: at a width of 375 the row starts at (375 - 300) / 2 =
    // 37.5, and the columns lie at 37.5, 137.5 and 237.5.
    const double firstX = (platform::Screen::width() - kQuickLinkWidth * kQuickLinksPerRow) / 2;
    double top = selectTitle->frame().maxY() + 10;
    quickLinks.clear();
    for (int tag = 0; tag < kQuickLinkCount; ++tag) {
        const int column = tag % kQuickLinksPerRow;
        // back() is still the last button of the row above, because a button is appended only at
        // the end of its pass. With the title ending at 80 the first row lies at 90; tag 3 has
        // column 0 and moves top to 90 + 60 = 150, where tag 4 follows it.
        if (tag > 0 && column == 0) top = quickLinks.back()->frame().maxY();
        const double x = column == 0 ? firstX : quickLinks.back()->frame().maxX();
        if (column > 0) {
            auto separator = std::make_shared<platform::View>(platform::Rect(x, top + 20, 0.5, 20));
            separator->setBackgroundColor(platform::Color::lightGrayColor());
            selectView->addSubview(separator);
        }
        auto button = std::make_shared<platform::Button>(platform::Rect(x, top, kQuickLinkWidth, kQuickLinkHeight));
        button->setTag(tag);
        button->setTitle(localized(kTitles[tag]));
        button->setTitleColor(platform::Color::fromRgb(0x576B95));
        button->titleLabel()->setFont(platform::Font::systemFont(16));
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak, tag](platform::Control&) {
            if (auto self = weak.lock()) self->itemAction(tag);
        });
        selectView->addSubview(button);
        quickLinks.push_back(button);
    }
    view()->addSubview(selectView);
}

void QV_ZPSearchChatLog_QVVC::selectViewTap() { endEditingInKeyWindow(); }

void QV_ZPSearchChatLog_QVVC::itemAction(int tag) {
    if (!user) return;
    switch (tag) {
    case kLinkImages:
    case kLinkVideos: {
        auto grid = std::make_shared<QV_ZPSearchImageLog_QVVC>();
        grid->isImage = tag == kLinkImages;
        grid->user = user;
        ZPNavigation::push(grid);
        return;
    }
    default: {
        auto list = std::make_shared<QV_ZPSearchFileLog_QVVC>();
        // The tags number the buttons and the list has type values of its own, so one is
        // translated into the other here.
        list->type = tag == kLinkLinks    ? QV_ZPSearchFileLog_QVVC::kTypeLinks
                     : tag == kLinkTrades ? QV_ZPSearchFileLog_QVVC::kTypeTrades
                                          : QV_ZPSearchFileLog_QVVC::kTypeFiles;
        list->user = user;
        list->isGroup = isGroup;
        ZPNavigation::push(list);
        return;
    }
    }
}

void QV_ZPSearchChatLog_QVVC::textFieldDidChange() {
    // Emptied before anything else, so that an empty field, a missing row or a search that returns
    // nothing cannot leave the previous matches in the list.
    array.clear();
    const std::string text = seekTextField ? seekTextField->text() : std::string();
    if (text.empty() || !user) {
        if (selectView) selectView->setHidden(false);
        if (tableView) tableView->reloadData();
        return;
    }
    if (selectView) selectView->setHidden(true);
    if (auto found = QV_ZPMessageObject::sharedInstance()->fetchSearchMessageWithUserId(user->userId, text)) {
        for (const auto& message : *found) {
            // cellForRow reads the message of a result without checking it, so a null message must
            // not get into the array. Messages without text are dropped too, as they would have
            // nothing to show as a match.
            if (!message || !message->content || message->content->empty()) continue;
            array.push_back(QV_ZPMsgAndUserObject::unionWithMessage(message, user));
        }
    }
    if (tableView) tableView->reloadData();
}

int QV_ZPSearchChatLog_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPSearchChatLog_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

std::shared_ptr<platform::TableViewCell> QV_ZPSearchChatLog_QVVC::cellForRow(platform::TableView& table,
                                                                            const platform::IndexPath& indexPath) {
    // A dequeued cell still carries what its last row set. That is why the code below sets both
    // outcomes of each choice, such as the badge size, the search text and the background, and not
    // just the special one.
    auto cell = std::dynamic_pointer_cast<QV_ZP_QVCell>(table.dequeueReusableCell(kZPSearchLogCellId));
    if (!cell) cell = QV_ZP_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kZPSearchLogCellId);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return cell;
    const auto& item = array[static_cast<size_t>(indexPath.row)];
    const QV_ZPUserObject& row = *item->user;
    cell->setTitle(row.userNickname);
    cell->userId = row.userId;
    cell->roomId = row.roomId;
    cell->user = item->user;
    cell->setIndex(indexPath.row);
    cell->setIsSmall(false);
    cell->QV_headImageViewImageWithUserId(row.userId, row.roomId);
    const double sent = item->message->timeSend.value_or(0);
    cell->setForTimeLabel(TimeUtil::getTimeStrStyle1(static_cast<int64_t>(sent)));
    cell->setBage(std::to_string(ZPInteger(row.msgsNew)));
    if (cell->bageNumber) {
        // The new-friends row gets a 10-point dot with its number hidden; other rows get an
        // 18-point badge with the number visible.
        const bool dot = row.userId == kZPSearchLogNewFriends;
        const platform::Rect badge = cell->bageNumber->frame();
        const double side = dot ? 10 : 18;
        cell->bageNumber->setFrame(platform::Rect(badge.x(), badge.y(), side, side));
        if (cell->bageNumber->qv_lb) cell->bageNumber->qv_lb->setHidden(dot);
    }
    // An unsent draft takes the place of the message text in the second line. The search text is
    // then set to empty, so that the cell does not keep the one from an earlier use.
    if (row.lastInput && !row.lastInput->empty()) {
        cell->setSearchContent(std::string());
        cell->setSubtitle(localized("ZP_Draft") + *row.lastInput);
    } else {
        cell->setSearchContent(seekTextField ? seekTextField->text() : std::string());
        cell->setSubtitle(item->message->getLastContent());
    }
    // The presence test comes first because topTime may hold no value; a missing or zero time
    // means the row is not pinned.
    const bool pinned = row.topTime && *row.topTime > 0;
    cell->contentView()->setBackgroundColor(pinned ? platform::Color::fromRgb(0xF0F1F2)
                                                   : platform::Color::whiteColor());
    return cell;
}

void QV_ZPSearchChatLog_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return;
    openResult(*array[static_cast<size_t>(indexPath.row)]);
}

std::shared_ptr<QV_ZPChat_QVViewController> QV_ZPSearchChatLog_QVVC::openResult(const QV_ZPMsgAndUserObject& item) {
    if (!item.user || !item.message) return nullptr;
    const auto& row = item.user;
    const bool searching = seekTextField && !seekTextField->text().empty();
    // The position is looked up only while the field holds text. A caller that passes an item with
    // no search under way gets a chat with scrollLine 0.
    const int64_t line = searching ? item.message->getLineNumWithUserId(row->userId) : 0;
    auto chat = std::make_shared<QV_ZPChat_QVViewController>();
    chat->scrollLine = static_cast<int32_t>(line);
    chat->title = row->userNickname;
    if (zpSearchLogIsRoom(*row)) {
        auto& session = ZPXMPP::sharedInstance();
        // Checked before the room is joined and before the push, so an offline session gets the
        // alert and no half-prepared chat appears. One-to-one chats skip this block and open
        // offline as well.
        if (session.isLogined != 1) {
            session.showXmppOfflineAlert();
            return nullptr;
        }
        chat->roomJid = row->userId;
        chat->roomId = row->roomId;
        chat->groupStatus = ZPJsonOf(row->groupStatus);
        // The room is joined only at groupStatus 0; with another value the chat opens with
        // chatRoom left unset.
        if (ZPInteger(row->groupStatus) == 0)
            chat->chatRoom = session.roomPool().joinRoom(row->userId, row->userNickname, false);
        if (!!row->roomFlag) {
            chat->room = std::make_shared<QV_RoomData>();
            chat->room->QV_getDataFromDict(row->toDictionary());
        }
    }
    // The message, the person and the room fields above are in place before init() runs, and the
    // push comes last. Keep this order, since init() can use only what has been set by then.
    chat->lastMsg = item.message;
    chat->setChatPerson(row);
    chat->init();
    ZPNavigation::push(chat);
    return chat;
}
