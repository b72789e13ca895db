#pragma once

#include "RunLoop.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The device's phone book as this desktop build has it: a text file
// "PhoneContacts.txt" in the app's Library folder, one contact a line: the
// number, optionally followed by a tab and the first name, and by another
// tab and the last name. No file (the default) is an empty phone book.
// Main thread only.
class PhoneContacts {
public:
    struct Contact {
        std::string number;
        // The first name (the whole name of a line with one name field).
        std::string name;
        std::string lastName;
    };
    static std::string filePath();
    // The contacts with a number, in file order. It reads the file whatever
    // the authorisation says; callers ask authorizationStatus() first.
    static std::vector<Contact> all();

    // The app's access to the phone book, as the device's privacy settings
    // hold it. This build starts authorised (the file is the user's own);
    // tests and the settings set it.
    enum class AuthorizationStatus { NotDetermined, Restricted, Denied, Authorized };
    static AuthorizationStatus authorizationStatus();
    static void setAuthorizationStatus(AuthorizationStatus status);
    // The user's answer to the access prompt (granted unless set).
    static void setAccessAnswer(bool granted);
    // Asks the user for access while the status is not determined: the
    // status becomes the answer. The completion runs later on the main loop
    // with whether access is granted (at once known when already decided).
    static void requestAccess(std::function<void(bool granted)> completion);

    // A watch on the phone book: `changed` runs on the main loop whenever
    // the file is written, replaced or removed, until the watch goes away.
    class Watch {
    public:
        ~Watch();
        Watch(const Watch&) = delete;
        Watch& operator=(const Watch&) = delete;

    private:
        friend class PhoneContacts;
        explicit Watch(std::function<void()> changed);
        void readEvents();

        std::function<void()> changed_;
        int fd_ = -1;
        FdWatchToken watch_;
    };
    // Null when the folder cannot be watched (logged).
    static std::unique_ptr<Watch> watch(std::function<void()> changed);

    // Back to an authorised phone book whose prompt grants access.
    static void resetForTesting();
};

} // namespace platform
