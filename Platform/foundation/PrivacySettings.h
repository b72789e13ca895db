#pragma once

#include <optional>
#include <string>

namespace platform {

// The device's privacy settings for this app, as a phone's system keeps
// them outside the app: the person's answer on each kind of access, given
// once to the first question and kept across restarts until the person
// changes it in the system settings. They live in a property list of the
// app's home, <home>/System/Privacy.plist (a dictionary from the kind to
// its status number), read on every look-up, so that a second process on
// the home, or the next start, sees what was answered. A file that cannot
// be read is moved aside to "<file>.corrupt" when an answer is written,
// and counts as no answers. Main thread only.
class PrivacySettings {
public:
    // The kinds of access the person answers.
    static constexpr const char* kMicrophone = "microphone";
    static constexpr const char* kCamera = "camera";
    static constexpr const char* kLocation = "location";

    static std::string filePath();
    // The kept answer, as the status number of the kind's own platform
    // interface; nullopt when nothing is kept (never asked).
    static std::optional<int> answer(const std::string& access);
    // Keeps `status` for the kind; nullopt forgets it (the next use asks).
    static void setAnswer(const std::string& access, std::optional<int> status);
};

} // namespace platform
