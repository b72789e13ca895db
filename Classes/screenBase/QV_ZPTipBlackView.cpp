#include "QV_ZPTipBlackView.h"

#include "Label.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TextLayout.h"
#include "Toast.h"

#include <algorithm>
#include <cmath>

// The tip's entry in the presentation list: a toast of the view layer whose
// view is the tip itself, so that whatever reads or clears the list's
// toasts treats the tip as one of them.
class QV_ZPTipBlackViewListing : public platform::Toast {
public:
    explicit QV_ZPTipBlackViewListing(const std::string& text)
        : Toast(text, QV_ZPTipBlackView::kFadeDelay + QV_ZPTipBlackView::kFadeDuration) {}

    // Enters the list with the tip as its view (the tip already sits where
    // it was added).
    void list(std::shared_ptr<platform::View> tip) { enterListOnly(shared_from_this(), std::move(tip)); }
};

namespace {

// The title laid out as the tip shows it, wrapped at the widest text the
// main screen allows.
platform::TextLayout tipBlackViewLayout(const std::string& title) {
    platform::TextLayout::Options options;
    options.font = platform::Font::systemFont(QV_ZPTipBlackView::kFontSize);
    options.maxWidth = std::max(
        1.0, platform::Screen::width() - 2 * (QV_ZPTipBlackView::kSideMargin + QV_ZPTipBlackView::kPadding));
    options.alignment = platform::TextAlignment::Center;
    return platform::TextLayout(title, options);
}

} // namespace

std::shared_ptr<QV_ZPTipBlackView> QV_ZPTipBlackView::initWithTitle(const std::string& title) {
    auto tip = std::make_shared<QV_ZPTipBlackView>(title);
    tip->build();
    return tip;
}

bool QV_ZPTipBlackView::holds(const std::string& title) {
    return tipBlackViewLayout(title).lineCount() <= kMaxLines;
}

QV_ZPTipBlackView::QV_ZPTipBlackView(std::string title)
    : View(platform::Rect(0, 0, kWidth, kHeight)), title_(std::move(title)) {
    const platform::TextLayout layout = tipBlackViewLayout(title_);
    const platform::Size text = layout.size();
    const double lineHeight = layout.lineCount() > 0 ? text.height / layout.lineCount() : 0;
    const double height = std::min(text.height, lineHeight * kMaxLines);
    setFrame(platform::Rect(0, 0, std::max(kWidth, std::ceil(text.width) + 2 * kPadding),
                            std::max(kHeight, std::ceil(height) + kPadding)));
    setCenter({platform::Screen::width() * 0.5, platform::Screen::height() * 0.5});
    setAccessibilityLabel(title_);
}

QV_ZPTipBlackView::~QV_ZPTipBlackView() = default;

void QV_ZPTipBlackView::build() {
    _titleLabel = std::make_shared<platform::Label>(bounds());
    _titleLabel->setText(title_);
    _titleLabel->setBackgroundColor(platform::Color::blackColor());
    _titleLabel->setClipsToBounds(true);
    _titleLabel->setCornerRadius(kHeight * 0.5);
    _titleLabel->setNumberOfLines(kMaxLines);
    _titleLabel->setTextInsets({kPadding / 2, kPadding, kPadding / 2, kPadding});
    _titleLabel->setTextColor(platform::Color::whiteColor());
    _titleLabel->setFont(platform::Font::systemFont(kFontSize));
    _titleLabel->setTextAlignment(platform::TextAlignment::Center);
    _titleLabel->setAlpha(kLabelAlpha);
    addSubview(_titleLabel);
}

void QV_ZPTipBlackView::show() {
    if (started_) return;
    started_ = true;
    auto listing = std::make_shared<QV_ZPTipBlackViewListing>(title_);
    listing->list(shared_from_this());
    listing_ = listing;

    std::weak_ptr<View> weakSelf = weak_from_this();
    std::weak_ptr<platform::Label> label = _titleLabel;
    View::animate(
        kFadeDuration, kFadeDelay, {},
        [label] {
            if (auto l = label.lock()) l->setAlpha(0);
        },
        [weakSelf](bool) {
            platform::RunLoop::main().post([weakSelf] {
                if (auto self = std::static_pointer_cast<QV_ZPTipBlackView>(weakSelf.lock())) self->finish();
            });
        });
}

void QV_ZPTipBlackView::finish() {
    auto keep = std::static_pointer_cast<QV_ZPTipBlackView>(shared_from_this());
    removeFromSuperview();
    if (auto listing = listing_.lock()) listing->dismiss();
}
