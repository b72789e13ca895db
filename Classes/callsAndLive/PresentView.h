#pragma once

#include "Geometry.h"
#include "Image.h"
#include "RunLoop.h"
#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform
class ShakeLabel;

// What one gift banner shows.
struct GiftModel {
    platform::ImageRef headImage; // the sender's avatar
    platform::ImageRef giftImage; // the gift's picture
    std::string name;             // the sender's nickname
    std::string giftName;
    // The count the caller passes (1 for one gift); the remembered count + 1
    // when a new banner continues a combo.
    int64_t giftCount = 1;
};

// One gift banner of the live room: it slides in from the left, shows the
// count "X n" and pops it at every bump, and leaves (20 pt up, fading) 4 s
// after its last bump: the hide begins 2 s after the bump and its 0.3-s
// animation waits 2 s more. Each banner has its own view, never reused.
// Everything runs on the main run loop's clock. Main thread only.
class PresentView : public platform::View {
public:
    using CompleteBlock = std::function<void(bool finished, int64_t count)>;

    static constexpr double kSlideDuration = 0.3;
    static constexpr double kHideAfterBump = 2;
    static constexpr double kHideDelay = 2;
    static constexpr double kHideDuration = 0.3;
    static constexpr double kHideRise = 20;
    static constexpr double kPopDuration = 0.3;

    // The layout (banner of width w and height h): texts kTextInset right
    // of the square avatar, kTextLineHeight high, 3h wide; the gift picture
    // kGiftPictureSide square at the right end, bottoms aligned; the count
    // kCountWidth × kCountHeight, kTextInset beyond the end and
    // kCountRise above the top.
    static constexpr double kTextInset = 5;
    static constexpr double kTextLineHeight = 10;
    static constexpr double kTextFontSize = 13;
    static constexpr double kGiftPictureSide = 50;
    static constexpr double kCountWidth = 50;
    static constexpr double kCountHeight = 30;
    static constexpr double kCountRise = 20;
    static constexpr double kCountFontSize = 16;
    static constexpr double kBackgroundAlpha = 0.3;

    // Where a banner stands in its life.
    enum class Phase {
        Waiting, // built, or sliding in: not bumped yet
        Shown,   // bumped; a hide is scheduled
        Leaving, // the hide has begun (its animation may still wait)
        Gone,    // reset and removed
    };

    explicit PresentView(platform::Rect frame = {});
    ~PresentView() override;
    std::string className() const override { return "PresentView"; }

    const GiftModel& model() const { return model_; }
    void setModel(const GiftModel& model);

    // The count shown (the count of the last bump); a banner that continues
    // a combo starts at the remembered count.
    int64_t animCount() const { return animCount_; }
    void setAnimCount(int64_t count) { animCount_ = count; }
    platform::Rect originFrame() const { return originFrame_; }
    void setOriginFrame(platform::Rect frame) { originFrame_ = frame; }
    Phase phase() const { return phase_; }

    // Slides to x = 0 over kSlideDuration, then bumps; `complete` is called
    // when the banner has gone.
    void animateWithCompleteBlock(CompleteBlock complete);
    // One more gift: the count goes up by one, the hide is put off to
    // kHideAfterBump from now and the count pops. Before the slide-in has
    // ended the count only goes up: the banner shows it when it arrives.
    void shakeNumberLabel();
    // Begins the leaving: after kHideDelay, kHideDuration of ease-out up by
    // kHideRise and out to transparent; then the completion and reset().
    void hidePresendView();
    // Back to the start frame, opaque, count 0 and no count text.
    void reset();

    platform::ImageView& headImageView() const { return *headImageView_; }
    platform::ImageView& giftImageView() const { return *giftImageView_; }
    platform::Label& nameLabel() const { return *nameLabel_; }
    platform::Label& giftLabel() const { return *giftLabel_; }
    ShakeLabel& skLabel() const { return *skLabel_; }

    void layoutSubviews() override;

private:

    GiftModel model_;
    std::shared_ptr<platform::ImageView> bgImageView_;
    std::shared_ptr<platform::ImageView> headImageView_;
    std::shared_ptr<platform::ImageView> giftImageView_;
    std::shared_ptr<platform::Label> nameLabel_;
    std::shared_ptr<platform::Label> giftLabel_;
    std::shared_ptr<ShakeLabel> skLabel_;
    int64_t animCount_ = 0;
    platform::Rect originFrame_;
    CompleteBlock completeBlock_;
    Phase phase_ = Phase::Waiting;
    platform::TimerToken hideTimer_; // the scheduled hide, until it begins
};
