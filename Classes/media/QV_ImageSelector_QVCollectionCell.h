#pragma once

// A square of the image selector's grid (QV_ImageSelector_QVViewController):
// the picture filling it (aspect-fit) and the selection mark in its top
// right corner. A touch on either goes to the delegate through the
// selector the screen names for it; both views carry the entry's position
// as their tag. A chosen square has a yellow border round its picture.
// Main thread only.

#include "CollectionViewCell.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <string>

class QV_ZPImageView;

class QV_ImageSelector_QVCollectionCell : public platform::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "imageSelectCellID";
    static constexpr double kMarkSide = 33;
    // The mark's distance from the right edge and from the top.
    static constexpr double kMarkRightInset = 38;
    static constexpr double kMarkTop = 5;
    static constexpr double kSelectedBorderWidth = 3;
    static constexpr const char* kSelectedMark = "selected_true";
    static constexpr const char* kUnselectedMark = "selected_fause";
    static constexpr const char* kPlaceholderImage = "Default_Gray";

    explicit QV_ImageSelector_QVCollectionCell(std::string reuseIdentifier = kReuseIdentifier);
    ~QV_ImageSelector_QVCollectionCell() override;
    std::string className() const override { return "QV_ImageSelector_QVCollectionCell"; }

    std::shared_ptr<QV_ZPImageView> qv_imageView;
    std::shared_ptr<QV_ZPImageView> qv_selectView;
    ZPDelegateSelector didImageView;
    ZPDelegateSelector didSelectView;

    int64_t index() const { return index_; }
    void setIndex(int64_t index);
    bool isSelected() const { return isSelected_; }
    void setIsSelected(bool selected);
    void setDelegate(const std::weak_ptr<ZPSelectorTarget>& delegate);

    // Shows the entry: a file of the opener's own (`isOwnFile`) is read from
    // disk; any other entry is only ever loaded as a web address, through
    // the image cache, with the grey placeholder meanwhile.
    void refreshCellWithImagePath(const std::string& path, bool isOwnFile);

    void layoutSubviews() override;

private:
    int64_t index_ = 0;
    bool isSelected_ = false;
    std::weak_ptr<ZPSelectorTarget> delegate_;
};
