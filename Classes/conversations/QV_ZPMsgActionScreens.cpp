/*
 * Lays out the no-network advice page and the bar that stands for the missing connection. The page
 * computes its frames once, in init, from the view's bounds at that moment, while the bar places
 * its icon, text and arrow anew on each layout pass. The advice is one label built from separately
 * styled pieces, and the close button leads to didDissVC, which hands the page to the app's
 * navigator.
 */
#include "QV_ZPMsgActionScreens.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "UIFactory.h"
#include "ZPNavigation.h"

#include <algorithm>

void QV_NoInternet_QVController::init() {
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    setTitle(localized("ZPMsgActions_NoInternetTitle"));
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    createHeadAndFoot();
    UIFactory& ui = UIFactory::sharedUIFactory();
    // The handler holds a plain `this`, so the button must not outlive the page; the page's own
    // view keeps it.
    auto close = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        std::string("QV_Close_Blue"), std::nullopt, [this](auto&&...) { didDissVC(); });
    close->setFrame(platform::Rect(ui.globelEdgeInset, tall ? 52 : 28, 28, 28));
    view()->addSubview(close);

    const platform::Rect bounds = view()->bounds();
    // The card keeps 12 points from the header and the bottom and 10 from the sides. A 375 by 667
    // view with a header of 64 gives top 76, width 355 and height 579; a very low view gives
    // height 0 instead of a negative one.
    const double top = qv_heightHeader + 12;
    auto card = std::make_shared<platform::View>(
        platform::Rect(10, top, bounds.width() - 20, std::max(0.0, bounds.height() - top - 12)));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(10);
    card->setBorderWidth(1);
    card->setBorderColor(platform::Color::fromRgb(0xDBE0E7));
    view()->addSubview(card);

    // Leaves 16 points on both sides within the card, so a card 355 wide has texts 323 wide.
    const double width = card->bounds().width() - 32;
    titleLabel = std::make_shared<platform::Label>(platform::Rect(16, 20, width, 32));
    titleLabel->setText(localized("ZPMsgActions_NoInternetHeading"));
    titleLabel->setFont(platform::Font::named("PingFangSC-Semibold", 23));
    titleLabel->setTextColor(platform::Color::white(0.2));
    card->addSubview(titleLabel);
    subtitleLabel = std::make_shared<platform::Label>(platform::Rect(16, 60, width, 18));
    subtitleLabel->setText(localized("ZPMsgActions_NoInternetSubtitle"));
    subtitleLabel->setFont(platform::Font::named("PingFangSC-Regular", 13));
    subtitleLabel->setTextColor(platform::Color::white(0.6));
    card->addSubview(subtitleLabel);
    auto rule = std::make_shared<platform::View>(platform::Rect(16, 93, width, 1));
    rule->setBackgroundColor(platform::Color::white(216 / 255.0));
    card->addSubview(rule);

    platform::ParagraphStyle spacing;
    spacing.lineSpacing = 8;
    // Each piece carries its own font size, which lets the bullets be larger than the text beside
    // them, while all share one colour and line spacing.
    const auto piece = [&](const std::string& text, double size) {
        platform::TextAttributes a;
        a.font = platform::Font::systemFont(size);
        a.foregroundColor = platform::Color::white(70 / 255.0);
        a.paragraphStyle = spacing;
        return platform::AttributedString(text, a);
    };
    // Opens with the line break, so it is added to the end of the piece before a bullet: the
    // bullet then starts a new, tabbed line.
    const std::string indent = "\n\t\t\t\t\t\t";
    detailLabel = std::make_shared<platform::Label>(platform::Rect(16, 109, width, 220));
    // Zero lifts the line limit, but the frame's 220 points are fixed and do not grow with a
    // longer translation.
    detailLabel->setNumberOfLines(0);
    detailLabel->setAttributedText(platform::AttributedString::concatenate({
        piece(localized("ZPMsgActions_NoInternetAdvice") + indent, 13),
        piece("\u2022", 15),
        piece(" " + localized("ZPMsgActions_NoInternetCheckWifi") + indent, 13),
        piece("\u2022", 15),
        piece(" " + localized("ZPMsgActions_NoInternetCheckMobile") + "\n", 13),
        piece(localized("ZPMsgActions_NoInternetOnWifi") + indent, 13),
        piece("\u2022", 15),
        piece(" " + localized("ZPMsgActions_NoInternetCheckHotspot") + "\n", 13),
    }));
    card->addSubview(detailLabel);
}

void QV_NoInternet_QVController::didDissVC() {
    // Without a navigator the tap does nothing. shared_from_this needs the page to be held by a
    // shared_ptr.
    if (const auto navigation = ZPNavigation::appNavigator())
        navigation->QV_dismiss_QVViewController(shared_from_this(), true);
}

// Create bars through this function: the constructor alone leaves the three subviews null, and
// layoutSubviews uses them unchecked. The subviews get no positions here; the layout requested at
// the end places them.
std::shared_ptr<QV_TopPrompt_QVView> QV_TopPrompt_QVView::initWithFrame(const platform::Rect& frame) {
    auto bar = std::make_shared<QV_TopPrompt_QVView>(frame);
    bar->setBackgroundColor(backgroundTint());
    bar->qv_iconImgView = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed("QV_NoInternetPrompt_QVIcon"));
    bar->qv_accessoryImgView = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed("icon_right_arrow"));
    bar->qv_promptLabel = std::make_shared<platform::Label>(platform::Rect());
    bar->qv_promptLabel->setText(localized("ZPMsgActions_NoNetworkBar"));
    bar->qv_promptLabel->setFont(platform::Font::systemFont(15));
    // The bar is two lines high: a longer prompt takes the second.
    bar->qv_promptLabel->setNumberOfLines(2);
    bar->qv_promptLabel->setTextColor(textColor());
    bar->addSubview(bar->qv_iconImgView);
    bar->addSubview(bar->qv_promptLabel);
    bar->addSubview(bar->qv_accessoryImgView);
    bar->setNeedsLayout();
    return bar;
}

void QV_TopPrompt_QVView::layoutSubviews() {
    View::layoutSubviews();
    const platform::Rect b = bounds();
    // A missing picture is measured as 20 by 20, so the prompt keeps its place without it.
    const auto side = [&](const std::shared_ptr<platform::ImageView>& image) {
        const platform::Size s = image && image->image() ? image->image()->size() : platform::Size(20, 20);
        return s;
    };
    const platform::Size icon = side(qv_iconImgView), arrow = side(qv_accessoryImgView);
    qv_iconImgView->setFrame(platform::Rect(kInset, (b.height() - icon.height) / 2, icon.width, icon.height));
    qv_accessoryImgView->setFrame(platform::Rect(b.width() - kInset - arrow.width, (b.height() - arrow.height) / 2,
                                                 arrow.width, arrow.height));
    // In a bar 375 by 50 with 20-point pictures, the icon sits at x 10 and y 15, the arrow at x
    // 345, and the text starts at 40 and is 295 wide, ending 10 points before the arrow.
    const double left = kInset + icon.width + kInset;
    // In a bar too narrow for both pictures the text width stops at 0.
    qv_promptLabel->setFrame(
        platform::Rect(left, 0, std::max(0.0, b.width() - kInset - arrow.width - kInset - left), b.height()));
}
