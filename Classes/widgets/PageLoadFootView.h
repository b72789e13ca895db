#pragma once

#include "ImageView.h"
#include "Label.h"
#include "View.h"

#include <memory>
#include <string>

namespace platform {
class ScrollView;
}

class PageLoadFootView;

// Asked for the next page when the list has been scrolled to its end.
class PageLoadFootViewDelegate {
public:
    virtual ~PageLoadFootViewDelegate();
    virtual void QV_footViewBeginLoad(PageLoadFootView& footView) = 0;
};

// A 40-point list footer: a spinning picture with a loading text, or a
// finished text, that asks its delegate (held weakly) for the next page
// when the owner reports that its list stopped at the end. One load at a
// time: a stop while loading asks nothing until QV_loadFinish. The spin is
// a repeating layer animation on the run loop's clock. Main thread only.
class PageLoadFootView : public platform::View {
public:
    static constexpr double kHeight = 40;
    static constexpr const char* kSpinImage = "dialog_load";
    static constexpr const char* kRotationAnimationKey = "rotationAnimation";
    // A stop within this distance of the end loads.
    static constexpr double kEndSlack = 20;
    // A stop at this offset or above it never loads (short content).
    static constexpr double kMinimumOffset = 50;

    // At (0, 0), the screen's width and kHeight high whatever `frame` says;
    // builds the picture and the texts and starts the spin.
    static std::shared_ptr<PageLoadFootView> initWithFrame(platform::Rect frame = {});
    // Use initWithFrame(): the subviews are added once the view is owned.
    explicit PageLoadFootView(platform::Rect frame);
    ~PageLoadFootView() override;
    std::string className() const override { return "PageLoadFootView"; }

    const std::shared_ptr<platform::ImageView>& image() const { return image_; }
    const std::shared_ptr<platform::Label>& loadText() const { return loadText_; }
    const std::shared_ptr<platform::Label>& finishText() const { return finishText_; }
    bool isLoading() const { return isLoading_; }
    std::shared_ptr<PageLoadFootViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<PageLoadFootViewDelegate> delegate) { delegate_ = std::move(delegate); }

    // Adds the spin again: a full turn a second, without end, under
    // kRotationAnimationKey on the picture.
    void animmation();
    // The owner's list stopped: at its end (within kEndSlack), not loading
    // and past kMinimumOffset, the footer shows loading and asks the
    // delegate.
    void QV_scrollViewDidEndDecelerating(platform::ScrollView& scrollView);
    // Shows the picture and the loading text, hides the finished text.
    void begin();
    // The reverse.
    void QV_end();
    // The load is over: no longer loading, and QV_end.
    void QV_loadFinish();

private:
    void build();

    std::shared_ptr<platform::ImageView> image_;
    std::shared_ptr<platform::Label> loadText_;
    std::shared_ptr<platform::Label> finishText_;
    bool isLoading_ = false;
    std::weak_ptr<PageLoadFootViewDelegate> delegate_;
};
