/*
 * Keeps named sets of settings in memory and writes each change through to a property list file.
 * suite() hands out one instance per name; the file is read on first use by loadLocked(), and
 * setters go through setValue(), which saves the whole set with storeLocked(). Typed getters take
 * a copy from object(), where stored values hide registered defaults, and convert it outside the
 * lock. Methods ending in "Locked" expect the caller to hold mutex_. synchronize() retries a
 * failed save or picks up a file that was changed elsewhere.
 */
#include "UserDefaults.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "FileSystem.h"
#include "Log.h"
#include "PropertyList.h"

#include <sys/stat.h>

#include <nlohmann/json.hpp>

#include <charconv>
#include <cmath>
#include <limits>
#include <map>

namespace platform {

using nlohmann::json;

namespace {

// Identifies one version of a file: a replacement by rename changes the
// inode, an edit in place changes the time or size.
struct FileStamp {
    bool exists = false;
    ino_t inode = 0;
    int64_t mtimeNs = 0;
    off_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
    FileStamp s;
    struct stat st;
    // Any stat failure counts as "no file". Two such stamps are equal, so a file that stays absent
    // does not look changed.
    if (::stat(path.c_str(), &st) != 0) return s;
    s.exists = true;
    s.inode = st.st_ino;
    s.mtimeNs = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.size = st.st_size;
    return s;
}

bool isUsableSuiteName(const std::string& name) {
    // The name becomes a file name, so "/" would lead to another folder and a NUL would cut it
    // short. With 200 bytes, ".plist" and ".corrupt-999" the longest name is 218 bytes, under the
    // usual limit of 255.
    return !name.empty() && name.size() <= 200 && name[0] != '.' &&
           name.find('/') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string_view skipSpaces(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    return s.substr(i);
}

// The number a text starts with, as a phone platform's string-to-number
// conversions read it: leading spaces and a sign are allowed, reading stops
// at the first character that does not belong to the number.
double leadingDouble(std::string_view text) {
    std::string_view s = skipSpaces(text);
    bool negative = false;
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    // Requiring a digit or "." here keeps from_chars from accepting "inf", "nan" or a second minus
    // sign. " -3.5kg" reads as -3.5 and "abc" as 0.
    if (s.empty() || !((s[0] >= '0' && s[0] <= '9') || s[0] == '.')) return 0.0;
    double v = 0.0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        v = std::numeric_limits<double>::infinity();
    } else if (r.ec != std::errc()) {
        return 0.0;
    }
    return negative ? -v : v;
}

int64_t leadingInteger(std::string_view text) {
    std::string_view s = skipSpaces(text);
    // from_chars understands "-" but not "+", so the plus sign is removed by hand. "12abc" gives
    // 12, "3.9" gives 3, and text without a number gives 0.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    int64_t v = 0;
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Too many digits clamp to the nearest limit: "99999999999999999999" gives the largest
    // int64_t.
    if (r.ec == std::errc::result_out_of_range)
        return (!s.empty() && s[0] == '-') ? std::numeric_limits<int64_t>::min()
                                           : std::numeric_limits<int64_t>::max();
    if (r.ec != std::errc()) return 0;
    return v;
}

int64_t clampToInteger(double d) {
    if (std::isnan(d)) return 0;
    // The bound is 2^63, the first double above the int64_t range. Casting a value outside the
    // range is undefined, so the limits are tested first; the cast then drops the fraction, -2.7
    // giving -2.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<int64_t>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(d);
}

// After spaces, one sign and leading zeros, the first character decides: "Yes", "-1" and "007" are
// true; "no", "000" and "0.5" are false.
bool textBoolValue(std::string_view text) {
    std::string_view s = skipSpaces(text);
    if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
    while (!s.empty() && s[0] == '0') s.remove_prefix(1);
    if (s.empty()) return false;
    char c = s[0];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

std::string numberText(const json& v) {
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
    if (v.is_number_unsigned()) return std::to_string(v.get<uint64_t>());
    double d = v.get<double>();
    // Whole floats print without a fraction: 3.0 gives "3", where dump() would write "3.0". The
    // 1e15 bound keeps the cast well inside int64_t; 2.5 goes to dump().
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<int64_t>(d));
    return v.dump();
}

// Guards the registry map. Where both locks are needed, this one is taken before an instance's
// mutex_; the opposite order could deadlock with resetForTesting().
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}

} // namespace

// Everything resetForTesting() and synchronize() replace in one assignment, while the UserDefaults
// object and its mutex stay in place.
struct UserDefaults::State {
    bool loaded = false;
    // Empty means the suite lives in memory only, because of its name, a path that did not
    // resolve, or an unreadable file that could not be moved.
    std::string filePath;
    json values = json::object();
    // Fallback values from registerDefaults(). They are never written to the file.
    json registered = json::object();
    bool dirty = false; // the last write failed
    // The file as last read or written here; synchronize() compares it with the file on disk.
    FileStamp stamp;
};

// Instances are never destroyed before exit, so references handed out stay
// valid; resetForTesting() empties them instead.
static std::map<std::string, std::unique_ptr<UserDefaults>>& registry() {
    static std::map<std::string, std::unique_ptr<UserDefaults>> r;
    return r;
}

UserDefaults::UserDefaults(std::string name, bool persistent)
    : name_(std::move(name)), persistent_(persistent), state_(std::make_unique<State>()) {}

UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() { return suite(AppInfo::bundleIdentifier()); }

UserDefaults& UserDefaults::suite(const std::string& name) {
    // Lookup and insertion happen under one lock, so two threads asking for a new name get the
    // same instance and share its mutex and values. The file is not touched yet.
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& r = registry();
    auto it = r.find(name);
    if (it != r.end()) return *it->second;
    bool persistent = isUsableSuiteName(name);
    if (!persistent)
        ZPLOG_ERROR("user defaults: suite name \"{}\" cannot name a file; kept in memory only",
                    name.substr(0, 200));
    auto* created = new UserDefaults(name, persistent);
    r.emplace(name, std::unique_ptr<UserDefaults>(created));
    return *created;
}

void UserDefaults::resetForTesting() {
    std::lock_guard<std::mutex> lock(registryMutex());
    for (auto& [name, defaults] : registry()) {
        // Clears registered defaults as well. loaded becomes false, so the next access works out
        // the path and reads the file again.
        std::lock_guard<std::mutex> inner(defaults->mutex_);
        *defaults->state_ = State();
    }
}

std::string UserDefaults::resolveFileLocked() const {
    if (!persistent_) return {};
    // The app group's suite goes to the shared folder; the others go to the app's own preferences.
    std::string folder = name_ == AppInfo::appGroupIdentifier() ? AppPaths::sharedPreferences()
                                                               : AppPaths::preferences();
    return FileSystem::resolveInside(folder, name_ + ".plist").value_or(std::string());
}

std::string UserDefaults::filePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    return state_->filePath;
}

void UserDefaults::loadLocked() const {
    State& s = *state_;
    if (s.loaded) return;
    // Set before the work, so a missing or unreadable file is not tried again on every access. The
    // registered defaults are left alone, which allows registering before the first load.
    s.loaded = true;
    s.values = json::object();
    s.dirty = false;
    s.filePath = resolveFileLocked();
    if (s.filePath.empty()) return;
    FileSystem::removeStaleTemporaryFiles(s.filePath);
    // The stamp is taken before reading. If the file is replaced in between, the stamp is the
    // older one and the next synchronize() notices; the other order would hide the change.
    s.stamp = stampOf(s.filePath);
    if (!s.stamp.exists) return;

    std::string why;
    auto value = PropertyList::readFile(s.filePath, &why);
    if (value && value->is_object()) {
        s.values = std::move(*value);
        return;
    }
    // A list that parses well is still unusable here, and it is set aside like a damaged file.
    if (value) why = std::string("top level is ") + value->type_name() + ", not a dictionary";

    // Keep the unreadable file for inspection instead of writing over it.
    std::string aside = s.filePath + ".corrupt";
    // Earlier copies are kept: if "x.plist.corrupt" exists, the next name tried is
    // "x.plist.corrupt-1".
    for (int n = 1; FileSystem::exists(aside) && n < 1000; ++n)
        aside = s.filePath + ".corrupt-" + std::to_string(n);
    bool moved = FileSystem::moveItem(s.filePath, aside);
    ZPLOG_ERROR("user defaults: {} is unreadable ({}); starting empty, the file {}", s.filePath,
                why, moved ? "was moved to " + aside : std::string("could not be moved aside"));
    if (!moved) {
        // Never overwrite what could not be kept: this suite stays in memory.
        s.filePath.clear();
    }
    s.stamp = stampOf(s.filePath);
}

void UserDefaults::storeLocked() {
    State& s = *state_;
    if (s.filePath.empty()) return;
    // The path came from resolveFileLocked() and includes its folder. A failure to create the
    // folder is not checked here; it shows up as a failed write below.
    std::string folder = s.filePath.substr(0, s.filePath.rfind('/'));
    FileSystem::createDirectories(folder);
    if (PropertyList::writeFile(s.filePath, s.values)) {
        s.dirty = false;
        // Taking the stamp again keeps synchronize() from mistaking this write for one by another
        // process.
        s.stamp = stampOf(s.filePath);
    } else {
        // The new value stays in memory and readable. Since the whole set is written each time,
        // one later success saves everything that was missed.
        s.dirty = true;
        ZPLOG_ERROR("user defaults: suite {} could not be saved; will retry on the next change",
                    name_);
    }
}

void UserDefaults::setValue(const std::string& key, json value) {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    State& s = *state_;
    // Null means remove, so null is never stored at the top level. Removing a key that is not
    // stored returns without writing the file; removing a stored one lets its registered default
    // show again.
    if (value.is_null() || value.is_discarded()) {
        if (!s.values.contains(key)) return;
        s.values.erase(key);
    } else {
        s.values[key] = std::move(value);
    }
    storeLocked();
}

json UserDefaults::object(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    const State& s = *state_;
    // The result is a copy, so callers can use it after the lock is released.
    if (auto it = s.values.find(key); it != s.values.end()) return *it;
    if (auto it = s.registered.find(key); it != s.registered.end()) return *it;
    return nullptr;
}

std::optional<std::string> UserDefaults::string(const std::string& key) const {
    json v = object(key);
    if (v.is_string()) return v.get<std::string>();
    // Booleans need their own test because JSON booleans are not numbers: true reads as "1".
    if (v.is_number() || v.is_boolean()) return numberText(v);
    return std::nullopt;
}

int64_t UserDefaults::integer(const std::string& key) const {
    json v = object(key);
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer()) return v.get<int64_t>();
    if (v.is_number_unsigned()) return static_cast<int64_t>(v.get<uint64_t>());
    // A stored 3.9 reads as 3. Missing keys, lists, dictionaries and binary data fall through to
    // 0.
    if (v.is_number_float()) return clampToInteger(v.get<double>());
    if (v.is_string()) return leadingInteger(v.get_ref<const std::string&>());
    return 0;
}

double UserDefaults::doubleValue(const std::string& key) const {
    json v = object(key);
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return leadingDouble(v.get_ref<const std::string&>());
    return 0.0;
}

bool UserDefaults::boolValue(const std::string& key) const {
    json v = object(key);
    if (v.is_boolean()) return v.get<bool>();
    // Any non-zero number is true, so the number 0.5 is true while the text "0.5" is false.
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return textBoolValue(v.get_ref<const std::string&>());
    return false;
}

std::optional<json> UserDefaults::dictionary(const std::string& key) const {
    json v = object(key);
    // There is no conversion here: a missing key and a value of another type both give nullopt.
    if (v.is_object()) return v;
    return std::nullopt;
}

std::optional<json> UserDefaults::array(const std::string& key) const {
    json v = object(key);
    if (v.is_array()) return v;
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> UserDefaults::data(const std::string& key) const {
    json v = object(key);
    // Only values of the binary kind, as setData() stores them, count; text is not turned into
    // bytes.
    if (v.is_binary()) return std::vector<uint8_t>(v.get_binary().begin(), v.get_binary().end());
    return std::nullopt;
}

std::optional<std::vector<std::string>> UserDefaults::stringArray(const std::string& key) const {
    json v = object(key);
    if (!v.is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : v) {
        // All or nothing: ["a", 1] gives nullopt, while an empty array gives an empty vector.
        if (!item.is_string()) return std::nullopt;
        out.push_back(item.get<std::string>());
    }
    return out;
}

bool UserDefaults::contains(const std::string& key) const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // Registered defaults count too, so this can remain true after remove().
    return state_->values.contains(key) || state_->registered.contains(key);
}

void UserDefaults::set(const std::string& key, const json& value) {
    // The value is normalized before the lock is taken. If the result is null, setValue() removes
    // the key.
    setValue(key, PropertyList::normalized(value));
}

void UserDefaults::set(const std::string& key, const std::string& value) {
    setValue(key, PropertyList::normalized(json(value)));
}

void UserDefaults::set(const std::string& key, std::string_view value) {
    set(key, std::string(value));
}

// Without this overload a string literal would convert to bool rather than to a string class, and
// set(key, "no") would store true.
void UserDefaults::set(const std::string& key, const char* value) {
    if (!value) {
        remove(key);
        return;
    }
    set(key, std::string(value));
}

void UserDefaults::set(const std::string& key, bool value) { setValue(key, json(value)); }

void UserDefaults::set(const std::string& key, double value) { setValue(key, json(value)); }

void UserDefaults::setInteger(const std::string& key, int64_t value) { setValue(key, json(value)); }

void UserDefaults::setUnsigned(const std::string& key, uint64_t value) {
    setValue(key, PropertyList::normalized(json(value)));
}

void UserDefaults::setData(const std::string& key, const std::vector<uint8_t>& bytes) {
    setValue(key, json::binary(bytes));
}

void UserDefaults::remove(const std::string& key) { setValue(key, nullptr); }

void UserDefaults::removeAll() {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // Registered defaults survive, and the file is written once rather than once per key.
    state_->values = json::object();
    storeLocked();
}

void UserDefaults::registerDefaults(const json& dictionary) {
    if (!dictionary.is_object()) {
        ZPLOG_WARN("user defaults: registerDefaults needs a dictionary, got {}",
                   dictionary.type_name());
        return;
    }
    json normal = PropertyList::normalized(dictionary);
    std::lock_guard<std::mutex> lock(mutex_);
    // Merges by key, the latest registration winning. Nothing is saved, so each process has to
    // register its defaults again.
    for (auto it = normal.begin(); it != normal.end(); ++it) state_->registered[it.key()] = it.value();
}

json UserDefaults::dictionaryRepresentation() const {
    std::lock_guard<std::mutex> lock(mutex_);
    loadLocked();
    // Stored values are laid over the defaults: registered {a:1, b:2} with stored {b:3} gives
    // {a:1, b:3}. Nested dictionaries are replaced whole, not merged.
    json out = state_->registered;
    for (auto it = state_->values.begin(); it != state_->values.end(); ++it) out[it.key()] = it.value();
    return out;
}

bool UserDefaults::synchronize() {
    std::lock_guard<std::mutex> lock(mutex_);
    State& s = *state_;
    if (!s.loaded) {
        loadLocked();
        return true;
    }
    // A suite that is memory-only by its name has nothing to save and reports success; one that
    // should have a file but lost its path reports failure.
    if (s.filePath.empty()) return !persistent_;
    // Unsaved changes go out before the stamps are compared, because a reload would discard them.
    if (s.dirty) {
        storeLocked();
        return !s.dirty;
    }
    if (stampOf(s.filePath) != s.stamp) {
        // Another process (an extension, a second instance) replaced the
        // file; it is the newer truth, since every change here was written.
        json registered = std::move(s.registered);
        // Resetting clears loaded, so loadLocked() really reads again. The defaults are carried
        // over because the file does not hold them. A file deleted elsewhere also counts as a
        // change and leaves the suite empty.
        s = State();
        s.registered = std::move(registered);
        loadLocked();
    }
    return true;
}

} // namespace platform
