/*
 * Keeps a map in memory from stream name to owner and publish key, and decides from it whether a
 * publish callback may go ahead. create and restore fill the map, and one mutex guards every
 * access. Nothing is stored on disk, so after a restart a stream is refused until restore adds it
 * again.
 */
#include "LiveStreams.h"

#include "Model.h"

namespace devserver {

namespace {

constexpr std::size_t kNameBytes = 8;
constexpr std::size_t kKeyBytes = 16;

} // namespace

LiveStreams::LiveStreams(std::string applicationUrl) : applicationUrl_(std::move(applicationUrl)) {}

LiveStream LiveStreams::create(int64_t ownerUserId) {
    Stream stream{ownerUserId, model::randomHex(kKeyBytes)};
    std::string name;
    std::lock_guard<std::mutex> lock(mutex_);
    // Drawn under the lock that also covers the insert, so no other thread can take the name in
    // between.
    do {
        name = model::randomHex(kNameBytes);
    } while (streams_.count(name));
    // Must come before the emplace, which moves the key out of stream.
    LiveStream made = addressesOf(name, stream.key);
    streams_.emplace(name, std::move(stream));
    return made;
}

LiveStream LiveStreams::restore(const std::string& name, int64_t ownerUserId, const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    // emplace leaves an existing entry untouched, so the addresses use the stored key, not the
    // argument.
    const auto known = streams_.emplace(name, Stream{ownerUserId, key}).first;
    return addressesOf(name, known->second.key);
}

LiveStream LiveStreams::addressesOf(const std::string& name, const std::string& key) const {
    // Takes no lock, as callers already hold the non-recursive mutex_.
    return {name, applicationUrl_ + "/" + name, applicationUrl_ + "/" + name + "?key=" + key, key};
}

void LiveStreams::forget(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    streams_.erase(name);
}

int64_t LiveStreams::owner(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = streams_.find(name);
    return found == streams_.end() ? 0 : found->second.owner;
}

bool LiveStreams::publishAllowed(const std::vector<std::pair<std::string, std::string>>& fields) const {
    const std::string* call = nullptr;
    const std::string* name = nullptr;
    const std::string* key = nullptr;
    for (const auto& [field, value] : fields) {
        const std::string** slot = field == "call" ? &call : field == "name" ? &name : field == "key" ? &key : nullptr;
        if (!slot) continue;
        // A filled slot means a repeated field, refused even when both values are equal.
        if (*slot) return false;
        *slot = &value;
    }
    if (!call || *call != "publish" || !name || !key) return false;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = streams_.find(*name);
    return found != streams_.end() && model::sameSecret(*key, found->second.key);
}

} // namespace devserver
