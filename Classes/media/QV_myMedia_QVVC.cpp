/*
 * Lists the user's videos, both camera recordings and copies taken from the photo library, and
 * hands a chosen one to the delegate. dataArray is what the table shows: init() appends the stored
 * entries to it, while new recordings and imports are put at its front. The import copies one
 * library video at a time, and the end of each copy starts the next. A photoPath tells a library
 * copy from a recording, which decides what deleting does to the file. Deleting changes the store
 * first and the list only when that worked.
 */
#include "QV_myMedia_QVVC.h"

#include "Button.h"
#include "CaptureDevices.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "MediaDecoder.h"
#include "PhotoLibrary.h"
#include "PickedPhotosMaker.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMediaObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TimeUtil.h"
#include "ZPServer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr double kMyMediaLabelFontSize = 15;

// The address a library video is known by in the store.
std::string myMediaPhotoPath(const std::string& libraryPath) { return "file://" + libraryPath; }

// Right-aligned, so that texts of different length end at the same edge.
std::shared_ptr<platform::Label> myMediaSideLabel(const platform::Rect& frame) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setTextAlignment(platform::TextAlignment::Right);
    label->setTextColor(platform::Color::lightGrayColor());
    label->setFont(platform::Font::systemFont(kMyMediaLabelFontSize));
    return label;
}

} // namespace

// ---- the row

QV_ZPMedia_QVCell::QV_ZPMedia_QVCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}

QV_ZPMedia_QVCell::~QV_ZPMedia_QVCell() = default;

// Plain seconds without minutes: 75 gives 75''.
std::string QV_ZPMedia_QVCell::timeLenText(int64_t seconds) { return std::to_string(seconds) + "''"; }

// media has to be set before this call, since the texts and the thumbnail are filled in at its
// end. Without it the views are built but stay empty.
void QV_ZPMedia_QVCell::initWithStyle() {
    const double width = platform::Screen::width();
    const platform::Color grey = platform::Color::white(kGrey);
    setSelectedBackgroundColor(grey);
    setSeparatorColor(grey);
    setSeparatorInset(platform::EdgeInsets{});
    setFrame(platform::Rect(0, 0, width, kRowHeight));
    auto& content = contentView();

    // Both side labels end 10 points before the right edge: on a 320 point screen this one spans
    // 260 to 310 and the date 190 to 310.
    timeLenLabel = myMediaSideLabel(platform::Rect(width - 60, 5, 50, 20));
    content->addSubview(timeLenLabel);
    dateLabel = myMediaSideLabel(platform::Rect(width - 130, 95, 120, 20));
    content->addSubview(dateLabel);

    head = std::make_shared<QV_ZPImageView>(platform::Rect(kThumbInset, kThumbInset, kThumbSide, kThumbSide));
    head->setCornerRadius(kThumbCornerRadius);
    head->setClipsToBounds(true);
    head->setContentMode(platform::ImageContentMode::AspectFill);
    content->addSubview(head);

    bageImage = std::make_shared<platform::ImageView>(platform::Rect(35, -2, kBadgeSide, kBadgeSide));
    bageImage->setImage(QV_SkinManage::imageNamed(kBadgeImage));
    bageLabel = std::make_shared<platform::Label>(platform::Rect(0, 0, kBadgeSide, kBadgeSide));
    bageLabel->setTextAlignment(platform::TextAlignment::Center);
    bageLabel->setTextColor(platform::Color::whiteColor());
    // The number lies inside the badge picture, so hiding the picture hides both.
    bageImage->addSubview(bageLabel);
    content->addSubview(bageImage);
    // setBage() may have been called before these views existed; the kept text is applied now, and
    // an empty one hides the badge.
    setBage(bage_);

    if (!media) return;
    timeLenLabel->setText(timeLenText(media->timeLen));
    // A length below one second, or an unknown one stored as 0, shows no label.
    timeLenLabel->setHidden(media->timeLen < 1);
    if (media->createTime)
        dateLabel->setText(TimeUtil::getTimeStrStyle1(static_cast<int64_t>(std::floor(*media->createTime))));
    head->setImage(FileInfo::getFirstImageFromVideo(media->fileName));
}

void QV_ZPMedia_QVCell::setBage(const std::string& text) {
    bage_ = text;
    if (bageLabel) bageLabel->setText(text);
    // Only a text that starts with a positive number shows the badge: "3" does, while "0", "" and
    // "new" hide it.
    if (bageImage) bageImage->setHidden(std::atoi(text.c_str()) <= 0);
}

// ---- the list

QV_myMedia_QVVC::QV_myMedia_QVVC() : QV_ZPTableViewController(kScreenDefaults) {}
QV_myMedia_QVVC::~QV_myMedia_QVVC() = default;

std::shared_ptr<QV_myMedia_QVVC> QV_myMedia_QVVC::self() {
    // Needs a shared_ptr that owns the screen, so the work that uses it stands in init() and not
    // in the constructor.
    return std::static_pointer_cast<QV_myMedia_QVVC>(shared_from_this());
}

void QV_myMedia_QVVC::init() {
    isFrom = 2; // the pull-down only
    qv_isGotoBack = true;
    setTitle(localized("Quvo_PSMy_QuvoViewController_MyAtt"));
    setEmptyText("ZPEmpty_MyVideos", "ZPEmpty_MyVideosHint");
    QV_createHeadAndFoot();
    setQv_isShowFooterPull(false);
    setQv_isShowHeaderPull(true);

    const double width = platform::Screen::width();
    const double top = standardHeaderHeight() == kHeaderHeightTall ? 54 : 30;
    addButton = std::make_shared<platform::Button>(
        platform::Rect(width - kAddButtonSide - 10, top, kAddButtonSide, kAddButtonSide));
    addButton->setImage(QV_SkinManage::imageNamed(kAddImage));
    std::weak_ptr<QV_myMedia_QVVC> weak = self();
    addButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        auto screen = weak.lock();
        // The camera opens only for a tap that addGuard_ lets through.
        if (screen && screen->addGuard_.engage()) screen->onAddVideo();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(addButton);

    // Starts the import of library videos the store doesn't know yet. Those it knows come from
    // fetch() below and go to the end of the list in the order given.
    getVersionVideo();
    for (auto& media : QV_ZPMediaObject::sharedInstance()->fetch()) dataArray.push_back(std::move(media));
    tableView->reloadData();
}

// ---- adding with the camera

void QV_myMedia_QVVC::onAddVideo() {
    const auto status = platform::CaptureDevices::shared().authorizationStatus(platform::CaptureMediaType::Video);
    // Only a refusal stops here, with a message; with any other status the camera is opened.
    if (status == platform::CaptureAuthorization::Restricted || status == platform::CaptureAuthorization::Denied) {
        ZPServer::sharedServer().showMsg(localized("ZP_CanNotopenCenmar"));
        return;
    }
    auto camera = std::make_shared<QV_ZPCamera_QVVC>();
    camera->setCameraDelegate(std::static_pointer_cast<QV_ZPCamera_QVVCDelegate>(self()));
    camera->setIsPhoto(false);
    camera->setIsVideo(true);
    camera->maxTime = kMaxRecordSeconds;
    camera->init();
    presentViewController(camera, true);
}

// Still pictures are ignored, as the camera is opened here for video only.
void QV_myMedia_QVVC::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef&) {}

void QV_myMedia_QVVC::cameraVCDidFinishWithVideoPath(QV_ZPCamera_QVVC&, const std::string& videoPath,
                                                    int64_t timeLen) {
    // Without a file there is nothing to list, so neither the store nor the table changes.
    if (videoPath.empty() || !platform::FileSystem::exists(videoPath)) return;
    // photoPath is left empty, which marks the entry as a recording; commitEditingStyle() goes by
    // it when it decides whether to remove the file.
    auto media = std::make_shared<QV_ZPMediaObject>();
    media->userId = QV_ZPUserObject::sharedUserInstance()->userId;
    media->fileName = videoPath;
    media->isVideo = 1;
    media->timeLen = timeLen;
    if (!media->insert()) ZPLOG_WARN("my videos: a recording could not be stored");
    addToTop(media);
}

void QV_myMedia_QVVC::addToTop(const std::shared_ptr<QV_ZPMediaObject>& media) {
    // Every row moves down by one and the cells carry their row as tag, so the whole table is
    // loaded anew.
    dataArray.insert(dataArray.begin(), media);
    if (tableView) tableView->reloadData();
}

// ---- the photo library

std::optional<double> QV_myMedia_QVVC::getAudioCreatDate(const std::string& path) {
    return PickedPhotosMaker::getAudioCreatDate(path);
}

void QV_myMedia_QVVC::getVersionVideo() {
    auto assets = platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Videos);
    // The library lists the newest first; the import goes oldest first, so
    // that each new one put at the top leaves the newest first.
    std::reverse(assets.begin(), assets.end());
    // Shared, because the list has to outlive this call: each step of the import passes it on to
    // the next. Assets without a path can't be copied and are left out.
    auto paths = std::make_shared<std::vector<std::string>>();
    for (const auto& asset : assets)
        if (!asset.path.empty()) paths->push_back(asset.path);
    importNext(std::move(paths), 0);
}

// One step of the import: finds the next unknown video from `index` on, copies it and calls itself
// again from the completion. So one chain has one copy under way at a time, and it ends when the
// index reaches the end of the list.
void QV_myMedia_QVVC::importNext(std::shared_ptr<std::vector<std::string>> paths, size_t index) {
    auto store = QV_ZPMediaObject::sharedInstance();
    // Known ones (deleted ones too) are skipped without any copying.
    while (index < paths->size() && store->haveTheMediaWithPhotoPath(myMediaPhotoPath((*paths)[index]))) ++index;
    if (index >= paths->size()) return;
    const std::string source = (*paths)[index];
    FileInfo::createDir(FileInfo::temporaryMediaFolder());
    const std::string copyPath = FileInfo::getUUIDFileName("mp4");
    const std::optional<double> created = getAudioCreatDate(source);
    // Read before the copy starts, so that a video finished after a change of user is still stored
    // for the one it was begun for.
    const std::string userId = QV_ZPUserObject::sharedUserInstance()->userId;
    std::weak_ptr<QV_myMedia_QVVC> weak = self();
    // Raised once for each copy started and lowered in its completion, whether that succeeded or
    // not.
    ++pendingImports_;
    // A packet-for-packet MPEG-4 copy, streamed on a worker.
    PickedPhotosMaker::convertMovSourceURL(
        source, copyPath, [weak, paths, index, source, created, userId](bool success, const std::string& output) {
            // The screen may be gone by now. The finished copy is still stored, but no row is
            // added and the chain ends with it.
            auto screen = weak.lock();
            if (screen) --screen->pendingImports_;
            auto store = QV_ZPMediaObject::sharedInstance();
            const std::string photoPath = myMediaPhotoPath(source);
            if (!success) {
                ZPLOG_WARN("my videos: a library video could not be copied in");
            } else if (store->haveTheMediaWithPhotoPath(photoPath)) {
                // Another opening of the list took it in meanwhile.
                platform::FileSystem::removeItem(output);
            } else {
                auto media = std::make_shared<QV_ZPMediaObject>();
                media->userId = userId;
                media->fileName = output;
                media->isVideo = 1;
                // The length is read from the copy and cut to whole seconds, 12.7 giving 12. If
                // the copy can't be opened the entry is stored all the same, without a length set
                // here.
                if (auto decoder = platform::MediaDecoder::open(output))
                    media->timeLen = static_cast<int64_t>(std::floor(decoder->info().duration));
                media->createTime = created;
                media->photoPath = photoPath;
                // The row appears only once the entry is stored. Otherwise the copy is removed, as
                // no entry would point to it.
                if (media->insert()) {
                    if (screen) screen->addToTop(media);
                } else {
                    ZPLOG_WARN("my videos: a library video could not be stored");
                    platform::FileSystem::removeItem(output);
                }
            }
            // Goes on after a failure too, so one video that can't be copied doesn't hold up the
            // rest.
            if (screen) screen->importNext(paths, index + 1);
        });
}

// ---- the table

int QV_myMedia_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(dataArray.size()); }

double QV_myMedia_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_ZPMedia_QVCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> QV_myMedia_QVVC::cellForRow(platform::TableView&,
                                                                    const platform::IndexPath& indexPath) {
    char identifier[32];
    // The row number goes into the identifier, and a new cell is built on each call.
    std::snprintf(identifier, sizeof identifier, kCellIdFormat, static_cast<long>(indexPath.row));
    auto cell = std::make_shared<QV_ZPMedia_QVCell>(identifier);
    // A row outside the list gets a cell without media, which initWithStyle() leaves empty.
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < dataArray.size())
        cell->media = dataArray[static_cast<size_t>(indexPath.row)];
    cell->delegate = weak_from_this();
    cell->setTag(indexPath.row);
    // Called after media is set, because it fills the labels and the thumbnail from it.
    cell->initWithStyle();
    if (tableView) tableView->QV_addToPool(cell);
    return cell;
}

std::string QV_myMedia_QVVC::titleForDeleteConfirmationButton(platform::TableView&, const platform::IndexPath&) {
    return localized("ZP_Delete");
}

void QV_myMedia_QVVC::commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle style,
                                         const platform::IndexPath& indexPath) {
    if (style != platform::TableViewCellEditingStyle::Delete) return;
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return;
    const auto media = dataArray[static_cast<size_t>(indexPath.row)];
    // Taken before delete_() is called, so the decision about the file rests on the entry as it
    // was listed.
    const bool recording = media->photoPath.empty();
    // When the store refuses, the file and the row both stay, so the list still matches the store.
    if (!media->delete_()) {
        ZPLOG_WARN("my videos: a video could not be deleted");
        return;
    }
    // A library copy stays, marked deleted; a recording is the user's own
    // file and goes with its row.
    if (recording && !media->fileName.empty()) platform::FileSystem::removeItem(media->fileName);
    dataArray.erase(dataArray.begin() + indexPath.row);
    ++refreshCount;
    if (tableView) tableView->reloadData();
}

void QV_myMedia_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return;
    // Without a living delegate and a callback a tap does nothing, and the list stays open.
    if (delegate.expired() || !didSelect) return;
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    const auto media = dataArray[static_cast<size_t>(indexPath.row)];
    // The task carries its own copies of the callback, the delegate and the entry, and not the
    // screen, so it still works after actionQuit() has closed the list. The delegate is checked
    // again when it runs.
    platform::RunLoop::main().post([select = didSelect, owner = delegate, media] {
        if (!owner.expired()) select(media);
    });
    actionQuit();
}

void QV_myMedia_QVVC::QV_scrollToPageUp() {
    QV_stopLoading();
    ++refreshCount;
    QV_getServerData();
    // Draws the rows from what dataArray holds when QV_getServerData() returns.
    if (tableView) tableView->reloadData();
}
