/*
 * Shows one chosen option in a box and unfolds a table of the options beneath it. The box is the
 * menu's own subview, while the table is placed in the menu's superview, so its frame uses the
 * superview's coordinates and it must be added and removed separately. isOpen is switched before
 * the animations start, and the folding animation's end reads it to decide whether the table may
 * go. Taps on the box, row choices and the back key all go through tapAction(), which also folds
 * open sibling menus.
 */
#include "DMDropDownMenu.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"

#include <cmath>
#include <numbers>

namespace {

// An option row: the option's label (tag 1000) and a separator picture.
// Both are laid out for the menu's size when the cell is made, as rows
// never change width.
std::shared_ptr<platform::TableViewCell> makeDropDownMenuCell(platform::Size menu) {
    // The label takes the menu's height and the line sits 5 points below it: a menu 40 high puts
    // the line at 45, inside the 50-point row.
    auto cell = std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default,
                                                          DMDropDownMenu::kCellIdentifier);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(platform::Color::clearColor());
    cell->setShowsSeparator(false);
    const double inset = DMDropDownMenu::kTextInset;
    auto label = std::make_shared<platform::Label>(platform::Rect(inset, 0, menu.width - 2 * inset, menu.height));
    label->setBackgroundColor(platform::Color::clearColor());
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(platform::Font::systemFont(DMDropDownMenu::kOptionFontSize));
    label->setTag(DMDropDownMenu::kOptionLabelTag);
    // Zero lifts the line limit, so a long option wraps.
    label->setNumberOfLines(0);
    cell->contentView()->addSubview(label);
    auto line = std::make_shared<platform::ImageView>(
        platform::Rect(inset, menu.height + 5, menu.width - 2 * inset, 0.5));
    line->setImage(QV_SkinManage::imageNamed(DMDropDownMenu::kSeparatorImage));
    cell->contentView()->addSubview(line);
    return cell;
}

} // namespace

DMDropDownMenu::DMDropDownMenu(const platform::Rect& frame) : platform::View(frame) {}

DMDropDownMenu::~DMDropDownMenu() = default;

std::shared_ptr<DMDropDownMenu> DMDropDownMenu::initWithFrame(const platform::Rect& frame) {
    // build() needs shared_from_this(), which works only once a shared_ptr owns the menu; the
    // constructor could not do this work.
    auto menu = std::make_shared<DMDropDownMenu>(frame);
    menu->build();
    return menu;
}

void DMDropDownMenu::build() {
    const platform::Size size = bounds().size;
    auto& factory = UIFactory::sharedUIFactory();
    arrowImageName = kArrowImage;
    isOpen = false;

    menuBtn = std::make_shared<platform::Button>(platform::Rect(0, 0, size.width, size.height));
    menuBtn->setBorderColor(factory.cardBorderColor);
    menuBtn->setCornerRadius(factory.cardCornerRadius);
    menuBtn->setBorderWidth(factory.cardBorderWithd);
    menuBtn->setClipsToBounds(true);
    // The menu owns the button, so its action holds the menu weakly to avoid an ownership cycle.
    std::weak_ptr<DMDropDownMenu> weak = std::static_pointer_cast<DMDropDownMenu>(shared_from_this());
    menuBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto menu = weak.lock()) menu->tapAction();
    });
    addSubview(menuBtn);

    // Three insets are taken off to leave room for the arrow: in a box 200 wide the text runs from
    // 10 to 180 and the arrow's centre is at 185.
    curText = std::make_shared<platform::Label>(
        platform::Rect(kTextInset, 0, size.width - 3 * kTextInset, size.height));
    curText->setTextColor(platform::Color::blackColor());
    curText->setTextAlignment(platform::TextAlignment::Left);
    menuBtn->addSubview(curText);

    arrowImg = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed(arrowImageName));
    arrowImg->setCenter({size.width - kArrowInset, size.height / 2});
    menuBtn->addSubview(arrowImg);

    // The table starts with height 0 at the box's lower edge. A box at y 100 and 40 high gives a
    // table top of 140.
    const platform::Rect place = frame();
    menuTableView = std::make_shared<platform::TableView>(
        platform::Rect(place.minX(), place.maxY(), place.width(), 0), platform::TableViewStyle::Plain);
    menuTableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(
        std::static_pointer_cast<DMDropDownMenu>(shared_from_this())));
    menuTableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(
        std::static_pointer_cast<DMDropDownMenu>(shared_from_this())));
    menuTableView->setBorderWidth(1);
    menuTableView->setBorderColor(factory.cardBorderColor);
    menuTableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // A menu fresh from initWithFrame() has no superview yet, so the table normally joins it in
    // tapAction().
    if (auto parent = superview()) parent->addSubview(menuTableView);
}

std::optional<std::string> DMDropDownMenu::optionText(const nlohmann::json& option) {
    // A text is shown as it is and a record by its "question". The empty optional lets
    // showOption() keep the old text, while cellForRow() turns it into an empty row.
    if (option.is_string()) return option.get<std::string>();
    if (option.is_object()) return ZPStringOrEmpty(ZPValueIn(option, "question"));
    return std::nullopt;
}

void DMDropDownMenu::showOption(std::int64_t index) {
    // Negative indexes are refused before the cast to an unsigned type. With three options, 0 to 2
    // pass and 3 is ignored.
    if (index < 0 || static_cast<std::size_t>(index) >= listArr.size()) return;
    if (auto text = optionText(listArr[static_cast<std::size_t>(index)])) curText->setText(*text);
}

void DMDropDownMenu::setListArr(const nlohmann::json& list) {
    // Refusing an empty array keeps the earlier options, so a list cannot be cleared this way.
    if (!list.is_array() || list.empty()) return;
    listArr = list;
    // The box goes back to option 0 but currentIndex stays, so a preselection has to be set after
    // the list.
    showOption(0);
    menuTableView->reloadData();
}

void DMDropDownMenu::setCurrentIndex(std::int64_t index) {
    // Stored even when it is out of range; only the box's text is protected by the check in
    // showOption().
    currentIndex = index;
    showOption(index);
}

void DMDropDownMenu::setTitle(const std::string& title) {
    if (titleLabel) titleLabel->setText(title);
}

void DMDropDownMenu::setTitleHeight(double height) {
    if (!titleLabel) return;
    const platform::Rect place = frame();
    // The caption ends where the box begins: with the box's top at 100 and a height of 20 it
    // covers 80 to 100. These are the superview's coordinates, so the label belongs there too.
    titleLabel->setFrame(platform::Rect(0, place.minY() - height, place.width(), height));
}

void DMDropDownMenu::tapAction() {
    // Also guards the scroll to row 0 below, which needs at least one row.
    if (listArr.empty()) return;
    closeOtherJRView();
    auto list = menuTableView;
    if (isOpen) {
        fold(false);
        return;
    }
    isOpen = true;
    // The list unfolds below the box where the box is now, so a menu moved
    // after it was built opens at its new place.
    const platform::Rect place = frame();
    auto parent = superview();
    // Moves the table under the box without animation and keeps its current height, so that the
    // animation that follows shows only the unfolding and not a slide from an old place.
    platform::View::performWithoutAnimation([&] {
        list->setFrame(platform::Rect(place.minX(), place.maxY(), place.width(), list->frame().height()));
    });
    auto arrow = arrowImg;
    platform::View::animate(kAnimationDuration, [&] {
        list->scrollToRow(platform::IndexPath(0, 0), platform::TableViewScrollPosition::Top, true);
        // Added on every opening, because a finished fold takes the table out of the superview.
        if (parent) parent->addSubview(list);
        list->setFrame(platform::Rect(place.minX(), place.maxY(), place.width(), kOpenListHeight));
        arrow->setTransform(platform::AffineTransform::rotation(std::numbers::pi));
    });
}

void DMDropDownMenu::fold(bool otherMenuOpening) {
    // Cleared before the animation, so a tap during the folding counts as an opening and the
    // completion below can notice it.
    isOpen = false;
    auto list = menuTableView;
    auto arrow = arrowImg;
    // The menu may be gone by the time the animation ends; the completion then does nothing.
    std::weak_ptr<DMDropDownMenu> weak = std::static_pointer_cast<DMDropDownMenu>(shared_from_this());
    platform::View::animate(
        kAnimationDuration,
        [&] {
            platform::Rect folded = list->frame();
            folded.size.height = 0;
            list->setFrame(folded);
            if (!otherMenuOpening) arrow->setTransform(platform::AffineTransform::identity());
        },
        [weak, otherMenuOpening](bool) {
            auto menu = weak.lock();
            // Opened again meanwhile: the list stays.
            if (!menu || menu->isOpen) return;
            menu->menuTableView->removeFromSuperview();
            // The opened arrow stands at a half turn, so another half turn makes a full one and it
            // points as it did at first.
            if (otherMenuOpening)
                menu->arrowImg->setTransform(menu->arrowImg->transform().rotated(std::numbers::pi));
        });
}

void DMDropDownMenu::closeOtherJRView() {
    auto parent = superview();
    if (!parent) return;
    // Held by value, so a fold that changes the superview's children does not disturb the loop.
    const auto siblings = parent->subviews();
    for (const auto& view : siblings) {
        auto other = std::dynamic_pointer_cast<DMDropDownMenu>(view);
        // Open menus alone are folded; for a closed one the extra half turn in fold() would leave
        // the arrow reversed.
        if (!other || other.get() == this || !other->isOpen) continue;
        other->fold(true);
    }
}

void DMDropDownMenu::transformArroImage() {
    auto arrow = arrowImg;
    const bool open = isOpen;
    platform::View::animate(kAnimationDuration, [&] {
        // The open case adds to the present rotation, so a second call while open brings a
        // half-turned arrow back to straight.
        arrow->setTransform(open ? arrow->transform().rotated(std::numbers::pi)
                                 : platform::AffineTransform::identity());
    });
}

int DMDropDownMenu::numberOfRows(platform::TableView&, int) { return static_cast<int>(listArr.size()); }

std::shared_ptr<platform::TableViewCell> DMDropDownMenu::cellForRow(platform::TableView& tableView,
                                                                    const platform::IndexPath& indexPath) {
    auto cell = tableView.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = makeDropDownMenuCell(bounds().size);
    auto label = std::dynamic_pointer_cast<platform::Label>(cell->contentView()->viewWithTag(kOptionLabelTag));
    const auto row = static_cast<std::size_t>(indexPath.row);
    // Text is set on every use, and to empty when the option has none, since a reused cell still
    // carries its former row's text.
    if (label && row < listArr.size()) label->setText(optionText(listArr[row]).value_or(std::string()));
    return cell;
}

double DMDropDownMenu::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

void DMDropDownMenu::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // The delegate may drop the last reference to the menu.
    auto keepAlive = shared_from_this();
    // The list is open when a row is chosen, so this folds it. Box and list are up to date before
    // the delegate is told, which may then change the menu itself.
    tapAction();
    showOption(indexPath.row);
    if (auto receiver = delegate.lock()) receiver->selectIndex(indexPath.row, *this);
}
