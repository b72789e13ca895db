/*
 * Gives the contact lists their data and headers without keeping any state of its own. The phone
 * book is read into a number-to-name dictionary, unregistered turns the numbers not yet stored
 * into fresh records, and group sorts records into sections and hands them to a callback. The
 * caller keeps the result and passes it back to `at` and headerView, which accept indexes outside
 * it.
 */
#include "ZPPhoneContactSections.h"

#include "BMChineseSort.h"
#include "BMChineseSortSetting.h"
#include "Font.h"
#include "Label.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ViewController.h"

#include <set>

namespace ZPPhoneContactSections {

void group(std::vector<Record> records, std::weak_ptr<platform::ViewController> owner,
           std::function<void(std::vector<std::string> titles, Sections sections)> done) {
    // The setting belongs to the shared sorter and is not put back, so it also holds for whoever
    // sorts next without choosing a mode.
    BMChineseSortSetting::share().sortMode = 2;
    BMChineseSort::Elements elements;
    elements.reserve(records.size());
    // Null records are dropped here, so the sections can hold fewer rows than were passed in.
    for (auto& record : records)
        if (record) elements.emplace_back(std::move(record));
    BMChineseSort::sortAndGroup(
        std::move(elements), std::string("addressBookName"),
        [owner = std::move(owner), done = std::move(done)](bool success, std::optional<BMChineseSort::Elements>,
                                                           std::optional<std::vector<std::string>> titles,
                                                           std::optional<std::vector<BMChineseSort::Elements>> sections) {
            // The owner is tested when the result arrives, not when sorting starts. On any failure
            // `done` is never called, so a caller must not wait on it.
            if (owner.expired() || !success || !titles || !sections) return;
            Sections grouped;
            for (const auto& section : *sections) {
                std::vector<Record> rows;
                for (const auto& element : section)
                    if (const auto* record = std::get_if<Record>(&element)) rows.push_back(*record);
                // A section is added even when it has no rows, which keeps the positions of rows
                // and titles matched.
                grouped.push_back(std::move(rows));
            }
            done(std::move(*titles), std::move(grouped));
        });
}

Record at(const Sections& sections, const platform::IndexPath& indexPath) {
    // The casts below would turn -1 into a huge index. With sections of 3 and 1 rows, section 0
    // row 2 is the last of the first, and section 1 row 1 gives null.
    if (indexPath.section < 0 || indexPath.row < 0) return nullptr;
    const auto section = static_cast<size_t>(indexPath.section);
    const auto row = static_cast<size_t>(indexPath.row);
    if (section >= sections.size() || row >= sections[section].size()) return nullptr;
    return sections[section][row];
}

std::shared_ptr<platform::View> headerView(const std::vector<std::string>& titles, int section) {
    const double width = platform::Screen::width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kHeaderHeight));
    header->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    auto label = std::make_shared<platform::Label>(platform::Rect(10, 0, width - 20, kHeaderHeight));
    label->setTextColor(platform::Color::rgba(0.549, 0.604, 0.722));
    label->setFont(platform::Font::named("PingFangSC-Medium", 16));
    // A section without a title gets an empty header.
    if (section >= 0 && static_cast<size_t>(section) < titles.size()) label->setText(titles[static_cast<size_t>(section)]);
    header->addSubview(label);
    return header;
}

std::vector<Record> unregistered(const ZPAddressBook::PhoneDictionary& phoneNumDict) {
    // Numbers are compared as exact text: "555-0100" and "5550100" count as two different numbers.
    std::set<std::string> stored;
    for (const auto& row : ZPAddressBook::sharedInstance()->fetchAllAddressBook()) stored.insert(row->toTelephone);
    std::vector<Record> records;
    for (const auto& [number, name] : phoneNumDict) {
        if (stored.count(number)) continue;
        // Each call makes new objects and leaves toUserId unset, so the same contact from two
        // calls can be matched by number but not by pointer.
        auto record = std::make_shared<ZPAddressBook>();
        record->toTelephone = number;
        record->addressBookName = name;
        records.push_back(std::move(record));
    }
    return records;
}

ZPAddressBook::PhoneDictionary readPhoneBook() {
    // A failed reading and an empty phone book look the same to the caller.
    return ZPAddressBook::sharedInstance()->getMyAddressBook().value_or(ZPAddressBook::PhoneDictionary{});
}

} // namespace ZPPhoneContactSections
