#pragma once

#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class ImageView;
class Label;
class View;
} // namespace platform
class QV_ZPMessageObject;
class QV_ZPUserObject;

// One row of the file, link and trade history: the sender's avatar, name
// and the time over a grey box with the item's icon, title and detail.
// Set `type` (the list's kind) before setMsg().
class QV_ZPSearchFileLog_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseId = "QV_ZPSearchFileLog_QVCell";
    static constexpr double kHeight = 150;
    // Icons of the rows that have no picture of their own.
    static constexpr const char* kLinkPlaceholder = "unkown";
    static constexpr const char* kRedPacketImage = "hongb";
    static constexpr const char* kTransferImage = "transferAccounts";

    QV_ZPSearchFileLog_QVCell();
    ~QV_ZPSearchFileLog_QVCell() override;
    std::string className() const override { return "QV_ZPSearchFileLog_QVCell"; }

    std::shared_ptr<QV_ZPMessageObject> msg;
    // The list's kind (QV_ZPSearchFileLog_QVVC::kTypeFiles ...).
    uint32_t type = 0;

    std::shared_ptr<platform::ImageView> headImageView;
    std::shared_ptr<platform::Label> userName;
    std::shared_ptr<platform::Label> sendTime;
    std::shared_ptr<platform::View> box;
    std::shared_ptr<platform::ImageView> fileImageView;
    std::shared_ptr<platform::Label> fileName;
    std::shared_ptr<platform::Label> tip;
    std::shared_ptr<platform::View> line;

    // Fills the row from the message for the cell's `type`.
    void setMsg(const std::shared_ptr<QV_ZPMessageObject>& message);

    // The file kind of a path's extension, compared exactly (case counts):
    // 1 pictures, 2 sounds, 3 videos, 4 slides, 5 sheets, 6 documents,
    // 7 archives, 8 plain text, 10 PDF, 9 anything else.
    static int fileTypeWithExt(const std::string& path);
    // The icon of a file kind on the image view: "picturefile" (1),
    // "music" (2), "video" (3), "QV_file_dir" (any other).
    static void setFileType(platform::ImageView& view, int kind);
    static const char* fileTypeImage(int kind);
    // A byte count as the row shows it: bytes / 1000 with two decimals and
    // "KB" ("2.05KB").
    static std::string sizeText(int64_t bytes);

private:
    void buildViews();
};

// The stored files, links or trades (red packets and transfers) of one
// conversation, newest first, read once from the store when the screen
// loads. A tap opens the file's details, the link's page (an app link only
// after the person confirms), the red packet's details or the transfer's
// details.
//
// Opening: open(user, type, isGroup) makes it and pushes it on the app's
// navigation stack; or make it, set `type`, `user` and `isGroup`, push it.
// Main thread only.
class QV_ZPSearchFileLog_QVVC : public QV_ZPTableViewController, public ZPSelectorTarget {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    enum Type : uint32_t { kTypeFiles = 0, kTypeLinks = 1, kTypeTrades = 2 };

    QV_ZPSearchFileLog_QVVC();
    ~QV_ZPSearchFileLog_QVVC() override;

    // Makes the list for that conversation row and pushes it, animated;
    // null without a row or a navigation stack.
    static std::shared_ptr<QV_ZPSearchFileLog_QVVC> open(const std::shared_ptr<QV_ZPUserObject>& user, uint32_t type,
                                                         bool isGroup);

    // ---- set by the opener
    uint32_t type = kTypeFiles;
    std::shared_ptr<QV_ZPUserObject> user;
    // A group room's history; handed to the red packet's details.
    bool isGroup = false;

    // ---- own state
    std::vector<MsgRef> array;

    // The message types of a kind, in the order asked; empty for another
    // kind.
    static std::vector<int> typesOf(uint32_t type);
    // Reads the list and sets the title (none for another kind).
    void QV_getServerData() override;
    // The row's message opens what it holds.
    void openItem(const MsgRef& message);
    // The transfer details' reminder: a new copy of my transfer goes to
    // the one-to-one partner.
    void QV_onResend(const MsgRef& message);

    // ---- the table
    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    void openRedPacketDetail(const nlohmann::json& reply);
};
