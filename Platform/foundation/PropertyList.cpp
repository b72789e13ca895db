/*
 * Translates between property-list bytes and JSON values by way of a libplist tree. Reading goes
 * from readFile() through parse() to toJson(), which gives up on the whole input at the first node
 * it cannot convert. Writing goes from writeFile() through serialize() to fromJson(), which is
 * more lenient: it drops a nested value it cannot express and keeps the rest. normalized()
 * imitates a write followed by a read without building a tree, so a change to either conversion
 * has to be matched there. No state is kept between calls.
 */
#include "PropertyList.h"

#include "Log.h"

#include <plist/plist.h>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

namespace platform {

using nlohmann::json;

namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of plist dates.
constexpr double kPlistDateEpoch = 978307200.0;
// Deeper nesting than this is refused rather than recursed into.
constexpr int kMaxDepth = 256;

// Frees a libplist tree from its root, children included, so that the early returns in parse() and
// serialize() need no cleanup of their own.
struct PlistDeleter {
    void operator()(void* p) const {
        if (p) plist_free(static_cast<plist_t>(p));
    }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Whether a dictionary key holds a NUL byte (a binary property list can
// carry one). libplist cannot hand such a key out: its key reader stops the
// process (an assertion) instead. Its XML writer writes a key whole, so the
// key's XML shows the byte.
bool keyHoldsNul(plist_t key) {
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(key, &xml, &length);
    if (!xml) return true;
    const bool nul = std::memchr(xml, '\0', length) != nullptr;
    plist_to_xml_free(xml);
    return nul;
}

// Converts one node and, through recursion, what lies below it. The root comes in at depth 0, so a
// node at depth 256 is still converted and one at 257 fails the call. On false, error holds the
// reason and out may be partly filled; parse() then discards it.
bool toJson(plist_t node, json& out, int depth, std::string& error) {
    if (!node) {
        error = "missing value";
        return false;
    }
    if (depth > kMaxDepth) {
        error = "nested too deeply";
        return false;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        out = v != 0;
        return true;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // The 64 bits are reread as signed: 18446744073709551615 comes out as -1.
        out = static_cast<int64_t>(v);
        return true;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        out = static_cast<int64_t>(v);
        return true;
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        out = v;
        return true;
    }
    case PLIST_DATE: {
        int32_t sec = 0, usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The stored seconds count from 2001, so 10 seconds and 500000 microseconds give 978307200
        // + 10 + 0.5 = 978307210.5.
        out = kPlistDateEpoch + static_cast<double>(sec) + static_cast<double>(usec) / 1e6;
        return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t len = 0;
        const char* p = plist_get_string_ptr(node, &len);
        // Taking the length from libplist keeps text after a NUL byte, which a plain C-string copy
        // would cut off.
        out = p ? std::string(p, static_cast<size_t>(len)) : std::string();
        return true;
    }
    case PLIST_DATA: {
        uint64_t len = 0;
        const char* p = plist_get_data_ptr(node, &len);
        json::binary_t bytes;
        if (p && len > 0) bytes.assign(p, p + len);
        out = json::binary(std::move(bytes));
        return true;
    }
    case PLIST_ARRAY: {
        out = json::array();
        uint32_t n = plist_array_get_size(node);
        for (uint32_t i = 0; i < n; ++i) {
            json item;
            if (!toJson(plist_array_get_item(node, i), item, depth + 1, error)) return false;
            out.push_back(std::move(item));
        }
        return true;
    }
    case PLIST_DICT: {
        out = json::object();
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        if (!it) return true;
        // Failures leave the loop by break rather than return, so that the iterator is still freed
        // below.
        bool ok = true;
        for (;;) {
            plist_t value = nullptr;
            // The key is not asked for here: it is fetched as a node of its own below, so that it
            // can be tested before its text is read.
            plist_dict_next_item(node, it, nullptr, &value);
            if (!value) break;
            plist_t keyNode = plist_dict_item_get_key(value);
            if (!keyNode || keyHoldsNul(keyNode)) {
                error = "dictionary key with a NUL byte";
                ok = false;
                break;
            }
            char* key = nullptr;
            plist_get_key_val(keyNode, &key);
            if (!key) {
                error = "dictionary key missing";
                ok = false;
                break;
            }
            std::string k(key);
            std::free(key);
            json item;
            if (!toJson(value, item, depth + 1, error)) {
                ok = false;
                break;
            }
            out[k] = std::move(item);
        }
        std::free(it);
        return ok;
    }
    case PLIST_NONE:
    default:
        error = "unknown node type";
        return false;
    }
}

// Builds the libplist tree. Returns null for values that are left out.
plist_t fromJson(const json& v, int depth) {
    // Unlike in toJson(), too deep a value costs just itself: its container is still written
    // without it.
    if (depth > kMaxDepth) {
        ZPLOG_WARN("property list: value nested too deeply, left out");
        return nullptr;
    }
    switch (v.type()) {
    case json::value_t::object: {
        plist_t dict = plist_new_dict();
        for (auto it = v.begin(); it != v.end(); ++it) {
            if (it.key().find('\0') != std::string::npos) {
                ZPLOG_WARN("property list: key with a NUL byte left out");
                continue;
            }
            // The dictionary takes over the child, so freeing the root later frees it too. A null
            // child is a value to leave out, and its key goes with it.
            if (plist_t child = fromJson(it.value(), depth + 1))
                plist_dict_set_item(dict, it.key().c_str(), child);
        }
        return dict;
    }
    case json::value_t::array: {
        plist_t array = plist_new_array();
        for (const auto& item : v)
            if (plist_t child = fromJson(item, depth + 1)) plist_array_append_item(array, child);
        return array;
    }
    case json::value_t::string:
        // The text is passed as a C string and so ends at its first NUL byte: the five bytes a, b,
        // NUL, c, d are written as "ab".
        return plist_new_string(v.get_ref<const std::string&>().c_str());
    case json::value_t::boolean:
        return plist_new_bool(v.get<bool>() ? 1 : 0);
    case json::value_t::number_integer:
        return plist_new_uint(static_cast<uint64_t>(v.get<int64_t>()));
    case json::value_t::number_unsigned: {
        uint64_t u = v.get<uint64_t>();
        // The largest value kept as an integer is 9223372036854775807. One more,
        // 9223372036854775808, becomes a real, since toJson() would reread its bits as a negative
        // number.
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return plist_new_real(static_cast<double>(u));
        return plist_new_uint(u);
    }
    case json::value_t::number_float:
        return plist_new_real(v.get<double>());
    case json::value_t::binary: {
        const auto& b = v.get_binary();
        // Just the bytes go out; a binary subtype is dropped, and normalized() drops it as well.
        return plist_new_data(reinterpret_cast<const char*>(b.data()), b.size());
    }
    case json::value_t::null:
    case json::value_t::discarded:
    default:
        return nullptr;
    }
}

} // namespace

std::optional<json> PropertyList::parse(std::string_view bytes, std::string* error) {
    if (bytes.empty()) {
        setError(error, "empty property list");
        ZPLOG_WARN("property list: empty input");
        return std::nullopt;
    }
    // plist_from_memory() takes a 32-bit length, so the cast below would cut a larger size:
    // 4294967297 bytes would be passed as 1.
    if (bytes.size() > std::numeric_limits<uint32_t>::max()) {
        setError(error, "property list too large");
        ZPLOG_WARN("property list: input too large ({} bytes)", bytes.size());
        return std::nullopt;
    }
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistPtr root(raw);
    if (!root) {
        setError(error, "not a property list");
        ZPLOG_WARN("property list: input ({} bytes) is not a valid XML or binary property list",
                   bytes.size());
        return std::nullopt;
    }
    json out;
    std::string why;
    if (!toJson(static_cast<plist_t>(root.get()), out, 0, why)) {
        setError(error, "malformed property list: " + why);
        ZPLOG_WARN("property list: malformed: {}", why);
        return std::nullopt;
    }
    return out;
}

std::optional<std::string> PropertyList::serialize(const json& value, Format format) {
    PlistPtr root(fromJson(value, 0));
    // A top-level null ends up here; an empty object or array still gives a tree and is written.
    if (!root) {
        ZPLOG_ERROR("property list: a {} value cannot be written", value.type_name());
        return std::nullopt;
    }
    char* buf = nullptr;
    uint32_t len = 0;
    std::string out;
    if (format == Format::Binary) {
        plist_to_bin(static_cast<plist_t>(root.get()), &buf, &len);
        if (!buf) {
            ZPLOG_ERROR("property list: binary encoding failed");
            return std::nullopt;
        }
        out.assign(buf, len);
        plist_to_bin_free(buf);
    } else {
        plist_to_xml(static_cast<plist_t>(root.get()), &buf, &len);
        if (!buf) {
            ZPLOG_ERROR("property list: XML encoding failed");
            return std::nullopt;
        }
        out.assign(buf, len);
        plist_to_xml_free(buf);
    }
    return out;
}

std::optional<json> PropertyList::readFile(const std::string& path, std::string* error) {
    auto bytes = FileSystem::readFile(path);
    if (!bytes) {
        setError(error, "cannot read file");
        ZPLOG_WARN("property list: cannot read {}", path);
        return std::nullopt;
    }
    // The reason goes into a local string so that the log line below has it even when the caller
    // passes no error. Bad content logs two lines, one from parse() and this one with the path.
    std::string why;
    auto value = parse(*bytes, &why);
    if (!value) {
        setError(error, why);
        ZPLOG_WARN("property list: {} is unreadable: {}", path, why);
    }
    return value;
}

bool PropertyList::writeFile(const std::string& path, const json& value, Format format,
                             FileAccess access) {
    auto bytes = serialize(value, format);
    // Serializing comes first, so a value that cannot be written leaves the file at path as it
    // was.
    if (!bytes) return false;
    return FileSystem::writeAtomically(path, *bytes, access);
}

json PropertyList::normalized(const json& value) {
    switch (value.type()) {
    case json::value_t::object: {
        json out = json::object();
        for (auto it = value.begin(); it != value.end(); ++it) {
            // Nulls are tested here, before the recursion, because normalized() itself hands a
            // null back unchanged through its default case.
            if (it.value().is_null() || it.value().is_discarded()) continue;
            if (it.key().find('\0') != std::string::npos) continue;
            out[it.key()] = normalized(it.value());
        }
        return out;
    }
    case json::value_t::array: {
        json out = json::array();
        for (const auto& item : value)
            if (!item.is_null() && !item.is_discarded()) out.push_back(normalized(item));
        return out;
    }
    case json::value_t::string: {
        // A property-list string ends at its first NUL byte.
        const auto& s = value.get_ref<const std::string&>();
        size_t nul = s.find('\0');
        return nul == std::string::npos ? value : json(s.substr(0, nul));
    }
    case json::value_t::number_unsigned: {
        uint64_t u = value.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return static_cast<double>(u);
        // A smaller unsigned number changes type too, because toJson() produces signed integers:
        // an unsigned 5 comes back as a signed 5.
        return static_cast<int64_t>(u);
    }
    case json::value_t::binary:
        return json::binary(json::binary_t::container_type(value.get_binary()));
    default:
        return value;
    }
}

} // namespace platform
