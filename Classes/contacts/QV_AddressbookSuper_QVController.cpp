/*
 * Builds the search bar of a contact list and supplies the row lookups, cell filling and grouping
 * that its subclasses share. Field events, the cancel button and a tap on the cover all end in
 * showCover() or dismissCoverWithIsResignKeyboard(), which animate the cover together with the
 * field width. Whether the field holds text decides the mode: with text, the row lookups read
 * searchArray and ignore the sections. Grouping reports back through a callback, and a counter on
 * the controller decides whether a result still counts.
 */
#include "QV_AddressbookSuper_QVController.h"

#include "BMChineseSort.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "LetterIndexNavigationView.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "QV_ZP_QVCell.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "View.h"
#include "ZPTableView.h"

#include <algorithm>
#include <cctype>

QV_AddressbookSuper_QVController::QV_AddressbookSuper_QVController() = default;

QV_AddressbookSuper_QVController::~QV_AddressbookSuper_QVController() = default;

// The base load may add views of its own, so a cover that exists by then is raised afterwards;
// beneath the table it could neither dim the rows nor catch taps.
void QV_AddressbookSuper_QVController::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    if (coverView) view()->bringSubviewToFront(coverView);
}

// The 82 is kFieldX 10, a gap of 10, kCancelWidth 52 and a right margin of 10. On a 375-point
// screen the narrow field ends at 303 and the button lies from 313 to 365; the wide field ends at
// 365, which puts the button at 375, just past the edge. A change to those constants must be
// carried over here.
double QV_AddressbookSuper_QVController::fieldWidth(bool narrow) const {
    return platform::Screen::width() - (narrow ? 82 : 20);
}

// The container needs its final width and position before this call, because the hairlines and the
// cover take their frames from it once. A null container builds nothing, a state the cover methods
// allow for.
void QV_AddressbookSuper_QVController::createSeekTextField(const std::shared_ptr<platform::View>& container,
                                                          bool isFriend) {
    if (!container) return;
    searchContainer_ = container;
    UIFactory& ui = UIFactory::sharedUIFactory();
    const double width = container->bounds().width();
    seekTextField = std::make_shared<platform::TextField>(
        platform::Rect(kFieldX, kFieldY, fieldWidth(false), kFieldHeight));
    seekTextField->setPlaceholder(localized("ZPContacts_SearchContacts"));
    seekTextField->setPlaceholderColor(ui.inputDefaultTextColor);
    seekTextField->setBackgroundColor(ui.inputBackgroundColor);
    seekTextField->setFont(ui.inputDefaultTextFont());
    seekTextField->setTextColor(platform::Color::fromRgb(0x333333));
    seekTextField->setBorderWidth(0.5);
    seekTextField->setBorderColor(ui.inputBorderColor);
    seekTextField->setCornerRadius(kFieldHeight / 2);
    auto left = std::make_shared<platform::View>(platform::Rect(0, 0, 30, 30));
    auto glass = std::make_shared<platform::ImageView>(QV_SkinManage::imageNamed("icon_search"));
    const platform::Size g = glass->image() ? glass->image()->size() : platform::Size(14, 14);
    glass->setFrame(platform::Rect((30 - g.width) / 2, (30 - g.height) / 2, g.width, g.height));
    left->addSubview(glass);
    seekTextField->setLeftView(left);
    seekTextField->setLeftViewMode(platform::TextFieldViewMode::Always);
    seekTextField->setClearButtonMode(platform::TextFieldViewMode::WhileEditing);
    seekTextField->setBorderStyle(platform::TextBorderStyle::None);
    seekTextField->setReturnKeyType(platform::ReturnKeyType::Google);
    // The call is virtual, so a subclass's override of textFieldDidChange() gets the edits
    // although the handler is registered here.
    seekTextField->addTarget(platform::ControlEvent::EditingChanged,
                             [this](platform::Control& control) {
                                 textFieldDidChange(static_cast<platform::TextField&>(control));
                             });
    seekTextField->delegate().shouldBeginEditing = [this](platform::TextField& f) {
        return textFieldShouldBeginEditing(f);
    };
    seekTextField->delegate().didEndEditing = [this](platform::TextField& f) { textFieldDidEndEditing(f); };
    container->addSubview(seekTextField);

    cancelButton = std::make_shared<platform::Button>(
        platform::Rect(seekTextField->frame().maxX() + 10, kFieldY, kCancelWidth, kFieldHeight));
    cancelButton->setTitle(localized("ZP_Cencal"));
    cancelButton->setBorderColor(ui.cancelBtnBorderColor);
    cancelButton->setBorderWidth(ui.cardBorderWithd);
    cancelButton->titleLabel()->setFont(ui.cancelBtnFont());
    cancelButton->setTitleColor(ui.cancelBtnTextColor);
    cancelButton->setCornerRadius(kFieldHeight / 2);
    cancelButton->setClipsToBounds(true);
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { clickCancelBtn(); });
    container->addSubview(cancelButton);

    for (double y : {0.0, seekTextField->frame().maxY() + kFieldY}) {
        auto line = std::make_shared<platform::View>(platform::Rect(0, y, width, ui.cardBorderWithd));
        line->setBackgroundColor(ui.inputBorderColor);
        container->addSubview(line);
    }

    const double top = isFriend ? seekTextField->frame().maxY() + kFieldY + ui.cardBorderWithd
                                : container->frame().maxY();
    auto root = view();
    // The cover goes into the screen's view, not the container, so that it can lie over the list.
    // Its height is clamped at zero for a short root view.
    coverView = std::make_shared<platform::View>(
        platform::Rect(0, top + container->frame().y(), width, std::max(0.0, root->bounds().height() - top)));
    coverView->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.3));
    coverView->setAlpha(0);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([this](platform::GestureRecognizer&) { tapCoverView(); });
    coverView->addGestureRecognizer(tap);
    root->addSubview(coverView);
}

// A cover already at full opacity ends the call, so focusing the field and then emptying it does
// not restart the fade. Coming back from typing, the field is narrow already and only the cover
// changes.
void QV_AddressbookSuper_QVController::showCover() {
    if (!coverView || coverView->alpha() >= 1) return;
    coverView->setAlpha(0);
    platform::View::animate(kCoverSeconds, [this] {
        coverView->setAlpha(1);
        if (!seekTextField) return;
        platform::Rect f = seekTextField->frame();
        f.size.width = fieldWidth(true);
        seekTextField->setFrame(f);
        if (cancelButton) {
            platform::Rect c = cancelButton->frame();
            c.origin.x = f.maxX() + 10;
            cancelButton->setFrame(c);
        }
    });
}

// With resign false only the cover fades and the field stays narrow for more typing; with true the
// field widens, pushes the button off the edge and gives up the keyboard. The text stays, so a
// cancelled search still counts as searching and keeps its results listed.
void QV_AddressbookSuper_QVController::dismissCoverWithIsResignKeyboard(bool resign) {
    platform::View::animate(kCoverSeconds, [this, resign] {
        if (coverView) coverView->setAlpha(0);
        if (!resign || !seekTextField) return;
        platform::Rect f = seekTextField->frame();
        f.size.width = fieldWidth(false);
        seekTextField->setFrame(f);
        if (cancelButton) {
            platform::Rect c = cancelButton->frame();
            c.origin.x = f.maxX() + 10;
            cancelButton->setFrame(c);
        }
    });
    // Resigning ends editing, which can lead back here through textFieldDidEndEditing(). The
    // first-responder test stops a pass for a field that has already let go from resigning again.
    if (resign && seekTextField && seekTextField->isFirstResponder()) seekTextField->resignFirstResponder();
}

void QV_AddressbookSuper_QVController::textFieldDidChange(platform::TextField& field) {
    setEmptyTextSearching(!field.text().empty());
    if (field.text().empty())
        showCover();
    else
        dismissCoverWithIsResignKeyboard(false);
}

// The cover appears even when the field still holds text from an earlier search; the next edit
// that leaves text fades it again.
bool QV_AddressbookSuper_QVController::textFieldShouldBeginEditing(platform::TextField&) {
    showCover();
    return true;
}

void QV_AddressbookSuper_QVController::textFieldDidEndEditing(platform::TextField&) {
    dismissCoverWithIsResignKeyboard(true);
}

void QV_AddressbookSuper_QVController::clickCancelBtn() { dismissCoverWithIsResignKeyboard(true); }

void QV_AddressbookSuper_QVController::tapCoverView() { dismissCoverWithIsResignKeyboard(true); }

std::string QV_AddressbookSuper_QVController::searchText() const {
    return seekTextField ? seekTextField->text() : std::string();
}

// A remark that is present but empty counts as none: remark "Bob" with nickname "rob77" gives
// "Bob", remark "" gives "rob77".
std::string QV_AddressbookSuper_QVController::displayName(const QV_ZPUserObject& user) {
    return user.remarkName && !user.remarkName->empty() ? *user.remarkName : user.userNickname;
}

// The callback may never run: it is dropped when the controller is gone or a newer grouping has
// started. Callers can compare the returned number with groupingsStarted() to see whether theirs
// is still the latest.
int64_t QV_AddressbookSuper_QVController::groupRows(
    const std::vector<UserRef>& rows, std::function<void(std::vector<std::string>, Sections)> done,
    bool withNameless) {
    BMChineseSortSetting::share().sortMode = 2;
    BMChineseSort::Elements elements;
    elements.reserve(rows.size());
    for (const auto& user : rows)
        if (user && (withNameless || !displayName(*user).empty())) elements.emplace_back(user);
    // If grouping 4 is still sorting when 5 starts, the result of 4 finds the counter at 5 and is
    // discarded, so an older list cannot overwrite a newer one.
    const int64_t generation = ++groupingGeneration_;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    BMChineseSort::sortAndGroup(
        std::move(elements), std::string("userNickname"),
        [weak, generation, done = std::move(done)](bool success, std::optional<BMChineseSort::Elements>,
                                                   std::optional<std::vector<std::string>> titles,
                                                   std::optional<std::vector<BMChineseSort::Elements>> sections) {
            auto self = std::static_pointer_cast<QV_AddressbookSuper_QVController>(weak.lock());
            // A newer grouping replaces this one.
            if (!self || generation != self->groupingGeneration_) return;
            std::vector<std::string> names;
            Sections grouped;
            // A failed sort skips this block but still reaches done, with both lists empty, so
            // callers must accept empty lists.
            if (success && titles && sections) {
                names = std::move(*titles);
                // A section is pushed even when no user comes out of it, which keeps grouped[i] in
                // step with names[i]; scrollToLetter() relies on that match.
                for (const auto& section : *sections) {
                    std::vector<UserRef> users;
                    for (const auto& element : section)
                        if (const auto* user = std::get_if<UserRef>(&element)) users.push_back(*user);
                    grouped.push_back(std::move(users));
                }
            }
            done(std::move(names), std::move(grouped));
        });
    return generation;
}

// Negative numbers are rejected before the casts to size_t, where -1 would become a huge index.
// Callers must handle null, which also covers a row the current array no longer has.
QV_AddressbookSuper_QVController::UserRef QV_AddressbookSuper_QVController::sectionedRowAt(const Sections& sections,
                                                                                         int section, int row) const {
    if (row < 0) return nullptr;
    const auto at = static_cast<size_t>(row);
    if (isSearching()) return at < searchArray.size() ? searchArray[at] : nullptr;
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return nullptr;
    const auto& rows = sections[static_cast<size_t>(section)];
    return at < rows.size() ? rows[at] : nullptr;
}

// Chooses its source by the same test as sectionedRowAt(), so change the two together. The section
// is ignored while searching, so a table showing more than one would repeat the matches.
int QV_AddressbookSuper_QVController::sectionedRowCount(const Sections& sections, int section) const {
    if (isSearching()) return static_cast<int>(searchArray.size());
    if (section < 0 || static_cast<size_t>(section) >= sections.size()) return 0;
    return static_cast<int>(sections[static_cast<size_t>(section)].size());
}

void QV_AddressbookSuper_QVController::fillContactCell(QV_ZP_QVCell& cell, const UserRef& user,
                                                       const platform::IndexPath& indexPath) const {
    if (!user) return;
    const std::string name = displayName(*user);
    cell.setTitle(name);
    // This follows setTitle() because the coloured text has to replace the plain one. Passing the
    // label's own font makes the match differ in colour alone.
    if (isSearching() && cell.lbTitle)
        cell.lbTitle->setAttributedText(highlightedTitle(name, searchText(), cell.lbTitle->font()));
    cell.setIndex(indexPath.row);
    if (cell.timeLabel) {
        cell.timeLabel->setFrame(platform::Rect(platform::Screen::width() - 140, 9, 115, 20));
        cell.timeLabel->setText("");
    }
    cell.userId = user->userId;
    cell.user = user;
    cell.setBackgroundColor(platform::Color::whiteColor());
    cell.dataObj = user;
    cell.setIsSmall(true);
    cell.setLineDisplayOrHidden(indexPath);
    cell.QV_headImageViewImageWithUserId(user->userId, std::nullopt);
}

std::shared_ptr<::LetterIndexNavigationView> QV_AddressbookSuper_QVController::addLetterIndex(
    double top, double height, const std::shared_ptr<LetterIndexNavigationViewDelegate>& delegate) {
    auto index = ::LetterIndexNavigationView::initWithFrame(
        platform::Rect(view()->bounds().width() - kIndexBarWidth, top, kIndexBarWidth, std::max(0.0, height)));
    index->setAutoresizingMask(platform::kFlexibleLeftMargin | platform::kFlexibleHeight);
    index->setIsNeedSearchIcon(false);
    index->delegate = delegate;
    view()->addSubview(index);
    return index;
}

// The letter's position serves directly as the section number, so titles must be the ones
// delivered with the sections on show. The target is row 0, so that section needs at least one
// row.
void QV_AddressbookSuper_QVController::scrollToLetter(const std::vector<std::string>& titles, int64_t index) {
    if (!tableView || isSearching() || index < 0 || static_cast<size_t>(index) >= titles.size()) return;
    tableView->scrollToRow(platform::IndexPath{static_cast<int>(index), 0}, platform::TableViewScrollPosition::Top,
                           false);
}

std::shared_ptr<platform::View> QV_AddressbookSuper_QVController::sectionHeaderView(const std::string& title) const {
    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kSectionHeaderHeight));
    header->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    auto label = std::make_shared<platform::Label>(platform::Rect(10, 0, width - 20, kSectionHeaderHeight));
    label->setTextColor(sectionTitleColor());
    label->setFont(platform::Font::named("PingFangSC-Medium", 16));
    label->setText(title);
    header->addSubview(label);
    return header;
}

// The search works in UTF-8 bytes but the mark needs UTF-16 units, so both ends are converted. For
// title "李Bob" and text "bob" the match covers bytes 3 to 6; the offsets become 1 and 4, a range
// of length 3 starting at 1.
platform::AttributedString QV_AddressbookSuper_QVController::highlightedTitle(const std::string& title,
                                                                            const std::string& text,
                                                                            const platform::Font& font) {
    platform::TextAttributes plain;
    plain.font = font;
    plain.foregroundColor = searchTitleColor();
    platform::AttributedString result(title, plain);
    if (text.empty()) return result;
    // Lowering byte by byte keeps the length, so a position found in the copy also fits the
    // original title. The unsigned char parameter matters because std::tolower is undefined for
    // negative values such as non-ASCII bytes in a signed char.
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const size_t at = lower(title).find(lower(text));
    if (at == std::string::npos) return result;
    platform::TextAttributes mark;
    mark.foregroundColor = searchMarkColor();
    const size_t from = platform::utf16OffsetForUtf8(title, at);
    const size_t to = platform::utf16OffsetForUtf8(title, at + text.size());
    result.addAttributes(mark, platform::TextRange{from, to - from});
    return result;
}
