#pragma once

#include "MessageComposer.h"
#include "ZPPhoneContactListScreen.h"

#include <memory>
#include <string>
#include <vector>

class AppAlert;

// The invitation screen: the phone contacts whose number no stored contact
// has, by initial letter. A row's invite button, or Confirm in batch mode
// with the picked contacts, opens the text-message composer with the
// invitation (the app's name and its download address) to their numbers,
// each "+" and the number with its area code. On a device that cannot send
// text messages an alert says so instead. Nothing is stored and no request
// is made. Create, init(), push. Main thread only.
class QV_ZPInviteAddressBook_QVVC : public ZPPhoneContactListScreen {
public:
    QV_ZPInviteAddressBook_QVVC();
    ~QV_ZPInviteAddressBook_QVVC() override;

    void init();

    // The invitation: the text of "ZP_SmsInvitation" with the app's
    // display name and the configuration's download address.
    static std::string invitationText();
    // A normalised number as a recipient: "+" and the number.
    static std::string recipientOf(const Record& record);

    // The composer shown last, and the alert of a device that cannot send.
    std::shared_ptr<platform::MessageComposer> composer;
    std::shared_ptr<AppAlert> cannotSendAlert;

    // Fills the list from the phone book.
    void QV_getServerData() override;
    // Batch mode on or off.
    void QV_select_QVBtnAction();
    // Invites the picks.
    void QV_doneBtnAction();
    void addressBookCellAddBtnAction(QV_ZPAddressBook_QVCell* cell, const Record& addressBook) override;
    // The composer ended: it closes; picks and batch mode stay.
    void messageComposeViewControllerDidFinishWithResult(platform::MessageComposer& controller,
                                                         platform::MessageComposer::Result result);

    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void configureCell(QV_ZPAddressBook_QVCell& cell, const platform::IndexPath& indexPath) override;

private:
    void openComposer(const std::vector<Record>& contacts);
    bool initialised_ = false;
};
