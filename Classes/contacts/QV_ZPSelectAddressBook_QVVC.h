#pragma once

#include "ZPPhoneContactListScreen.h"

#include <memory>
#include <vector>

class QV_ZPSelectAddressBook_QVVC;

// Told the phone contacts the user picked.
class QV_ZPSelectAddressBook_QVVCDelegate {
public:
    virtual ~QV_ZPSelectAddressBook_QVVCDelegate() = default;
    virtual void selectAddressBookVC(QV_ZPSelectAddressBook_QVVC& picker,
                                     const std::vector<std::shared_ptr<ZPAddressBook>>& contacts) = 0;
};

// The phone contacts to pick from (those whose number no stored contact
// has), by initial letter with a side index; a tap on a row or on its check
// box picks or unpicks it. Confirm with at least one pick hands the picks
// to the delegate in picking order and closes the screen; with none a
// toast asks for one. Create, set the delegate, init(), push. Main thread
// only.
class QV_ZPSelectAddressBook_QVVC : public ZPPhoneContactListScreen {
public:
    QV_ZPSelectAddressBook_QVVC();
    ~QV_ZPSelectAddressBook_QVVC() override;

    void init();

    std::weak_ptr<QV_ZPSelectAddressBook_QVVCDelegate> delegate;

    void QV_getServerData() override;
    // Confirm.
    void QV_select_QVBtnAction();
    void addressBookCellAddBtnAction(QV_ZPAddressBook_QVCell*, const Record&) override {}

    std::string titleForHeader(platform::TableView&, int section) override;
    std::vector<std::string> sectionIndexTitles(platform::TableView&) override;
    int sectionForSectionIndexTitle(platform::TableView&, const std::string& title, int index) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

protected:
    void configureCell(QV_ZPAddressBook_QVCell& cell, const platform::IndexPath& indexPath) override;

private:
    bool initialised_ = false;
};
