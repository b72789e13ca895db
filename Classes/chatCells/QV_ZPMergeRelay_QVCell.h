#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>
#include <vector>

class QV_ZPEmoji;

// The bubble of a merged chat record (type 85): several forwarded messages
// as one card with the record's title, a "sender: preview" line for each of
// the first three and a caption under a rule. A tap sends the read receipt
// and asks the chat screen to open the whole record
// (kCellSystemMergeRelayNotifaction). Main thread only.
class QV_ZPMergeRelay_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr size_t kPreviewLines = 3;
    static constexpr int32_t kPreviewFaceSide = 14;
    static constexpr const char* kCaptionKey = "ZP_ChatRecord";
    static constexpr const char* kCardImage = "white";

    explicit QV_ZPMergeRelay_QVCell(std::string reuseIdentifier);
    ~QV_ZPMergeRelay_QVCell() override;
    std::string className() const override { return "QV_ZPMergeRelay_QVCell"; }

    // Made once; its contents are made anew for every message.
    std::shared_ptr<platform::ImageView> imageBackground;
    std::shared_ptr<platform::Label> titleLabel;
    std::vector<std::shared_ptr<QV_ZPEmoji>> previewLines;
    std::shared_ptr<platform::View> separator;
    std::shared_ptr<platform::Label> footerLabel;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button&) override;
    void drawIsRead() override;
    static double getChatCellHeight(Msg& msg);

    // The forwarded messages' bodies in the record's content (a JSON array
    // of JSON texts); empty when it does not parse.
    static size_t recordCount(const Msg& msg);
};
