/*
 * Lays out a company card once, from fixed offsets and the screen width, so that a reused cell
 * needs nothing but a new name through refresh.
 */
#include "NoVek_CompanyCell.h"

#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "NoVek_OrganisationModels.h"
#include "QV_SkinManage.h"
#include "Screen.h"

#include <utility>

NoVek_CompanyCell::NoVek_CompanyCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    const double width = platform::Screen::width();
    icon = std::make_shared<platform::ImageView>(platform::Rect(20, 22, 46, 46));
    icon->setImage(QV_SkinManage::imageNamed(kLogoImage));
    contentView()->addSubview(icon);

    name = std::make_shared<platform::Label>(platform::Rect(80, 22, width - 130, 46));
    name->setFont(platform::Font::systemFont(16));
    name->setTextColor(platform::Color::rgba(0.2, 0.2, 0.2));
    contentView()->addSubview(name);

    // The arrow starts where the name ends, at width - 50: 325 on a screen 375 wide. Its middle,
    // 39 + 6 = 45, is level with the icon's, 22 + 23 = 45.
    arrow = std::make_shared<platform::ImageView>(platform::Rect(80 + width - 130, 39, 7, 12));
    arrow->setImage(QV_SkinManage::imageNamed(kArrowImage));
    contentView()->addSubview(arrow);
}

void NoVek_CompanyCell::refresh(const NoVek_CompanyModel& model) { name->setText(model.companyName.value_or("")); }
