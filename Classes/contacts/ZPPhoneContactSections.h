#pragma once

#include "IndexPath.h"
#include "ZPAddressBook.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class View;
class ViewController;
} // namespace platform

// What the phone-contact lists share: their rows in sections by the
// initial of the contact's name, the 31-point section header, and the
// records of the phone book that no stored contact has the number of.
// Main thread only.
namespace ZPPhoneContactSections {

using Record = std::shared_ptr<ZPAddressBook>;
using Sections = std::vector<std::vector<Record>>;

constexpr double kHeaderHeight = 31;

// Sorts and groups the records by addressBookName (the shared pinyin
// sorter in sort mode 2). `done` runs later on the main loop with the
// section titles and rows, only when the sorting succeeded and `owner` is
// still there.
void group(std::vector<Record> records, std::weak_ptr<platform::ViewController> owner,
           std::function<void(std::vector<std::string> titles, Sections sections)> done);
// The record at that section and row, or null.
Record at(const Sections& sections, const platform::IndexPath& indexPath);
// The section header: the title 10 points from the left, vertically
// centred, PingFangSC-Medium 16.
std::shared_ptr<platform::View> headerView(const std::vector<std::string>& titles, int section);
// One new record per number of the phone book that no stored contact has,
// in the dictionary's order: toTelephone the number, addressBookName its
// name. Never stored.
std::vector<Record> unregistered(const ZPAddressBook::PhoneDictionary& phoneNumDict);
// The phone book as the screens read it when they open (empty without
// access).
ZPAddressBook::PhoneDictionary readPhoneBook();

} // namespace ZPPhoneContactSections
