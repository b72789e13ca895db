#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

using SystemSoundId = uint32_t;

// The vibration, played like a sound (this build has no motor: each
// vibration is recorded and announced instead).
inline constexpr SystemSoundId kSystemSoundVibrate = 4095;
// Posted (no object, no user info) each time a vibration starts.
inline constexpr const char* kDeviceDidVibrateNotification = "DeviceDidVibrateNotification";
// Where a phone keeps its interface sounds; a path there names one of the
// sounds this build ships in its resources' "sounds" folder.
inline constexpr const char* kSystemSoundsFolder = "/System/Library/Audio/UISounds/";

// Short sounds played without a player of one's own, and the vibration.
// Sounds play through an AudioPlayer, so they follow the run loop's clock.
// Main thread only.
class SystemSound {
public:
    // How long one vibration lasts; its completion comes at the end.
    static constexpr double kVibrationSeconds = 0.4;

    // The file a sound path plays: for a path in kSystemSoundsFolder the
    // shipped sound it is mapped to ("" when none is), any other path as it is.
    static std::string fileFor(const std::string& path);
    // Registers the sound of a file; nothing (and the reason in `error`)
    // when it does not decode.
    static std::optional<SystemSoundId> create(const std::string& path, std::string* error = nullptr);
    static void dispose(SystemSoundId sound);
    // Plays from the start (again, when it is playing).
    static void play(SystemSoundId sound);
    // Called each time the sound (or the vibration) has played to its end;
    // replaces an earlier one.
    static void setCompletion(SystemSoundId sound, std::function<void()> completion);
    static void removeCompletion(SystemSoundId sound);

    // The clock times (monotonic) at which vibrations started.
    static const std::vector<double>& vibrations();

    static void resetForTesting();
};

} // namespace platform
