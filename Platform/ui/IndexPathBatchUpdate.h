#pragma once

#include "IndexPath.h"

#include <optional>
#include <string>
#include <vector>

namespace platform {

// One batch of changes to the rows and sections of a list, as a table or a
// collection view receives them: deletions (and reloads) name positions
// before the batch, insertions positions after it. It checks the batch
// against the counts before and after, and maps positions across it.
class IndexPathBatchUpdate {
public:
    void deleteSection(int section) { deletedSections_.push_back(section); }
    void insertSection(int section) { insertedSections_.push_back(section); }
    void deleteRow(IndexPath path) { deletedRows_.push_back(path); }
    void insertRow(IndexPath path) { insertedRows_.push_back(path); }
    void reloadRow(IndexPath path) { reloadedRows_.push_back(path); }

    bool isEmpty() const;
    const std::vector<IndexPath>& reloadedRows() const { return reloadedRows_; }

    // Why the batch does not turn `before` (rows per section) into `after`,
    // or nothing when it does.
    std::optional<std::string> validate(const std::vector<int>& before, const std::vector<int>& after) const;

    // Where a position from before the batch is afterwards; nothing when it
    // was deleted (reloaded rows keep their place).
    std::optional<IndexPath> map(IndexPath before) const;
    std::optional<int> mapSection(int before) const;
    // Whether the batch, valid for `before`, does nothing but insert rows
    // at the end of the last section.
    bool onlyAppendsRows(const std::vector<int>& before) const;
    // Whether the batch does nothing but insert sections after the last
    // one (a list that pages in more groups) and turns `before` into
    // `after` so: the sections before keep their rows. Checked in one pass,
    // without validate()'s mapping of every section.
    bool onlyAppendsSections(const std::vector<int>& before, const std::vector<int>& after) const;

private:
    int deletedRowsBefore(IndexPath p) const;
    bool isRowDeleted(IndexPath p) const;

    std::vector<int> deletedSections_, insertedSections_;
    std::vector<IndexPath> deletedRows_, insertedRows_, reloadedRows_;
};

} // namespace platform
