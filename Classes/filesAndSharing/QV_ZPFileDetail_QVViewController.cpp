#include "QV_ZPFileDetail_QVViewController.h"

#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPShareFileObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"

#include <cstdio>
#include <cstdlib>

QV_ZPFileDetail_QVViewController::QV_ZPFileDetail_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPFileDetail_QVViewController::~QV_ZPFileDetail_QVViewController() = default;

std::string QV_ZPFileDetail_QVViewController::sizeText(const std::string& bytes) {
    char* end = nullptr;
    const long long count = std::strtoll(bytes.c_str(), &end, 10);
    if (bytes.empty() || end == bytes.c_str() || *end != '\0' || count < 0) return bytes;
    if (count < 1024) return std::to_string(count) + " B";
    static constexpr const char* kUnits[] = {"KB", "MB", "GB"};
    double value = static_cast<double>(count) / 1024;
    size_t unit = 0;
    while (value >= 1024 && unit + 1 < std::size(kUnits)) {
        value /= 1024;
        ++unit;
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

void QV_ZPFileDetail_QVViewController::init() {
    setTitle(localized("ZPFileDetail_Title"));
    createHeadAndFoot();
    const double width = platform::Screen::width();
    const std::string name = shareFile ? shareFile->fileName : std::string();
    const std::string size = shareFile ? sizeText(shareFile->size) : std::string();
    nameLabel = UIView_Frame::createLab(platform::Rect(20, 40, width - 40, 24), platform::Font::boldSystemFont(17),
                                        platform::Color::blackColor(), name);
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    sizeLabel = UIView_Frame::createLab(platform::Rect(20, 70, width - 40, 20), platform::Font::systemFont(13),
                                        platform::Color::grayColor(), size);
    sizeLabel->setTextAlignment(platform::TextAlignment::Center);
    qv_tableBody->addSubview(nameLabel);
    qv_tableBody->addSubview(sizeLabel);
}
