#pragma once

#include "Color.h"
#include "Geometry.h"
#include "View.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
} // namespace platform

// A dark list of options that opens next to the control that was tapped:
// below it, or above it when the list does not fit below (or when the
// owner asks for above), centred on it but kept kBoxMargin from the sides,
// with a small arrow pointing at it. Options are titles, optionally with an
// icon each and an enabled flag each. A tap on an enabled option hands its
// index and title to the owner's block; a tap on a disabled one shows the
// permission-denied toast instead; a tap anywhere else closes the list.
// Either way the list fades out and leaves.
//
// The owner makes one per opening with its screen's bounds, sets the
// optional fields, calls QV_downlistPopOption() with the tapped control's
// frame in window coordinates (the list then lies in the key window) and
// show(). Main thread only.
class QV_ZP_DownListView : public platform::View {
public:
    using OptionBlock = std::function<void(int64_t index, const std::string& title)>;

    static constexpr double kDefaultLineHeight = 40;
    static constexpr double kDefaultMutiple = 0.4;
    static constexpr float kDefaultAnimateTime = 0.2f;
    static constexpr double kTitleFontSize = 15;
    // Gap between the list and its control, and the least room at the sides.
    static constexpr double kBoxMargin = 10;
    static constexpr double kArrowWidth = 20;
    static constexpr double kArrowHeight = 15;
    // showType: open above the control.
    static constexpr uint64_t kShowAbove = 1;
    static constexpr const char* kArrowUpImage = "downlistSelect_Black";
    static constexpr const char* kArrowDownImage = "ic_public_menu";
    static constexpr const char* kPermissionDeniedKey = "OrgaVC_PermissionDenied";

    static platform::Color boxColor() { return platform::Color::rgba(57 / 255.0, 59 / 255.0, 63 / 255.0); }
    static platform::Color lineColor() { return platform::Color::rgba(216 / 255.0, 216 / 255.0, 216 / 255.0); }

    // Covers the frame (the screen's bounds), transparent, alpha 0.
    explicit QV_ZP_DownListView(platform::Rect frame = {});
    ~QV_ZP_DownListView() override;
    std::string className() const override { return "QV_ZP_DownListView"; }

    // Seconds of the fades; see setupParams().
    float qv_animateTime = 0;
    std::vector<std::string> qv_listContents;
    // An icon name per option, or none at all. An option past the end of
    // the list, or with an empty name, has no icon.
    std::vector<std::string> qv_listImages;
    // An enabled flag per option; empty: every option is enabled. An
    // option past the end of a shorter list is disabled (the flags say
    // what the user may do).
    std::vector<bool> qv_listEnables;
    // The background of every row.
    std::optional<platform::Color> qv_color;
    // The box's width; 0 fits the titles.
    double maxWidth = 0;
    // Row height; 0 means kDefaultLineHeight.
    double qv_lineHeight = 0;
    // Part of the view's width a preset width is widened to; 0 means
    // kDefaultMutiple.
    double qv_mutiple = 0;
    // kShowAbove: open above the control; else below when it fits (a list
    // that does not fit below sets it to kShowAbove).
    uint64_t showType = 0;
    // The titles' colour; white when none.
    std::optional<platform::Color> textColor;
    // The box holding the rows.
    std::shared_ptr<platform::View> backgroundView;
    // Receives the chosen option's index and title.
    OptionBlock optionBlock;

    // Stores the block, settles the parameters and the width, builds the
    // box, its rows and the arrow, places them by the anchor (the control's
    // frame in window coordinates) and puts the view into the key window.
    // Returns the view.
    std::shared_ptr<QV_ZP_DownListView> QV_downlistPopOption(OptionBlock block, const platform::Rect& anchor,
                                                             bool animate);
    // Fades the view in over qv_animateTime.
    void show();

    // A touch anywhere but on a row closes the list.
    void touchesBegan(const std::vector<platform::Touch>& touches) override;

    // ---- the building steps
    // Row height 0 becomes kDefaultLineHeight, qv_mutiple 0 kDefaultMutiple;
    // without animation the fades take no time, with it they take
    // qv_animateTime, kDefaultAnimateTime when that is 0.
    void setupParams(bool animate);
    // The width: a preset one widened to qv_mutiple of the view's width
    // less 30 when it is more than 50 short of that, else grown by 20; or
    // the widest title (system font kTitleFontSize) plus 20, plus 60 with
    // an icon.
    void settleWidth();
    // The box, its rows and its placement.
    void QV_setupBackgourndview(const platform::Rect& anchor);
    // One button per option in the box, tagged with its index.
    void QV_setupOptionButton();
    // A row's icon and title, grey for the disabled look, and the line
    // above every row but the first.
    void QV_setupOptionContent(platform::Button& button, bool disabledLook);
    // Places the box above or below the anchor and the arrow pointing at
    // it, and puts the view into the key window.
    void tochangeBackgroudViewFrame(const platform::Rect& anchor);

    // ---- closing and the rows' events
    // Fades out (after finishing a fade in) and leaves its window; rows
    // and touches do nothing from then on.
    void QV_tapGesturePressed();
    // An enabled row tapped: the block gets its index and title, the row
    // turns white, the list closes.
    void QV_buttonSelectPressed(platform::Button& button);
    // A disabled row tapped: the permission-denied toast, and the list
    // closes.
    void QV_noPermission(platform::Button& button);
    // Press feedback: light grey at half opacity while down, white when
    // the finger lifts outside.
    void QV_buttonSelectDown(platform::Button& button);
    void QV_buttonSelectOutside(platform::Button& button);

    // ---- reading
    // Whether option i is enabled.
    bool isOptionEnabled(size_t index) const;
    const std::vector<std::shared_ptr<platform::Button>>& optionButtons() const { return optionButtons_; }
    const std::shared_ptr<platform::ImageView>& arrowView() const { return arrowView_; }
    bool isClosing() const { return closing_; }
    // The back key is a tap off the options: the list fades out.
    bool handleBack() override {
        QV_tapGesturePressed();
        return true;
    }

private:
    bool hasIcons() const { return !qv_listImages.empty(); }
    std::string iconName(size_t index) const;
    void addRowEvents(platform::Button& button, bool enabled);

    std::vector<std::shared_ptr<platform::Button>> optionButtons_;
    std::shared_ptr<platform::ImageView> arrowView_;
    bool closing_ = false;
};
