/*
 * Collects the edits of one list update, checks them against the row counts on both sides and
 * carries old positions over to new ones. The edits stay in plain vectors in the order they were
 * recorded. Mapping and validation first turn deletions and insertions into sets, so order and
 * repeats there make no difference, while the append checks read the vectors as they are. Row
 * mapping builds on section mapping, and validation uses the latter to pair each surviving section
 * with its new count.
 */
#include "IndexPathBatchUpdate.h"

#include <algorithm>
#include <set>

namespace platform {

bool IndexPathBatchUpdate::isEmpty() const {
    return deletedSections_.empty() && insertedSections_.empty() && deletedRows_.empty() && insertedRows_.empty() &&
           reloadedRows_.empty();
}

// Deletions close gaps first, then insertions push the section on. The set yields insertions in
// ascending order, which the loop needs: each names a final position, so it can only be compared
// once all smaller ones have been counted. With section 1 deleted and 0 and 2 inserted, old
// section 2 goes to 1, then 2, then 3.
std::optional<int> IndexPathBatchUpdate::mapSection(int before) const {
    std::set<int> deleted(deletedSections_.begin(), deletedSections_.end());
    if (deleted.count(before)) return std::nullopt;
    int s = before - static_cast<int>(std::count_if(deleted.begin(), deleted.end(), [&](int d) { return d < before; }));
    std::set<int> inserted(insertedSections_.begin(), insertedSections_.end());
    for (int i : inserted)
        if (i <= s) ++s;
    return s;
}

bool IndexPathBatchUpdate::isRowDeleted(IndexPath p) const {
    return std::find(deletedRows_.begin(), deletedRows_.end(), p) != deletedRows_.end();
}

// The set makes a row deleted twice shift the rows after it only once.
int IndexPathBatchUpdate::deletedRowsBefore(IndexPath p) const {
    std::set<IndexPath> unique(deletedRows_.begin(), deletedRows_.end());
    return static_cast<int>(
        std::count_if(unique.begin(), unique.end(), [&](IndexPath d) { return d.section == p.section && d.row < p.row; }));
}

// Deleted rows are looked up under the old section number, inserted ones under the mapped number,
// because insertions name positions after the batch. With row 1 deleted and row 0 inserted in a
// section that stays put, old row 3 goes to 2 and back to 3.
std::optional<IndexPath> IndexPathBatchUpdate::map(IndexPath before) const {
    auto section = mapSection(before.section);
    if (!section || isRowDeleted(before)) return std::nullopt;
    int row = before.row - deletedRowsBefore(before);
    std::set<int> inserted;
    for (IndexPath p : insertedRows_)
        if (p.section == *section) inserted.insert(p.row);
    for (int i : inserted)
        if (i <= row) ++row;
    return IndexPath(*section, row);
}

// Looks only at where rows are inserted, not at gaps or the new count, hence the need for an
// already valid batch. With 3 rows in the last section, insertions at 3 and 4 pass and one at 2
// fails.
bool IndexPathBatchUpdate::onlyAppendsRows(const std::vector<int>& before) const {
    if (before.empty() || insertedRows_.empty() || !deletedSections_.empty() || !insertedSections_.empty() ||
        !deletedRows_.empty() || !reloadedRows_.empty())
        return false;
    const int last = static_cast<int>(before.size()) - 1;
    return std::all_of(insertedRows_.begin(), insertedRows_.end(),
                       [&](IndexPath p) { return p.section == last && p.row >= before.back(); });
}

bool IndexPathBatchUpdate::onlyAppendsSections(const std::vector<int>& before, const std::vector<int>& after) const {
    if (insertedSections_.empty() || !deletedSections_.empty() || !insertedRows_.empty() || !deletedRows_.empty() ||
        !reloadedRows_.empty() || after.size() != before.size() + insertedSections_.size())
        return false;
    std::vector<int> inserted = insertedSections_;
    std::sort(inserted.begin(), inserted.end());
    // Sorted, the insertions must run on from the old count without a gap: after 2 sections, {3,
    // 2} passes, while {2, 2} fails at its second entry.
    for (size_t i = 0; i < inserted.size(); ++i)
        if (inserted[i] != static_cast<int>(before.size() + i)) return false;
    return std::equal(before.begin(), before.end(), after.begin());
}

// Returns the first mismatch found. Section numbers and the section total are checked before any
// row, and row positions before the counts, so later steps can index both vectors with numbers
// already known to be in range.
std::optional<std::string> IndexPathBatchUpdate::validate(const std::vector<int>& before,
                                                          const std::vector<int>& after) const {
    const int oldSections = static_cast<int>(before.size());
    const int newSections = static_cast<int>(after.size());
    std::set<int> deleted(deletedSections_.begin(), deletedSections_.end());
    std::set<int> inserted(insertedSections_.begin(), insertedSections_.end());
    for (int s : deleted)
        if (s < 0 || s >= oldSections)
            return "deleting section " + std::to_string(s) + " of " + std::to_string(oldSections);
    for (int s : inserted)
        if (s < 0 || s >= newSections)
            return "inserting section " + std::to_string(s) + " with " + std::to_string(newSections) + " sections";
    const int expectedSections = oldSections - static_cast<int>(deleted.size()) + static_cast<int>(inserted.size());
    if (expectedSections != newSections)
        return "the number of sections after the update (" + std::to_string(newSections) +
               ") must equal the number before (" + std::to_string(oldSections) + ") plus or minus the sections "
               "inserted or deleted (" + std::to_string(inserted.size()) + " inserted, " +
               std::to_string(deleted.size()) + " deleted)";

    std::set<IndexPath> deletedRows(deletedRows_.begin(), deletedRows_.end());
    std::set<IndexPath> insertedRows(insertedRows_.begin(), insertedRows_.end());
    for (IndexPath p : deletedRows) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= before[p.section])
            return "deleting row " + p.toString() + " that does not exist before the update";
    }
    // A reloaded row must exist beforehand, but it takes no part in the counts below.
    for (IndexPath p : reloadedRows_) {
        if (p.section < 0 || p.section >= oldSections || p.row < 0 || p.row >= before[p.section])
            return "reloading row " + p.toString() + " that does not exist before the update";
    }
    for (IndexPath p : insertedRows) {
        if (p.section < 0 || p.section >= newSections || p.row < 0 || p.row >= after[p.section])
            return "inserting row " + p.toString() + " that does not exist after the update";
    }
    for (int s = 0; s < oldSections; ++s) {
        auto t = mapSection(s);
        if (!t) continue;
        int removed = static_cast<int>(
            std::count_if(deletedRows.begin(), deletedRows.end(), [&](IndexPath p) { return p.section == s; }));
        if (inserted.count(*t)) continue;
        int added = static_cast<int>(
            std::count_if(insertedRows.begin(), insertedRows.end(), [&](IndexPath p) { return p.section == *t; }));
        // For example, 5 rows with 2 deleted and 1 inserted must leave 4.
        int expected = before[s] - removed + added;
        if (expected != after[*t])
            return "the number of rows in section " + std::to_string(*t) + " after the update (" +
                   std::to_string(after[*t]) + ") must equal the number before (" + std::to_string(before[s]) +
                   ") plus or minus the rows inserted or deleted (" + std::to_string(added) + " inserted, " +
                   std::to_string(removed) + " deleted)";
    }
    return std::nullopt;
}

} // namespace platform
