/*
 * Builds the menu as a backdrop the size of the window, holding one dark panel of buttons, and
 * enters it in the presentation list. showInView() does the layout; after that a tap on a button
 * leads to answer(), and a touch that misses the panel leads to dismiss(). Both leave the list
 * first and run callbacks afterwards, so a callback already finds the menu hidden.
 */
#include "EditMenu.h"

#include "Button.h"
#include "Label.h"
#include "Screen.h"
#include "Window.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Held weakly, so being remembered here does not keep a menu alive. It is not cleared when a menu
// hides, which is why current() also asks isShown().
std::weak_ptr<EditMenu> gCurrent;

// Fills the window and hides the menu at the first touch that misses it.
class EditMenuBackdrop : public View {
public:
    explicit EditMenuBackdrop(Rect frame) : View(frame) {}
    std::function<void()> onTouchOutside;
    void touchesBegan(const std::vector<Touch>&) override {
        // Calls a copy, so the closure outlives the call even if hiding the menu destroys this
        // backdrop.
        if (auto fn = onTouchOutside) fn();
    }
};

} // namespace

EditMenu::EditMenu(std::vector<EditMenuItem> items) : items_(std::move(items)) {}

EditMenu::~EditMenu() = default;

std::shared_ptr<EditMenu> EditMenu::make(std::vector<EditMenuItem> items) {
    return std::make_shared<EditMenu>(std::move(items));
}

std::shared_ptr<EditMenu> EditMenu::current() {
    auto menu = gCurrent.lock();
    return menu && menu->isShown() ? menu : nullptr;
}

std::vector<std::string> EditMenu::buttonTitles() const {
    std::vector<std::string> titles;
    for (const auto& item : items_) titles.push_back(item.title);
    return titles;
}

void EditMenu::showInView(const View& view, Rect targetRect) {
    if (auto other = current(); other && other.get() != this) other->dismiss();
    // Showing a menu that is already up counts as hiding it first, so its onHidden runs before the
    // new layout.
    if (isShown()) dismiss();
    Window* window = view.window();
    if (!window) window = Window::keyWindow();
    target_ = view.window() ? view.convertRectTo(targetRect, nullptr) : targetRect;

    const Rect bounds = window ? window->bounds() : Screen::bounds();
    auto backdrop = std::make_shared<EditMenuBackdrop>(bounds);
    // The closures hold the menu weakly: buttons and backdrop do not own it, and a tap after it is
    // gone does nothing. The menu itself must be owned by a shared_ptr, since shared_from_this()
    // below throws otherwise.
    std::weak_ptr<EditMenu> weak = weak_from_this();
    backdrop->onTouchOutside = [weak] {
        if (auto menu = weak.lock()) menu->dismiss();
    };
    auto panel = std::make_shared<View>();
    panel->setBackgroundColor(Color::rgba(0.1, 0.1, 0.1, 0.92));
    panel->setCornerRadius(8);
    panel->setClipsToBounds(true);
    // This local hides the class constant of the same name: it is the height set by
    // setItemHeight(), not the fixed 36.
    const double kHeight = itemHeight_;
    // Items that do not fit across the window go on to further rows, so
    // every command stays reachable on a narrow window.
    const double maxWidth = std::max(1.0, bounds.width() - 16);
    double x = 0;
    double widest = 0;
    int row = 0;
    for (size_t i = 0; i < items_.size(); ++i) {
        auto button = std::make_shared<Button>();
        button->setTitle(items_[i].title);
        button->setTitleColor(Color::whiteColor());
        button->titleLabel()->setFont(Font::systemFont(14));
        button->setContentEdgeInsets({0, 12, 0, 12});
        if (highlightColor_)
            button->setBackgroundImage(Image::solidColor(*highlightColor_, {1, 1}), ControlState::Highlighted);
        const double width =
            std::min(maxWidth, std::ceil(button->sizeThatFits({bounds.width(), kHeight}).width) + 4);
        // With a window 320 wide maxWidth is 304, so an 80 wide item at x = 250 would end at 330
        // and moves to the next row. The x > 0 test keeps an item that starts a row in place, so
        // no row is left empty.
        if (x > 0 && x + width > maxWidth) {
            ++row;
            x = 0;
            auto rule = std::make_shared<View>(Rect(0, row * kHeight, maxWidth, 0.5));
            rule->setBackgroundColor(Color::white(1, 0.3));
            panel->addSubview(rule);
        }
        const double y = row * kHeight;
        button->setFrame(Rect(x, y, width, kHeight));
        button->addTarget(ControlEvent::TouchUpInside, [weak, i](Control&) {
            if (auto menu = weak.lock()) menu->answer(i);
        });
        if (x > 0) {
            auto line = std::make_shared<View>(Rect(x, y + 6, 0.5, kHeight - 12));
            line->setBackgroundColor(Color::white(1, 0.3));
            panel->addSubview(line);
        }
        panel->addSubview(button);
        x += width;
        widest = std::max(widest, x);
    }
    const double width = std::min(widest, maxWidth);
    const double height = (row + 1) * kHeight;
    double left = target_.x() + target_.width() / 2 - width / 2;
    // Keeps 8 points free at the sides. A 100 wide panel centred on x = 310 in a 320 wide window
    // would start at 260 and is moved to 212. The inner max keeps the upper bound from falling
    // below 8, which std::clamp requires.
    left = std::clamp(left, 8.0, std::max(8.0, bounds.width() - 8 - width));
    double top = target_.y() - height - 8;
    if (top < Screen::current().safeAreaInsets.top) top = target_.y() + target_.height() + 8;
    top = std::clamp(top, 0.0, std::max(0.0, bounds.height() - height));
    panel->setFrame(Rect(left, top, width, height));
    panelFrame_ = panel->frame();
    backdrop->addSubview(panel);

    gCurrent = weak;
    enterList(shared_from_this(), backdrop, window);
}

bool EditMenu::answer(size_t index) {
    if (!isShown() || index >= items_.size()) return false;
    // Leaving the list may drop the last reference to the menu, and the action may replace items_,
    // so both the menu and the action are held locally first.
    auto keep = shared_from_this();
    auto action = items_[index].action;
    leaveList();
    if (action) action();
    if (onHidden) onHidden();
    return true;
}

void EditMenu::dismiss() {
    if (!isShown()) return;
    auto keep = shared_from_this();
    leaveList();
    if (onHidden) onHidden();
}

} // namespace platform
