/*
 * Turns a list of mixed elements into alphabet sections. sortAndGroup checks the first element,
 * reads the names on the caller's thread and hands names, elements and a copy of the settings to a
 * pool job, bmSortRun. That job makes a key per name, orders the models by collated key and cuts
 * the ordered list wherever the first letter changes. getFirstLetter and getModelWithObj use the
 * same key and name helpers for a single name or element, so their keys agree with those of a full
 * sort under equal settings.
 */
#include "BMChineseSort.h"

#include "BMChineseSortInitials.h"
#include "Log.h"
#include "NSString+mySort.h"
#include "QV_ZPUserBaseObj.h"
#include "QV_ZPUserObject.h"
#include "WorkerPool.h"
#include "ZPAddressBook.h"
#include "ZPDevice.h"
#include "ZPJsonRead.h"
#include "memberData.h"

#include <unicode/locid.h>
#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <numeric>
#include <unordered_map>
#include <string_view>
#include <utility>

namespace {

constexpr const char* kBMSortMissingProperty = "an element of the array has no such property";
constexpr const char* kBMSortNotText = "an element of the array is no text; for objects, pass a key";

// ---- the fields a record declares -------------------------------------------------------------

// Whether `name` with its underscores removed is `key`.
bool bmSortIsFieldNamed(std::string_view name, std::string_view key) {
    // Walks both texts together, skipping underscores in the declared name only. Declared
    // "_user_id" matches key "userid", while a key that itself contains an underscore matches
    // nothing.
    size_t at = 0;
    for (const char c : name) {
        if (c == '_') continue;
        if (at == key.size() || key[at] != c) return false;
        ++at;
    }
    // Rejects a declared name that ended early, such as "user" for the key "userid".
    return at == key.size();
}

// Whether one of `declared`, with its underscores removed, is `key`.
template <class Names>
bool bmSortDeclares(const Names& declared, const std::string& key) {
    return std::any_of(std::begin(declared), std::end(declared),
                       [&](const auto& name) { return bmSortIsFieldNamed(name, key); });
}

// The fields of QV_ZPUserBaseObj, where contacts and devices keep their names:
// its columns and its fields held in memory only.
const std::vector<std::string>& bmSortUserFields() {
    // Built on first use and shared by later calls. The memory-only fields have to be listed by
    // hand because columnNames() does not supply them, so a new one must be added here before it
    // is accepted as a key.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out(QV_ZPUserBaseObj::columnNames().begin(), QV_ZPUserBaseObj::columnNames().end());
        for (const char* n : {"msgsNew", "tableName", "groupChatSyncTimeLen", "maxCount", "isupdate",
                              "keepsStoredSummary"})
            out.emplace_back(n);
        return out;
    }();
    return names;
}

// Decides only whether a key is accepted for a room member. Whichever of these is passed,
// bmSortNameOf reads userNickName.
constexpr std::string_view kBMSortMemberFields[] = {
    "createTime", "updateTime", "active",  "talkTime", "offlineNoPushMsg", "sub",          "userId",
    "userNickName", "roomId",   "userName", "cardName", "lordRemarkName",  "role",         "idStr",
    "vip",          "onLineState", "offlineTime", "isAddFirend"};

constexpr std::string_view kBMSortAddressBookFields[] = {"addressBookName"};

// Whether the element has the field `key`: a dictionary a value under it, a
// record a declared field of that name. Texts and null records have none.
bool bmSortHasField(const BMChineseSortElement& element, const std::string& key) {
    // The null checks in the record cases matter beyond this answer: bmSortNameOf dereferences the
    // pointers relying on them.
    struct Visitor {
        const std::string& key;
        bool operator()(const std::string&) const { return false; }
        bool operator()(const nlohmann::json& dict) const { return ZPEntry(dict, key) != nullptr; }
        bool operator()(const std::shared_ptr<QV_ZPUserObject>& user) const {
            return user && bmSortDeclares(bmSortUserFields(), key);
        }
        bool operator()(const std::shared_ptr<ZPDevice>& device) const {
            return device && bmSortDeclares(bmSortUserFields(), key);
        }
        bool operator()(const std::shared_ptr<memberData>& member) const {
            return member && bmSortDeclares(kBMSortMemberFields, key);
        }
        bool operator()(const std::shared_ptr<ZPAddressBook>& contact) const {
            return contact && bmSortDeclares(kBMSortAddressBookFields, key);
        }
        bool operator()(const std::shared_ptr<BMChineseSortRecord>& record) const {
            return record && bmSortDeclares(record->propertyNames, key);
        }
    };
    return std::visit(Visitor{key}, element);
}

// An empty remark counts as no remark, so clearing it brings the nickname back.
std::string bmSortContactName(const QV_ZPUserBaseObj& user) {
    if (user.remarkName && !user.remarkName->empty()) return *user.remarkName;
    return user.userNickname;
}

// The element's display name; empty when it has none or lacks the field.
std::string bmSortNameOf(const BMChineseSortElement& element, const std::optional<std::string>& key) {
    // Without a key only a plain text has a name. Any other element gets an empty one and ends up
    // under the special title.
    if (!key) {
        const auto* name = std::get_if<std::string>(&element);
        return name ? *name : std::string();
    }
    // Must come before the visit, since the visitor below dereferences record pointers without
    // testing them.
    if (!bmSortHasField(element, *key)) return {};
    struct Visitor {
        const std::string& key;
        std::string operator()(const std::string&) const { return {}; }
        std::string operator()(const nlohmann::json& dict) const { return ZPText(ZPEntry(dict, key)).value_or(""); }
        std::string operator()(const std::shared_ptr<QV_ZPUserObject>& user) const { return bmSortContactName(*user); }
        std::string operator()(const std::shared_ptr<ZPDevice>& device) const { return bmSortContactName(*device); }
        std::string operator()(const std::shared_ptr<memberData>& member) const {
            return member->userNickName.value_or("");
        }
        std::string operator()(const std::shared_ptr<ZPAddressBook>& contact) const { return contact->addressBookName; }
        std::string operator()(const std::shared_ptr<BMChineseSortRecord>& record) const {
            // Calling an empty std::function would throw, so a record without a reader counts as
            // nameless.
            if (!record->valueForProperty) return {};
            return record->valueForProperty(key).value_or("");
        }
    };
    return std::visit(Visitor{*key}, element);
}

// Whether the name begins with one of the characters of `prefixes`.
bool bmSortIgnored(const std::string& name, const std::string& prefixes) {
    // Nameless elements are not ignored; they stay in the list under the special title.
    if (name.empty() || prefixes.empty()) return false;
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    // Compares a whole code point, so a character stored as a surrogate pair is matched as one.
    // With prefixes "*#" the name "#Tom" is left out and "Tom#" is kept.
    return icu::UnicodeString::fromUTF8(prefixes).indexOf(text.char32At(0)) >= 0;
}

// ---- keys -------------------------------------------------------------------------------------

std::unique_ptr<icu::Transliterator> bmSortMakeTransliterator() {
    // Han characters become Latin with tone marks. NFD then splits the marks from their letters so
    // that they can be removed, and NFC recomposes the rest. A null result makes transformChinese
    // return its input unchanged.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> t(icu::Transliterator::createInstance(
        "Han-Latin; NFD; [:Nonspacing Mark:] Remove; NFC", UTRANS_FORWARD, status));
    if (U_FAILURE(status)) return nullptr;
    return t;
}

// The polyphone replacements in the order they apply: longer texts first.
using BMSortMapping = std::vector<std::pair<icu::UnicodeString, icu::UnicodeString>>;

// Longer sources go first so that a one-character entry cannot break up a longer text before that
// text's own entry is tried. The stable sort leaves sources of equal length in the map's order,
// which keeps the result repeatable.
BMSortMapping bmSortPrepareMapping(const std::map<std::string, std::string>& mapping) {
    BMSortMapping entries;
    for (const auto& [from, to] : mapping)
        if (!from.empty()) entries.emplace_back(icu::UnicodeString::fromUTF8(from), icu::UnicodeString::fromUTF8(to));
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first.length() > b.first.length(); });
    return entries;
}

// Gives one key character per UTF-16 unit, so "TOM 3" becomes "TOM##" and a character outside the
// basic plane becomes two "#". The table is indexed by the distance from the first Han character,
// and the range test keeps that index within bounds.
std::string bmSortTableInitials(const icu::UnicodeString& text) {
    std::string key;
    key.reserve(static_cast<size_t>(text.length()));
    for (int32_t i = 0; i < text.length(); ++i) {
        const char16_t unit = text.charAt(i);
        if ((unit >= u'A' && unit <= u'Z') || (unit >= u'a' && unit <= u'z'))
            key.push_back(static_cast<char>(unit));
        else if (unit >= kBMChineseSortFirstHan && unit <= kBMChineseSortLastHan)
            key.push_back(kBMChineseSortInitials[unit - kBMChineseSortFirstHan]);
        else
            key.push_back('#');
    }
    return key;
}

// Relies on the text being upper-cased already: a piece starting in lower case is then taken as a
// pinyin syllable and gives one letter, while other pieces are kept whole. "zhang san" yields
// "zs", and "TOM" stays "TOM".
std::string bmSortSyllableInitials(const icu::UnicodeString& text) {
    std::string utf8;
    text.toUTF8String(utf8);
    const std::string latin = BMChineseSort::transformChinese(utf8);
    std::string key;
    size_t start = 0;
    // The last piece ends at latin.size(), which sets start one past it and ends the loop. Empty
    // pieces, as from doubled spaces, add nothing.
    while (start <= latin.size()) {
        size_t end = latin.find(' ', start);
        if (end == std::string::npos) end = latin.size();
        const std::string_view piece(latin.data() + start, end - start);
        if (!piece.empty()) {
            if (piece.front() >= 'a' && piece.front() <= 'z')
                key.push_back(piece.front());
            else
                key.append(piece);
        }
        start = end + 1;
    }
    return key;
}

// Shared by the full sort and getFirstLetter. The mapping must come from bmSortPrepareMapping,
// which puts the entries in the order they have to be applied.
std::string bmSortKeyOf(const std::string& name, const BMChineseSortSetting& setting, const BMSortMapping& mapping) {
    icu::UnicodeString text = icu::UnicodeString::fromUTF8(name);
    text.toUpper(icu::Locale::getRoot());
    // Runs after upper-casing, so a source with lower-case Latin letters would not be found. Each
    // entry works on the result of the earlier ones, so replaced text can be matched again.
    for (const auto& [from, to] : mapping) text.findAndReplace(from, to);

    std::string key;
    if (setting.sortMode == 1) {
        // The syllable initials arrive in lower case and would fail the A-Z test below without
        // this step.
        icu::UnicodeString initials = icu::UnicodeString::fromUTF8(bmSortSyllableInitials(text));
        initials.toUpper(icu::Locale::getRoot());
        initials.toUTF8String(key);
    } else {
        key = bmSortTableInitials(text);
        // Replacement texts are inserted after the first upper-casing and may bring lower-case
        // letters back.
        for (char& c : key)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // The rest of the key is dropped, not just its first character: "3D" gives "#D" and then the
    // special title alone. Names without a leading letter therefore share one key and keep their
    // incoming order.
    if (key.empty() || key.front() < 'A' || key.front() > 'Z') return setting.specialTitle();
    return key;
}

using BMSortClock = std::chrono::steady_clock;

// A steady clock keeps the measured time right when the system time is changed.
double bmSortSecondsSince(BMSortClock::time_point start) {
    return std::chrono::duration<double>(BMSortClock::now() - start).count();
}

// ---- the background half of sortAndGroup -----------------------------------------------------

struct BMSortInput {
    // names[i] belongs to elements[i]; both have the same length and must be consumed together.
    BMChineseSort::Elements elements;
    std::vector<std::string> names;
    BMChineseSortSetting setting;
    BMSortClock::time_point start;
};

// sections[n] belongs to titles[n], and the sections joined in order give `all`. The log texts are
// collected on the worker and written by the completion.
struct BMSortOutput {
    BMChineseSort::Elements all;
    std::vector<std::string> titles;
    std::vector<BMChineseSort::Elements> sections;
    std::vector<std::string> logTexts;
};

// The first character of a key (one code point).
std::string bmSortLetterOf(const std::string& key) {
    // An empty key, possible when the special title is empty, gives an empty section title.
    if (key.empty()) return {};
    const icu::UnicodeString text = icu::UnicodeString::fromUTF8(key);
    std::string letter;
    icu::UnicodeString(text.char32At(0)).toUTF8String(letter);
    return letter;
}

// The models in the order of their keys (NSString_mySort), models of equal
// keys in the order they came. Each distinct key is collated once and the
// distinct keys alone are sorted; the models then go into their key's place
// in one pass.
std::vector<BMChineseSortModel> bmSortByKey(std::vector<BMChineseSortModel> models, const BMChineseSortSetting& setting) {
    // The views point into the models' pinYin strings, so the models must not be moved or changed
    // until the distinct keys have been collated.
    std::unordered_map<std::string_view, size_t> distinctOf;
    std::vector<std::string_view> distinct;
    std::vector<size_t> keyOf;
    keyOf.reserve(models.size());
    for (const auto& model : models) {
        // A new key gets the next free index; a repeated key leaves the map alone and returns the
        // index it already has.
        const auto [at, added] = distinctOf.try_emplace(model.pinYin, distinct.size());
        if (added) distinct.push_back(model.pinYin);
        keyOf.push_back(at->second);
    }
    std::vector<std::string> collated;
    collated.reserve(distinct.size());
    for (const auto key : distinct) collated.push_back(NSString_mySort::sortKey(std::string(key), setting));
    std::vector<size_t> byKey(distinct.size());
    std::iota(byKey.begin(), byKey.end(), size_t{0});
    std::sort(byKey.begin(), byKey.end(), [&](size_t a, size_t b) { return collated[a] < collated[b]; });
    // Keys that collate alike share a rank, so their models keep their order.
    std::vector<size_t> rankOf(distinct.size());
    size_t ranks = 0;
    // Walks the keys in sorted order and raises the rank only where the collated text changes:
    // collated a, a, b gives ranks 0, 0, 1.
    for (size_t i = 0; i < byKey.size(); ++i) {
        if (i > 0 && collated[byKey[i]] != collated[byKey[i - 1]]) ++ranks;
        rankOf[byKey[i]] = ranks;
    }
    // `ranks` holds the highest rank, so there are ranks + 1 groups. The extra slot lets each
    // group be counted one place to the right, which turns the running sum into start positions.
    std::vector<size_t> start(byKey.empty() ? 0 : ranks + 2, 0);
    for (const size_t key : keyOf) ++start[rankOf[key] + 1];
    // For models of rank 1, 0, 1 the counts are 0, 1, 2 and the sums 0, 1, 3: rank 0 starts at
    // place 0 and rank 1 at place 1.
    for (size_t r = 1; r < start.size(); ++r) start[r] += start[r - 1];
    std::vector<BMChineseSortModel> sorted(models.size());
    // Taking a place advances its group's start, so models of one rank land in the order they
    // came. In that example the three models go to places 1, 0 and 2.
    for (size_t i = 0; i < models.size(); ++i) sorted[start[rankOf[keyOf[i]]]++] = std::move(models[i]);
    return sorted;
}

// Runs on a pool thread and works only from its input, which it consumes. It does not read the
// fields of the records, since those belong to the main thread; it just passes the pointers on.
BMSortOutput bmSortRun(BMSortInput in) {
    BMSortOutput out;
    const auto& setting = in.setting;

    auto phase = BMSortClock::now();
    // Prepared once for the whole list instead of once per name.
    const BMSortMapping mapping = bmSortPrepareMapping(setting.polyphoneMapping);
    std::vector<BMChineseSortModel> models;
    models.reserve(in.elements.size());
    for (size_t i = 0; i < in.elements.size(); ++i) {
        std::string& name = in.names[i];
        // Leaves the element out of the sections and of `all` alike.
        if (bmSortIgnored(name, setting.ignoreModelWithPrefix)) continue;
        std::string key = bmSortKeyOf(name, setting, mapping);
        // The name is moved last because the key is made from it first.
        models.push_back({std::move(name), std::move(key), std::move(in.elements[i])});
    }
    if (setting.logEable) out.logTexts.push_back(fmt::format("pinyin keys took:\t {:f} s", bmSortSecondsSince(phase)));

    phase = BMSortClock::now();
    models = bmSortByKey(std::move(models), setting);
    if (setting.logEable) out.logTexts.push_back(fmt::format("sorting took:\t {:f} s", bmSortSecondsSince(phase)));

    phase = BMSortClock::now();
    out.all.reserve(models.size());
    std::string previous;
    for (auto& model : models) {
        std::string letter = bmSortLetterOf(model.pinYin);
        // A comparison with the previous letter is enough because the models are already sorted:
        // keys AB, AC, B open sections A and B. The empty test opens the first section even when
        // its letter is empty and so equal to the initial `previous`.
        if (out.titles.empty() || letter != previous) {
            out.titles.push_back(letter);
            out.sections.emplace_back();
            previous = std::move(letter);
        }
        // Copies before the next line moves the object away; swapping the two would put emptied
        // elements into the sections.
        out.sections.back().push_back(model.object);
        out.all.push_back(std::move(model.object));
    }
    if (setting.logEable) {
        out.logTexts.push_back(fmt::format("grouping took:\t {:f} s", bmSortSecondsSince(phase)));
        out.logTexts.push_back(fmt::format("BMChineseSort took in all:\t {:f} s", bmSortSecondsSince(in.start)));
    }
    return out;
}

} // namespace

void BMChineseSort::sortAndGroup(Elements elements, const std::optional<std::string>& key, Finish finish) {
    if (!finish) return;
    if (elements.empty()) {
        finish(true, Elements{}, std::vector<std::string>{}, std::vector<Elements>{});
        return;
    }
    // Later elements are not checked here; one that lacks the field merely gets an empty name.
    const BMChineseSortElement& first = elements.front();
    const char* failure = nullptr;
    if (key && !bmSortHasField(first, *key)) failure = kBMSortMissingProperty;
    if (!key && !std::holds_alternative<std::string>(first)) failure = kBMSortNotText;
    if (failure) {
        logMsg(failure);
        finish(false, std::nullopt, std::nullopt, std::nullopt);
        return;
    }

    auto input = std::make_shared<BMSortInput>();
    input->start = BMSortClock::now();
    // The job gets its own copy, so changing the shared setting while it runs does not mix two
    // sets of options in one result.
    input->setting = BMChineseSortSetting::share();
    input->names.reserve(elements.size());
    // Names must be read before the elements are moved into the input on the next line.
    for (const auto& element : elements) input->names.push_back(bmSortNameOf(element, key));
    input->elements = std::move(elements);

    // The job moves the input's contents out, so it can run only once. The completion owns
    // `finish` and writes the timing texts before calling it.
    platform::WorkerPool::shared().submit<BMSortOutput>(
        [input] { return bmSortRun(std::move(*input)); },
        [finish = std::move(finish)](BMSortOutput out) {
            for (const auto& text : out.logTexts) logMsg(text);
            finish(true, std::move(out.all), std::move(out.titles), std::move(out.sections));
        });
}

// Does for one element, on the caller's thread, what bmSortRun does for each entry of a list. The
// object is copied into the model, so a record is shared with the caller.
std::optional<BMChineseSortModel> BMChineseSort::getModelWithObj(const BMChineseSortElement& obj,
                                                                 const std::optional<std::string>& key,
                                                                 const BMChineseSortSetting& setting) {
    std::string name = bmSortNameOf(obj, key);
    if (bmSortIgnored(name, setting.ignoreModelWithPrefix)) return std::nullopt;
    std::string pinYin = getFirstLetter(name, setting);
    return BMChineseSortModel{std::move(name), std::move(pinYin), obj};
}

// Sorts the polyphone mapping anew on every call, which makes it costly in a loop over many names;
// sortAndGroup prepares it once.
std::string BMChineseSort::getFirstLetter(const std::string& name, const BMChineseSortSetting& setting) {
    return bmSortKeyOf(name, setting, bmSortPrepareMapping(setting.polyphoneMapping));
}

std::string BMChineseSort::transformChinese(const std::string& text) {
    // One transliterator per thread, since workers and the main thread may convert at the same
    // time. It is costly to create, so it is kept; a failed creation is kept too and not retried
    // on that thread.
    thread_local std::unique_ptr<icu::Transliterator> transliterator = bmSortMakeTransliterator();
    if (!transliterator) return text;
    icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
    transliterator->transliterate(u);
    std::string out;
    u.toUTF8String(out);
    return out;
}

// Reads the shared setting at the time of the call, so timing texts gathered by a job are dropped
// if logEable was switched off before its completion.
void BMChineseSort::logMsg(const std::string& text) {
    if (BMChineseSortSetting::share().logEable) ZPLOG_DEBUG("{}", text);
}
