#pragma once

#include "View.h"

#include <functional>
#include <memory>

namespace platform {
class ImageView;
class Label;
class TapGestureRecognizer;
} // namespace platform
struct QV_KKImageToolInfo;

// One item of the image editor's toolbar (the sticker tool's buttons too):
// a 24 x 24 icon centred at the top, the title under it, and a tap on the
// whole item that calls `tapped`. A null record leaves both empty. Make it
// with make() (the subviews need the item to be owned first); a view made
// with the constructor gets them when it first moves to a superview.
class QV_KKToolBarItem : public platform::View {
public:
    static constexpr double kIconSide = 24;
    static constexpr double kIconTop = 4;
    static constexpr double kIconCornerRadius = 5;
    static constexpr double kTitleHeight = 15;
    static constexpr double kTitleFontSize = 11;

    QV_KKToolBarItem(platform::Rect frame, std::function<void(QV_KKToolBarItem&)> tapped,
                     std::shared_ptr<QV_KKImageToolInfo> info);
    static std::shared_ptr<QV_KKToolBarItem> make(platform::Rect frame, std::function<void(QV_KKToolBarItem&)> tapped,
                                                  std::shared_ptr<QV_KKImageToolInfo> info);
    ~QV_KKToolBarItem() override;

    std::string className() const override { return "QV_KKToolBarItem"; }
    std::string visibleText() const override;
    void didMoveToSuperview() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::ImageView> iconView;
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<QV_KKImageToolInfo> imgToolInfo;
    std::shared_ptr<platform::TapGestureRecognizer> tapGesture;

private:
    void attachParts();
    std::function<void(QV_KKToolBarItem&)> tapped_;
    bool attached_ = false;
};
