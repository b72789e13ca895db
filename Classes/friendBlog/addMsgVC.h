#pragma once

#include "Image.h"
#include "QV_AudioRecorderDelegate.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPPhotoPicker.h"
#include "QV_ZPSelector_QVVC.h"
#include "TGBaseViewController.h"
#include "WhoCanSeeViewController.h"
#include "ZPServerCall.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class BottomSheet;
class Button;
class ImageView;
class Label;
class ScrollView;
class TextView;
class View;
} // namespace platform
class addMsgVC;
class QCheckBox;
class QV_AudioPlayerTool;
class QV_ZPSelectFriends_QVVC;
class QV_ZPUserObject;
class QV_ZPVideoPlayer;
class QV_ZPLabelObject;
class QV_webpage_QVVC;
class ZPSelectorTarget;
struct ZPMapData;

// Told when the composer closes after a post (didSelect).
class addMsgVCDelegate {
public:
    virtual ~addMsgVCDelegate() = default;
    virtual void addMsgVCDidPost(addMsgVC& composer) { (void)composer; }
};

// The friend-circle post composer: a text box, the media area of the post's
// kind (a picture grid, a voice clip, a video, a file or a link card) and
// the option rows (who can see, whom to remind, the short-video category,
// the place, closing comments). The publish button uploads the media
// (object storage, or the API's upload for files and without it) and then
// sends the post.
//
// The opener makes it with std::make_shared, sets its inputs, then calls
// setDataType() (which builds the form) and pushes it. Back discards the
// post. Main thread only.
class addMsgVC : public TGBaseViewController,
                 public VisibelDelegate,
                 public QV_ZPSelector_QVVCDelegate,
                 public QV_ZPActionSheet_QVVCDelegate,
                 public QV_ZPCamera_QVVCDelegate,
                 public QV_AudioRecorderDelegate,
                 public QV_ZPPhotoPickerDelegate {
public:
    // The kinds of post (dataType); a text-only post is written as kind 2.
    static constexpr int kDataText = 2; // pictures, or a text alone
    static constexpr int kDataAudio = 3;
    static constexpr int kDataVideo = 4;
    static constexpr int kDataFile = 5;
    static constexpr int kDataLink = 6;
    // Post types sent that are no kind of the composer.
    static constexpr int kTypeTextOnly = 1;
    static constexpr int kMaxImages = 9;
    static constexpr int kMaxVoiceSeconds = 60;
    // The category sent by default ("OTHER").
    static constexpr int kDefaultLableIndex = 7;
    // The action sheet of the add button.
    static constexpr int64_t kAddImageSheetTag = 111;
    static constexpr int kAddButtonTag = -100000;
    static constexpr int kVideoThumbTag = -100;
    static constexpr int kVoiceThumbTag = -200;
    static constexpr int kFileThumbTag = -400;
    static constexpr double kRowHeight = 50;
    static constexpr double kRowGap = 9;
    static constexpr double kStripHeight = 120;

    addMsgVC();
    ~addMsgVC() override;

    // ---- set by the opener, before setDataType()
    // Kind 2: an image address for the grid; kind 4: the video; kind 6: the
    // link's address.
    std::string qv_shareUr;
    std::string qv_shareTitle;
    std::string qv_shareIcon;
    // Replaces the text when first shown; when not empty a post removes the
    // composer's view from its parent instead of closing it.
    std::string qv_urlShare;
    std::string qv_audioFile;
    std::string qv_videoFile;
    std::string qv_fileFile;
    // From the video recorder: the category row shows and is sent.
    bool qv_isShortVideo = false;
    // Called after the post request succeeded.
    std::function<void()> block;
    // Told through didSelect when the composer closes after a post.
    std::weak_ptr<addMsgVCDelegate> delegate;

    int dataType = 0;
    // Stores the kind and builds the form.
    void setDataType(int type);

    // ---- state
    std::vector<platform::ImageRef> imageList;
    // Kept in step with imageList (addImage, removeImage): the JPEG file
    // written for each picture while object storage is on, whatever brought
    // it (picker, camera, a prepared picture, a video's first frame);
    // empty: none (storage off, or the file could not be written).
    std::vector<std::string> uploadFiles;
    int timeLen = 0;
    int visible = 1;
    std::vector<std::shared_ptr<QV_ZPUserObject>> userArray;
    std::vector<std::string> userIdArray;
    // Handed to the who-can-see picker, which edits them in place.
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPLabelObject>>> selLabelsArray;
    std::shared_ptr<std::vector<std::shared_ptr<QV_ZPUserObject>>> mailListUserArray;
    std::vector<std::string> remindArray;
    std::vector<std::string> remindNameArray;
    ZPServer::Coordinate coor{};
    std::string locStr;
    int currentLableIndex = kDefaultLableIndex;
    std::vector<std::string> visibelArray;

    // ---- views
    std::shared_ptr<platform::Button> publishButton;
    std::shared_ptr<platform::TextView> textView;
    // The media strip of the kind (kinds 2 to 5).
    std::shared_ptr<platform::ScrollView> mediaStrip;
    std::shared_ptr<platform::Button> linkBox;
    std::shared_ptr<platform::Button> whoCanSeeRow;
    std::shared_ptr<platform::Button> remindRow;
    std::shared_ptr<platform::Button> lableRow;
    std::shared_ptr<platform::Button> locationRow;
    std::shared_ptr<platform::View> commentRow;
    std::shared_ptr<platform::Label> visibleLabel;
    std::shared_ptr<platform::Label> remindLabel;
    std::shared_ptr<platform::Label> lableLabel;
    std::shared_ptr<QCheckBox> checkbox;
    std::shared_ptr<QV_AudioPlayerTool> audioPlayer;
    std::shared_ptr<QV_ZPVideoPlayer> videoPlayer;
    std::shared_ptr<QV_ZPPhotoPicker> photoPicker;
    // The add button's sheet (tag kAddImageSheetTag) and a grid picture's
    // sheet (its tag is the picture's index).
    std::shared_ptr<QV_ZPActionSheet_QVVC> addImageSheet;
    std::shared_ptr<platform::BottomSheet> imageSheet;
    // The page laid over the navigation view (a file or the link card).
    std::shared_ptr<QV_webpage_QVVC> webPage;
    // Hears the taps of the grid's pictures and of the file slot's icon.
    std::shared_ptr<ZPSelectorTarget> tapTarget;
    // The fetch of a prepared picture (kind 2 from a web address); 0: none.
    uint64_t shareImageRequest = 0;

    // Object storage is on (the server configuration's isOpenOSStatus).
    static bool isObjectStorageOn();
    // The place row shows (isOpenPositionService is 0).
    static bool isLocationOn();
    // The icon type of a file's extension (exact, lower case).
    static int fileTypeWithExt(const std::string& path);
    // The eight category texts, in order.
    static std::vector<std::string> lableTexts();

    // ---- the form
    void qv_showImages();
    void showAudios();
    void showVideos();
    void showFiles();
    void updateUI();

    // ---- media
    // The add button (kAddButtonTag) or an image of the grid (its index).
    void actionImage(int tag);
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;
    void pickImages();
    void photosViewController(QV_ZPPhotoPicker& picker, const std::vector<QV_ZPPhotoPickerData>& datas) override;
    void photosViewController(QV_ZPPhotoPicker& picker, const std::shared_ptr<QV_ZPMediaObject>& media) override;
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override;
    void onAddVideo();
    void onAddAudio();
    void QV_AudioRecorderDidFinish(const std::string& file, int seconds) override;
    void onAddFile();
    void onSelFile(const std::string& path);
    void showTheVideo();
    void actionFile();
    void shareAction();
    // Adds an image (and, with object storage, its upload file).
    void addImage(const platform::ImageRef& image);
    // Removes the image at `index` with its upload file.
    void removeImage(int index);

    // ---- text
    bool textViewShouldBeginEditing(platform::TextView& view);
    bool textViewShouldChangeText(platform::TextView& view, const std::string& replacement);
    void viewDidAppear(bool animated) override;
    void hideKeyboard();
    // The text as posted: the placeholder counts as empty.
    std::string postText() const;

    // ---- options
    void whoCanSeeBtnAction();
    // What the who-can-see row shows: the option, with the people it lists.
    std::string visibilityText() const;
    void seeVisibel(int index, const std::vector<std::shared_ptr<QV_ZPUserObject>>& users,
                    const std::vector<std::shared_ptr<QV_ZPLabelObject>>& labels,
                    const std::vector<std::shared_ptr<QV_ZPUserObject>>& friends) override;
    void remindWhoBtnAction();
    void selRemindDelegate(QV_ZPSelectFriends_QVVC& picker);
    void lableBtnAction();
    void selector(QV_ZPSelector_QVVC& selector, int64_t index) override;
    void locBtnAction();
    void onSelLocation(const ZPMapData& place);
    void clickReplyBanBtn();

    // ---- publishing
    void actionSave();
    void actionQuit() override;
    // The reply of the upload and of the post ("ZP_SendNow" while out; a
    // failure frees the publish button).
    ZPReplyBuilder publishReply();
    // The post went out: the tip, the caller's block, the screen closes.
    void posted();
    // Sends the post with the upload's result (or the link's data).
    void submit(const nlohmann::json& result);

    // The text replaced by qv_urlShare once, on the first appearance.
    bool appeared = false;
    // An upload or post request is out: the publish button waits for it.
    bool publishing = false;

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<addMsgVC> weakSelf();
    // The option rows, made once.
    void buildOptionRows();
    // Places the option rows from `y` down; the comment row's bottom.
    double layoutOptionRows(double y);
    // The voice or video slot's thumbnail: the first picture, else my
    // avatar.
    std::shared_ptr<platform::ImageView> slotThumbnail(int tag);
    // A prepared picture: a web address is fetched and decoded off the
    // main loop; a path is read (off the loop) only inside the app's
    // folders or the shared container; anything else is refused.
    void loadPreparedImage(const std::string& address);
    // The opener's video's first frame: a local file at once, a web
    // address off the main loop.
    void loadOpenerVideoFrame();
    void showWebPage(const std::string& address, const std::string& pageTitle);
};
