#pragma once

#include "View.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LetterEnlargeView;
class LetterIndexNavigationItem;
class LetterIndexNavigationView;

// What the letter index bar tells the list beside it. Only the selection
// must be heard; the touch start and end are optional.
class LetterIndexNavigationViewDelegate {
public:
    virtual ~LetterIndexNavigationViewDelegate() = default;
    // A touch is on the search icon (0) or on a letter: its position, plus
    // 1 when the search icon is shown. Sent on every touch and move over
    // one, the same letter again included.
    virtual void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) = 0;
    virtual void tableViewIndexTouchesBegan(::LetterIndexNavigationView&) {}
    virtual void tableViewIndexTouchesEnd(::LetterIndexNavigationView&) {}
};

// The narrow bar of index letters at the right edge of a sectioned list.
// The letters are rows of equal height (the bar's height over the rows, at
// most kMaxRowHeight) in a 15-point column, centred vertically in the bar
// with an optional search icon above them. A finger on a letter highlights
// it, shows it large in a bubble left of the bar (whose top follows the
// finger once it moves) and reports it to the delegate (held weakly); a
// finger beside the column reports nothing. When the finger lifts, the
// letter is unhighlighted and the bubble fades out over kFadeSeconds.
//
// The key kDefaultGroupKey (the list's default group) shows as "#".
//
// Main thread only.
class LetterIndexNavigationView : public platform::View {
public:
    static constexpr double kMaxRowHeight = 15;
    static constexpr double kColumnWidth = 15;
    static constexpr double kSearchIconSide = 10;
    static constexpr int kSearchIconImageTag = 888;
    static constexpr double kFadeSeconds = 0.4;
    static constexpr const char* kSearchIconImage = "SearchIcon";
    static constexpr const char* kDefaultGroupKey = "默认";
    static constexpr const char* kDefaultGroupText = "#";
    // The bubble's key of its fade.
    static constexpr const char* kFadeAnimationKey = "fade";
    static platform::Rect enlargeViewFrame() { return platform::Rect(-60, 0, 50, 40); }

    // Clear, with no keys yet.
    static std::shared_ptr<LetterIndexNavigationView> initWithFrame(const platform::Rect& frame);

    explicit LetterIndexNavigationView(const platform::Rect& frame);
    ~LetterIndexNavigationView() override;
    std::string className() const override { return "LetterIndexNavigationView"; }

    // The text a key shows.
    static std::string displayText(const std::string& key);

    std::weak_ptr<LetterIndexNavigationViewDelegate> delegate;

    const std::vector<std::string>& keys() const { return keys_; }
    // One item per key, in key order, in place of the old ones; keys equal
    // to the current ones change nothing (the items and their highlight
    // stay).
    void setKeys(std::vector<std::string> keys);
    bool isNeedSearchIcon() const { return isNeedSearchIcon_; }
    void setIsNeedSearchIcon(bool need);

    // The letters, the search icon and the bubble live in it; made on
    // first use and added to the bar.
    const std::shared_ptr<platform::View>& contentView();
    const std::vector<std::shared_ptr<LetterIndexNavigationItem>>& items() const { return items_; }
    // The search icon's view (the image tagged kSearchIconImageTag inside)
    // and the bubble; each made on first use.
    const std::shared_ptr<platform::View>& searchIconView();
    const std::shared_ptr<LetterEnlargeView>& enlargeView();

    void layoutSubviews() override;

    // Selects what lies under the point (content view coordinates).
    void findAndSelectItemWithTouchPoint(platform::Point point);
    // The letter last selected is unhighlighted (and stays remembered).
    void unHighlightAllItem();
    // The bubble fades out, then is hidden.
    void fadeEnlargeView();

    void touchesBegan(const std::vector<platform::Touch>& touches) override;
    void touchesMoved(const std::vector<platform::Touch>& touches) override;
    void touchesEnded(const std::vector<platform::Touch>& touches) override;
    void touchesCancelled(const std::vector<platform::Touch>& touches) override;

private:
    // Where one of the touches is, in the content view's coordinates.
    platform::Point contentLocation(const std::vector<platform::Touch>& touches);
    void showEnlargeView(const std::string& text);

    std::shared_ptr<LetterIndexNavigationItem> selectedItem_;
    bool isNeedSearchIcon_ = false;
    bool hasKeys_ = false;
    std::vector<std::string> keys_;
    std::shared_ptr<platform::View> contentView_;
    std::vector<std::shared_ptr<LetterIndexNavigationItem>> items_;
    std::shared_ptr<platform::View> searchIconView_;
    std::shared_ptr<LetterEnlargeView> enlargeView_;
};
