#pragma once

#include "BMChineseSort.h"

#include <memory>
#include <string>
#include <vector>

class QV_ZPSelectMusicModel;

// The music chooser's groups by nikeName, kept sorted so that a further
// page is merged in instead of sorting every track again. The order is the
// name sort's (BMChineseSort, its keys and NSString_mySort; tracks of equal
// keys in list order), so merging a page gives exactly the groups a
// sortAndGroup of the whole list gives. Main thread.
class ZPSelectMusicGroups {
public:
    using MusicRef = std::shared_ptr<QV_ZPSelectMusicModel>;

    // The name sort's element of a track (its nikeName), as sortAndGroup
    // takes it; tracks without a nikeName have none and are left out.
    static BMChineseSort::Elements elementsOf(const std::vector<MusicRef>& tracks);
    // The track an element of elementsOf stands for.
    static MusicRef trackOf(const BMChineseSortElement& element);

    // In place of the kept tracks: `sorted`, in the name sort's order (a
    // sortAndGroup's flat list); their keys are made again.
    void reset(const BMChineseSort::Elements& sorted);
    // The page's tracks merged into the kept ones.
    void merge(const std::vector<MusicRef>& page);
    void clear() { models_.clear(); }

    // The section titles and one list of tracks per title.
    std::vector<std::string> titles() const;
    std::vector<std::vector<MusicRef>> sections() const;
    size_t size() const { return models_.size(); }

private:
    std::vector<BMChineseSortModel> sortedModels(const BMChineseSort::Elements& elements) const;

    std::vector<BMChineseSortModel> models_;
};
