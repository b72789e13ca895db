#pragma once

#include "QV_ZPAddressBook_QVCell.h"
#include "QV_ZPTableViewController.h"
#include "ZPAddressBook.h"
#include "ZPPhoneContactSections.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
} // namespace platform

// The base of the phone-contact list screens (the phone contacts, the
// invitation and the pick screens): the phone book read when the screen
// opens, the rows in sections by initial letter with one
// QV_ZPAddressBook_QVCell each, the picks in picking order, the header
// bar's button and the bottom bar with its confirm button that the
// screens with a select mode show. Main thread only.
class ZPPhoneContactListScreen : public QV_ZPTableViewController, public QV_ZPAddressBook_QVCellDelegate {
public:
    using Record = ZPPhoneContactSections::Record;
    static constexpr const char* kCellIdentifier = QV_ZPAddressBook_QVCell::kIdentifier;
    static constexpr double kRowHeight = QV_ZPAddressBook_QVCell::kRowHeight;
    static constexpr double kSectionHeaderHeight = ZPPhoneContactSections::kHeaderHeight;

    ZPPhoneContactListScreen();
    ~ZPPhoneContactListScreen() override;

    // Number to name, read from the phone book when the screen opens.
    ZPAddressBook::PhoneDictionary phoneNumDict;
    // The rows, and the same in sections.
    std::vector<Record> array;
    std::vector<std::string> indexArray;
    std::vector<std::vector<Record>> letterResultArr;
    // The picks, in picking order.
    std::vector<Record> selectABs;
    bool isShowSelect = false;
    std::shared_ptr<platform::Button> selectBtn;
    // The bottom bar of select mode and its confirm button.
    std::shared_ptr<platform::View> doneBtn;
    std::shared_ptr<platform::Button> doneButton;

    // The rows are unregistered phone contacts (the cells' invite form).
    bool listsInvites = false;

    // The latest reading of the rows is in the sections.
    bool isGrouped() const { return groupingShown_ == grouping_; }

    // The record of a row, or null.
    Record recordAt(const platform::IndexPath& indexPath) const;
    bool isPicked(const Record& record) const;
    // One contact: the same user id, or for unregistered ones the same
    // number.
    static bool sameContact(const Record& a, const Record& b);

    // A list row's pick, by its section and row.
    void addressBookCellCheckBoxSelectIndexNumIsSelect(QV_ZPAddressBook_QVCell* cell, const platform::IndexPath& index,
                                                        bool isSelect) override;

    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;

protected:
    // The header bar with the title and the back button, the table (no
    // pull controls) with the cell class, and the phone book.
    void buildList(const std::string& title);
    using Action = std::function<void(ZPPhoneContactListScreen& screen)>;
    // The bottom bar, hidden, whose button runs `action` on the screen.
    void buildDoneBar(Action action);
    // Select mode shown or not: the bar, and the table above it.
    void showDoneBar(bool shown);
    // Groups `array` into the sections and reloads the table.
    void groupRows();
    // Finishes a cell of a row (its record is set) before it is shown.
    virtual void configureCell(QV_ZPAddressBook_QVCell& cell, const platform::IndexPath& indexPath) = 0;
    // Appends the record to the picks (once) or takes it out; canPick
    // decides which records can be picked.
    void recordPick(const Record& record, bool picked);
    virtual bool canPick(const Record& record) const { return static_cast<bool>(record); }
    // Flips the row's check box and records the pick.
    void flipRow(platform::TableView& table, const platform::IndexPath& indexPath);
    // The header-bar button at the right, running `action`.
    std::shared_ptr<platform::Button> headerButton(const platform::Rect& frame, const std::string& title,
                                                   Action action);

    int64_t grouping_ = 0;
    int64_t groupingShown_ = 0;
};
