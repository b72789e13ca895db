#pragma once

#include "CollectionViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class QV_GKDYVideoModel;

// One cell of the short-video grid: the video's first frame (read off the
// main thread; a frame that comes after the cell was given another video
// is dropped), the caption band over the frame's bottom, the author's
// avatar and name, and the praise count. Main thread only.
class ZPSmallVideoCell : public platform::CollectionViewCell {
public:
    static constexpr double kCoverHeight = 316;
    static constexpr const char* kHeartImage = "small_video_heart";

    ZPSmallVideoCell(platform::Rect frame, std::string reuseIdentifier);
    std::string className() const override { return "ZPSmallVideoCell"; }

    std::shared_ptr<platform::ImageView> videoImgView;
    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> name;
    std::shared_ptr<platform::Label> detail;
    std::shared_ptr<platform::Button> likeBtn;

    void setupDataWithModel(const std::shared_ptr<QV_GKDYVideoModel>& model);
    // The video whose first frame the cover waits for or shows.
    const std::string& shownVideo() const { return shownVideo_; }

private:
    std::string shownVideo_;
};
