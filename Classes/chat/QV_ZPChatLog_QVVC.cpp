/*
 * Shows a given list of messages as chat bubbles and opens their pictures. The message type picks
 * both the row height and the cell class, so heightForRow and getCell have to agree on the kinds
 * they know. cellForRow adjusts the message itself before the cell draws it. Picture taps do not
 * come through row selection: they arrive as a notification carrying a row number, which
 * QV_onDidImage checks against the list.
 */
#include "QV_ZPChatLog_QVVC.h"

#include "Color.h"
#include "Log.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPGif_QVCell.h"
#include "QV_ZPImage_QVCell.h"
#include "QV_ZPLocation_QVCell.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMessage_QVCell.h"
#include "QV_ZPVideo_QVCell.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatTapRoutes.h"

#include <string>

namespace {

using ZPLogMsg = QV_ZPMessageObject;

// The cast covers two cases at once: no cell waiting for reuse, and one of another class, both of
// which give null and lead to a new cell. The new cell gets the same identifier it will be looked
// up by.
template <class Cell>
std::shared_ptr<QV_ZPBaseChat_QVCell> zpLogDequeue(platform::TableView& table, const char* identifier) {
    auto cell = std::dynamic_pointer_cast<Cell>(table.dequeueReusableCell(identifier));
    if (!cell) cell = QV_ZPBaseChat_QVCell::make<Cell>(identifier);
    return cell;
}

} // namespace

QV_ZPChatLog_QVVC::QV_ZPChatLog_QVVC() : QV_ZPTableViewController(kScreenDefaults) {
    isFrom = 3; // no pull controls
}

QV_ZPChatLog_QVVC::~QV_ZPChatLog_QVVC() = default;

void QV_ZPChatLog_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    const auto grey = platform::Color::fromRgb(kBackgroundRgb);
    view()->setBackgroundColor(grey);
    tableView->setBackgroundColor(grey);
    // The observer holds the screen weakly, so the registration does not keep a closed log alive.
    std::weak_ptr<QV_ZPChatLog_QVVC> weak = std::static_pointer_cast<QV_ZPChatLog_QVVC>(shared_from_this());
    qv_addObserver(zpchatcells::kImageNotification, [weak](int row) {
        if (auto self = weak.lock()) self->QV_onDidImage(row);
    });
    tableView->reloadData();
}

int QV_ZPChatLog_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPChatLog_QVVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // A row outside the list or a null entry takes no height, while cellForRow still has to return
    // a cell for it.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size() || !array[indexPath.row]) return 0;
    ZPLogMsg& msg = *array[static_cast<size_t>(indexPath.row)];
    switch (msg.typeValue()) {
    case ZPLogMsg::kTypeText: return QV_ZPMessage_QVCell::getChatCellHeight(msg);
    case ZPLogMsg::kTypeImage: return QV_ZPImage_QVCell::getChatCellHeight(msg);
    case ZPLogMsg::kTypeLocation: return QV_ZPLocation_QVCell::getChatCellHeight(msg);
    case ZPLogMsg::kTypeGif: return QV_ZPGif_QVCell::getChatCellHeight(msg);
    case ZPLogMsg::kTypeVideo: return QV_ZPVideo_QVCell::getChatCellHeight(msg);
    default: return QV_ZPBaseChat_QVCell::getChatCellHeight(msg);
    }
}

std::shared_ptr<QV_ZPBaseChat_QVCell> QV_ZPChatLog_QVVC::QV_creat_QVMessageCell(platform::TableView& table) {
    return zpLogDequeue<QV_ZPMessage_QVCell>(table, "QV_ZPMessage_QVCell");
}
std::shared_ptr<QV_ZPBaseChat_QVCell> QV_ZPChatLog_QVVC::QV_creat_QVImageCell(platform::TableView& table) {
    return zpLogDequeue<QV_ZPImage_QVCell>(table, "QV_ZPImage_QVCell");
}
std::shared_ptr<QV_ZPBaseChat_QVCell> QV_ZPChatLog_QVVC::QV_creat_QVVideoCell(platform::TableView& table) {
    return zpLogDequeue<QV_ZPVideo_QVCell>(table, "QV_ZPVideo_QVCell");
}
std::shared_ptr<QV_ZPBaseChat_QVCell> QV_ZPChatLog_QVVC::QV_creat_QVLocationCell(platform::TableView& table) {
    return zpLogDequeue<QV_ZPLocation_QVCell>(table, "QV_ZPLocation_QVCell");
}
std::shared_ptr<QV_ZPBaseChat_QVCell> QV_ZPChatLog_QVVC::QV_creat_QVGifCell(platform::TableView& table) {
    return zpLogDequeue<QV_ZPGif_QVCell>(table, "QV_ZPGif_QVCell");
}

std::shared_ptr<QV_ZPBaseChat_QVCell> QV_ZPChatLog_QVVC::getCell(platform::TableView& table, const MsgRef& msg) {
    // A null message counts as type 0. A type added here needs its height in heightForRow too, or
    // its bubble is laid out with the base cell's height.
    switch (msg ? msg->typeValue() : 0) {
    case ZPLogMsg::kTypeText: return QV_creat_QVMessageCell(table);
    case ZPLogMsg::kTypeImage: return QV_creat_QVImageCell(table);
    case ZPLogMsg::kTypeLocation: return QV_creat_QVLocationCell(table);
    case ZPLogMsg::kTypeGif: return QV_creat_QVGifCell(table);
    case ZPLogMsg::kTypeVideo: return QV_creat_QVVideoCell(table);
    // Voice and every other kind: a bare bubble cell.
    default: return QV_ZPBaseChat_QVCell::make<QV_ZPBaseChat_QVCell>(std::string());
    }
}

std::shared_ptr<platform::TableViewCell> QV_ZPChatLog_QVVC::cellForRow(platform::TableView& table,
                                                                      const platform::IndexPath& indexPath) {
    const bool inList = indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < array.size();
    MsgRef msg = inList ? array[static_cast<size_t>(indexPath.row)] : nullptr;
    // An empty message stands in for a missing one, so the code below can use msg without further
    // checks.
    if (!msg) msg = std::make_shared<ZPLogMsg>();
    auto cell = getCell(table, msg);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    // Drawn on the incoming side, whoever sent it.
    msg->changeMySend = 1;
    // A copy to look at: it counts as read and never burns, so the log sends
    // no receipts for it and takes nothing out of the store (a record's
    // entries keep the ids of the messages they were copied from).
    msg->isRead = 1;
    // These fields are written to the shared message object, so whoever else holds the same
    // pointer sees them changed. They must be set before setCellData() and the drawing calls that
    // follow it.
    msg->isReadDel = 0;
    cell->msg = msg;
    cell->indexNum = indexPath.row;
    // Two steps are needed: shared_from_this() yields a base class pointer, and ZPSelectorTarget
    // is a separate base that can only be reached statically through the full class.
    cell->delegate = std::static_pointer_cast<ZPSelectorTarget>(
        std::static_pointer_cast<QV_ZPChatLog_QVVC>(shared_from_this()));
    cell->setCellData();
    cell->setHeaderImage();
    cell->setBackgroundImage();
    cell->isShowSendTime();
    // Only an explicit 0 draws the send state; a message without the field counts as sent.
    if (msg->isSend.value_or(1) == 0) cell->drawIsSend();
    return cell;
}

void QV_ZPChatLog_QVVC::QV_onDidImage(int row) {
    // The notification names only a row, not a list, so a log that is covered by another screen
    // must ignore it.
    if (!ZPChatTapRoutes::isOnTop(*this)) return;
    if (row < 0 || static_cast<size_t>(row) >= array.size() || !array[static_cast<size_t>(row)]) return;
    const MsgRef tapped = array[static_cast<size_t>(row)];
    std::vector<MsgRef> shown;
    std::vector<std::string> addresses;
    // An ordinary picture opens together with all the other ordinary pictures: in a log of text,
    // picture A, GIF, picture B, a tap on B passes A and B. A burning picture or a GIF opens
    // alone. Both lists get one entry per push, so the same index means the same picture.
    if (!ZPChatTapRoutes::isBurn(*tapped) && !ZPChatTapRoutes::isGif(*tapped)) {
        for (const auto& msg : array) {
            if (!msg || msg->typeValue() != ZPLogMsg::kTypeImage || ZPChatTapRoutes::isBurn(*msg) ||
                ZPChatTapRoutes::isGif(*msg) || msg->content.value_or("").empty())
                continue;
            shown.push_back(msg);
            addresses.push_back(ZPChatTapRoutes::browserAddress(*msg));
        }
    } else if (!tapped->content.value_or("").empty()) {
        shown.push_back(tapped);
        addresses.push_back(*tapped->content);
    }
    ZPChatTapRoutes::openImageBrowser(shared_from_this(), codeDelegate, shown, addresses, *tapped);
}
