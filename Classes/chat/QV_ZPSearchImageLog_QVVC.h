#pragma once

#include "CollectionView.h"
#include "CollectionViewCell.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "TGBaseViewController.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
} // namespace platform
class QV_ZPCollectionView;
class QV_ZPMessageObject;
class QV_ZPUserObject;
class QV_ZPVideoPlayer;

// One square of the media grid: the picture (an image's own, a video's
// first frame) filling the cell, and over a video the play mark.
class QV_ZPSearchImageLog_QVCell : public platform::CollectionViewCell {
public:
    static constexpr double kPlaySide = 35;
    static constexpr const char* kPlaceholderImage = "avatar_normal";
    static constexpr const char* kPlayImage = "playvideo";

    explicit QV_ZPSearchImageLog_QVCell(std::string reuseIdentifier = "QV_ZPSearchImageLog_QVCell");
    ~QV_ZPSearchImageLog_QVCell() override;
    std::string className() const override { return "QV_ZPSearchImageLog_QVCell"; }

    std::shared_ptr<QV_ZPMessageObject> msg;
    std::shared_ptr<platform::ImageView> imageView;
    std::shared_ptr<platform::Button> pauseBtn;

    // Fills the cell: an image (type 2) loads its address under the
    // placeholder; anything else shows the play mark over the video's first
    // frame (firstFrameSource), read off the main thread.
    void setMsg(const std::shared_ptr<QV_ZPMessageObject>& message);

    // Where a message's picture or video (its first frame) may be read:
    // FileInfo::messageMediaSource (my own file inside my folders, a
    // received one's plain name among my downloads, or a web address).
    // nullopt: none.
    static std::optional<std::string> firstFrameSource(const QV_ZPMessageObject& message);

    void layoutSubviews() override;
    void prepareForReuse() override;

private:
    void buildViews();
};

// All stored images, or all stored videos, of one conversation as a grid
// of four squares to a row, newest first. A tap on an image opens the
// image browser on the conversation's ordinary images; a tap on a video
// plays it. The store is read once, when the screen loads.
//
// Opening: open(user, isImage) makes it and pushes it on the app's
// navigation stack; or make it, set `isImage` and `user`, push it. Main
// thread only.
class QV_ZPSearchImageLog_QVVC : public TGBaseViewController,
                                 public platform::CollectionViewDataSource,
                                 public platform::CollectionViewDelegate,
                                 public ImageBrowserVCDelegate {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    static constexpr int kColumns = 4;
    static constexpr double kInset = 10;
    static constexpr const char* kCellId = "QV_ZPSearchImageLog_QVCell";

    QV_ZPSearchImageLog_QVVC();
    ~QV_ZPSearchImageLog_QVVC() override;

    // Makes the grid for that conversation row and pushes it, animated;
    // null without a row or a navigation stack.
    static std::shared_ptr<QV_ZPSearchImageLog_QVVC> open(const std::shared_ptr<QV_ZPUserObject>& user,
                                                          bool isImage);

    // ---- set by the opener
    // Images (type 2) or videos (type 6).
    bool isImage = true;
    std::shared_ptr<QV_ZPUserObject> user;

    // ---- own state
    std::vector<MsgRef> array;
    std::shared_ptr<QV_ZPCollectionView> collectionView;
    std::shared_ptr<QV_ZPVideoPlayer> player;
    std::shared_ptr<QV_ImageBrowser_QVViewController> browser;

    // The side of a square for a screen of that width.
    static double itemSide(double screenWidth) { return (screenWidth - 2 * kInset) / kColumns; }

    // ---- behaviour
    // The message at that item: a video plays, anything else is browsed.
    void openItem(const MsgRef& message);
    void showVideoPlayerWithMsg(const MsgRef& message);
    // The browser on the ordinary images (a read-once or animated one
    // alone), newest first, at the tapped one; nothing when it is not
    // among them.
    void onDidImageWithMsg(const MsgRef& message);
    void QV_didVideoPlayEnd() {}
    // What the video player plays for that message: the cell's
    // firstFrameSource.
    static std::optional<std::string> videoFileFor(const QV_ZPMessageObject& message);

    // ---- the grid
    int numberOfItems(platform::CollectionView&, int section) override;
    std::shared_ptr<platform::CollectionViewCell> cellForItem(platform::CollectionView&,
                                                              const platform::IndexPath&) override;
    void didSelectItem(platform::CollectionView&, const platform::IndexPath&) override;

    // ---- the browser's reports
    void QV_imageBrowserVCQRCodeAction(const std::string&) override {}
    // The grid takes no codes: one read in its browser leaves the browser open.
    bool handlesQRCodes() const override { return false; }
    void QV_dismissImageBrowserVC() override { browser.reset(); }

    // Stops a playing video, then the base screen's way out.
    void actionQuit() override;

protected:
    void viewDidLoad() override;
};
