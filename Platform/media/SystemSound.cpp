/*
 * Keeps short sounds under numeric ids in one process-wide registry and plays each through its own
 * AudioPlayer. create turns a path into a file, opens a player and hands out an id that play,
 * dispose and the completion calls then take. A sound's end reaches its completion through the
 * player's delegate, a vibration's through a run loop timer, and both meet in completeSystemSound.
 */
#include "SystemSound.h"

#include "AppInfo.h"
#include "AudioPlayer.h"
#include "NotificationCenter.h"
#include "RunLoop.h"

#include <map>
#include <memory>
#include <string_view>

namespace platform {
namespace {

struct ShippedSystemSound {
    const char* name;
    const char* file;
};
// The interface sounds the app names, and the sounds of Debian's
// sound-theme-freedesktop that stand for them (Resources/CMakeLists.txt
// copies each into the resources' "sounds" folder).
constexpr ShippedSystemSound kShippedSystemSounds[] = {
    {"sms-received1.caf", "message-new-instant.oga"},
};

class SystemSoundEnd final : public AudioPlayerDelegate {
public:
    explicit SystemSoundEnd(SystemSoundId sound) : sound_(sound) {}
    void audioPlayerDidFinishPlaying(AudioPlayer& player, bool successfully) override;

private:
    SystemSoundId sound_;
};

struct SystemSoundRegistry {
    struct Sound {
        std::shared_ptr<AudioPlayer> player;
        std::shared_ptr<SystemSoundEnd> end;
    };
    std::map<SystemSoundId, Sound> sounds;
    // Kept apart from the sounds because the vibration has a completion but no player.
    std::map<SystemSoundId, std::function<void()>> completions;
    SystemSoundId next = 1;
    std::vector<double> vibrations;
    std::vector<TimerToken> vibrationEnds;
};

SystemSoundRegistry& systemSounds() {
    // Allocated once and not deleted, so no player is destroyed during static teardown at exit.
    static auto* registry = new SystemSoundRegistry();
    return *registry;
}

void completeSystemSound(SystemSoundId sound) {
    auto& completions = systemSounds().completions;
    auto it = completions.find(sound);
    if (it == completions.end())
        return;
    auto completion = it->second; // it may replace or remove itself
    completion();
}

void SystemSoundEnd::audioPlayerDidFinishPlaying(AudioPlayer&, bool) { completeSystemSound(sound_); }

} // namespace

std::string SystemSound::fileFor(const std::string& path) {
    constexpr std::string_view folder = kSystemSoundsFolder;
    if (!path.starts_with(folder))
        return path;
    // For kSystemSoundsFolder followed by sms-received1.caf the name is sms-received1.caf, which
    // gives sounds/message-new-instant.oga; the match is exact, so a name in a subfolder finds
    // nothing.
    std::string_view name = std::string_view(path).substr(folder.size());
    for (const auto& shipped : kShippedSystemSounds)
        if (name == shipped.name)
            return AppInfo::resourcePath(std::string("sounds/") + shipped.file);
    return "";
}

std::optional<SystemSoundId> SystemSound::create(const std::string& path, std::string* error) {
    std::string file = fileFor(path);
    if (file.empty()) {
        if (error)
            *error = "no such system sound: " + path;
        return std::nullopt;
    }
    auto player = AudioPlayer::create(file, error);
    if (!player)
        return std::nullopt;
    auto& registry = systemSounds();
    SystemSoundId sound = registry.next++;
    // The counter must not hand out the vibration's id: after 4094 the next sound gets 4096.
    if (sound == kSystemSoundVibrate)
        sound = registry.next++;
    auto end = std::make_shared<SystemSoundEnd>(sound);
    player->setDelegate(end);
    // The entry owns the delegate as well as the player, so both are held until dispose or a
    // reset.
    registry.sounds[sound] = {std::move(player), std::move(end)};
    return sound;
}

void SystemSound::dispose(SystemSoundId sound) { systemSounds().sounds.erase(sound); }

void SystemSound::play(SystemSoundId sound) {
    auto& registry = systemSounds();
    if (sound == kSystemSoundVibrate) {
        registry.vibrations.push_back(RunLoop::main().clock().monotonicNow());
        std::erase_if(registry.vibrationEnds, [](const TimerToken& end) { return !end; });
        // Each vibration adds its own timer token, so a second one within 0.4 s does not overwrite
        // the first one's.
        registry.vibrationEnds.emplace_back(
            RunLoop::main().postAfter(kVibrationSeconds, [] { completeSystemSound(kSystemSoundVibrate); }));
        NotificationCenter::defaultCenter().post(kDeviceDidVibrateNotification);
        return;
    }
    auto it = registry.sounds.find(sound);
    if (it == registry.sounds.end())
        return;
    AudioPlayer& player = *it->second.player;
    // Pausing and rewinding first makes a sound that is still playing start over instead of
    // carrying on.
    player.pause();
    player.setCurrentTime(0.0);
    player.play();
}

void SystemSound::setCompletion(SystemSoundId sound, std::function<void()> completion) {
    systemSounds().completions[sound] = std::move(completion);
}

void SystemSound::removeCompletion(SystemSoundId sound) { systemSounds().completions.erase(sound); }

const std::vector<double>& SystemSound::vibrations() { return systemSounds().vibrations; }

void SystemSound::resetForTesting() { systemSounds() = SystemSoundRegistry(); }

} // namespace platform
