/*
 * Lets the user tick phone contacts and hands the picks to a delegate. init() builds the list and
 * the confirm button, then QV_getServerData() fills `array` and has it grouped. Row taps go to
 * flipRow(), and confirming reads the picks from `selectABs`.
 */
#include "QV_ZPSelectAddressBook_QVVC.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Font.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPTableView.h"

using platform::Rect;

QV_ZPSelectAddressBook_QVVC::QV_ZPSelectAddressBook_QVVC() = default;
QV_ZPSelectAddressBook_QVVC::~QV_ZPSelectAddressBook_QVVC() = default;

void QV_ZPSelectAddressBook_QVVC::init() {
    // A second call would build the list and the button again.
    if (initialised_) return;
    initialised_ = true;
    listsInvites = true;
    // The check boxes always show.
    isShowSelect = true;
    buildList(localized("SELECT_CONTANTS"));
    // The tall header moves the button down by 24, from 28 to 52.
    const bool tall = standardHeaderHeight() == kHeaderHeightTall;
    selectBtn = headerButton(Rect(platform::Screen::width() - 10 - 43, tall ? 52 : 28, 43, 28), localized("ZP_Confirm"),
                             [](ZPPhoneContactListScreen& screen) {
                                 static_cast<QV_ZPSelectAddressBook_QVVC&>(screen).QV_select_QVBtnAction();
                             });
    selectBtn->setTitleColor(platform::Color::whiteColor());
    selectBtn->setBackgroundColor(platform::Color::rgba(0.937, 0.235, 0.204));
    // The font is set before widenToTitle(), because the width of the title depends on it.
    selectBtn->titleLabel()->setFont(platform::Font::systemFont(14));
    UIFactory::widenToTitle(*selectBtn);
    selectBtn->setCornerRadius(14);
    QV_getServerData();
}

void QV_ZPSelectAddressBook_QVVC::QV_getServerData() {
    array = ZPPhoneContactSections::unregistered(phoneNumDict);
    groupRows();
}

void QV_ZPSelectAddressBook_QVVC::configureCell(QV_ZPAddressBook_QVCell& cell, const platform::IndexPath&) {
    cell.topLine->setHidden(true);
}

std::string QV_ZPSelectAddressBook_QVVC::titleForHeader(platform::TableView&, int section) {
    if (section < 0 || static_cast<size_t>(section) >= indexArray.size()) return {};
    return indexArray[static_cast<size_t>(section)];
}

std::vector<std::string> QV_ZPSelectAddressBook_QVVC::sectionIndexTitles(platform::TableView&) { return indexArray; }

// Headers and side index both come from `indexArray`, so entry 2 of the index is section 2 and the
// title need not be looked up.
int QV_ZPSelectAddressBook_QVVC::sectionForSectionIndexTitle(platform::TableView&, const std::string&, int index) {
    return index;
}

void QV_ZPSelectAddressBook_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    flipRow(table, indexPath);
}

void QV_ZPSelectAddressBook_QVVC::QV_select_QVBtnAction() {
    if (selectABs.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_PleaseSelectContactPerson"));
        return;
    }
    // actionQuit() may release the last outside reference while this method still runs.
    auto keep = shared_from_this();
    // A copy, so the list the listener reads stays the same if `selectABs` changes during the
    // call.
    const auto picked = selectABs;
    // A delegate that is gone is skipped, and the screen closes all the same.
    if (auto listener = delegate.lock()) listener->selectAddressBookVC(*this, picked);
    actionQuit();
}
