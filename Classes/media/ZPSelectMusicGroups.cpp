/*
 * Keeps the music chooser's tracks in one flat list ordered by sort key and cuts it into titled
 * sections on request. Tracks are wrapped as name-sort elements, turned into models that carry the
 * key, and then either taken over in their given order (reset) or sorted and merged in (merge).
 * Titles and sections are worked out from the flat list at each call, so nothing else has to be
 * kept in step.
 */
#include "ZPSelectMusicGroups.h"

#include "NSString+mySort.h"
#include "QV_ZPSelectMusicModel.h"

#include <algorithm>
#include <any>
#include <iterator>

namespace {

// Only the names are listed for the record; its valueForProperty answers for nikeName alone and
// gives nothing for the others.
const char* const kSelectMusicGroupFields[] = {"musicId", "name", "nikeName", "cover", "path", "musicLength", "useCount"};

// A key's first character (one code point of UTF-8), its section's title.
std::string selectMusicGroupLetter(const std::string& key) {
    // The lead byte tells the length: 0x41 gives 1 byte, 0xC3 gives 2, 0xE4 gives 3. The min below
    // keeps a key cut short within its own size, and an empty key has an empty title.
    if (key.empty()) return {};
    size_t length = 1;
    const auto lead = static_cast<unsigned char>(key[0]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    return key.substr(0, std::min(length, key.size()));
}

bool selectMusicGroupBefore(const BMChineseSortModel& a, const BMChineseSortModel& b) {
    return NSString_mySort::mySort(a.pinYin, b.pinYin) < 0;
}

} // namespace

BMChineseSort::Elements ZPSelectMusicGroups::elementsOf(const std::vector<MusicRef>& tracks) {
    BMChineseSort::Elements elements;
    elements.reserve(tracks.size());
    for (const auto& music : tracks) {
        if (!music || music->nikeName.empty()) continue;
        auto record = std::make_shared<BMChineseSortRecord>();
        record->object = music;
        record->propertyNames.assign(std::begin(kSelectMusicGroupFields), std::end(kSelectMusicGroupFields));
        // The closure holds its own copy of the name, so the key does not depend on the model
        // staying unchanged.
        record->valueForProperty = [nikeName = music->nikeName](const std::string& property)
            -> std::optional<std::string> {
            if (property == "nikeName") return nikeName;
            return std::nullopt;
        };
        elements.emplace_back(std::move(record));
    }
    return elements;
}

ZPSelectMusicGroups::MusicRef ZPSelectMusicGroups::trackOf(const BMChineseSortElement& element) {
    // Both casts take pointers and so give null instead of throwing; an element of another kind,
    // or a record holding another type, yields a null track.
    const auto* record = std::get_if<std::shared_ptr<BMChineseSortRecord>>(&element);
    const auto* music = record && *record ? std::any_cast<MusicRef>(&(*record)->object) : nullptr;
    return music ? *music : nullptr;
}

// Keeps the order of its input and does no sorting. Elements that give no model are dropped, so
// the result can be shorter.
std::vector<BMChineseSortModel> ZPSelectMusicGroups::sortedModels(const BMChineseSort::Elements& elements) const {
    std::vector<BMChineseSortModel> models;
    models.reserve(elements.size());
    const std::string key = "nikeName";
    for (const auto& element : elements)
        if (auto model = BMChineseSort::getModelWithObj(element, key)) models.push_back(std::move(*model));
    return models;
}

// The input must already be in order, because merge relies on models_ being sorted.
void ZPSelectMusicGroups::reset(const BMChineseSort::Elements& sorted) { models_ = sortedModels(sorted); }

void ZPSelectMusicGroups::merge(const std::vector<MusicRef>& page) {
    auto added = sortedModels(elementsOf(page));
    // Only the page is sorted. With kept keys A, C and a page of B, A, the page becomes A, B and
    // the merge gives A (kept), A (new), B, C.
    std::stable_sort(added.begin(), added.end(), selectMusicGroupBefore);
    std::vector<BMChineseSortModel> merged;
    merged.reserve(models_.size() + added.size());
    // On equal keys the kept tracks (earlier in the list) come first, as in
    // a stable sort of the whole list.
    std::merge(std::make_move_iterator(models_.begin()), std::make_move_iterator(models_.end()),
               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()),
               std::back_inserter(merged), selectMusicGroupBefore);
    models_ = std::move(merged);
}

std::vector<std::string> ZPSelectMusicGroups::titles() const {
    std::vector<std::string> out;
    for (const auto& model : models_) {
        std::string letter = selectMusicGroupLetter(model.pinYin);
        // Only neighbours are compared, which is enough because the list is sorted.
        if (out.empty() || out.back() != letter) out.push_back(std::move(letter));
    }
    return out;
}

std::vector<std::vector<ZPSelectMusicGroups::MusicRef>> ZPSelectMusicGroups::sections() const {
    std::vector<std::vector<MusicRef>> out;
    std::string previous;
    for (const auto& model : models_) {
        std::string letter = selectMusicGroupLetter(model.pinYin);
        // The empty test is needed for a first key that is empty: its letter equals the initial
        // previous, and without the test no section would exist to add to.
        if (out.empty() || letter != previous) {
            out.emplace_back();
            previous = std::move(letter);
        }
        // A track that can't be read back is skipped after its section was opened, so sections
        // still match titles one to one.
        if (auto music = trackOf(model.object)) out.back().push_back(std::move(music));
    }
    return out;
}
