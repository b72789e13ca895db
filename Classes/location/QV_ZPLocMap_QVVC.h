#pragma once

#include "Geometry.h"
#include "QV_SearchData.h"
#include "ViewController.h"

#include <cstdint>

// The nearby screen's map tab on the first map service, in its least form: a view
// of the given frame. The nearby screen makes it with initWithFrame, hands
// it the filter and asks for the people around the map's position each time
// the tab is shown. Main thread only.
class QV_ZPLocMap_QVVC : public platform::ViewController {
public:
    static std::shared_ptr<QV_ZPLocMap_QVVC> initWithFrame(const platform::Rect& frame, int32_t type);

    void setSearch(const QV_SearchData& search) { search_ = search; }
    const QV_SearchData& search() const { return search_; }
    void getDataByCurrentLocation();

    int32_t dataType = 0;

private:
    QV_SearchData search_;
};
