/*
 * Lays out one cell of the short-video grid and fills it from a video model. The views are created
 * once with fixed places; setupDataWithModel then runs for each video the cell is given. Texts are
 * set at once, while the cover arrives later from a worker task, and shownVideo_ decides whether
 * that late frame still belongs to the cell.
 */
#include "ZPSmallVideoCell.h"

#include "Button.h"
#include "Color.h"
#include "FileInfo.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_GKDYVideoModel.h"
#include "QV_SkinManage.h"
#include "WorkerPool.h"
#include "ZPServer+Avatar.h"
#include "ZPServer.h"

using platform::Rect;

ZPSmallVideoCell::ZPSmallVideoCell(Rect frame, std::string reuseIdentifier)
    : platform::CollectionViewCell(std::move(reuseIdentifier)) {
    setFrame(frame);
    const double width = frame.width();
    const auto& content = contentView();
    content->setBackgroundColor(platform::Color::blackColor());

    videoImgView = std::make_shared<platform::ImageView>(Rect(0, 0, width, kCoverHeight));
    videoImgView->setContentMode(platform::ImageContentMode::AspectFill);
    videoImgView->setClipsToBounds(true);
    content->addSubview(videoImgView);

    // The height stays 0 until a model brings its caption height.
    detail = std::make_shared<platform::Label>(Rect(0, kCoverHeight, width, 0));
    detail->setNumberOfLines(3);
    detail->setFont(platform::Font::systemFont(13));
    detail->setTextColor(platform::Color::whiteColor());
    detail->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.1));
    content->addSubview(detail);

    icon = std::make_shared<platform::ImageView>(Rect(10, 326, 26, 26));
    icon->setClipsToBounds(true);
    // Half of the 26 point side, which makes the avatar a circle.
    icon->setCornerRadius(13);
    content->addSubview(icon);

    // Shares the avatar's middle line: 326 + 13 and 329 + 10 are both 339.
    name = std::make_shared<platform::Label>(Rect(39, 329, 60, 20));
    name->setFont(platform::Font::systemFont(13));
    name->setTextColor(platform::Color::whiteColor());
    content->addSubview(name);

    likeBtn = std::make_shared<platform::Button>(Rect(width - 70, 329, 60, 20));
    likeBtn->titleLabel()->setFont(platform::Font::systemFont(13));
    likeBtn->setImage(QV_SkinManage::imageNamed(kHeartImage));
    likeBtn->setTitleColor(platform::Color::whiteColor());
    content->addSubview(likeBtn);
}

void ZPSmallVideoCell::setupDataWithModel(const std::shared_ptr<QV_GKDYVideoModel>& model) {
    // Pictures of the previous video are cleared first, as the new ones may come late or not at
    // all.
    videoImgView->setImage(nullptr);
    icon->setImage(nullptr);
    // Set before the task is submitted, because its answer is compared with this value. Without a
    // model it becomes empty, so a frame still on its way is dropped.
    shownVideo_ = model ? model->video_url : std::string();
    if (!model) return;

    if (!shownVideo_.empty()) {
        std::weak_ptr<ZPSmallVideoCell> weak =
            std::static_pointer_cast<ZPSmallVideoCell>(shared_from_this());
        // A copy of its own for the answer, since shownVideo_ changes when the cell is reused.
        const std::string wanted = shownVideo_;
        platform::WorkerPool::shared().submit<platform::ImageRef>(
            FileInfo::firstImageTask(wanted), [weak, wanted](platform::ImageRef frame) {
                auto cell = weak.lock();
                // A reused cell shows another video by now: this frame is not its.
                if (!cell || !frame || cell->shownVideo_ != wanted) return;
                cell->videoImgView->setImage(FileInfo::centreSquare(frame));
            });
    }
    // A video without an author shows an empty name.
    const std::string shownName = model->author ? model->author->qv_name_show : std::string();
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(model->userId, shownName, icon);
    detail->setText(model->title);
    name->setText(shownName);
    likeBtn->setTitle(model->agree_num);
    const double width = bounds().width();
    // The band grows upwards from the cover's lower edge: a height of 48 puts its top at 316 - 48
    // = 268.
    detail->setFrame(Rect(0, kCoverHeight - model->height, width, model->height));
    // Without a title the tinted band would still darken the cover, so it is hidden.
    detail->setHidden(model->title.empty());
}
