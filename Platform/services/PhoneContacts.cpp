/*
 * Reads a phone book from a tab-separated text file, keeps the access status that stands for the
 * privacy prompt, and reports changes of the file through inotify. all() parses the file afresh on
 * each call and holds no cache, so a caller told of a change by a watch calls it again. The status
 * and the prompt's answer are process-wide and do not affect reading or watching.
 */
#include "PhoneContacts.h"

#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace platform {

namespace {

constexpr const char* kFileName = "PhoneContacts.txt";

struct AccessState {
    PhoneContacts::AuthorizationStatus status = PhoneContacts::AuthorizationStatus::Authorized;
    bool answer = true;
};

AccessState& access() {
    static AccessState state;
    return state;
}

// Carriage returns are cut as well, so files with Windows line ends read the same; blank text
// gives an empty string.
std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

} // namespace

std::string PhoneContacts::filePath() { return AppPaths::library() + "/" + kFileName; }

std::vector<PhoneContacts::Contact> PhoneContacts::all() {
    std::vector<Contact> contacts;
    const auto text = FileSystem::readFile(filePath());
    if (!text) return contacts;
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
        // Without a tab the position is npos and substr takes the whole line as the number. A line
        // of "123", tab, "Ann", tab, "Lee" gives number 123, name Ann and last name Lee; further
        // tabs stay inside the last name.
        const auto tab = line.find('\t');
        Contact c;
        c.number = trimmed(line.substr(0, tab));
        if (tab != std::string::npos) {
            const std::string names = line.substr(tab + 1);
            const auto second = names.find('\t');
            c.name = trimmed(names.substr(0, second));
            if (second != std::string::npos) c.lastName = trimmed(names.substr(second + 1));
        }
        if (!c.number.empty()) contacts.push_back(std::move(c));
    }
    return contacts;
}

PhoneContacts::AuthorizationStatus PhoneContacts::authorizationStatus() { return access().status; }

void PhoneContacts::setAuthorizationStatus(AuthorizationStatus status) { access().status = status; }

void PhoneContacts::setAccessAnswer(bool granted) { access().answer = granted; }

void PhoneContacts::requestAccess(std::function<void(bool granted)> completion) {
    auto& state = access();
    // Only an undecided status takes the prompt's answer; Restricted and Denied stay as they are
    // and report false.
    if (state.status == AuthorizationStatus::NotDetermined)
        state.status = state.answer ? AuthorizationStatus::Authorized : AuthorizationStatus::Denied;
    // Fixed here, so a status change before the posted completion runs does not alter what it is
    // told.
    const bool granted = state.status == AuthorizationStatus::Authorized;
    if (!completion) return;
    RunLoop::main().post([completion = std::move(completion), granted] { completion(granted); });
}

// ---- the watch ----------------------------------------------------------------------

PhoneContacts::Watch::Watch(std::function<void()> changed) : changed_(std::move(changed)) {}

PhoneContacts::Watch::~Watch() {
    // The loop's watch goes before the descriptor is closed; otherwise the loop could still be
    // polling a number that the system has closed or given to another file.
    watch_.reset();
    if (fd_ >= 0) ::close(fd_);
}

void PhoneContacts::Watch::readEvents() {
    // Everything queued so far is one change.
    alignas(inotify_event) char buffer[4096];
    bool ours = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno != EAGAIN && errno != EINTR)
                ZPLOG_WARN("phone contacts: reading the folder's events failed: {}", std::strerror(errno));
            break;
        }
        // Events vary in length: each header is followed by len bytes of padded name, so the step
        // must add both.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0 && std::strcmp(event->name, kFileName) == 0) ours = true;
            // On overflow the kernel dropped events and sends this one without a name, so the file
            // may have changed unseen and is reported as changed.
            if (event->mask & IN_Q_OVERFLOW) ours = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    if (ours && changed_) changed_();
}

// Watches the folder rather than the file: the file may not exist yet, and a watch on it would
// stay with the old inode when a new file is renamed over it.
std::unique_ptr<PhoneContacts::Watch> PhoneContacts::watch(std::function<void()> changed) {
    const std::string folder = AppPaths::library();
    if (!FileSystem::createDirectories(folder)) {
        ZPLOG_WARN("phone contacts: the folder cannot be made; changes go unnoticed");
        return nullptr;
    }
    std::unique_ptr<Watch> w(new Watch(std::move(changed)));
    // Non-blocking, because readEvents() reads until nothing is left and would otherwise hang the
    // main loop on its last read.
    w->fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (w->fd_ < 0 ||
        ::inotify_add_watch(w->fd_, folder.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE) < 0) {
        ZPLOG_WARN("phone contacts: the folder cannot be watched ({}); changes go unnoticed", std::strerror(errno));
        return nullptr;
    }
    // A raw pointer is enough, as the Watch owns the token of this callback and its destructor
    // drops it first.
    Watch* raw = w.get();
    w->watch_ = RunLoop::main().watchFd(w->fd_, kFdRead, [raw](unsigned) { raw->readEvents(); });
    return w;
}

void PhoneContacts::resetForTesting() { access() = AccessState{}; }

} // namespace platform
