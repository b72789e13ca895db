#pragma once

#include "AppDelegateHooks.h"
#include "QCheckBox.h"
#include "ZPPhoneContactListScreen.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
} // namespace platform
class QV_ZPSelectFriends_QVVC;
class QV_ZPUserObject;

// The phone contacts screen: the user's phone contacts that are registered
// users (rows of the "addressBook" table whose number is still in the phone
// book), by initial letter, with the contacts not yet seen (abUreadArr) on
// top as "latest contacts" under a row that opens the invitation screen.
// A contact is added as a friend with its button, or several at once in
// select mode ("friends/attention/batchAdd"); friends and black-listed
// contacts can be neither added nor picked. The friend rows (and, for a
// single add, the local "added you" line) are stored once the server
// agrees; a refusal stores nothing and keeps select mode and the picks.
// When there are latest contacts, the screen offers to gather them in the
// user's own phone-contact group (category 510): to create it, or to invite
// them into it when it exists.
//
// Create, set abUreadArr, init(), push. Main thread only.
class QV_ZPAddressBook_QVVC : public ZPPhoneContactListScreen,
                              public QCheckBoxDelegate,
                              public AppAlertDelegate {
public:
    // The latest-contacts header: the invitation row, the title strip, then
    // one row a contact.
    static constexpr double kInviteRowHeight = 65;
    static constexpr double kStripHeight = 30;
    static constexpr double kHeaderTop = 94;
    static constexpr const char* kInviteIcon = "ic_ct_msg_invite";
    // The tags of the phone-contact group offer.
    static constexpr long kCreateGroupTag = 2457;
    static constexpr long kInviteToGroupTag = 2458;
    static constexpr int kPhoneGroupCategory = 510;

    QV_ZPAddressBook_QVVC();
    ~QV_ZPAddressBook_QVVC() override;

    void init();

    // The check boxes of the latest-contacts rows (select mode), their add
    // buttons and rows, in row order; rebuilt with the header.
    std::vector<std::shared_ptr<QCheckBox>> headerCheckBoxs;
    std::vector<std::shared_ptr<platform::Button>> headerAddBtns;
    std::vector<std::shared_ptr<platform::View>> headerRows;
    std::shared_ptr<platform::View> headerView;
    std::shared_ptr<platform::View> inviteRow;
    // Every stored contact whose number is in the phone book.
    std::vector<Record> allAbArr;
    // The user's own phone-contact group, when one exists.
    std::shared_ptr<QV_ZPUserObject> addressBookUser;
    // (`array` holds the list rows: allAbArr without the latest contacts.)
    // The latest contacts, set by the opener.
    std::vector<Record> abUreadArr;
    // The group offer shown at opening, if any.
    std::shared_ptr<AppAlert> groupAlert;

    // Reads the stored contacts and groups them (the table reloads when the
    // grouping is in).
    void QV_getServerData() override;
    void createHeaderView(const std::vector<Record>& records);
    // A tap on latest-contacts row `row`, and on its add button.
    void headerBtnAction(int row);
    void addBtnAction(int row);
    void didSelectedCheckBox(QCheckBox& checkBox, bool checked) override;
    // Select mode on or off.
    void QV_select_QVBtnAction();
    // Adds the picks.
    void QV_doneBtnAction();

    void addressBookCellCheckBoxSelectIndexNumIsSelect(QV_ZPAddressBook_QVCell* cell, const platform::IndexPath& index,
                                                        bool isSelect) override;
    void addressBookCellAddBtnAction(QV_ZPAddressBook_QVCell* cell, const Record& addressBook) override;
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;
    void onAfterAddMember(QV_ZPSelectFriends_QVVC& picker);

    // ---- the table
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    // An add on its way: the contacts it names, and whether it is the add
    // of one contact by its button.
    struct PendingAdd {
        std::vector<Record> contacts;
        bool single = false;
    };
    void configureCell(QV_ZPAddressBook_QVCell& cell, const platform::IndexPath& indexPath) override;
    bool canPick(const Record& record) const override;
    void showSelectMode(bool on);
    void nameFromPhoneBook(ZPAddressBook& contact) const;
    void sendAdd(std::vector<Record> contacts, bool single);
    // The server agreed to the add of those ids.
    void addAgreed(const std::string& key);
    void addsAgreed(const PendingAdd& add);
    void openProfile(const Record& record);
    void offerPhoneGroup();
    void openNewPhoneGroup();
    void openPhoneGroupPicker();
    PendingAdd takePending(const std::string& key);

    // By the request's "toUserIds".
    std::map<std::string, PendingAdd> pending_;
    bool initialised_ = false;
};
