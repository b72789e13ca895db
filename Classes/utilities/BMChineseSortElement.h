#pragma once

#include <nlohmann/json.hpp>

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QV_ZPUserObject;
class ZPDevice;
class memberData;
class ZPAddressBook;

// Any other record the name sort is given: the object itself (handed back
// untouched), the names of the fields its class declares (what a property
// name given to the sort is checked against; an underscore in a declared
// name is ignored, so "_userName" declares "userName") and a reader of one
// field as text (nullopt when the record has no text for it).
struct BMChineseSortRecord {
    std::any object;
    std::vector<std::string> propertyNames;
    std::function<std::optional<std::string>(const std::string& property)> valueForProperty;
};

// One element of a list to sort: a name, a dictionary (JSON object), one of
// the app's records (a contact or conversation, one of my devices, a room
// member, a phone contact; each filed by its display name) or any other
// record. Records are shared, so the sections hold the very objects that
// were passed in.
using BMChineseSortElement =
    std::variant<std::string, nlohmann::json, std::shared_ptr<QV_ZPUserObject>, std::shared_ptr<ZPDevice>,
                 std::shared_ptr<memberData>, std::shared_ptr<ZPAddressBook>, std::shared_ptr<BMChineseSortRecord>>;
