// The recorder's last steps: the segments merged into one movie (the
// percent overlay), the chosen track laid under it (fetched first when the
// player has not cached it yet), the preview, and the hand-off to the post
// composer. A merge or mix that fails says so and puts the clip's segments
// back, so that the complete button tries again.

#include "QV_ZPRecordVideo_QVVC.h"

#include "Button.h"
#include "FileSystem.h"
#include "Font.h"
#include "HttpClient.h"
#include "HttpRequest.h"
#include "Label.h"
#include "Log.h"
#include "MovieMerge.h"
#include "ProgressView.h"
#include "QV_AudioPlayerTool.h"
#include "QV_EditAudioVideo.h"
#include "QV_ZPConstant.h"
#include "QV_ZPVideoPlayer.h"
#include "Uuid.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "addMsgVC.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kRecordMergeOverlaySide = 100;
constexpr double kRecordMergePercentSide = 50;
constexpr double kRecordMergeCaptionHeight = 20;
// A download of the track may take this long in all.
constexpr double kRecordMergeMusicTimeout = 60;

// Whole percent, cut down rather than rounded: 0.456 gives "45%", and "100%" appears only once
// progress reaches 1. Values outside 0 to 1 are clamped first.
std::string recordMergePercentText(double progress) {
    char text[48];
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::clamp(progress, 0.0, 1.0) * 100));
    return text;
}

// Needs a recorder that a shared_ptr already owns, since shared_from_this has nothing to hand out
// otherwise.
std::weak_ptr<QV_ZPRecordVideo_QVVC> recordMergeWeak(QV_ZPRecordVideo_QVVC& recorder) {
    return std::static_pointer_cast<QV_ZPRecordVideo_QVVC>(recorder.shared_from_this());
}

} // namespace

// Built once and left hidden; later calls return at the first line, so both the screen's set-up
// and each merge may call it.
void QV_ZPRecordVideo_QVVC::buildExportOverlay() {
    if (exportContent) return;
    const platform::Rect bounds = view()->bounds();
    exportContent = std::make_shared<platform::View>(
        platform::Rect((bounds.width() - kRecordMergeOverlaySide) / 2, (bounds.height() - kRecordMergeOverlaySide) / 2,
                       kRecordMergeOverlaySide, kRecordMergeOverlaySide));
    exportContent->setBackgroundColor(platform::Color::clearColor());
    exportContent->setHidden(true);
    view()->addSubview(exportContent);

    const double middle = kRecordMergeOverlaySide / 2;
    // With a side of 100 and a label of 50, the circle starts at y = 50 - 10 - 25 = 15 and ends at
    // 65; the caption then sits from 70 to 90.
    exportPro = std::make_shared<platform::Label>(platform::Rect(middle - kRecordMergePercentSide / 2,
                                                                 middle - 10 - kRecordMergePercentSide / 2,
                                                                 kRecordMergePercentSide, kRecordMergePercentSide));
    // Half the side as corner radius turns the square label into a circle.
    exportPro->setCornerRadius(kRecordMergePercentSide / 2);
    exportPro->setClipsToBounds(true);
    exportPro->setBorderWidth(2);
    exportPro->setBorderColor(platform::Color::whiteColor());
    exportPro->setTextColor(platform::Color::whiteColor());
    exportPro->setFont(platform::Font::systemFont(15));
    exportPro->setTextAlignment(platform::TextAlignment::Center);
    exportContent->addSubview(exportPro);

    auto caption = std::make_shared<platform::Label>(platform::Rect(
        0, exportPro->frame().maxY() + 5, kRecordMergeOverlaySide, kRecordMergeCaptionHeight));
    caption->setTextColor(platform::Color::whiteColor());
    caption->setFont(platform::Font::systemFont(15));
    caption->setTextAlignment(platform::TextAlignment::Center);
    caption->setText(localized("ZP_InTheCompression..."));
    // A caption longer than the overlay (English, Malay) reaches out on
    // both sides, still centred under the percent.
    const double captionWidth = std::max(kRecordMergeOverlaySide, caption->intrinsicContentSize().width + 4);
    caption->setFrame(platform::Rect((kRecordMergeOverlaySide - captionWidth) / 2, caption->frame().y(), captionWidth,
                                     kRecordMergeCaptionHeight));
    exportContent->addSubview(caption);
}

// ---- merge

void QV_ZPRecordVideo_QVVC::mergeAndExportVideos(const std::vector<std::string>& videos, const std::string& outPath) {
    // An empty list can arrive when every segment of a clip was lost or dropped before the
    // hand-over. Nothing is shown or changed then.
    if (videos.empty()) return;
    buildExportOverlay();
    if (exporter && !exporter->isFinished()) {
        // A clip completed while the last one still merges: that one ends.
        ZPLOG_WARN("recorder: a merge still running is cancelled for the next clip");
        exporter->cancel();
    }
    // Kept until showPreview clears it, so that exportFailed can give the segments back to the
    // recorder.
    exportSegments = videos;
    exportSeconds = 0;
    exportProgress = 0;

    // The timer repeats, so one left from an earlier merge has to be stopped before its pointer is
    // overwritten.
    if (exportTimer) exportTimer->invalidate();
    auto weak = recordMergeWeak(*this);
    exportTimer = platform::RunLoop::main().scheduleTimer(kExportTick, true, [weak] {
        if (auto self = weak.lock()) self->exportTimerAction();
    });
    exportPro->setText(recordMergePercentText(0));
    exportContent->setHidden(false);
    // Views added after the overlay, such as the style panel, would otherwise cover it.
    view()->bringSubviewToFront(exportContent);

    platform::MovieMerge merge;
    merge.segments = videos;
    merge.outputPath = outPath;
    // The outcome comes back through exportDidEnd, for success and failure alike. The weak pointer
    // means that a recorder already gone simply ignores it.
    exporter = platform::MovieExport::start(std::move(merge), [weak](const platform::MovieMergeResult& result) {
        if (auto self = weak.lock()) self->exportDidEnd(result);
    });
}

// Polls the running export on each tick. Without an exporter the last known progress stays on
// show, and at full progress the timer stops itself; exportDidEnd stops it in the other cases.
void QV_ZPRecordVideo_QVVC::exportTimerAction() {
    if (exporter) exportProgress = exporter->progress();
    if (exportPro) exportPro->setText(recordMergePercentText(exportProgress));
    if (exportProgress >= 1 && exportTimer) {
        exportTimer->invalidate();
        exportTimer.reset();
    }
}

void QV_ZPRecordVideo_QVVC::exportDidEnd(const platform::MovieMergeResult& result) {
    // However it ended, the percent stops here.
    if (exportTimer) exportTimer->invalidate();
    exportTimer.reset();
    // Dropped before the result is looked at, so a later merge finds no running exporter to
    // cancel.
    exporter.reset();
    // Stored ahead of the failure check because exportFailed rebuilds the elapsed time from it.
    exportSeconds = result.segmentSeconds;
    if (!result.ok) {
        exportFailed(kExportFailedKey);
        return;
    }
    // The last poll may have stopped short of the end, so a good result sets 100% itself.
    exportProgress = 1;
    if (exportPro) exportPro->setText(recordMergePercentText(1));
    // With a track chosen, the preview waits for the mix; otherwise the merged movie is shown
    // directly.
    if (audioPlayer && !audioPlayer->qv_audioFile().empty()) synthesizeClick(outputFileName, audioPlayer->qv_audioFile());
    else showPreview(outputFileName);
}

// Shared ending for a failed merge, download or mix. It hides the overlay, shows the message for
// the given key, and puts the segments back with their time and progress bar when the recorder is
// idle.
void QV_ZPRecordVideo_QVVC::exportFailed(const char* key) {
    if (exportContent) exportContent->setHidden(true);
    ZPMyTools::showTipView(localized(key));
    if (exportSegments.empty()) return;
    // Only into an idle recorder: a clip begun since keeps its own.
    if (!urlArray.empty() || isRecording) {
        ZPLOG_WARN("recorder: a new clip began; the failed one's {} segments stay on disk", exportSegments.size());
        exportSegments.clear();
        return;
    }
    urlArray = std::move(exportSegments);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly.
    exportSegments.clear();
    // The counter runs in hundredths of a second: 12.34 s becomes 1234. The cap keeps the progress
    // ratio below from passing 1.
    timerNum = std::min<int64_t>(std::llround(exportSeconds * 100), static_cast<int64_t>(kMaxSeconds * 100));
    const long seconds = static_cast<long>(timerNum / 100);
    char text[48];
    // Minutes and seconds with two digits each; a count of 1234 is 12 whole seconds and reads
    // "00:12".
    std::snprintf(text, sizeof text, "%.2ld:%.2ld", seconds / 60, seconds % 60);
    if (timeLabel) timeLabel->setText(text);
    if (progressView) progressView->setProgress(static_cast<double>(timerNum) / 100 / kMaxSeconds);
    // The segments are back in urlArray, so completing again can hand them over once more.
    if (completeBtn) completeBtn->setHidden(false);
}

// ---- music

void QV_ZPRecordVideo_QVVC::synthesizeClick(const std::string& videoPath, const std::string& audioPath) {
    // Starts after a short delay and settles where the track comes from: a local file is mixed as
    // it is, a cached remote one from the cache, and the rest are downloaded first. All three ways
    // end in mixTrack.
    auto weak = recordMergeWeak(*this);
    platform::RunLoop::main().postAfter(kMixDelay, [weak, videoPath, audioPath] {
        auto self = weak.lock();
        if (!self) return;
        if (!QV_AudioPlayerTool::isRemoteAddress(audioPath)) {
            self->mixTrack(videoPath, audioPath);
            return;
        }
        // The player fetches a track the first time it plays: one not
        // played yet is fetched here, under the player's cache name.
        const std::string cached = QV_AudioPlayerTool::cachePathForURL(audioPath);
        if (platform::FileSystem::exists(cached)) {
            self->mixTrack(videoPath, cached);
            return;
        }
        // Everything before the last slash is the folder, which has to exist before the download
        // can write into it.
        platform::FileSystem::createDirectories(cached.substr(0, cached.rfind('/')));
        // A name of this fetch's own: the player may be fetching the same
        // address into the cache name meanwhile.
        const std::string part = cached + "." + platform::Uuid::randomLowercase() + ".track";
        platform::HttpRequest request = platform::HttpRequest::download(audioPath, part);
        request.timeout = kRecordMergeMusicTimeout;
        request.owner = self.get();
        self->musicDownload = platform::HttpClient::shared().start(
            std::move(request), [weak, videoPath, cached, part](const platform::HttpResponse& response) {
                auto self = weak.lock();
                if (!self) {
                    // With the recorder gone nobody will mix the track, so the file of this fetch
                    // is deleted.
                    platform::FileSystem::removeItem(part);
                    return;
                }
                // Zero marks that no download is under way; it is set for success and failure
                // alike.
                self->musicDownload = 0;
                // A successful status is not enough, because the mix needs the file on disk.
                if (!response.isSuccess() || !platform::FileSystem::exists(part)) {
                    ZPLOG_WARN("recorder: the track did not download ({}, status {})",
                               platform::httpErrorName(response.error), response.status);
                    platform::FileSystem::removeItem(part);
                    self->exportFailed(kMusicFailedKey);
                    return;
                }
                // If the cache name has been filled meanwhile, that file is used and this copy is
                // deleted. Either way the mix reads from the cache name.
                if (!platform::FileSystem::exists(cached)) platform::FileSystem::moveItem(part, cached);
                else platform::FileSystem::removeItem(part);
                self->mixTrack(videoPath, cached);
            });
    });
}

// Lays the track under the movie. The mix writes to a path of its own, which is passed to the
// callback.
void QV_ZPRecordVideo_QVVC::mixTrack(const std::string& videoPath, const std::string& trackPath) {
    auto weak = recordMergeWeak(*this);
    QV_EditAudioVideo::editVideoSynthesizeVieoPath(
        videoPath, trackPath, false, 0.0, 1.0, [weak](const std::string& output, bool success) {
            auto self = weak.lock();
            if (!self) return;
            if (!success) {
                self->exportFailed(kMusicFailedKey);
                return;
            }
            // didSendBtn passes on outputFileName, so it has to name the mixed movie from here,
            // not the silent merge it was made from.
            self->outputFileName = output;
            self->showPreview(output);
        });
}

// ---- preview and hand-off

void QV_ZPRecordVideo_QVVC::showPreview(const std::string& path) {
    // The clip has come through, so there is nothing left for exportFailed to put back.
    exportSegments.clear();
    if (exportContent) exportContent->setHidden(true);
    if (progressView) progressView->setProgress(0);
    // The track played during recording must not sound over the preview.
    if (audioPlayer) audioPlayer->qv_stop();
    // An earlier preview may still be on screen; only the newest one stays.
    if (playerView) playerView->removeFromSuperview();

    auto root = view();
    playerView = std::make_shared<platform::View>(root->bounds());
    root->addSubview(playerView);
    auto weak = recordMergeWeak(*this);
    player = QV_ZPVideoPlayer::capturePreview(
        playerView, path, std::static_pointer_cast<void>(shared_from_this()),
        [weak](QV_ZPVideoPlayer& p) {
            if (auto self = weak.lock()) self->didSendBtn(p);
        },
        [weak](QV_ZPVideoPlayer& p) {
            if (auto self = weak.lock()) self->didExitBtn(p);
        });
}

// Hands the finished movie to the post composer. The file and data type are set before the push,
// and the preview is then taken down so that it is gone when the user comes back to the recorder.
void QV_ZPRecordVideo_QVVC::didSendBtn(QV_ZPVideoPlayer&) {
    auto composer = std::make_shared<addMsgVC>();
    composer->qv_videoFile = outputFileName;
    composer->qv_isShortVideo = true;
    composer->setDataType(addMsgVC::kDataVideo);
    ZPNavigation::push(composer);
    if (playerView) playerView->removeFromSuperview();
    playerView.reset();
    player.reset();
}

// Takes down the preview and returns to the recorder. The clip is not restored, as showPreview has
// already let go of its segments.
void QV_ZPRecordVideo_QVVC::didExitBtn(QV_ZPVideoPlayer&) {
    if (playerView) playerView->removeFromSuperview();
    playerView.reset();
    player.reset();
}
