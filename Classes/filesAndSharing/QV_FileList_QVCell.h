#pragma once

#include "TableView.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform

// A row of the local file picker: the file's icon on the left, its name
// and below it its extension.
class QV_FileList_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseId = "QV_FileList_QVCell";

    QV_FileList_QVCell();
    ~QV_FileList_QVCell() override;
    std::string className() const override { return "QV_FileList_QVCell"; }

    std::shared_ptr<platform::ImageView> headImage;
    std::shared_ptr<platform::Label> title;
    std::shared_ptr<platform::Label> subtitle;

    void layoutSubviews() override;
};
