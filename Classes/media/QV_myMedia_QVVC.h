#pragma once

#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"
#include "ZPTouchGuard.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform
class QV_ZPImageView;
class QV_ZPMediaObject;

// One row of the my-videos list, 120 points high: the video's first frame
// (110 x 110, rounded), its length ("12''", hidden under one second) and
// its date at the right, a badge (hidden unless bage is above 0) and a grey
// separator. Configured before it is built: construct it with the reuse
// identifier, set media, delegate and tag, then call initWithStyle().
class QV_ZPMedia_QVCell : public platform::TableViewCell {
public:
    static constexpr double kRowHeight = 120;
    static constexpr double kThumbSide = 110;
    static constexpr double kThumbInset = 5;
    static constexpr double kThumbCornerRadius = 6;
    static constexpr double kBadgeSide = 25;
    static constexpr double kGrey = 0.9;
    static constexpr const char* kBadgeImage = "little_red_dot";

    explicit QV_ZPMedia_QVCell(std::string reuseIdentifier);
    ~QV_ZPMedia_QVCell() override;
    std::string className() const override { return "QV_ZPMedia_QVCell"; }

    std::shared_ptr<QV_ZPMediaObject> media;
    std::weak_ptr<void> delegate;

    // Builds the row's views from media.
    void initWithStyle();

    std::shared_ptr<QV_ZPImageView> head;
    std::shared_ptr<platform::Label> timeLenLabel;
    std::shared_ptr<platform::Label> dateLabel;
    std::shared_ptr<platform::ImageView> bageImage;
    std::shared_ptr<platform::Label> bageLabel;

    const std::string& bage() const { return bage_; }
    // The badge's text; the badge shows only for a number above 0.
    void setBage(const std::string& text);

    // "%d''" of the length.
    static std::string timeLenText(int64_t seconds);

private:
    std::string bage_;
};

// The user's own videos: those recorded with the camera from this list and
// the photo library's videos, copied into the app (as MPEG-4) the first
// time the list sees them; all kept in the store's media table, newest
// first. The header's add button opens the camera for a video of at most
// kMaxRecordSeconds; a swipe deletes a row (a library copy is only marked
// deleted, so that it is not imported again; a recording's row goes, with
// its file); a tap hands the record to didSelect, on a later turn of the
// main loop, and closes the list (without a receiver a tap does nothing).
//
// Create with std::make_shared, set delegate and didSelect, init(), push.
// Main thread only; the library's copies are made on the worker pool.
class QV_myMedia_QVVC : public QV_ZPTableViewController, public QV_ZPCamera_QVVCDelegate {
public:
    static constexpr int32_t kMaxRecordSeconds = 30;
    static constexpr double kAddButtonSide = 24;
    static constexpr const char* kAddImage = "im_003_more_button_normal";
    static constexpr const char* kCellIdFormat = "msg_%ld";

    QV_myMedia_QVVC();
    ~QV_myMedia_QVVC() override;

    // Told the chosen record while `delegate` lives.
    std::weak_ptr<void> delegate;
    std::function<void(const std::shared_ptr<QV_ZPMediaObject>&)> didSelect;

    // Builds the screen, starts the library import and lists the stored
    // records.
    void init();

    // Newest first.
    std::vector<std::shared_ptr<QV_ZPMediaObject>> dataArray;
    // Counts the deletions and pull-downs.
    int refreshCount = 0;
    std::shared_ptr<platform::Button> addButton;
    // Library copies under way (the import is over when it is 0).
    int pendingImports() const { return pendingImports_; }

    void onAddVideo();
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override;
    void cameraVCDidFinishWithVideoPath(QV_ZPCamera_QVVC& camera, const std::string& videoPath,
                                        int64_t timeLen) override;
    // The photo library's videos, oldest first, each new one copied in.
    void getVersionVideo();
    // The file's creation date, or nothing.
    static std::optional<double> getAudioCreatDate(const std::string& path);
    void QV_scrollToPageUp() override;
    void QV_getServerData() override {}

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override { return true; }
    std::string titleForDeleteConfirmationButton(platform::TableView&, const platform::IndexPath&) override;
    void commitEditingStyle(platform::TableView&, platform::TableViewCellEditingStyle,
                            const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;

private:
    std::shared_ptr<QV_myMedia_QVVC> self();
    // Copies the library video at paths[index] in (when it is new), then the next.
    void importNext(std::shared_ptr<std::vector<std::string>> paths, size_t index);
    void addToTop(const std::shared_ptr<QV_ZPMediaObject>& media);

    ZPTouchGuard addGuard_;
    int pendingImports_ = 0;
};
