#pragma once

// Shared by the tests of the conversation cell and the contact row: the
// fixture (Simplified Chinese texts and emoji from the built constants
// database, a fresh style factory and API client), a delegate that records
// what the rows send, readers of the rich preview, and the conversation
// list's way of filling a cell from one conversation row.

#include "AttributedString.h"
#include "Image.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QV2Cell.h"
#include "TableView.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "WidgetViewsTest.h"
#include "ZPJsonRead.h"
#include "ZPSelector.h"
#include "ZPServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <any>
#include <memory>
#include <string>
#include <vector>

// What a row's delegate was sent.
class RowCellRecorder : public ZPSelectorTarget {
public:
    std::vector<std::any> touched;
    std::vector<QV_ZPRowCell*> replied;
    int dragouts = 0;

    void avatarTouched(std::any& dataObj) { touched.push_back(dataObj); }
    void quickReply(QV_ZPRowCell& cell) { replied.push_back(&cell); }
    // A method for the cards only: rows of another class do not reach it.
    void cardQuickReply(QV_ZP_QV2Cell& cell) { replied.push_back(&cell); }
    void badgeDraggedOut(QV_ZPImageView&) { ++dragouts; }
};

class RowCellTest : public WidgetViewsTest {
protected:
    void SetUp() override {
        WidgetViewsTest::SetUp();
        UIFactory::resetForTesting();
        ZPServer::resetForTesting();
        QV_ZPUserObject::resetForTesting();
    }
    void TearDown() override {
        ZPServer::resetForTesting();
        QV_ZPUserObject::resetForTesting();
        UIFactory::resetForTesting();
        WidgetViewsTest::TearDown();
    }

    // The "english" names of the first `count` emoji of the built table.
    static std::vector<std::string> emojiNames(size_t count) {
        std::vector<std::string> names;
        for (const auto& row : QV_ZPConstant::sharedConstant().emojiArray()) {
            if (names.size() == count) break;
            names.push_back(ZPStringOrEmpty(ZPValueIn(row, "english")));
        }
        return names;
    }
    static std::string emojiCode(const std::string& name) { return "[" + name + "]"; }

    // The preview read back: text pieces as they stand, "<img:name>" for
    // each picture, red runs in braces.
    static std::string describePreview(const platform::AttributedString& preview) {
        std::string shown;
        for (const auto& run : preview.runs()) {
            if (run.attributes.attachment) {
                for (size_t i = 0; i < run.range.length; ++i) shown += "<img:" + run.attributes.attachment->name + ">";
                continue;
            }
            const std::string text = preview.substring(run.range).string();
            const bool red = run.attributes.foregroundColor == platform::Color::redColor();
            shown += red ? "{" + text + "}" : text;
        }
        return shown;
    }
    static size_t attachmentCount(const platform::AttributedString& preview) {
        size_t count = 0;
        for (const auto& run : preview.runs())
            if (run.attributes.attachment) count += run.range.length;
        return count;
    }

    // A JPEG of one colour, as the avatar store serves them.
    static std::string solidJpeg(uint32_t rgb) {
        return platform::Image::solidColor(platform::Color::fromRgb(rgb), {40, 40}, 1.0)->jpegData(1.0);
    }
};

// One conversation of the list: its row and the preview message.
struct ConversationListRow {
    std::shared_ptr<QV_ZPUserObject> user;
    std::string summary;
    // The message type; 1 is text.
    int type = 1;
    // Seconds before now the message was sent.
    int64_t age = 60;
};

// Fills the cell for one conversation the way the conversation list does.
inline void fillConversationCell(QV_ZP_QV2Cell& cell, const ConversationListRow& row, int32_t index,
                                 const std::shared_ptr<RowCellRecorder>& list) {
    const QV_ZPUserObject& user = *row.user;
    cell.setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell.delegate = list;
    cell.didTouch = &RowCellRecorder::avatarTouched;
    cell.didDragout = &RowCellRecorder::badgeDraggedOut;
    cell.didReplay = &RowCellRecorder::quickReply;
    cell.bageNumber->qv_delegate = list;
    cell.bageNumber->qv_didDragout = &RowCellRecorder::badgeDraggedOut;
    cell.setTitle(user.remarkName && !user.remarkName->empty() ? *user.remarkName : user.userNickname);
    cell.user = row.user;
    cell.userId = user.userId;
    cell.roomId = user.roomId;
    cell.setBage(std::to_string(ZPInteger(user.msgsNew)));
    cell.setIsMsgVCCome(false);
    cell.setIsStick(user.topTime.value_or(0) > 0);
    cell.setIndex(index);
    cell.setForTimeLabel(TimeUtil::getTimeStrStyle1(static_cast<int64_t>(platform::wallNow()) - row.age));
    cell.setIsNotPush(ZPInteger(user.offlineNoPushMsg) == 1);
    std::string preview = row.summary;
    bool prefixed = false;
    const bool group = user.roomId && !user.roomId->empty();
    if (group && ZPInteger(user.isAtMe) == 1) {
        preview = localized("ZP_Someone@Me") + preview;
        prefixed = true;
    }
    if (user.lastInput && !user.lastInput->empty()) {
        preview = localized("ZP_Draft") + *user.lastInput;
        prefixed = true;
    }
    if (prefixed || row.type == 1) cell.setSubtitle(preview);
    else cell.lbSubTitle->setText(preview);
    if (user.userId == "10001") cell.bageNumber->qv_lb->setHidden(true);
    cell.QV_headImageViewImageWithUserId(user.userId, user.roomId);
    cell.setIsSmall(false);
    cell.lineView->setHidden(true);
    cell.setBackgroundColor(platform::Color::clearColor());
}

// The conversation list's rows: one section of cards, each filled as the
// list fills it, with a name tag per row where one is given.
class ConversationListRows : public platform::TableViewDataSource {
public:
    std::vector<ConversationListRow> rows;
    std::vector<std::string> tags;
    std::shared_ptr<RowCellRecorder> list = std::make_shared<RowCellRecorder>();

    int numberOfRows(platform::TableView&, int) override { return static_cast<int>(rows.size()); }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& path) override {
        auto cell = std::dynamic_pointer_cast<QV_ZP_QV2Cell>(table.dequeueReusableCell("msgCell"));
        if (!cell) cell = QV_ZP_QV2Cell::initWithStyle(platform::TableViewCellStyle::Default, "msgCell");
        const auto row = static_cast<size_t>(path.row);
        fillConversationCell(*cell, rows[row], path.row, list);
        if (row < tags.size()) cell->setPositionTitle(tags[row]);
        return cell;
    }
};
