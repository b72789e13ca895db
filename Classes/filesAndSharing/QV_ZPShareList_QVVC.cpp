/*
 * Builds a panel of share buttons that slides up over a dimmed cover and slides away after a
 * choice, Cancel or a tap beside it. showInView() runs the steps in a fixed order: build() creates
 * the panel just below the screen, then showShareList() moves it up. Each way out ends in
 * hideShareList(), which also gives up self_, the reference that keeps the sheet alive meanwhile.
 */
#include "QV_ZPShareList_QVVC.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "View.h"

#include <utility>

using platform::Color;
using platform::Rect;

namespace {

struct ShareListTarget {
    const char* image;
    const char* key;
};
// The position in this table becomes the button's tag, by which the delegate tells the targets
// apart, so reordering the entries changes what a tag means.
constexpr ShareListTarget kShareListTargets[] = {
    {"ic_share_wechat", "WeChatFriend"},
    {"ic_share_moment", "WeChatMoment"},
};
constexpr int kShareListPerRow = 4;

} // namespace

std::shared_ptr<QV_ZPShareList_QVVC> QV_ZPShareList_QVVC::create() {
    auto sheet = std::make_shared<QV_ZPShareList_QVVC>();
    // The handlers made in build() reach the sheet through self_. A sheet constructed without
    // create() has none, so its buttons and cover would do nothing.
    sheet->self_ = sheet;
    return sheet;
}

void QV_ZPShareList_QVVC::showInView(platform::View& parent) {
    view()->setFrame(platform::Screen::bounds());
    parent.addSubview(view());
    build();
    showShareList();
}

void QV_ZPShareList_QVVC::build() {
    auto root = view();
    root->setBackgroundColor(Color::rgba(0.5, 0.5, 0.5, 0.5));
    root->setAlpha(0);
    // Weak, because the view keeps these handlers and the sheet keeps the view: a strong capture
    // would form a cycle that outlasts the release of self_.
    std::weak_ptr<QV_ZPShareList_QVVC> weak = self_;
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer& recognizer) {
        auto sheet = weak.lock();
        if (!sheet) return;
        // Taps on the panel are its buttons', never the cover's.
        if (sheet->listView->frame().contains(recognizer.locationInView(sheet->view().get()))) return;
        sheet->hideShareList();
    });
    root->addGestureRecognizer(tap);

    const double width = platform::Screen::width();
    // The height stays 0 until the rows and Cancel are laid out; the last line of build() sets it.
    listView = std::make_shared<platform::View>(Rect(0, platform::Screen::height(), width, 0));
    listView->setBackgroundColor(Color::rgba(1, 1, 1, 0.9));
    root->addSubview(listView);
    auto topLine = std::make_shared<platform::View>(Rect(0, 0, width, 0.5));
    topLine->setBackgroundColor(Color::rgba(0.9, 0.9, 0.9));
    listView->addSubview(topLine);

    // On a screen 400 wide a cell is 100 wide, so index 1 sits at x 100, y 0, and an index 5 would
    // sit at x 100, y 90.
    const double cellWidth = width / kShareListPerRow;
    int index = 0;
    for (const auto& target : kShareListTargets) {
        auto button = std::make_shared<platform::Button>(
            Rect(cellWidth * (index % kShareListPerRow), kRowHeight * (index / kShareListPerRow), cellWidth, kRowHeight));
        button->setTag(index);
        auto icon = std::make_shared<platform::ImageView>(Rect((cellWidth - 50) / 2, 15, 50, 50));
        icon->setImage(QV_SkinManage::imageNamed(target.image));
        icon->setUserInteractionEnabled(false);
        button->addSubview(icon);
        auto label = std::make_shared<platform::Label>(Rect(0, icon->frame().maxY() + 10, cellWidth, 15));
        label->setText(localized(target.key));
        label->setFont(platform::Font::systemFont(13));
        label->setTextAlignment(platform::TextAlignment::Center);
        // A longer name than its quarter of the row takes a smaller font.
        label->setAdjustsFontSizeToFitWidth(true);
        label->setUserInteractionEnabled(false);
        button->addSubview(label);
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            if (auto sheet = weak.lock()) sheet->shareBtnClick(static_cast<platform::Button&>(control));
        });
        listView->addSubview(button);
        targetButtons.push_back(button);
        ++index;
    }
    // Rounds up to whole rows: 2 targets give (2 - 1) / 4 + 1 = 1 row, 4 still give 1, and 5 give
    // 2.
    const int rows = (index - 1) / kShareListPerRow + 1;
    cancelButton = std::make_shared<platform::Button>(Rect(0, kRowHeight * rows + 10, width, kCancelHeight));
    cancelButton->setTitle(localized("ZP_Cencal"));
    cancelButton->setTitleColor(Color::blackColor());
    cancelButton->titleLabel()->setFont(platform::Font::systemFont(16));
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto sheet = weak.lock()) sheet->hideShareList();
    });
    auto cancelLine = std::make_shared<platform::View>(Rect(0, 0, width, 0.5));
    cancelLine->setBackgroundColor(Color::rgba(0.9, 0.9, 0.9));
    cancelButton->addSubview(cancelLine);
    listView->addSubview(cancelButton);
    double height = cancelButton->frame().maxY();
    // With one row Cancel spans 100 to 150, so the panel is 150 high. A status bar above 20 points
    // adds 35 empty points under Cancel, making it 185.
    if (platform::Screen::statusBarHeight() > 20) height += 35;
    listView->setFrame(Rect(0, platform::Screen::height(), width, height));
}

void QV_ZPShareList_QVVC::shareBtnClick(platform::Button& button) {
    // The delegate hears of the choice before the sheet starts to leave. If it is gone, the sheet
    // just hides.
    if (auto told = shareListDelegate.lock()) told->didShareBtnClick(button);
    hideShareList();
}

void QV_ZPShareList_QVVC::showShareList() {
    platform::View::animate(kAnimationSeconds, [this] {
        view()->setAlpha(1);
        Rect frame = listView->frame();
        // Lifts the panel by its own height: on a screen 800 high, a panel of 150 moves from y 800
        // to 650.
        frame.origin.y = platform::Screen::height() - frame.height();
        listView->setFrame(frame);
    });
}

void QV_ZPShareList_QVVC::hideShareList() {
    // This copy travels into the completion and holds the sheet while self_ is reset there;
    // otherwise the reset could destroy the sheet in the middle of its own call.
    auto keep = self_;
    if (!keep) return; // already hiding
    platform::View::animate(
        kAnimationSeconds,
        [this] {
            view()->setAlpha(0);
            Rect frame = listView->frame();
            frame.origin.y = platform::Screen::height();
            listView->setFrame(frame);
        },
        [keep](bool) {
            keep->view()->removeFromSuperview();
            keep->self_.reset();
        });
}
