#pragma once

#include "ZPPickerScreen.h"

#include <memory>
#include <string>
#include <vector>

class ZPAddressBook;

// The device's phone contacts as records (the number as the name when a
// contact has none), and the row text of one ("name  number").
std::vector<std::shared_ptr<ZPAddressBook>> QV_phoneContactRecords();
std::string QV_phoneContactRowTitle(const ZPAddressBook& contact);

// The phone contacts screen, so far in its least form: its title and one
// row a phone contact ("name  number"), the contacts the opener marks as
// not yet seen first. Set abUreadArr, init(), push. Main thread only.
class QV_ZPAddressBook_QVVC : public ZPPickerScreen {
public:
    void init();

    // The contacts not yet seen, as the opener found them.
    std::vector<std::shared_ptr<ZPAddressBook>> abUreadArr;
    // The rows shown, in order.
    std::vector<std::shared_ptr<ZPAddressBook>> contacts;
};
