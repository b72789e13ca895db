#pragma once

#include "QV_ZPBaseChat_QVCell.h"
#include "ZPAnimatedImageLoader.h"

#include <memory>
#include <string>

// The bubble of a picture message (type 2): the picture from my local file
// or from its address, a third of the screen width high and as wide as its
// shape asks, clipped to the bubble's outline. An address holding ".gif"
// plays through the animated-image loader, any other goes through the
// image download and cache library. While my picture uploads, a round
// percentage sits on it. A tap asks the host to open the viewer; a
// read-once picture fades and leaves at the end of its countdown.
//
// A picture that arrives after the cell was filled again (reused for
// another message) is dropped. Main thread only.
class QV_ZPImage_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr const char* kPlaceholderImage = "Default_Gray";
    static constexpr const char* kAnimatedMark = ".gif";
    static constexpr double kPlaceholderWidth = 200;
    static constexpr double kBurnExtra = 30;

    explicit QV_ZPImage_QVCell(std::string reuseIdentifier);
    ~QV_ZPImage_QVCell() override;
    std::string className() const override { return "QV_ZPImage_QVCell"; }

    // The picture (still or playing), always the bubble's bounds.
    std::shared_ptr<platform::ImageView> chatImage;
    // The upload percentage, a white ring at the picture's centre.
    std::shared_ptr<platform::Label> imageProgress;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button&) override;
    void drawIsSend() override;
    void drawIsRead() override;
    void updateFileLoadProgress() override;
    void sendMessageToUser() override;
    // The row height, cached in the record (and its row).
    static double getChatCellHeight(Msg& msg);

    // Chooses the source, lays out the placeholder, starts the load and the
    // countdown when due.
    void setUIFrame();
    // Places the bubble for a picture of that size (points).
    void setCellSubViewFrame(platform::Size size);
    // The bubble's frame for a picture of that size, by side and chat,
    // above the time line's band.
    static platform::Rect bubbleFrameForPicture(platform::Size size, bool mine, bool group, double avatarRight);
    void loadAnimatedImageWithURL(const std::string& url, ZPAnimatedImageLoader::Completion completion);
    // The end of a burned picture's countdown: it fades and the host drops it.
    void deleteReadMsg(const MsgRef& message);
    // The address the picture loads from: my existing local file as a file
    // URL, else the content, percent-encoded where a query may not hold
    // the character.
    std::string pictureSource() const;
    // Percent-encodes what a URL query may not hold (an escape stays): the
    // form picture addresses are shown and browsed in.
    static std::string encodeForQuery(const std::string& text);
    // Whether the address takes the animated path.
    static bool isAnimatedAddress(const std::string& url);

private:
    void restartCountdown();
    // The image browser closed on a message: whether it was this cell's
    // read-once picture (nothing else follows).
    bool imageDidTouchEnd(const MsgRef& shown) const;
    void pictureArrived(const platform::ImageRef& image, bool animated);

    // One per fill: what is still on its way for an earlier fill finds it
    // gone and is dropped.
    std::shared_ptr<int> loadTicket_;
    platform::ObserverToken touchEndObserver_;
};
