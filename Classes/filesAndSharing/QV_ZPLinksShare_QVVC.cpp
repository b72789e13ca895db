/*
 * Builds a sheet that slides up from the bottom over a dimming cover, with a header line, two
 * sideways scrolling rows of picture buttons and a cancel bar. The title and the callbacks are
 * read while loadView runs, so they must be set before the view is loaded; an entry without a
 * callback gets no button. When the cover enters a window it calls showShareView. A tap outside
 * the panel or on the cancel bar calls hideShareView, which slides the panel down and takes the
 * cover off the screen.
 */
#include "QV_ZPLinksShare_QVVC.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "UIFactory.h"
#include "View.h"

#include <cmath>
#include <utility>

using platform::Color;
using platform::Rect;

namespace {

constexpr double kLinksShareAnimation = 0.3;
constexpr double kLinksShareEntryWidth = 60;
constexpr double kLinksShareEntryHeight = 90;
// Ten points more than an entry, so a caption that starts at 65 has 35 points before it reaches
// the row's lower edge.
constexpr double kLinksShareRowHeight = 100;
constexpr double kLinksShareCaptionTop = 65;
constexpr double kLinksShareSpacing = 20;
const Color kLinksSharePanel = Color::fromRgb(0xE2E2E2);
const Color kLinksShareText = Color::fromRgb(0x666666);
const Color kLinksShareSeparator = Color::fromRgb(0xD6D6D6);

// Decides both the panel's height and the cancel bar's; the two must use the same test to stay in
// step.
bool linksShareTallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

// The sheet's own cover: it slides the panel in once it is in a window,
// whoever added it there.
class QV_ZPLinksShareCover : public platform::View {
public:
    QV_ZPLinksShareCover(const Rect& frame, std::function<void()> shown) : View(frame), shown_(std::move(shown)) {}
    void didMoveToWindow() override {
        // The window test ignores a call that comes when the cover has no window, for instance
        // after its removal.
        if (window() && shown_) shown_();
    }

private:
    std::function<void()> shown_;
};

} // namespace

QV_ZPLinksShare_QVVC::QV_ZPLinksShare_QVVC() = default;

// The cover's taps call this sheet: it leaves the screen with it.
QV_ZPLinksShare_QVVC::~QV_ZPLinksShare_QVVC() {
    // A sheet whose view was never loaded has no cover to take down.
    if (isViewLoaded()) view()->removeFromSuperview();
}

// Shares what five 60-point entries leave of the width among six gaps, then adds one point and
// rounds down. A width of 390 gives 90 / 6 + 1 = 16; 375 gives 13.5, so 13.
double QV_ZPLinksShare_QVVC::entryGap(double width) { return std::floor((width - 300) / 6 + 1); }

// Places entries from left to right with a gap before, between and after them. For width 390 and
// five entries the xs are 16, 92, 168, 244 and 320, and the content is 320 + 60 + 16 = 396 wide,
// just enough to scroll. With no entries the content is one gap wide.
QV_ZPLinksShare_QVVC::RowLayout QV_ZPLinksShare_QVVC::rowLayout(double width, size_t count) {
    const double g = entryGap(width);
    RowLayout layout;
    double x = g;
    for (size_t i = 0; i < count; ++i) {
        layout.xs.push_back(x);
        x = std::floor(x + kLinksShareEntryWidth + g);
    }
    layout.contentWidth = layout.xs.empty() ? g : layout.xs.back() + kLinksShareEntryWidth + g;
    return layout;
}

// Makes one entry: a square button with its caption below. The entry stands at the origin, and
// makeRow moves it into place.
std::shared_ptr<platform::View> QV_ZPLinksShare_QVVC::QV_create_QVButtonWithImage(const std::string& image,
                                                                                  const std::string& highlight,
                                                                                  Operation operation,
                                                                                  const std::string& title) {
    auto entry = std::make_shared<platform::View>(Rect(0, 0, kLinksShareEntryWidth, kLinksShareEntryHeight));
    auto button = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
        image, highlight, [operation = std::move(operation)](platform::Control&) {
            if (operation) operation();
        });
    button->setFrame(Rect(0, 0, kLinksShareEntryWidth, kLinksShareEntryWidth));
    entry->addSubview(button);
    auto caption = std::make_shared<platform::Label>(Rect(0, kLinksShareCaptionTop, kLinksShareEntryWidth, 0));
    caption->setFont(platform::Font::systemFont(13));
    caption->setTextColor(kLinksShareText);
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setNumberOfLines(0);
    caption->setText(title);
    // Measured after font, text and unlimited line count are set, since all three affect the
    // height. Fitting the frame to the text keeps each caption's first line at the same height,
    // however many lines follow.
    const double height = caption->sizeThatFits({kLinksShareEntryWidth, 1000}).height;
    caption->setFrame(Rect(0, kLinksShareCaptionTop, kLinksShareEntryWidth, height));
    entry->addSubview(caption);
    return entry;
}

std::shared_ptr<platform::ScrollView> QV_ZPLinksShare_QVVC::makeRow(double y, const std::vector<Entry>& entries) const {
    const double width = platform::Screen::width();
    auto row = std::make_shared<platform::ScrollView>(Rect(0, y, width, kLinksShareRowHeight));
    row->setShowsHorizontalScrollIndicator(false);
    // Entries without a callback are dropped before the layout, so they leave no hole: with the
    // third of six missing, the fourth takes its place at x 168 on a 390-point screen. The
    // pointers refer to the caller's list and are used only during this call.
    std::vector<const Entry*> shown;
    for (const Entry& entry : entries) {
        if (entry.operation) shown.push_back(&entry);
    }
    const RowLayout layout = rowLayout(width, shown.size());
    for (size_t i = 0; i < shown.size(); ++i) {
        auto view = QV_create_QVButtonWithImage(shown[i]->image, shown[i]->image, shown[i]->operation, shown[i]->caption);
        view->setFrame(Rect(layout.xs[i], 0, kLinksShareEntryWidth, kLinksShareEntryHeight));
        row->addSubview(view);
    }
    row->setContentSize({layout.contentWidth, kLinksShareRowHeight});
    return row;
}

void QV_ZPLinksShare_QVVC::loadView() {
    const Rect screen = platform::Screen::bounds();
    auto cover = std::make_shared<QV_ZPLinksShareCover>(screen, [this] { showShareView(); });
    cover->setBackgroundColor(Color::rgba(0, 0, 0, 0));
    setView(cover);

    // The taller panel gains 34 points and so does its cancel bar, so the content has 300 points
    // in both cases: 393 - 93 and 359 - 59.
    bigH = linksShareTallStatusBar() ? 393 : 359;
    // Starts just below the screen's lower edge, where showShareView picks it up.
    bigView = std::make_shared<platform::View>(Rect(0, screen.size.height, screen.size.width, bigH));
    bigView->setBackgroundColor(kLinksSharePanel);
    cover->addSubview(bigView);

    // A tap on the cover closes the sheet; one on the panel does nothing.
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The touch is measured in the panel's own coordinates. With the panel at y 451, a touch at
    // 500 is 49 points inside and refused, while one at 300 lies above it and closes the sheet.
    tap->shouldReceiveTouch = [panel = std::weak_ptr<platform::View>(bigView)](platform::GestureRecognizer&,
                                                                             const platform::Touch& touch) {
        auto view = panel.lock();
        return !view || !view->bounds().contains(touch.locationIn(*view));
    };
    tap->addTarget([this](platform::GestureRecognizer&) { hideShareView(); });
    cover->addGestureRecognizer(tap);

    auto header = std::make_shared<platform::Label>(Rect(0, 10, screen.size.width, 15));
    std::string text = localized("ZP_ThisPageProvidedBy%@");
    // Puts the title in place of the first marker: "Page from %@" with "News" reads "Page from
    // News". A translation without the marker is shown as it stands.
    if (const auto at = text.find("%@"); at != std::string::npos) text.replace(at, 2, titleStr);
    header->setText(text);
    header->setFont(platform::Font::systemFont(14));
    header->setTextColor(kLinksShareText);
    header->setTextAlignment(platform::TextAlignment::Center);
    bigView->addSubview(header);

    // The same gap as in the rows, so the separator begins level with the first button: x 16 and
    // 358 wide on a 390-point screen.
    const double g = entryGap(screen.size.width);
    // Positions build on one another: the header ends at 25, this row covers 45 to 145, the
    // separator sits at 165 and the second row covers 185.5 to 285.5, above the cancel bar at 300.
    // Changing one height shifts all that follows.
    firstRow = makeRow(header->frame().maxY() + kLinksShareSpacing,
                       {{localized("ZPSendToFriend"), "im_linksShare_send_friend", onSend},
                        {localized("ZP_ShareLifeCircle"), "im_linksShare_life", onShare},
                        {localized("ZP_Collection"), "im_linksShare_collection", onCollection},
                        {localized("ZPSendToWXFriend"), "im_linksShare_send_friend_WX", onWXSend},
                        {localized("ZP_ShareLifeWXCircle"), "im_linksShare_life_WX", onWXShare},
                        {localized("ZP_OpenInSafari"), "im_linksShare_safari", onSafari}});
    bigView->addSubview(firstRow);
    auto separator = std::make_shared<platform::View>(
        Rect(g, firstRow->frame().maxY() + kLinksShareSpacing, screen.size.width - 2 * g, 0.5));
    separator->setBackgroundColor(kLinksShareSeparator);
    bigView->addSubview(separator);
    secondRow = makeRow(separator->frame().maxY() + kLinksShareSpacing,
                        {{localized("UserInfoVC_Complaint"), "im_linksShare_complaint", onReport},
                         {localized("ZPLinksShare_CopyLink"), "im_linksShare_link", onPasteboard},
                         {localized("ZP_Refresh"), "im_linksShare_update", onUpdate},
                         {localized("ZP_SearchPageContent"), "im_linksShare_search", onSearch},
                         {localized("ZP_AdjustTheFont"), "im_linksShare_type", onTextType}});
    bigView->addSubview(secondRow);

    const double cancelHeight = linksShareTallStatusBar() ? 93 : 59;
    auto cancel = std::make_shared<platform::Label>(Rect(0, bigH - cancelHeight, screen.size.width, cancelHeight));
    cancel->setBackgroundColor(Color::whiteColor());
    cancel->setText(localized("ZP_Cencal"));
    cancel->setTextAlignment(platform::TextAlignment::Center);
    // The bar is a label, so touches are switched on for its own recognizer; the cover's
    // recognizer refuses taps within the panel and would not close the sheet from here.
    cancel->setUserInteractionEnabled(true);
    auto cancelTap = std::make_shared<platform::TapGestureRecognizer>();
    cancelTap->addTarget([this](platform::GestureRecognizer&) { hideShareView(); });
    cancel->addGestureRecognizer(cancelTap);
    bigView->addSubview(cancel);
}

void QV_ZPLinksShare_QVVC::showShareView() {
    // Lets the slide start once, even if the cover reports a window again, and not before the
    // panel exists.
    if (shown_ || !bigView) return;
    shown_ = true;
    const Rect screen = platform::Screen::bounds();
    // The block refers to local variables, so it has to run before this method returns. A panel
    // 393 high on a screen 844 high ends at y 451.
    platform::View::animate(kLinksShareAnimation, [&] {
        view()->setBackgroundColor(Color::rgba(0, 0, 0, 0.4));
        bigView->setFrame(Rect(0, screen.size.height - bigH, screen.size.width, bigH));
    });
}

void QV_ZPLinksShare_QVVC::hideShareView() {
    if (!isViewLoaded()) return;
    auto cover = view();
    const Rect screen = platform::Screen::bounds();
    platform::View::animate(
        kLinksShareAnimation,
        [&] {
            cover->setBackgroundColor(Color::rgba(0, 0, 0, 0));
            bigView->setFrame(Rect(0, screen.size.height, screen.size.width, bigH));
        },
        [cover](bool) { cover->removeFromSuperview(); });
}
