// The discover tab's list ("console/appDiscoverList"): entries the person
// running the stack sets (`scripts/run-server set-discover --file F`), kept
// in one row of the server's data.

#include "Discover.h"

#include "ApiCall.h"
#include "Database.h"
#include "Model.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace devserver {

namespace {

// The CHECK leaves room for a single row, so writing id 1 again swaps the whole list instead of
// adding a second one. IF NOT EXISTS keeps a stored list when the table is already there.
constexpr const char* kDiscoverSchema = R"sql(
CREATE TABLE IF NOT EXISTS discover_list (
  id INTEGER PRIMARY KEY CHECK (id = 1),
  entries TEXT NOT NULL
);
)sql";

// In bytes, 262144 of them; a text of exactly this size still passes.
constexpr std::size_t kDiscoverMaxText = 256 * 1024;
// The error text in discoverEntries spells this number out, so change both together.
constexpr std::size_t kDiscoverMaxEntries = 100;

nlohmann::json discoverList(ApiCall& call) {
    auto rs = model::query(call.db(), "SELECT entries FROM discover_list WHERE id = 1");
    if (!rs.next()) return nlohmann::json::array();
    auto list = parseOutsideJson(rs.stringForColumn(0), "the stored discover list");
    // A stored value that is no array is answered as an empty list, just like a missing row, so
    // the reply is an array either way.
    return list.is_array() ? list : nlohmann::json::array();
}

nlohmann::json setDiscoverCommand(ApiCall& call) {
    std::string error;
    // A missing "list" goes through the same checks as an empty text.
    const auto entries = discoverEntries(call.field("list").value_or(""), &error);
    if (!entries) failBadField("list", error);
    // Stores the checked entries written out anew, not the text that came in, so dropped keys
    // never reach the table.
    model::exec(call.db(), "INSERT OR REPLACE INTO discover_list (id, entries) VALUES (1, ?)", entries->dump());
    return {{"entries", entries->size()}};
}

} // namespace

// All or nothing: the first bad entry refuses the whole list. *error is written on failure only,
// and the pointer must not be null.
std::optional<nlohmann::json> discoverEntries(const std::string& text, std::string* error) {
    // Checked before parsing, so an oversized text costs no parse.
    if (text.size() > kDiscoverMaxText) {
        *error = "is too long";
        return std::nullopt;
    }
    const auto list = parseOutsideJson(text, "a discover list");
    if (!list.is_array() || list.size() > kDiscoverMaxEntries) {
        *error = "must be a JSON array of at most 100 entries";
        return std::nullopt;
    }
    nlohmann::json kept = nlohmann::json::array();
    for (const auto& entry : list) {
        if (!entry.is_object()) {
            *error = "holds an entry that is no object";
            return std::nullopt;
        }
        nlohmann::json item = nlohmann::json::object();
        const auto num = entry.find("discoverNum");
        // A JSON 7 passes, 7.0 does not, being a float. Text must be one to nine digits: "007"
        // becomes 7, "-7" and "1234567890" are refused. The empty check matters because
        // find_first_not_of finds nothing wrong in "" and stoll would throw on it; nine digits
        // cannot overflow stoll.
        if (num != entry.end() && num->is_number_integer()) item["discoverNum"] = num->get<int64_t>();
        else if (num != entry.end() && num->is_string() && !num->get<std::string>().empty() &&
                 num->get<std::string>().find_first_not_of("0123456789") == std::string::npos &&
                 num->get<std::string>().size() < 10)
            item["discoverNum"] = std::stoll(num->get<std::string>());
        else {
            *error = "holds an entry without a whole \"discoverNum\"";
            return std::nullopt;
        }
        for (const char* key : {"discoverImg", "discoverName", "discoverLinkURL"}) {
            const auto it = entry.find(key);
            // Null counts as absent: the key is left out of the kept entry.
            if (it == entry.end() || it->is_null()) continue;
            if (!it->is_string()) {
                *error = std::string("holds an entry whose \"") + key + "\" is no text";
                return std::nullopt;
            }
            item[key] = *it;
        }
        // Keeps the order sent; entries sharing a number are not merged.
        kept.push_back(std::move(item));
    }
    return kept;
}

void openDiscover(platform::Database& db) {
    if (!db.executeStatements(kDiscoverSchema))
        throw std::runtime_error("cannot create the discover table: " + db.lastErrorMessage());
}

void addDiscoverEndpoints(EndpointTable& table) {
    // A signed-in client signs the request with its token but sends none,
    // so no signature can be checked; the list is the same for everyone.
    table["console/appDiscoverList"] = {Access::Open, discoverList, false, true};
}

void addDiscoverCommands(EndpointTable& table) { table["set-discover"] = {Access::Open, setDiscoverCommand}; }

} // namespace devserver
