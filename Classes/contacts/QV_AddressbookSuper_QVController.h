#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPHouseStyle.h"

#include "AttributedString.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class TextField;
class View;
}
class QV_ZPMessageObject;
class QV_ZPUserObject;
class QV_ZP_QVCell;
class LetterIndexNavigationView;
class LetterIndexNavigationViewDelegate;

// The base of the searchable contact lists: a list screen with a
// capsule-shaped search field, a cancel button that slides in while the
// field is in use, and a dimming cover under the field. It holds nothing
// particular to friends: a subclass builds a white container at the top of
// its table, passes it to createSeekTextField(), makes it the table's header
// view, overrides textFieldDidChange() (calling the base first) to fill
// searchArray with the rows that match the text or to reload its list when
// the text is gone, and shows searchArray as one section while the field
// has text.
//
// Cover states: hidden (alpha 0, field wide), shown (alpha 1, field narrow,
// keyboard up) and typing (alpha 0, field narrow, keyboard up). Cancel, a
// tap on the cover and the end of editing return it to hidden; none of them
// clears the text. Main thread only.
class QV_AddressbookSuper_QVController : public QV_ZPTableViewController {
public:
    static constexpr double kFieldX = 10;
    static constexpr double kFieldY = 7;
    static constexpr double kFieldHeight = 30;
    static constexpr double kCancelWidth = 52;
    static constexpr double kCoverSeconds = 0.25;
    static constexpr double kSectionHeaderHeight = 31;
    static constexpr double kRowHeight = 60;
    static platform::Color sectionTitleColor() { return ZPHouseStyle::kCaptionGrey; } // 140, 154, 184
    static platform::Color searchTitleColor() { return ZPHouseStyle::kBodyText; }  // 58, 64, 76
    static platform::Color searchMarkColor() { return platform::Color::fromRgb(0xED6350); }   // 237, 99, 80

    QV_AddressbookSuper_QVController();
    // With the ordinary screen's defaults.
    explicit QV_AddressbookSuper_QVController(ScreenDefaults) : QV_ZPTableViewController(kScreenDefaults) {}
    ~QV_AddressbookSuper_QVController() override;

    std::shared_ptr<platform::TextField> seekTextField;
    std::shared_ptr<platform::Button> cancelButton;
    // The rows that match the current text; filled by the subclass.
    std::vector<std::shared_ptr<QV_ZPUserObject>> searchArray;
    std::shared_ptr<platform::View> coverView;

    // Builds the field, the cancel button and two hairlines in `container`
    // and the cover in the screen's view: below the lower hairline when
    // `isFriend`, else below the container.
    void createSeekTextField(const std::shared_ptr<platform::View>& container, bool isFriend);
    void showCover();
    void dismissCoverWithIsResignKeyboard(bool resign);
    // Every edit: text left dismisses the cover but keeps the field narrow
    // and the keyboard; an empty field shows the cover again. While the
    // field holds text, an empty table says nothing matches.
    virtual void textFieldDidChange(platform::TextField& field);
    bool textFieldShouldBeginEditing(platform::TextField& field);
    void textFieldDidEndEditing(platform::TextField& field);
    void clickCancelBtn();
    void tapCoverView();
    // The field's text (empty without a field).
    std::string searchText() const;
    bool isSearching() const { return !searchText().empty(); }

    // ---- the sections the contact lists share
    using UserRef = std::shared_ptr<QV_ZPUserObject>;
    using Sections = std::vector<std::vector<UserRef>>;
    // The display name of a row: its remark name when not empty, else its
    // nickname.
    static std::string displayName(const QV_ZPUserObject& user);
    // Groups `rows` under the capital initials of their display names
    // (pinyin for Chinese, A to Z, then "#"; rows without a name left out,
    // or with `withNameless` put under "#") on the worker pool; `done` gets
    // the titles and the sections on the main loop while this screen
    // lives, unless a newer grouping of this screen started meanwhile (a
    // failed grouping gives none). Returns the grouping's number.
    int64_t groupRows(const std::vector<UserRef>& rows,
                      std::function<void(std::vector<std::string> titles, Sections sections)> done,
                      bool withNameless = false);
    int64_t groupingsStarted() const { return groupingGeneration_; }
    // The row of the table: of searchArray while searching, else of
    // `sections`; null outside them.
    UserRef sectionedRowAt(const Sections& sections, int section, int row) const;
    int sectionedRowCount(const Sections& sections, int section) const;
    // A contact row in the small style: the display name (marked by the
    // search text while searching), the record as the row's data, the
    // section's top line and the avatar; no time.
    void fillContactCell(QV_ZP_QVCell& cell, const UserRef& user, const platform::IndexPath& indexPath) const;

    // ---- the letter index of the sectioned lists
    // The bar of section letters at the view's right edge, `height` high
    // from `top` (growing with the view), answering `delegate`; added to
    // the view.
    std::shared_ptr<::LetterIndexNavigationView> addLetterIndex(
        double top, double height, const std::shared_ptr<LetterIndexNavigationViewDelegate>& delegate);
    // Scrolls the table to the section of the touched letter (its position
    // in `titles`); nothing while searching.
    void scrollToLetter(const std::vector<std::string>& titles, int64_t index);
    static constexpr double kIndexBarWidth = 20;

    // ---- the row looks the contact lists share
    // A 31-point header with the title 10 points in.
    std::shared_ptr<platform::View> sectionHeaderView(const std::string& title) const;
    // A search row's title: the whole title in searchTitleColor, the first
    // case-insensitive occurrence of `text` in searchMarkColor; no mark
    // when the title does not contain it (the match was on another name).
    static platform::AttributedString highlightedTitle(const std::string& title, const std::string& text,
                                                       const platform::Font& font);

protected:
    void viewDidLoad() override;

private:
    double fieldWidth(bool narrow) const;
    std::shared_ptr<platform::View> searchContainer_;
    int64_t groupingGeneration_ = 0;
};
