#pragma once

#include "QV_ZPBaseChat_QVCell.h"
#include "ProgressView.h"

#include <memory>
#include <string>

// The bubble of a file message (type 9): a white card with the file icon on
// a tinted tile, the file's name (one line, cut in the middle when longer)
// and the word for "file", and a thin bar while my file uploads. A tap sends the read receipt, hides the unread dot
// and asks the chat screen to open the file (kCellSystemFileNotifaction).
// A read-once file counts down once it is sent (mine) or opened (received)
// and then leaves the list, a downloaded copy of a received one with it.
// Main thread only.
class QV_ZPFile_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kCardWidth = 235;
    static constexpr double kCardHeight = 82;
    static constexpr const char* kFileIcon = "QV_file_dir";
    static constexpr const char* kFileWordKey = "ZP_File";
    // The fraction the bar stops at until the message is reported sent.
    static constexpr double kUploadCeiling = 0.99;

    explicit QV_ZPFile_QVCell(std::string reuseIdentifier);
    ~QV_ZPFile_QVCell() override;
    std::string className() const override { return "QV_ZPFile_QVCell"; }

    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::View> fileTile;
    std::shared_ptr<platform::ImageView> fileImage;
    std::shared_ptr<platform::Label> fileNameLabel;
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::ProgressView> progressView;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button&) override;
    void drawIsRead() override;
    void drawIsSend() override;
    void updateFileLoadProgress() override;
    void sendMessageToUser() override;
    // The row of a file or location message: a third of the screen's width
    // and the margins, cached in the record (and its row).
    static double getChatCellHeight(Msg& msg);
    // The same rule without the cache (the location cell shares it).
    static double cardRowHeight(const Msg& msg);

    // The countdown's end: a received file's downloaded copy is removed,
    // the bubble fades and the host drops the message.
    void deleteMsg(const MsgRef& message);

private:
    // Starts the countdown of a read-once file that is sent (mine) or read
    // (received).
    void startBurnIfDue();
};
