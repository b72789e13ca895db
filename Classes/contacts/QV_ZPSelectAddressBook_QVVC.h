#pragma once

#include "ZPPickerScreen.h"

#include <memory>
#include <vector>

class QV_ZPSelectAddressBook_QVVC;
class ZPAddressBook;

// Told the phone contacts the user chose.
class QV_ZPSelectAddressBook_QVVCDelegate {
public:
    virtual ~QV_ZPSelectAddressBook_QVVCDelegate() = default;
    virtual void selectAddressBookVC(QV_ZPSelectAddressBook_QVVC& picker,
                                     const std::vector<std::shared_ptr<ZPAddressBook>>& contacts) = 0;
};

// The phone's contacts to choose several from, one row each ("name
// number"). Confirming with at least one chosen tells the delegate, in the
// order they were chosen, and closes the picker; with none an alert asks
// for one. Create, set the delegate, init(), push.
class QV_ZPSelectAddressBook_QVVC : public ZPPickerScreen {
public:
    void init();

    std::weak_ptr<QV_ZPSelectAddressBook_QVVCDelegate> delegate;
    // The phone book as read by init().
    std::vector<std::shared_ptr<ZPAddressBook>> contacts;

    void doneAction();

protected:
    void didConfirm() override { doneAction(); }
};
