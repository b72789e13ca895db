#include "QV_ZPAutoSizeImageView.h"

#include "Log.h"
#include "QV_ZPImageView.h"
#include "ZPServer+Avatar.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

using platform::Rect;

namespace {

// A cell's side: the share of the extent, cut towards zero.
int autoSizeCell(double extent, int parts) { return static_cast<int>(std::trunc(extent / parts)); }

} // namespace

std::shared_ptr<QV_ZPAutoSizeImageView> QV_ZPAutoSizeImageView::initWithFrame(const Rect& frame) {
    return std::make_shared<QV_ZPAutoSizeImageView>(frame);
}

QV_ZPAutoSizeImageView::QV_ZPAutoSizeImageView(Rect frame) : View(frame) {}

QV_ZPAutoSizeImageView::~QV_ZPAutoSizeImageView() = default;

bool QV_ZPAutoSizeImageView::isMember(const std::string& userId) const {
    return std::find(users_.begin(), users_.end(), userId) != users_.end();
}

void QV_ZPAutoSizeImageView::add(const std::string& userId) {
    if (isMember(userId)) return;
    users_.push_back(userId);
    giveViewsToMembersWithout();
    show();
}

void QV_ZPAutoSizeImageView::giveViewsToMembersWithout() {
    while (images_.size() < std::min(users_.size(), kMaxImages)) addImageViewForNextMember();
}

void QV_ZPAutoSizeImageView::addImageViewForNextMember() {
    const size_t index = images_.size();
    auto imageView = std::make_shared<QV_ZPImageView>();
    imageView->setDidTouch(&QV_ZPAutoSizeImageViewDelegate::clickUser);
    imageView->setBorderWidth(kBorderWidth);
    imageView->setBorderColor(platform::Color::rgba(1, 1, 0));
    imageView->qv_delegate = delegate;
    addSubview(imageView);
    images_.push_back(imageView);
    loadAvatar(index);
}

void QV_ZPAutoSizeImageView::loadAvatar(size_t index) {
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(users_[index], std::string(),
                                                                      images_[index]);
}

void QV_ZPAutoSizeImageView::deleteUser(const std::string& userId) {
    const auto it = std::find(users_.begin(), users_.end(), userId);
    if (it == users_.end()) return;
    const size_t index = static_cast<size_t>(it - users_.begin());
    if (index < images_.size()) {
        images_[index]->removeFromSuperview();
        images_.erase(images_.begin() + static_cast<std::ptrdiff_t>(index));
    }
    users_.erase(it);
    // The first member that had no view takes the freed place.
    giveViewsToMembersWithout();
    show();
}

void QV_ZPAutoSizeImageView::clear() {
    for (auto& imageView : images_) imageView->removeFromSuperview();
    images_.clear();
    users_.clear();
}

void QV_ZPAutoSizeImageView::show() {
    platform::AnimationOptions options;
    options.curve = platform::AnimationCurve::EaseInOut;
    View::animate(kShowSeconds, 0, options, [this] { adjust(); });
}

void QV_ZPAutoSizeImageView::adjust() {
    const size_t n = images_.size();
    if (n == 0) return;
    const double W = bounds().width(), H = bounds().height();
    if (n == 3) {
        const int w = autoSizeCell(W, 2), h = autoSizeCell(H, 2);
        setImage(0, 0, 0, w, h);
        setImage(1, w, 0, w, h);
        images_[2]->setFrame(Rect(w / 2, h, w, h));
        return;
    }
    if (n == 1) {
        const int w = autoSizeCell(W, 2);
        setImage(0, w / 2, 0, w, autoSizeCell(H, 1));
        return;
    }
    int columns = 2, rows = 1;
    if (n >= 13) columns = 4, rows = 4;
    else if (n >= 10) columns = 4, rows = 3;
    else if (n >= 7) columns = 3, rows = 3;
    else if (n >= 5) columns = 3, rows = 2;
    else if (n == 4) columns = 2, rows = 2;
    const int w = autoSizeCell(W, columns), h = autoSizeCell(H, rows);
    for (size_t i = 0; i < n; ++i) {
        const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
        setImage(static_cast<int32_t>(i), column * w, row * h, w, h);
    }
}

void QV_ZPAutoSizeImageView::setImage(int32_t index, int x, int y, int w, int h) {
    if (index < 0 || static_cast<size_t>(index) >= images_.size()) {
        ZPLOG_WARN("QV_ZPAutoSizeImageView: no image view at index {} of {}", index, images_.size());
        return;
    }
    loadAvatar(static_cast<size_t>(index));
    images_[static_cast<size_t>(index)]->setFrame(Rect(x, y, w, h));
}
