#pragma once

#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
struct MapItem;
class View;
} // namespace platform

struct ZPPlaceMarkModel;

// One row of a location screen's place list, 50 points high: a grey
// marker, the place's name in bold over its address, and a check mark at
// the right edge while the row is the chosen one. No selection highlight.
// Main thread only.
class ZPNearMarkCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ZPNearMarkCell";
    static constexpr const char* kMarkImage = "location_gray";
    static constexpr const char* kSelectedImage = "ic_has_input";

    explicit ZPNearMarkCell(std::string reuseIdentifier = kReuseIdentifier);
    ~ZPNearMarkCell() override;
    std::string className() const override { return "ZPNearMarkCell"; }

    std::shared_ptr<platform::ImageView> markImgView;
    std::shared_ptr<platform::Label> markName;
    std::shared_ptr<platform::Label> markPlace;
    std::shared_ptr<platform::ImageView> selFlag;

    // The place's first line as the name, its address as the second line.
    void refreshWithModel(const ZPPlaceMarkModel& model);
    // The same from a platform map item: its name, its placemark's street.
    void refreshWith(const platform::MapItem& item);
    // Shows the check mark for true, hides it for false.
    void setSelected(bool selected, bool animated = false) override;
    void layoutSubviews() override;

private:
    std::shared_ptr<platform::View> bottomLine_;
};
