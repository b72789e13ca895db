#pragma once

#include "QV_ZPSelectMusic_QVVC.h"
#include "RunLoop.h"
#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
class ProgressView;
class ScrollView;
class Slider;
class View;
namespace filters {
class BilateralFilter;
class BrightnessFilter;
class CameraSource;
class CropFilter;
class FilterGroup;
class FilterStage;
class MovieWriter;
class PreviewSink;
} // namespace filters
class MovieExport;
struct MovieMergeResult;
} // namespace platform
class QV_AudioPlayerTool;
class QV_ZPSelectMusicModel;
class QV_ZPVideoPlayer;

// The short-video recorder: a clip of at most 15 s recorded in segments
// with either camera, under a live style or skin smoothing and whitening,
// while an optional background track plays. Completing the clip merges the
// segments into one movie (the percent overlay), lays the track under it
// when one was chosen, previews it and hands it to the post composer as a
// short-video post. Create with std::make_shared, init(), push. Main thread
// only.
//
// Sources: QV_ZPRecordVideo_QVVC.cpp (set-up, capture, segments, ticks,
// music, leaving), +Panel.cpp (the style and beauty panel), +Merge.cpp
// (merge, mix, preview, hand-off).
class QV_ZPRecordVideo_QVVC : public TGBaseViewController, public ZPSelectMusicVCDelegate {
public:
    static constexpr double kTick = 0.01;
    // 1,500 ticks.
    static constexpr double kMaxSeconds = 15;
    static constexpr double kExportTick = 0.1;
    static constexpr double kNoCameraCloseDelay = 0.5;
    static constexpr double kNoCameraAlertDelay = 1.0;
    // After completion: the capture button rests this long, the merge
    // starts this late.
    static constexpr double kCaptureRestAfterComplete = 1.0;
    static constexpr double kMergeDelay = 0.5;
    static constexpr double kDefaultSmoothing = 4.2;
    static constexpr double kDefaultWhitening = 0.07;
    static constexpr int kStyleCount = 11;
    static constexpr int kSkinCareTag = 1;
    // The check mark's view tag inside a thumbnail.
    static constexpr int kCheckMarkTag = 100;
    // The segments' sound.
    static constexpr int kAudioChannels = 2;
    static constexpr int kAudioSampleRate = 16000;
    static constexpr int kAudioBitRate = 32000;

    QV_ZPRecordVideo_QVVC();
    ~QV_ZPRecordVideo_QVVC() override;

    void init();

    // ---- capture, segments and controls
    std::shared_ptr<platform::filters::CameraSource> videoCamera;
    std::shared_ptr<platform::filters::FilterGroup> filterGroup;
    std::shared_ptr<platform::filters::BilateralFilter> bilateralFilter;
    std::shared_ptr<platform::filters::BrightnessFilter> brightnessFilter;
    std::shared_ptr<platform::filters::FilterStage> filter;
    std::shared_ptr<platform::filters::CropFilter> cropFilter;
    std::shared_ptr<platform::filters::MovieWriter> movieWriter;
    bool isRecording = false;
    int64_t timerNum = 0;
    platform::TimerRef recordTimer;
    // The finished segments, oldest first (file paths).
    std::vector<std::string> urlArray;
    // The segment being written; after completion the merged (then mixed)
    // movie.
    std::string outputFileName;
    std::shared_ptr<QV_ZPSelectMusicModel> selectMusicModel;
    std::shared_ptr<QV_AudioPlayerTool> audioPlayer;
    std::shared_ptr<platform::Label> selectMusic;
    std::shared_ptr<platform::ProgressView> progressView;
    std::shared_ptr<platform::Label> timeLabel;
    std::shared_ptr<platform::Button> photoCaptureButton;
    std::shared_ptr<platform::Button> completeBtn;
    std::shared_ptr<platform::Button> beautyBtn;
    std::shared_ptr<platform::Button> filterBtn;
    std::shared_ptr<platform::Button> cancelBtn;
    std::shared_ptr<platform::Button> switchBtn;
    std::shared_ptr<platform::Button> musicBtn;
    // The live picture (the whole frame; only the writer gets the crop).
    std::shared_ptr<platform::ImageView> preview;
    std::shared_ptr<platform::filters::PreviewSink> previewSink;
    std::shared_ptr<platform::ImageView> timeAxis;
    // Where this recorder's segments go: the signed-in user's tmp folder
    // when the screen was built.
    std::string segmentFolder;

    void takePhoto();
    void startPhoto();
    void endRecording();
    void recordTimerAction();
    void completeBtnAction();
    void Quvo_cancelBtnAction();
    void switchBtnAction();
    void selectMusicBtnAction();
    void didEnterBackground();
    void setFilterGroup();
    void selectMusicVC(QV_ZPSelectMusic_QVVC& chooser, const std::shared_ptr<QV_ZPSelectMusicModel>& music) override;
    void actionQuit() override;
    // The screen is built (a camera was there).
    bool hasCamera() const { return static_cast<bool>(videoCamera); }
    // Segment files still being completed by their writers.
    size_t finishingSegments() const { return finishing_.size(); }

    // ---- the style and beauty panel
    std::shared_ptr<platform::View> baseView;
    std::shared_ptr<platform::View> bigView;
    std::shared_ptr<platform::ScrollView> scrollView;
    std::shared_ptr<platform::View> bottomControlView;
    std::shared_ptr<platform::Slider> bilateralSld;
    std::shared_ptr<platform::Slider> brightnessSld;
    std::vector<std::shared_ptr<platform::filters::FilterStage>> filterArray;
    std::vector<std::shared_ptr<platform::ImageView>> photoStyleImages;
    std::shared_ptr<platform::ImageView> lastSelImgView;
    bool isCreateFilter = false;
    double bilHis = 0;
    double briHis = 0;

    void beautyBtnAction();
    void filterBtnAction();
    void showBaseView();
    void setupBeautyView(bool showStyles);
    void hideBaseView();
    void selectPhotoStyle(int tag);
    void bilateralFilterChanged(double value);
    void brightnessFilterChanged(double value);
    void recoverFilterGroup();
    static double getBilValue(double value);

    // ---- merge, music mix, preview and hand-off
    std::shared_ptr<platform::View> exportContent;
    std::shared_ptr<platform::Label> exportPro;
    platform::TimerRef exportTimer;
    // The running merge's progress, 0 to 1 (the export reports it).
    double exportProgress = 0;
    std::shared_ptr<platform::View> playerView;
    std::shared_ptr<QV_ZPVideoPlayer> player;
    // The running merge (dropping it cancels it).
    std::shared_ptr<platform::MovieExport> exporter;
    // The clip being merged and mixed: its segments and their length, put
    // back when the merge or the mix fails so that complete tries again.
    std::vector<std::string> exportSegments;
    double exportSeconds = 0;
    // The chosen track's download before the mix (0: none).
    uint64_t musicDownload = 0;
    // Told when a merge or mix failed (the key of the text shown).
    static constexpr const char* kExportFailedKey = "ZP_ShortVideoExportFailed";
    static constexpr const char* kMusicFailedKey = "ZP_ShortVideoMusicFailed";
    static constexpr double kMixDelay = 0.2;

    // Builds the hidden export overlay (called by the set-up).
    void buildExportOverlay();
    // The music button as wide as its title, centred.
    void fitMusicButton();
    void mergeAndExportVideos(const std::vector<std::string>& videos, const std::string& outPath);
    void exportTimerAction();
    void synthesizeClick(const std::string& videoPath, const std::string& audioPath);
    void showPreview(const std::string& path);
    void didSendBtn(QV_ZPVideoPlayer& player);
    void didExitBtn(QV_ZPVideoPlayer& player);
    // The merge's end: the mix, the preview, or the failure.
    void exportDidEnd(const platform::MovieMergeResult& result);
    // The track laid under the merged movie, from a local file.
    void mixTrack(const std::string& videoPath, const std::string& trackPath);
    // Tells the person (the key's text), hides the overlay and puts the
    // clip's segments back when the recorder holds no new ones.
    void exportFailed(const char* key);

private:
    bool tallStatusBar() const;
    std::weak_ptr<QV_ZPRecordVideo_QVVC> weakRecorder();
    void noCamera();
    void buildControls();
    void buildRecordingOverlay();
    // Names the next segment's file: Movie-<recording>-<n>.mov.
    std::string nextSegmentFile();
    void startSegment();
    void stopSegment();
    // A writer finished (or failed) the file.
    void segmentFinished(const std::string& path, bool ok, const std::string& error);
    // A segment that cannot be kept: the person is told.
    void segmentLost(const std::string& path);
    // Hands the completed clip to the merge once its files are complete.
    void handOverIfReady();
    // Drops the writer of an unfinished segment and its file.
    void abandonSegment();
    void stopCamera();
    void addPhotoStyle(const std::shared_ptr<platform::View>& parent);
    void initBottomView(const std::shared_ptr<platform::View>& parent);
    // Shows the check mark of thumbnail `tag` only.
    void markStyle(int tag);

    bool built_ = false;
    // A new one per clip (and after a track drops the segments).
    std::string recordingId_;
    int segmentCounter_ = 0;
    std::vector<std::string> finishing_;
    // The completed clip waiting for its merge.
    std::vector<std::string> handOverClip_;
    std::string handOverPath_;
    bool handOverDue_ = false;
};
