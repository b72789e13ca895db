#pragma once

#include "QV_ZPWhoCanSee_QVCell.h"
#include "TGBaseViewController.h"
#include "TableView.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
} // namespace platform
class QV_ZPLabelObject;
class QV_ZPSelectFriends_QVVC;
class QV_ZPUserObject;

// Told the visibility chosen in the who-can-see picker: the option index
// (0 to 3; the visibility is index + 1), the users the picks give, the
// picked labels and the picked single friends.
class VisibelDelegate {
public:
    virtual ~VisibelDelegate() = default;
    virtual void seeVisibel(int index, const std::vector<std::shared_ptr<QV_ZPUserObject>>& users,
                            const std::vector<std::shared_ptr<QV_ZPLabelObject>>& labels,
                            const std::vector<std::shared_ptr<QV_ZPUserObject>>& friends) = 0;
};

// The who-can-see picker: four options (public, private, only the listed
// users, everyone but the listed users), one table section each with its
// header as the option's button. Options 2 and 3 (only / all but) expand
// to the stored labels, one QV_ZPWhoCanSee_QVCell each (tick to pick,
// pencil to edit in the label editor), and a last row that picks single
// friends through the friend picker; the row is there whenever the option
// is expanded, also with no labels stored. Tapping the chosen option
// collapses or expands it; tapping another chooses it and empties the
// picked labels and friends. Labels are told apart by groupId. A member
// without a friend row stays in its label and shows by id
// (ZPLabelMembers); loading only tidies the lists (ZPLabelMembers::prune).
// A saved label ("kLabelVCRefreshNotif") reloads the labels and a picked
// one is picked again with its new members.
//
// "Finish" hands the chosen option to qv_visibelDelegate with the users of
// the picked labels in order, then the picked friends, each id once, each
// user carrying its stored nickname (else its id), then closes. The picked
// labels and friends are the opener's own lists, edited in place (also
// when the screen is left with back).
//
// Create, set the title, qv_visibelDelegate, type (the current
// visibility, 1 to 4), qv_selLabelsArray and qv_mailListUserArray, push.
// Main thread only.
class WhoCanSeeViewController : public TGBaseViewController,
                                public platform::TableViewDataSource,
                                public platform::TableViewDelegate,
                                public QV_ZPWhoCanSee_QVCellDelegate {
public:
    using LabelRef = std::shared_ptr<QV_ZPLabelObject>;
    using UserRef = std::shared_ptr<QV_ZPUserObject>;
    static constexpr int kOptionCount = 4;
    // The options whose sections list the labels.
    static constexpr int kOptionSee = 2;
    static constexpr int kOptionNonSee = 3;
    static constexpr double kOptionHeight = 60;
    static constexpr double kRowHeight = 60;
    static constexpr const char* kCellIdentifier = "QV_ZPWhoCanSee_QVCell";
    static constexpr const char* kAddressBookCellIdentifier = "tableViewCell";
    static constexpr const char* kOptionTickImage = "newicon_selected_done";
    static constexpr const char* kArrowDownImage = "newicon_arrowdown";
    static constexpr const char* kArrowUpImage = "newicon_arrowup";

    WhoCanSeeViewController();
    ~WhoCanSeeViewController() override;

    std::weak_ptr<VisibelDelegate> qv_visibelDelegate;
    // The visibility the screen opens with (1 to 4); the chosen option is
    // type - 1 when the view loads. setType() sets both at any time.
    int type = 1;
    void setType(int value);
    // The composer's own lists, edited in place (made empty when none is
    // given).
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPLabelObject>>> qv_selLabelsArray;
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPUserObject>>> qv_mailListUserArray;

    // ---- state
    // The chosen option (section), 0 to 3.
    int checkIndex = 0;
    std::vector<std::string> titleArray;
    std::vector<std::string> subTitleArray;
    // The labels shown while the chosen option is expanded.
    std::vector<LabelRef> labelsArray;
    bool labelsLoaded = false;
    // The users of the last finish.
    std::vector<UserRef> selArray;
    // The label last opened in the label editor.
    LabelRef editLabel;

    // ---- views
    std::shared_ptr<platform::TableView> table;
    std::shared_ptr<platform::Button> finishBtn;

    // ---- actions
    // A tap on the option header of `section`.
    void headerBtnAction(int section);
    void finishBtnAction();
    // The label editor saved a label.
    void refreshNotif();
    // The friend picker's answers: "ignore" takes its picks as the single
    // friends, "save as label" opens the label editor on them.
    void selectFriendsDelegate(QV_ZPSelectFriends_QVVC& picker);
    void selectFriendsAlertAction(QV_ZPSelectFriends_QVVC& picker);
    void whoCanSeeCellSelectAction(QV_ZPWhoCanSee_QVCell& cell, int index) override;
    void whoCanSeeCellEditBtnAction(QV_ZPWhoCanSee_QVCell& cell, int index) override;

    // Whether a label of that groupId is among the picked labels.
    bool isPicked(const QV_ZPLabelObject& label) const;
    // Whether the section shows rows now (the expanded label option).
    bool isExpanded(int section) const;
    // The picked friends' names as the last row shows them.
    std::string mailListNames() const;

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int) override { return kOptionHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& tableView, int section) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    // The stored labels, tidied.
    void loadLabels();
    void openLabelEditor(const LabelRef& label);
    std::shared_ptr<platform::TableViewCell> addressBookCell(platform::TableView& tableView);
};
