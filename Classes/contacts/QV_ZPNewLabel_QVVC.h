#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPSelector.h"

#include <nlohmann/json_fwd.hpp>

#include <any>
#include <memory>
#include <vector>

namespace platform {
class Button;
class TextField;
} // namespace platform
class QV_ZPLabelObject;
class QV_ZPSelectFriends_QVVC;
class QV_ZPUserObject;

// The label form: a label's name and its members. Opened on a label
// (`labelObj`, renamed with "friendGroup/update") or for a new one (none,
// or one without an id: created with "friendGroup/add"). Done checks for a
// name and at least one member, saves the name, stores the label with its
// members and sends the members ("friendGroup/updateGroupUserList"); once
// the server has taken them it posts zpcontacts::kLabelVCRefreshNotification and closes, so
// a list fetched on that notification already has the new members. A
// failure leaves the form open with its edits; a label created before a
// failed member update is renamed, not created again, by the next Done.
// Members come from the friend picker; a swipe removes one (nothing is
// sent before Done); a row opens the chat, its avatar the profile.
//
// Create, set the title and labelObj, init(), push. Main thread only.
class QV_ZPNewLabel_QVVC : public QV_ZPTableViewController, public ZPSelectorTarget {
public:
    using UserRef = std::shared_ptr<QV_ZPUserObject>;
    static constexpr double kRowHeight = 60;

    QV_ZPNewLabel_QVVC();
    ~QV_ZPNewLabel_QVVC() override;

    std::shared_ptr<QV_ZPLabelObject> labelObj;
    void init();

    // The members shown, each a record with only its id and nickname.
    std::vector<UserRef> array;
    std::shared_ptr<platform::TextField> labelName;
    std::shared_ptr<platform::Button> doneButton;
    std::shared_ptr<platform::Button> addMembersButton;

    void QV_doneBtnAction();
    void addFriendAction();
    void selectFriendsDelegate(QV_ZPSelectFriends_QVVC& picker);
    void QV_on_QVHeadImage(std::any& record);
    // The member ids in list order joined by ",".
    std::string memberIds() const;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&,
                                                                const platform::IndexPath&) override;

private:
    void createwh_tableHeaderView();
    void labelSaved(const nlohmann::json& dict);
    // The server took the members: the list refreshes and the form closes.
    void membersSaved();
    static UserRef memberRecord(const std::string& id, const std::string& name);
    // The members sent with the last member update.
    std::string sentMembers_;
};
