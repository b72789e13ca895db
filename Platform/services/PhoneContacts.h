#pragma once

#include <string>
#include <vector>

namespace platform {

// The device's phone book as this desktop build has it: a text file
// "PhoneContacts.txt" in the app's Library folder, one contact a line, the
// number optionally followed by a tab and the name. No file (the default)
// is an empty phone book. Main thread only.
class PhoneContacts {
public:
    struct Contact {
        std::string number;
        std::string name;
    };
    static std::string filePath();
    // The contacts with a number, in file order.
    static std::vector<Contact> all();
};

} // namespace platform
