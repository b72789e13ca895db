#pragma once

#include "TableView.h"
#include "ZPChatPart.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <unordered_set>

class QV_ZPBaseChat_QVCell;
class QV_ZPMessageObject;

// The message table: one row per shown message, each drawn by the bubble
// cell of its type (ZPChatCellTable), configured in the cells' fixed order;
// the time lines between messages more than 900 s apart; one new message
// appended at the bottom; the shake of a new shake message; the sending
// state of unsent messages. Row indexes are checked before use.
class ZPChatTableSource : public ZPChatPart {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    // More than this many seconds between two messages shows the time line.
    static constexpr double kTimeLineGap = 900;
    static constexpr double kReadDelSettingRowHeight = 80;
    static constexpr double kGifExtraHeight = 10;
    static constexpr double kVideoExtraHeight = 20;
    static constexpr double kShakeOffset = 50;
    static constexpr double kShakeDuration = 0.5;
    static constexpr int kShakeRepeats = 2;
    static constexpr double kScrollAfterAppend = 0.1;
    static constexpr double kBottomLatchDelay = 1;

    using ZPChatPart::ZPChatPart;

    int numberOfRows() const;
    double heightForRow(int row);
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table, int row);
    void didSelectRow(int row);
    // Hides the new-messages button at the top; content moved up to its
    // top by no finger, drag or animation of the table's own (the desktop
    // window's wheel) loads the older page, as the pull-down's release does.
    void scrollViewDidScroll(platform::ScrollView& scroll);
    void viewDidLayoutSubviews();

    // The cell of the message's type, reused by its identifier when one is
    // free.
    std::shared_ptr<QV_ZPBaseChat_QVCell> getCell(platform::TableView& table, const MsgRef& msg, int row);
    // Appends one message and shows it; nothing for an id already listed.
    void QV_show_QVOneMsg(const MsgRef& msg);
    // The time-line pass over the whole list.
    void setIsShowTime();
    // The time-line rule for a message against the current last one.
    void setNewShowTime(const MsgRef& msg);
    void setNickName(const std::string& nickName);
    // The text of a group notice: a JSON object's "text", else the text.
    static std::string getContentMsg(const nlohmann::json& value);
    // Shakes the screen for a shake message (to the left for mine) and
    // shows the shake backdrop meanwhile.
    void shakeScreen(const QV_ZPMessageObject& msg);

private:
    // Sets the message's time-line flag; a change is stored with its
    // height cleared, so the row is measured again.
    static void applyShowTime(QV_ZPMessageObject& msg, bool show);
    std::shared_ptr<platform::TableViewCell> readDelSettingCell(platform::TableView& table, const MsgRef& msg);
    bool containsMessageId(const std::string& messageId);
    // Measures the message's row again after the current layout pass, if
    // it is still listed and the table in step with the list.
    void remeasureRow(const MsgRef& msg);

    // The ids of the listed messages, for the repeat test of an append:
    // grown by each append, made again from the list when it changed in
    // another way (its size, storage, first or last message differ from
    // what the ids were taken from). A message id found here is confirmed
    // in the list, so a message dropped from it is no longer a repeat.
    struct ListedIds {
        std::unordered_set<std::string> ids;
        size_t size = 0;
        const void* storage = nullptr;
        const QV_ZPMessageObject* first = nullptr;
        const QV_ZPMessageObject* last = nullptr;
        bool taken = false;
    };
    bool listedInStep() const;
    void noteListed();
    ListedIds listed_;
    // The content offset's y at the last scroll.
    double lastOffsetY_ = 0;
};
