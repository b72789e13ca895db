#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <cstdint>
#include <memory>
#include <string>

// What the video bubble asks of its host: play the video of that row full
// screen (its local file when present, else its address).
class QV_ZPVideo_QVCellDelegate {
public:
    virtual ~QV_ZPVideo_QVCellDelegate() = default;
    virtual void QV_showVideoPlayerWithTag(int64_t row) = 0;
};

// The bubble of a video message (types 6 and 7): the video's first frame,
// sized from the stored width and height at a third of the screen width
// high and clipped to the bubble's outline, with a play button on it. While
// my video uploads a round percentage takes the button's place; the button
// comes back once the upload is done. The play button marks the video read
// and asks `videoDelegate` to play it. A read-once video is drawn nearly
// transparent, counts down once read, and fades and leaves at the end.
// A first frame that arrives after the cell was filled again is dropped.
// Main thread only.
class QV_ZPVideo_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr const char* kPlayImage = "playvideo";
    static constexpr const char* kPlaceholderImage = "Default_Gray";
    static constexpr double kPlaySide = 35;
    static constexpr double kBurnAlpha = 0.1;
    static constexpr double kBurnExtra = 30;

    explicit QV_ZPVideo_QVCell(std::string reuseIdentifier);
    ~QV_ZPVideo_QVCell() override;
    std::string className() const override { return "QV_ZPVideo_QVCell"; }

    // The first frame (a centred square stretched to the bubble).
    std::shared_ptr<QV_ZPImageView> chatImage;
    std::shared_ptr<platform::Button> pauseBtn;
    std::shared_ptr<platform::Label> videoProgress;
    std::weak_ptr<QV_ZPVideo_QVCellDelegate> videoDelegate;
    int64_t indexTag = 0;

    void creatUI() override;
    void setCellData() override;
    void drawIsSend() override;
    void drawIsRead() override;
    void updateFileLoadProgress() override;
    void sendMessageToUser() override;
    static double getChatCellHeight(Msg& msg);

    // Layout, first frame and the countdown's start.
    void setUIFrame();
    // The bubble's frame for a video of the stored size, by side and chat,
    // above the time line's band.
    static platform::Rect bubbleFrameForVideo(double width, double height, bool mine, bool group, double avatarRight);
    // The video the first frame is read from: fileName when it is a web
    // address or an existing file, else content.
    std::string videoReference() const;
    // The play button: the read handling, then the host plays the row.
    void showTheVideo();
    void didVideoOpen();
    // The end of a burned video's countdown.
    void deleteMsg(const MsgRef& message);

private:
    void restartCountdown();
    void placeOnStill(platform::View& view);

    // One per fill: a first frame still on its way for an earlier fill is
    // dropped.
    std::shared_ptr<int> frameTicket_;
};
