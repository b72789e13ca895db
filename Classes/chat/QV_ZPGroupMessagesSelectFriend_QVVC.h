#pragma once

#include "LetterIndexNavigationView.h"
#include "QCheckBox.h"
#include "QV_ZPSelectLabels_QVVC.h"
#include "QV_ZPTableViewController.h"
#include "QV_ZP_QVCell.h"
#include "ZPHouseStyle.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class TextField;
} // namespace platform
class QV_ZPLabelObject;
class QV_ZPUserObject;

// One friend of the mass-send picker: the shared contact row in its small
// form with a check box at its left; the avatar, the line and the name sit
// kShift points further right.
class QV_ZPGroupMessagesSelectFriend_QVCell : public QV_ZP_QVCell {
public:
    static constexpr double kShift = 50;
    static platform::Rect checkBoxFrame() { return {20, 15, 25, 25}; }

    static std::shared_ptr<QV_ZPGroupMessagesSelectFriend_QVCell> initWithReuseIdentifier(const std::string& identifier);
    QV_ZPGroupMessagesSelectFriend_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "QV_ZPGroupMessagesSelectFriend_QVCell"; }

    std::shared_ptr<QCheckBox> checkBox;
    // Points kept clear at the right edge for the letter index: the time
    // stands left of it.
    double indexInset = 0;
    void setIsSmall(bool on) override;
    void layoutSubviews() override;
};

// The receivers of a mass message: the user's mutual friends in pinyin
// sections (BMChineseSort, worked off the main thread, answered on it),
// each with a check box, a select-all switch on the header bar, a search
// by nickname (any text puts the list in search mode: one section of the
// matches, no letter index) and a row that opens the label picker, whose
// labels' members join the receivers when Next is tapped. Next opens the
// chat screen in mass-send mode with the receivers' ids and nicknames and
// closes the picker.
//
// Every receiver is a stored mutual friend: a label member that is not
// (a room, myself, a stranger, a system account) is left out with a log
// line, and each id is a receiver once. The picks outlive searches and
// reloads; nothing is stored. Create, init(), push. Main thread only.
class QV_ZPGroupMessagesSelectFriend_QVVC : public QV_ZPTableViewController,
                                            public QCheckBoxDelegate,
                                            public QV_ZPSelectLabels_QVVCDelegate,
                                            public LetterIndexNavigationViewDelegate {
public:
    using UserRef = std::shared_ptr<QV_ZPUserObject>;
    using LabelRef = std::shared_ptr<QV_ZPLabelObject>;

    static constexpr double kRowHeight = 54;
    static constexpr double kNextButtonHeight = 48;
    static constexpr double kLabelRowTop = 50;
    static constexpr double kLabelRowHeight = 54;
    static constexpr double kTableHeadHeight = 109;
    static constexpr double kIndexBarWidth = 20;
    // A box's tag: section * kTagSection + row.
    static constexpr int kTagSection = 10000;
    static constexpr const char* kCellIdentifier = "QV_ZPGroupMessagesSelectFriendRow";
    static constexpr const char* kSearchImage = "card_search";
    static constexpr const char* kLabelNamesPlaceholder = "ZP_LabelNamesPlaceholder";
    static platform::Color allSelectTitleColor() { return platform::Color::fromRgb(0x333333); }
    static platform::Color lineColor() { return platform::Color::fromRgb(0xDCDCDC); }
    static platform::Color searchBackground() { return ZPHouseStyle::kCardLine; }

    QV_ZPGroupMessagesSelectFriend_QVVC();
    ~QV_ZPGroupMessagesSelectFriend_QVVC() override;

    void init();

    // ---- the lists
    std::vector<UserRef> array;
    std::vector<std::string> indexArray;
    std::vector<std::vector<UserRef>> letterResultArr;
    std::vector<UserRef> searchArray;
    std::vector<std::string> selUserIdArray;
    std::vector<std::string> selUserNameArray;
    std::vector<LabelRef> selLabelsArr;

    // ---- views
    std::shared_ptr<platform::Button> allSelectBtn;
    std::shared_ptr<platform::Button> nextBtn;
    std::shared_ptr<platform::View> tableHeadView;
    std::shared_ptr<platform::TextField> seekTextField;
    std::shared_ptr<platform::Button> labelRow;
    std::shared_ptr<platform::Label> selectLabelTip;
    std::shared_ptr<platform::Label> selectLabels;
    const std::shared_ptr<::LetterIndexNavigationView>& letterIndexView() const { return letterIndexView_; }

    // The search field holds text.
    bool isSearching() const;
    // The friend a box's tag leads to in the list shown, or null.
    UserRef friendForTag(int64_t tag) const;
    // The friend shown at the row, or null.
    UserRef friendAt(const platform::IndexPath& indexPath) const;
    bool isPicked(const std::string& userId) const;

    // ---- actions
    // Reads the friends and starts the pinyin grouping.
    void loadFriends();
    void allSelect();
    void nextBtnAction();
    // Opens the label picker with a copy of the chosen labels.
    void selectLabelsTapped();
    void textFieldDidChange(platform::TextField& field);
    // A tap on the row: its box toggles (and tells didSelectedCheckBox).
    void toggleRow(const platform::IndexPath& indexPath);
    // The next button's title for the picks, with the count even at 0.
    void setNextTitleWithCount();

    // The receivers Next would send to: the picks in their order, then
    // each chosen label's members that are mutual friends, each id once.
    struct Receivers {
        std::vector<std::string> ids;
        std::vector<std::string> names;
    };
    Receivers receivers() const;

    // ---- delegates
    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;
    void selectLabelsVC(QV_ZPSelectLabels_QVVC& picker, const std::vector<LabelRef>& labels) override;
    void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) override;

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    std::string titleForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    void buildHeaderBarButton();
    void buildNextButton();
    void buildTableHead();
    void buildLetterIndex();
    void pick(const UserRef& user);
    void unpick(const std::string& userId);
    void setNextTitle(bool withZeroCount);
    void placeLabelTexts();
    void reloadList();

    std::shared_ptr<::LetterIndexNavigationView> letterIndexView_;
    // Counts the groupings started: only the newest one's answer is taken.
    uint64_t sortGeneration_ = 0;
};
