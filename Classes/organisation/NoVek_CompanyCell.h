#pragma once

#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class ImageView;
class Label;
} // namespace platform
class NoVek_CompanyModel;

// One company of the company list: the company logo, its name and a
// disclosure arrow, on a white card with rounded corners. Main thread only.
class NoVek_CompanyCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "NoVek_CompanyCell";
    static constexpr const char* kLogoImage = "comlogo";
    static constexpr const char* kArrowImage = "QV_Back";

    explicit NoVek_CompanyCell(std::string reuseIdentifier = kReuseIdentifier);

    // The company's name into `name` (empty when it has none).
    void refresh(const NoVek_CompanyModel& model);

    std::shared_ptr<platform::Label> name;
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::ImageView> arrow;
};
