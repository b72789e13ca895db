// The long press (the menu of a bubble, or a mention from an avatar), the
// menu's items and their actions, and the multi-select check box.

#include "QV_ZPBaseChat_QVCell.h"

#include "Color.h"
#include "GestureRecognizer.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "TableView.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatCellTable.h"

using platform::Rect;

namespace {

// The light grey of a pressed menu item.
const platform::Color kBaseChatCellMenuHighlight = platform::Color::white(0.85);

// The three spaces on each side are part of the title, so a 4-letter word becomes 10 characters.
std::string baseChatCellMenuTitle(const std::string& key) { return "   " + localized(key) + "   "; }

} // namespace

// Translates a message type into the number the host expects for a favourite. An empty result
// means the type cannot be collected, and the menu then leaves the item out.
std::optional<uint64_t> QV_ZPBaseChat_QVCell::collectType(int messageType) {
    switch (messageType) {
    case Msg::kTypeText: return 5;
    case Msg::kTypeImage: return 1;
    case Msg::kTypeVoice: return 4;
    case Msg::kTypeVideo: return 2;
    case Msg::kTypeFile: return 3;
    default: return std::nullopt;
    }
}

// Builds the list from the state of the cell, the message and the host at this moment, in the
// order the items are shown. It is empty without a message, for a tip and during multi-select, and
// doLongPress then opens no menu.
std::vector<platform::EditMenuItem> QV_ZPBaseChat_QVCell::creatLongPressItems() {
    std::vector<platform::EditMenuItem> items;
    if (!msg || msg->typeValue() == Msg::kTypeTip || isSelectMore) return items;
    const int type = msg->typeValue();
    const bool burn = isBurnMessage(*msg);
    const bool mine = msg->getIsMySend();
    std::weak_ptr<QV_ZPBaseChat_QVCell> weak = std::static_pointer_cast<QV_ZPBaseChat_QVCell>(shared_from_this());
    // An item that asks the host, while the cell and its host are there.
    const auto ask = [&](const std::string& key, std::function<void(QV_ZPBaseChat_QVCell&, ZPChatCellDelegate&)> act) {
        // The cell and host are looked up when the item is tapped, so the action uses the indexNum
        // the cell has then. The weak pointer also keeps a menu stored in the cell from keeping
        // that cell alive.
        items.push_back({baseChatCellMenuTitle(key), [weak, act] {
                             auto cell = weak.lock();
                             if (!cell) return;
                             if (auto host = cell->chatCellDelegate.lock()) act(*cell, *host);
                         }});
    };

    if ((type == Msg::kTypeText || type == Msg::kTypeReply) && !burn) {
        items.push_back({baseChatCellMenuTitle("ZP_Copy"), [weak] {
                             if (auto cell = weak.lock()) cell->myCopy();
                         }});
    }
    if (!mine)
        ask("ZP_Reply", [](QV_ZPBaseChat_QVCell& c, ZPChatCellDelegate& h) { h.chatCellReplyIndexNum(c, c.indexNum); });
    // An image passes this test and the collect test below, so it offers two items that call the
    // same host method with different numbers.
    if (type == Msg::kTypeImage && !burn)
        ask("ZP_AddToTheExpression", [](QV_ZPBaseChat_QVCell& c, ZPChatCellDelegate& h) {
            h.chatCellFavoritIndexNumType(c, c.indexNum, kCollectEmoticon);
        });
    // A reply has no collect type, so it offers no favourite.
    if (const auto collect = collectType(type); collect && !burn)
        ask("ZP_Collection", [collect](QV_ZPBaseChat_QVCell& c, ZPChatCellDelegate& h) {
            h.chatCellFavoritIndexNumType(c, c.indexNum, *collect);
        });
    ask("ZP_Delete", [](QV_ZPBaseChat_QVCell& c, ZPChatCellDelegate& h) { h.chatCellDeleteIndexNum(c, c.indexNum); });
    if (!isCourse) {
        // Withdrawing is nested in the forwarding test, so a message that cannot be forwarded
        // offers neither, even with isWithdraw set.
        if (ZPChatCellTable::isForwardable(type) && !burn) {
            ask("ZP_Relay",
                [](QV_ZPBaseChat_QVCell& c, ZPChatCellDelegate& h) { h.chatCellRelayIndexNum(c, c.indexNum); });
            if (isWithdraw)
                ask("ZP_Withdraw",
                    [](QV_ZPBaseChat_QVCell& c, ZPChatCellDelegate& h) { h.chatCellWithdrawIndexNum(c, c.indexNum); });
        }
        ask("ZP_Multiselect",
            [](QV_ZPBaseChat_QVCell& c, ZPChatCellDelegate& h) { h.chatCellSelectMoreIndexNum(c, c.indexNum); });
        if (mine && isShowRecordCourse && msg->isReadDel.value_or(0) != 1) {
            auto host = chatCellDelegate.lock();
            const bool recording = host && host->getRecording();
            const auto recordItem = [weak] {
                if (auto cell = weak.lock()) cell->recordAction();
            };
            // With a recording started at row 12, rows 12 and 15 offer to stop it, while row 8
            // gets no recording item. The host can be used here because recording is true only
            // when the lock succeeded.
            if (recording && host->getRecordStarNum() <= indexNum)
                items.push_back({baseChatCellMenuTitle("ZP_StopRecording"), recordItem});
            else if (!recording)
                items.push_back({localized("ZP_StartRecording"), recordItem});
        }
    }
    return items;
}

// The open menu is rebuilt after the host call, so its start or stop item follows the recording
// state the host reports by then.
void QV_ZPBaseChat_QVCell::recordAction() {
    if (auto host = chatCellDelegate.lock()) {
        if (host->getRecording()) host->chatCellStopRecordIndexNum(*this, indexNum);
        else host->chatCellStartRecordIndexNum(*this, indexNum);
    }
    if (popupMenu) popupMenu->setMenuItems(creatLongPressItems());
}

// Returns the rectangle in the coordinates of the view handed back through `in`. Outside a table
// that is the cell's own superview, which may be null.
Rect QV_ZPBaseChat_QVCell::menuTargetRect(std::shared_ptr<platform::View>& in) const {
    // The menu lives in the table's container, under the screen's header:
    // the bubble's top is converted into it directly, so the header of the
    // device (64 or 88 points) is accounted for whatever its height.
    std::shared_ptr<platform::View> table;
    for (auto v = superview(); v; v = v->superview()) {
        if (dynamic_cast<platform::TableView*>(v.get())) {
            table = v;
            break;
        }
    }
    in = table && table->superview() ? table->superview() : superview();
    const Rect bubble = bubbleBg->frame();
    // With no container, or a bubble that is in no view, nothing can be converted: the bubble's
    // own y is used with a width of 0.
    if (!in || !bubbleBg->superview()) return Rect(0, bubble.y(), 0, kMenuHeight);
    const Rect bubbleInContainer = bubbleBg->superview()->convertRectTo(bubble, in.get());
    const double x = convertRectTo(bounds(), in.get()).x();
    // The rectangle starts at the cell's left edge, so doubling the distance to the bubble's
    // centre puts its middle over my bubble: x 200 and width 100 give 500, with the middle at 250.
    // A received bubble 100 wide gives 220.
    const double width =
        msg && msg->getIsMySend() ? (bubble.x() + bubble.width() / 2) * 2 : bubble.width() + 120;
    return Rect(x, bubbleInContainer.y(), width, kMenuHeight);
}

// Acts only on the Began state, so one press opens one menu. The avatar is tested before the empty
// list, so a press on another person's avatar is posted even when the message has no menu items; a
// press on my own does nothing.
void QV_ZPBaseChat_QVCell::doLongPress(platform::GestureRecognizer& recognizer) {
    if (recognizer.state() != platform::GestureRecognizer::State::Began || isSelectMore || !msg) return;
    auto items = creatLongPressItems();
    const platform::Point at = recognizer.locationInView(contentView().get());
    if (headImage->frame().contains(at)) {
        if (!msg->getIsMySend())
            platform::post(zpchatcells::kLongGesHeadImageNotification, msg);
        return;
    }
    if (items.empty()) return;
    // Kept in the cell so that recordAction can replace the items of this menu.
    popupMenu = platform::EditMenu::make(std::move(items));
    popupMenu->setItemHeight(kMenuHeight);
    popupMenu->setHighlightColor(kBaseChatCellMenuHighlight);
    std::shared_ptr<platform::View> container;
    const Rect target = menuTargetRect(container);
    popupMenu->showInView(container ? *container : static_cast<const platform::View&>(*this), target);
}

// Passes on the row and the box's new state. If the host has gone, the change is dropped.
void QV_ZPBaseChat_QVCell::didSelectedCheckBox(QCheckBox&, bool checked) {
    if (auto host = chatCellDelegate.lock()) host->chatCellCheckBoxSelectIndexNumIsSelect(*this, indexNum, checked);
}
