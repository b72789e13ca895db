#pragma once

#include "TableView.h"
#include "View.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

class DMDropDownMenu;

// Told which option the user chose (held weakly by the menu).
class DMDropDownMenuDelegate {
public:
    virtual ~DMDropDownMenuDelegate() = default;
    // The chosen row (0 first), also when it is the option already shown.
    virtual void selectIndex(std::int64_t index, DMDropDownMenu& menu) = 0;
};

// A single-choice drop-down: a bordered box showing the current option with
// an arrow at its right end. A tap on the box unfolds the list of all
// options in the menu's superview, directly below the box where the box is
// at that moment (the superview must leave room below it and not clip it);
// choosing a row shows that option, folds the list and tells the delegate.
// Opening a menu folds every other open menu of the same superview.
//
// Options are texts, or records (JSON objects) whose "question" text is
// shown (no "question": an empty text); an option of any other kind leaves
// the box text as it is and shows an empty row. The owner reads the rest of
// a record from its own copy of the list at the reported index.
//
// Calling order: initWithFrame, delegate (and a tag for several menus),
// add to the superview, setListArr once the options are known, optionally
// setCurrentIndex. Main thread only.
class DMDropDownMenu : public platform::View,
                       public platform::TableViewDataSource,
                       public platform::TableViewDelegate {
public:
    static constexpr double kRowHeight = 50;
    static constexpr double kOpenListHeight = 180;
    static constexpr double kAnimationDuration = 0.3;
    static constexpr double kTextInset = 10;
    // The arrow's centre sits this far from the box's right end.
    static constexpr double kArrowInset = 15;
    static constexpr double kOptionFontSize = 14;
    static constexpr int kOptionLabelTag = 1000;
    static constexpr const char* kCellIdentifier = "MenuCell";
    static constexpr const char* kArrowImage = "down";
    static constexpr const char* kSeparatorImage = "line";

    // The menu with its box, text, arrow and (folded) option list.
    static std::shared_ptr<DMDropDownMenu> initWithFrame(const platform::Rect& frame);
    // Use initWithFrame(): the parts are added once the menu is owned.
    explicit DMDropDownMenu(const platform::Rect& frame);
    ~DMDropDownMenu() override;
    std::string className() const override { return "DMDropDownMenu"; }

    // An optional caption the owner supplies; the menu never makes one.
    std::shared_ptr<platform::Label> titleLabel;
    std::shared_ptr<platform::Label> curText;
    std::shared_ptr<platform::ImageView> arrowImg;
    std::string arrowImageName;
    std::shared_ptr<platform::Button> menuBtn;
    std::shared_ptr<platform::TableView> menuTableView;
    // The options (a JSON array); empty until setListArr.
    nlohmann::json listArr = nlohmann::json::array();
    bool isOpen = false;
    // What setCurrentIndex was last given; choosing a row leaves it.
    std::int64_t currentIndex = 0;
    std::weak_ptr<DMDropDownMenuDelegate> delegate;

    // A non-empty array becomes the options, option 0 shows in the box and
    // a list already shown reloads; anything else changes nothing.
    void setListArr(const nlohmann::json& list);
    // Shows that option in the box (an index outside the list shows
    // nothing new).
    void setCurrentIndex(std::int64_t index);
    void setTitle(const std::string& title);
    // Places titleLabel above the box: (0, y - height, width, height).
    void setTitleHeight(double height);
    // The box's action: unfolds or folds the list; nothing without options.
    void tapAction();
    // Folds every other open menu of the same superview.
    void closeOtherJRView();
    // Animates the arrow to match isOpen: a half turn from where it is when
    // open, straight when closed. The menu itself does not call it.
    void transformArroImage();
    // The back key folds an unfolded list; a folded menu has nothing to
    // close.
    bool handleBack() override {
        if (!isOpen) return false;
        tapAction();
        return true;
    }

    // The text the option rule shows for an option; nullopt for an option
    // that is neither a text nor a record.
    static std::optional<std::string> optionText(const nlohmann::json& option);

    // ---- the option table's data source and delegate
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

private:
    void build();
    // Shows the option at `index` in the box by the option rule.
    void showOption(std::int64_t index);
    // Folds this menu's list over kAnimationDuration and takes it out of
    // the superview once folded (unless the menu opened again meanwhile).
    // The arrow turns back with the list, or, when another menu is opening,
    // by a half turn once the list has folded.
    void fold(bool otherMenuOpening);
};
