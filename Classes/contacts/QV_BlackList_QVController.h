#pragma once

#include "LetterIndexNavigationView.h"
#include "QV_AddressbookSuper_QVController.h"

#include "ZPSelector.h"

#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
struct Notification;
class View;
}
class QV_ZPUserObject;

// The black list, opened from the privacy settings: the users the signed-in
// user black-listed (status -1), grouped under their initial letters as the
// friend list groups them, with search. Search finds the typed text
// literally in nicknames and also shows users who black-listed the user
// (status -2). A tap or an avatar tap opens the profile; a swipe (not while
// searching) asks the server to lift the block, then sends the 509
// message; when its receipt comes the id leaves the session's in-memory
// black list, the "now friends" tip is stored and the row leaves.
// Create, init(), push. Main thread only.
class QV_BlackList_QVController : public QV_AddressbookSuper_QVController,
                                  public ZPSelectorTarget,
                                  public LetterIndexNavigationViewDelegate {
public:
    using UserRef = std::shared_ptr<QV_ZPUserObject>;
    static constexpr const char* kCellIdentifier = "QV_ZP_QVCell";
    static constexpr double kSearchAreaHeight = 44;

    QV_BlackList_QVController();
    ~QV_BlackList_QVController() override;

    void init();

    std::vector<UserRef> array;
    std::vector<std::string> indexArray;
    std::vector<std::vector<UserRef>> letterResultArr;
    UserRef currentUser;
    std::shared_ptr<platform::View> searchArea;
    std::shared_ptr<::LetterIndexNavigationView> letterIndexView;

    void getArrayData();
    // Groupings started and the last one shown.
    int64_t sortsStarted() const { return groupingsStarted(); }
    int64_t sortsShown() const { return shownGeneration_; }
    void textFieldDidChange(platform::TextField& field) override;
    void QV_on_QVHeadImage(std::any& record);
    void newReceipt(const std::shared_ptr<QV_ZPMessageObject>& message);
    // The swipe's remove of that row of the grouped list.
    void removeFromBlackList(const UserRef& user);

    // A touched index letter scrolls to its section.
    void LetterIndexNavigationView(::LetterIndexNavigationView& bar, int64_t index) override;

    // ---- the table
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&,
                                                                const platform::IndexPath&) override;
    void scrollViewWillBeginDragging(platform::ScrollView& scrollView) override;

protected:
    void viewDidLoad() override;

private:
    void customView();
    UserRef rowAt(const platform::IndexPath& indexPath) const;
    void openProfile(const UserRef& user);
    void dropFromArray(const std::string& userId);

    int64_t shownGeneration_ = 0;
    bool initialised_ = false;
};
