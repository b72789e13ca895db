#pragma once

// The image selector: a two-column grid of squares, each with a selection
// mark, over which one entry is chosen (the first until another mark is
// touched); a touch on a picture shows it full screen until tapped again;
// confirming hands the chosen entry to the opener and closes the screen.
//
// Entries are file paths or web addresses. The opener names, in ownFiles,
// the entries that are files of its own (the older recorder's stills): only
// those are read from disk, and on confirming those other than the chosen
// one are deleted. Every other entry (a web page's images) is only ever
// loaded as a web address and never deleted. Leaving by the back button
// reports and deletes nothing. Main thread only.

#include "CollectionView.h"
#include "TGBaseViewController.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
} // namespace platform
class QV_ImageSelector_QVCollectionCell;
class QV_ZPCollectionView;
class QV_ZPImageView;

// Told the chosen entry (nothing for an empty list).
class ImageSelectorViewDelegate {
public:
    virtual ~ImageSelectorViewDelegate() = default;
    virtual void imageSelectorDidiSelectImage(const std::optional<std::string>& entry) = 0;
};

class QV_ImageSelector_QVViewController : public TGBaseViewController,
                                          public platform::CollectionViewDataSource,
                                          public platform::CollectionViewDelegate,
                                          public ZPSelectorTarget {
public:
    static constexpr double kGap = 10;
    static constexpr double kConfirmWidth = 130;
    static constexpr double kConfirmHeight = 38;
    // The confirm button's top above the screen's foot, by status bar.
    static constexpr double kConfirmRiseTall = 66;
    static constexpr double kConfirmRise = 49;
    static constexpr double kConfirmFontSize = 17;
    static constexpr double kConfirmCornerRadius = 3;
    static constexpr double kFullScreenDuration = 0.3;
    static constexpr const char* kConfirmLabel = "imageSelector.confirm";
    static platform::Color backgroundColor() { return platform::Color::fromRgb(0xE0EEEE); }
    // The side of a square on a screen `width` points wide.
    static double itemSide(double width) { return (width - 3 * kGap) / 2; }

    QV_ImageSelector_QVViewController();
    ~QV_ImageSelector_QVViewController() override;

    std::vector<std::string> imageFileNameArray;
    // The entries that are files of the opener's own.
    std::set<std::string> ownFiles;
    int64_t selectIndex = 0;
    std::weak_ptr<ImageSelectorViewDelegate> imgDelegete;

    std::shared_ptr<QV_ZPCollectionView> collectionView;
    std::shared_ptr<platform::Button> confirmButton;
    // The picture shown full screen (null otherwise).
    std::shared_ptr<platform::ImageView> fullScreenImageView;

    void customView();
    bool cellIsSelectedIndex(int64_t index) const { return index == selectIndex; }
    // Touches on a mark and on a picture (their tags are the positions).
    void didSelectView(QV_ZPImageView& mark);
    void didImageView(QV_ZPImageView& picture);
    void changeCellSelected(int64_t index, bool selected);
    void showFullScreenViewImage(const platform::ImageRef& image);
    void hiddenFullScreenImage();
    void submitImage();
    void deleteOtherImage();
    void actionQuit() override;

    // ---- the grid
    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&,
                                                              const platform::IndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    platform::Rect rememberedFrame_;
};
