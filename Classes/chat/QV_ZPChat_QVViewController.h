#pragma once

#include "Color.h"
#include "QV_Collect_QVViewController.h"
#include "QV_ImageBrowser_QVViewController.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_ZPActionSheet_QVVC.h"
#include "QV_ZPCamera_QVVC.h"
#include "QV_ZPRoomMember_QVVC.h"
#include "QV_ZPPhotoPicker.h"
#include "QV_ZPRelay_QVVC.h"
#include "QV_ZPSelectAddressBook_QVVC.h"
#include "QV_ZPSendRedPacket_QVViewController.h"
#include "QV_ZPTransfer_QVViewController.h"
#include "QV_ZPTableViewController.h"
#include "QV_ZPVideo_QVCell.h"
#include "AppDelegateHooks.h"
#include "ZPChatCellDelegate.h"
#include "ZPChatState.h"
#include "ZPSelector.h"
#include "Utf16.h"
#include "ZPReply.h"
#include "emojiViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class AudioRecorder;
class AudioRecorderDelegate;
class Button;
struct Notification;
class TextView;
class View;
} // namespace platform
class QV_VolumeView;
class QV_ZPAudio_QVCell;
struct ZPRoomChange;
class QV_ZPCommonService;
class QV_ZPUserBaseObj;
class QV_webpage_QVVC;
class memberData;
class ZPChatComposer;
class ZPChatEventHandler;
class ZPChatHistoryPager;
class ZPChatRoomState;
class ZPChatSendPipeline;
class ZPChatTableSource;
class ZPChatTitle;
class QV_ZPSelectFriends_QVVC;
class WeiboData;
class ZPLocationVC;
struct ZPMapData;

// The chat screen: one conversation with a friend, one of my own devices, a
// group, a mass send to many friends, or a course replayed. The screen is
// its state (ZPChatState) and hands the work to its parts, each in files
// of its own: the history pager (loading pages from the store and the
// archive), the table source (the rows and their bubble cells), the send
// pipeline, the event handler (what the session posts about this chat),
// the composer (the input bar, the more panel, the footer) and the title
// (typing notices and the screen-wide notifications). All the screen's
// observers are registered in one place (+Observers.cpp).
//
// Opening: make it, set the entry fields (roomJid, room, newMsgCount and
// setChatPerson() before init()), init(), push it on the navigation stack.
// While it lives its partner counts as the open conversation (the newest
// chat screen's, ZPChatOpenOrder).
//
// Sources: this file's .cpp (entry, modes, lifecycle), +Layout.cpp (the
// views round the table), +Observers.cpp, +Room.cpp (group state, with
// ZPChatRoomState), +Results.cpp (the replies to its requests), +Taps.cpp (taps on bubbles),
// +Actions.cpp (the long-press menu, multi-select and the choice sheets),
// +Relay.cpp (forwarding), +Calls.cpp (calls and meetings), +Money.cpp (red
// packets and transfers), +Course.cpp (course sending), +Panels.cpp (the
// more panel's actions, notices), +Voice.cpp (voice messages), +Emoji.cpp
// (the emoji panel, stickers and the input's paste and return rules),
// +Mention.cpp (@-mentions and the head images' gestures), +PublicMenu.cpp
// (a public account's menu), +Picks.cpp (photos, camera, shake,
// favourites, phone contacts) and +Location.cpp (location, card and file
// messages). Main thread only.
class QV_ZPChat_QVViewController : public QV_ZPTableViewController,
                                   public ZPChatState,
                                   public ZPChatCellDelegate,
                                   public QV_ZPActionSheet_QVVCDelegate,
                                   public QV_ZPVideo_QVCellDelegate,
                                   public emojiViewControllerDelegate,
                                   public ZPSelectorTarget,
                                   public QV_ZPPhotoPickerDelegate,
                                   public QV_ZPCamera_QVVCDelegate,
                                   public QV_ZPRoomMember_QVVCDelegate,
                                   public QV_Collect_QVViewControllerDelegate,
                                   public QV_ZPSelectAddressBook_QVVCDelegate,
                                   public ImageBrowserVCDelegate,
                                   // the multi-select bar's alerts
                                   public AppAlertDelegate,
                                   // red packets and transfers
                                   public QV_ZPSendRedPacket_QVViewControllerDelegate,
                                   public QV_ZPTransfer_QVViewControllerDelegate,
                                   // courses
                                   public QV_ZPRelay_QVVCDelegate,
                                   // the recent photo's editor
                                   public QV_KKImageEditor_QVViewControllerDelegate {
public:
    using Notification = platform::Notification;
    // The opener's title (the header shows it), over the screen's own.
    using ZPChatState::title;

    // Sizes of the layout.
    static constexpr int32_t kFooterHeight = 48;
    static constexpr double kHeaderButtonSide = 28;
    static constexpr double kMoreButtonSide = 36;
    static constexpr double kHeaderButtonTopTall = 52;
    static constexpr double kHeaderButtonTop = 28;
    static constexpr double kMorePanelHeightTall = 253;
    static constexpr double kMorePanelHeight = 218;
    static constexpr double kDeferredPanelsDelay = 0.3;
    static constexpr double kDraftRestoreDelay = 0.5;
    // Unread counts above this show the new-messages button.
    static constexpr int32_t kNewMsgButtonThreshold = 20;
    static constexpr const char* kMembersImage = "im_003_more_button_normal";
    static constexpr const char* kNewMsgArrowImage = "doubleArrow_up";

    QV_ZPChat_QVViewController();
    ~QV_ZPChat_QVViewController() override;

    // Opens the stored group of that room JID (the strong reminder's way
    // in): its row, a fresh join, init and push. Nothing without a row.
    static std::shared_ptr<QV_ZPChat_QVViewController> gotoChatViewController(const std::string& roomJid);

    void init();

    // The conversation row; also names it as the open conversation (none
    // when null).
    void setChatPerson(std::shared_ptr<QV_ZPUserObject> person);

    // ---- the parts
    ZPChatHistoryPager& pager() { return *pager_; }
    ZPChatTableSource& tableSource() { return *tableSource_; }
    ZPChatSendPipeline& sendPipeline() { return *sendPipeline_; }
    ZPChatEventHandler& events() { return *events_; }
    ZPChatComposer& composer() { return *composer_; }
    ZPChatTitle& titleBar() { return *title_; }
    ZPChatRoomState& roomState() { return *roomState_; }

    // ---- lifecycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Where the server offers read-once, the chat follows its row's
    // isOpenReadDel (and so its settings' switch, kOpenReadDelNotification):
    // on, the header's button shows the clock with the duration and a new
    // setting adds its notice; off, the button shows the more image and
    // the read-once notices (never stored) leave the list.
    void viewDidAppear(bool animated) override;
    void followReadDelSetting();
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    // Saves the draft, stops players and timers, the conversation closes,
    // then the base screen's way out.
    void actionQuit() override;

    // ---- layout (+Layout.cpp)
    void customView();
    void buildDeferredPanels();
    void buildCourseSendButton();
    void placeScreenShotView();

    // ---- paging (the pager)
    void refresh(const MsgRef& msg, bool loadHistory);
    void messageSync();
    void jumpNewMsgBtnAction();
    void QV_getServerData() override;
    void QV_scrollToPageUp() override;

    // ---- the table (the table source)
    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override;
    void scrollViewDidScroll(platform::ScrollView&) override;
    void scrollViewWillBeginDragging(platform::ScrollView&) override;
    void touchesEnded(ZPTableView&, const std::vector<platform::Touch>&) override;
    void QV_show_QVOneMsg(const MsgRef& msg);
    void needVerify(const MsgRef& msg) override;
    void setIsShowTime();
    void setNickName(const std::string& nickName) override;
    void QV_showVideoPlayerWithTag(int64_t row) override;
    void QV_didVideoPlayEnd() {}
    // A burned message leaves the list.
    void readDeleWithUser(const MsgRef& msg);

    // ---- handlers of this screen (entry and lifecycle)
    void onLoginChanged();
    void transferOwner();
    void refreshGroupSign();
    void updateReceivedYourTransfer();
    void refreshChatLogNotif();
    void chatVCMessageSync(std::int64_t seconds);
    void cardCellClick(const MsgRef& msg);
    void locationCellClick(const MsgRef& msg);

    // ---- observers (+Observers.cpp), in the order they are registered
    void registerFirstObservers();
    // The second group, with the layout.
    void initAudio();

    // ---- the screen's parts: each call goes to the part that does it
    // (sendCourseAction, in +Course.cpp, excepted).
    // Sending (the send pipeline, ZPChatSendPipeline). sendMsgCheck: true when sending must
    // not go on.
    bool sendMsgCheck();
    bool checkCameraLimits();
    void sendText();
    void showMsg(const MsgRef& msg);
    void QV_onSendTimeout(const MsgRef& msg);
    void sendReadDelMsg(int64_t readDel);
    void sendCourseAction();
    // Incoming events (the event handler, ZPChatEventHandler).
    void audioPlayEnd(const std::shared_ptr<QV_ZPAudio_QVCell>& cell);
    void resendMsgNotif(std::int64_t row);
    void deleteMsgNotif(std::int64_t row);
    void showReadPersons(int row);
    void readTypeMsgCome(const MsgRef& msg);
    void readTypeMsgReceipt(const MsgRef& msg);
    void newMsgCome(const MsgRef& msg);
    void newReceipt(const MsgRef& msg);
    void withdrawNotifi(const MsgRef& msg);
    // Typing, keyboard and screen notifications (the title, ZPChatTitle).
    void changeKeyBoard(const Notification&);
    void enteringNotifi(const MsgRef& msg);
    void actionQuitChatVC();
    void delFriend(const std::shared_ptr<QV_ZPUserBaseObj>& row);
    void delRoom(const std::shared_ptr<QV_ZPUserBaseObj>& row);
    void sendCourseMsg(const MsgRef& msg);
    void friendRemarkNotifi(const std::shared_ptr<QV_ZPUserObject>& user);
    void roomMembersRefreshNotifi(const nlohmann::json& count);
    void setBackGroundImageViewNotifi(const platform::ImageRef& image);
    // The input (the composer, ZPChatComposer).
    void createFooterSubViews();
    void hideKeyboard(bool hideFace);

    // ---- voice messages (+Voice.cpp): hold the talk button to record,
    // lift the finger on it to send, anywhere else to throw it away.
    // The keyboard/talk switch of the input bar, and back to the text.
    void recordSwitch();
    void offRecordBtns();
    // The talk button's touch down, up inside and up outside.
    void recordStart();
    void recordStop();
    void recordCancel();
    // The level meter's tick; stops the recording at kMaxRecordSeconds.
    void updatePeak();
    // The recorder's end, however it came.
    void audioRecorderDidFinishRecording(platform::AudioRecorder& recorder, bool successfully);
    // Stores and shows a voice message of the AMR file (to `userId` in a
    // mass send); the upload's end sends it.
    MsgRef sendVoice(const std::string& amrPath, const std::string& userId = {});
    // Whether the microphone may be used now: false when refused, and
    // while its question waits for the answer.
    bool canRecord();
    static constexpr double kMaxRecordSeconds = 60;
    static constexpr double kPeakInterval = 0.01;
    bool recording = false;
    std::shared_ptr<platform::AudioRecorder> audioRecorder;
    std::shared_ptr<platform::AudioRecorderDelegate> audioRecorderDelegate;
    // The WAV file being written.
    std::string pathURL;
    platform::TimerToken peakTimer;
    double lowPassResults = 0;
    // Seconds recorded.
    double timeLen = 0;
    std::shared_ptr<QV_VolumeView> voice;

    // Room state and group control (+Room.cpp).
    bool showDisableSay();
    void onMember();
    void createRoom();
    void onQuitRoom(const std::shared_ptr<QV_ZPRoomObject>& quit);
    void onReceiveRoomRemind(const ZPRoomChange& change);
    // The group notice and screenshots (+Panels.cpp).
    void setupNotice();
    void setupNoticeWithContentTime(const std::string& content, const nlohmann::json& time);
    void startNoticeTimer();
    void stopNoticeTimer();
    void userDidTakeScreenshot(const Notification&);
    void screenShotViewAction();
    // The more panel's actions (+Panels.cpp; the picks that become
    // messages in +Picks.cpp, location, card and file in +Location.cpp).
    void pickPhoto();
    // The owner withdraws the group's whole history for everybody: after
    // the confirmation sheet, "vornel/delectRoomMsg"; its success
    // (twoWayWithdrawalDidSucceed) empties the room here.
    void twoWayWithdrawalMethod();
    void twoWayWithdrawalDidSucceed();
    std::shared_ptr<class QV_CustomActionSheetView> withdrawalSheet;
    void pickVideo();
    void onCard();
    void onFile();
    void onLocation();
    void onCamera();
    void QV_onShake();
    void onCollection();
    void onAddressBook();
    void sendMapMsgWithDict(const nlohmann::json& dict);
    // ---- taps on bubbles (+Taps.cpp). A screen pushed over this one (the
    // read-only log) handles the taps of its own bubbles: these act only
    // while this screen is on top. During a recording the taps that open
    // something (pictures, articles, links, files, shared cards) do nothing.
    // A picture: the browser over the chat's pictures at the tapped one (a
    // read-once picture or a GIF alone; a course adds the tapped one).
    void QV_onDidImage(int row);
    // Articles (80, 81): a page, only when a public or system account sent them.
    void QV_onDidSystemImage1(const MsgRef& msg);
    void QV_onDidSystemImage2(const nlohmann::json& tappedObject);
    void QV_onDidFile(const MsgRef& msg);
    void QV_onDidLink(const MsgRef& msg);
    void QV_onDidShake(const MsgRef& msg);
    // A merged record (85): the read-only log of its messages.
    void QV_onDidMergeRelay(const MsgRef& msg);
    // A shared card (87): its web page, or its app link once confirmed.
    void onDidShare(const MsgRef& msg);
    // A notice line: the join request (kTypeRoomJoinVerify), the red packet's
    // details (kTypeRedPacketTaken).
    void onDidRemind(const MsgRef& msg);
    // A reply's quote: the quoted message scrolled to the top when listed.
    void onDidReply(int row);
    // The text of a QR code read in a browsed picture: the app's own links
    // (a profile, a group asked with "room/get", a page), web addresses, a
    // 20-digit payment code, a receiving code; anything else is ignored.
    void QV_imageBrowserVCQRCodeAction(const std::string& text) override;
    void QV_dismissImageBrowserVC() override {}
    // A non-empty text of the digits 0 to 9 only.
    static bool isNumber(const std::string& text);
    // The picture messages fetched for the browser last.
    std::vector<MsgRef> allChatImageArr;
    // ---- end of taps on bubbles

    // ---- the public account's menu (+PublicMenu.cpp)
    // The reply of "public/menu/list": kept in menuList; a non-empty one
    // rebuilds the footer, whose input bar then has the key to the menu bar.
    void publicMenuListDidLoad(const nlohmann::json& array);
    // Fills publicMenuBar: the key back to the input, one button per entry.
    void createPublicMenu(const nlohmann::json& menu);
    void inputBarSwitch();
    void publicMenuSwitch();
    // A menu button (its tag is its entry's index): its drop-down list of
    // sub-items, or its page.
    void publicMenuBtnAction(platform::Button& button);
    // Sub-item `index` of the entry last tapped: its path called, or its page.
    void showPublicMenuContent(int64_t index);
    // A page over the screen (the web page screen in the stack's container).
    void openPublicMenuPage(const std::string& name, const std::string& url);
    // The entries of the account's menu ("name", "url", "menuList").
    nlohmann::json menuList = nlohmann::json::array();
    int64_t selMenuIndex = 0;
    std::shared_ptr<platform::View> publicMenuBar;
    // The last page a menu item opened over the screen.
    std::shared_ptr<QV_webpage_QVVC> publicMenuPage;
    // ---- emoji and stickers (+Emoji.cpp)
    // The app's emoji panel once this screen has shown it (the screen is
    // its delegate while it shows).
    std::shared_ptr<emojiViewController> faceView;
    // The face key: the emoji panel in the keyboard's place, or back.
    void actionFace();
    // One emoji at the cursor (from the panel, or a pasted code).
    void selectImageNameString(const std::string& imageName, const std::string& shortName,
                               bool isSelectImage) override;
    void faceViewDeleteAction() override;
    void emojiFaceViewDidClickAddEmoticonButton(emojiViewController& panel,
                                                const std::shared_ptr<platform::Button>& button) override;
    void emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(emojiViewController& panel, int64_t zuIndex,
                                                               int64_t index, const nlohmann::json& dataDic) override;
    // Sends the sticker at that remote address (no upload).
    void selectFavoritWithString(const std::string& url) override;
    void deleteFavoritWithString(const std::string& url) override;
    // The text in pieces: bracketed names, "@" and the text between them.
    static void getImageRange(const std::string& text, std::vector<std::string>& array);
    // Appends a text with emoji codes to the input as pictures and text in
    // `textColor`; false (nothing done) when the text is one piece.
    bool changeEmjoyText(const std::string& text, platform::Color textColor);
    // The input's delegate: paste, return and the mention rules.
    bool textViewShouldChangeTextInRange(platform::TextView& textView, platform::TextRange range,
                                         const std::string& text);
    void textViewDidChangeSelection(platform::TextView& textView);

    // ---- @-mentions and head images (+Mention.cpp)
    static constexpr double kAtPickerDelay = 0.35;
    static constexpr double kAtDebounce = 0.4;
    static constexpr double kAtFocusDelay = 0.7;
    // The room's member picker for a mention.
    void QV_showAtSelectMemberView();
    // A member to mention (the picker's answer, or a long-pressed head).
    void atSelectMemberDelegate(const std::shared_ptr<memberData>& member);
    // Whether that decimal user id is mentioned.
    bool hasMember(const std::string& userId) const;
    // Takes that member's mention text out of the input.
    void removeAtTextString(const memberData& member);
    void removeAllAt();
    // The mentions in the input's text, in text order.
    std::vector<platform::TextRange> findAllAt() const;
    void QV_onDidHeadImage(const MsgRef& msg);
    void QV_longGesHeadImageNotification(const MsgRef& msg);

    // ---- picks that become messages (+Picks.cpp)
    static constexpr int kPickMaxCount = 9;
    static constexpr double kPickThumbnailSide = 320;
    void photosViewController(QV_ZPPhotoPicker& picker, const std::vector<QV_ZPPhotoPickerData>& datas) override;
    void photosViewController(QV_ZPPhotoPicker& picker, const std::shared_ptr<QV_ZPMediaObject>& media) override;
    void cameraVC(QV_ZPCamera_QVVC& camera, const platform::ImageRef& image) override;
    void cameraVCDidFinishWithVideoPath(QV_ZPCamera_QVVC& camera, const std::string& videoPath,
                                        int64_t timeLen) override;
    void saveVideo(const std::string& path);
    void collectVC(QV_Collect_QVViewController& list, const std::shared_ptr<WeiboData>& data) override;
    void selectAddressBookVC(QV_ZPSelectAddressBook_QVVC& picker,
                             const std::vector<std::shared_ptr<ZPAddressBook>>& contacts) override;
    // A favourite's stored (or server-copied) file goes out as its kind.
    void QV_collectionFileMsgSend(const std::string& url);
    // "upload/copyFile": the copy's "url" goes out.
    void copyFileResult(const nlohmann::json& dict);
    // Runs `send` for each mass-send receiver in order (groupMessagesIndex
    // at its position), then says the send is complete; once with no
    // receiver outside a mass send.
    void eachReceiver(const std::function<void(const std::string& receiver)>& send);
    // The favourite being sent.
    std::shared_ptr<WeiboData> collectionData;
    std::shared_ptr<QV_ZPPhotoPicker> photoPicker;
    // ---- location, card and file messages (+Location.cpp)
    void onSelLocation(const ZPMapData& place);
    void onAfterAddMember(QV_ZPSelectFriends_QVVC& picker);
    void onSelFile(const std::string& path);
    void sendFile(const std::string& path, const std::string& userId);
    // The place chosen last, and the map screen that gave it (either
    // map service's).
    std::shared_ptr<ZPMapData> mapData;
    std::shared_ptr<TGBaseViewController> locVC;

    // ---- the replies to the screen's requests (+Results.cpp). Each request
    // takes a reply of its own; those several calls share are named here.
    // A reply with the chat's defaults, without a success: a refusal and a
    // transport error stop the wait indicator, are logged and show nothing
    // (0).
    ZPReplyBuilder chatReply();
    // The same with a success (any of ZPReplyBuilder::onOk's forms) that
    // stops the wait indicator first.
    template <class F>
    ZPReplyBuilder chatReply(F ok) {
        ZPReplyBuilder reply = chatReply();
        reply.onOk(std::move(ok));
        stopsWaitingFirst(*reply.reply());
        return reply;
    }
    // The chat's default refusal and transport error, for the replies that
    // do more.
    static void requestRefused(const ZPReply::Request& request);
    static void requestNotConnected(const ZPReply::Request& request);
    // "room/get": the room state takes it (a room read from a code in the
    // chat included).
    ZPReplyBuilder roomReply();
    // "redPacket/getRedPacket": redPacketDidLoad (the wait indicator stays);
    // a refusal opens the details with it.
    ZPReplyBuilder redPacketReply();
    // "vornel/deleteMsg": the wait indicator starts with the request;
    // recallDidAnswer.
    ZPReplyBuilder deleteReply();
    // "user/emoji/add": stickerDidAdd; a refusal shows the server's message.
    ZPReplyBuilder favouriteReply();
    // "user/openMeet": meetingDidOpen.
    ZPReplyBuilder meetingReply();
    // "user/get": profileDidLoad.
    ZPReplyBuilder profileReply();
    // "user/getUserMoeny": the balance kept in the app delegate.
    ZPReplyBuilder balanceReply();
    // "user/course/update": a tip and "kUpdateCourseList_QVNotification".
    ZPReplyBuilder courseReply();
    // "public/menu/list": publicMenuListDidLoad.
    ZPReplyBuilder publicMenuReply();
    // What the replies hand on to.
    void profileDidLoad(const nlohmann::json& dict);
    void stickerDidAdd(const nlohmann::json& dict);

    // ---- message actions, multi-select and the choice sheets (+Actions.cpp)
    void chatCellReplyIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    void chatCellDeleteIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    void chatCellRelayIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    void chatCellFavoritIndexNumType(QV_ZPBaseChat_QVCell&, int32_t indexNum, uint64_t type) override;
    void chatCellWithdrawIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    void chatCellSelectMoreIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    void chatCellCheckBoxSelectIndexNumIsSelect(QV_ZPBaseChat_QVCell&, int32_t indexNum, bool isSelect) override;
    void chatCellStartRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    void chatCellStopRecordIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    // A failed message: the sheet with delete and resend (tag
    // kResendSheetTag) for the message at that index.
    void chatCellResendIndexNum(QV_ZPBaseChat_QVCell&, int32_t indexNum) override;
    static constexpr int64_t kResendSheetTag = 1111;
    static constexpr int64_t kForwardSheetTag = 2457;
    static constexpr int64_t kSaveSheetTag = 2458;
    // The choice of a sheet the screen opened, told apart by its tag: the
    // multi-select bar's forward and save sheets, the failed-message sheet
    // (row 0 asks to delete and row 1 to resend the message at indexNum:
    // zpchat::kDeleteMsgNotification, zpchat::kResendMsgNotification), and the
    // call sheet (no tag).
    void actionSheet(QV_ZPActionSheet_QVVC& sheet, int index) override;
    void forwardSheetChoice(int index);
    void saveSheetChoice(int index);
    // The answer to "vornel/deleteMsg": for a recall (delete type 2) the
    // recall message naming the id the request named goes out; a plain
    // delete's answer does nothing more.
    void recallDidAnswer(const std::shared_ptr<QV_ZPConnection>& request);
    std::shared_ptr<QV_ZPActionSheet_QVVC> actionSheetVC;
    // The "delete" field of "vornel/deleteMsg": mine only, or recalled for both.
    static constexpr int kDeleteForMe = 1;
    static constexpr int kDeleteRecall = 2;
    // The guard every message action asks first: true while the group's
    // mute-all holds me (owners and administrators pass); the action then
    // shows "禁言状态下不能进行此操作！" and stops.
    bool isNoAllowedOpearitionOnJinYanStatus();
    // The confirmations of the multi-select bar (tags 2457 favourites,
    // 2458 save); the screen acts on button 1.
    static constexpr long kFavoriteAlertTag = 2457;
    static constexpr long kSaveAlertTag = 2458;
    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;
    std::shared_ptr<AppAlert> actionAlert;
    // Saving to the album: a picture, the album's answer (a tip either
    // way), and a video at an http(s) address downloaded into a file of its
    // own and saved only when the download succeeded.
    void saveImageToPhotos(const platform::ImageRef& image);
    void imageDidFinishSaving(bool saved);
    void playerDownload(const std::string& url);
    // The multi-select bar: four keys (forward, favourites, delete, save)
    // in the footer, hidden outside multi-select mode.
    static constexpr double kSelectMoreKeySide = 40;
    static constexpr double kSelectMoreKeyTop = 5;
    static constexpr const char* kSelectMoreKeyImages[] = {"msf", "msc", "msd", "mse"};
    void createSelectMoreView();
    void selectMoreViewBtnAction(platform::Button& key);
    // Leaves multi-select mode (the back action's first use); the screen stays.
    void leaveSelectMore();
    std::shared_ptr<platform::View> selectMoreView;
    static constexpr double kBackTitleFontSize = 16;
    // The chat-record message (type 85) of these messages, as the merged
    // forward sends it: each a copy, kinds other than text, image,
    // location, animated image and video flattened to a bracketed text.
    MsgRef mergedRecordOf(const std::vector<MsgRef>& messages) const;
    // The favourite entry of a message (with "url" for a single one).
    nlohmann::json favoriteEntry(const QV_ZPMessageObject& msg, uint64_t collectType, bool withUrl) const;
    // Takes the messages off the list, the store and the table, oldest
    // first, the conversation's summary following; their ids, comma-joined.
    std::string removeMessages(const std::vector<MsgRef>& messages);
    // ---- end of message actions

    // ---- forwarding into this chat (+Relay.cpp)
    // The forward picker hands over what this chat is to send as mine. In a
    // one-to-one chat it goes out at once; in a group once the room's reply
    // on my membership is in (relayWaitingMessages). Each message is sent
    // as a new copy; the records handed over are never changed.
    static constexpr double kSharePromptDelay = 1;
    // The red packet's text in each path.
    static constexpr const char* kRelayRedPacketKey = "ZP_RED";
    static constexpr const char* kRelayRedPacketKeyInGroup = "ZPredPacket";
    // A copy of the message as a forward sends it: red packets, transfers
    // and calls become bracketed texts (the red packet's named by that key);
    // anything else as it is.
    static MsgRef convertForRelay(const MsgRef& msg, const char* redPacketKey);
    // Keeps the list; in a one-to-one chat sends each message.
    void setRelayMsgArray(std::vector<MsgRef> messages);
    // The forwards waiting for the room go out, once.
    void relayWaitingMessages();
    // Sends a copy of the message into this chat as a new one of mine
    // (nothing under a mute or a refused send check; nothing for an empty
    // content); the input empties; with shared-in content the prompt back
    // to the sharing app follows.
    void relay(const MsgRef& msg);
    // The prompt back to the sharing app (one at a time), on the key window.
    void showSharePrompt();
    // The address that returns to the sharing app, escaped; empty when the
    // share named no usable way back.
    static std::string shareBackUrl(const std::string& schemes, const std::string& url);
    void shareBackBtnAction();
    void shareKeepBtnAction();
    std::shared_ptr<platform::View> shareView;
    // The way back that arrived with this share, taken as its first
    // message went out.
    std::string shareViewSchemes;
    std::string shareViewUrl;
    platform::TimerToken sharePromptTimer;
    // ---- end of forwarding

    // ---- calls and meetings (+Calls.cpp)
    // The call button: after the checks, the sheet of an audio and a video
    // call (a group: meeting), the video row asking for the camera.
    void onChatSip();
    // The call sheet's row (0 audio, 1 video). A one-to-one chat with
    // clustering asks "user/openMeet" first; its reply (meetingDidOpen)
    // keeps the address and starts the call.
    void callSheetChoice(int index);
    // A tapped call record or meeting invitation calls back (an invitation
    // joins its meeting).
    void QV_onDidAVCall(const MsgRef& msg);
    void meetingDidOpen(const nlohmann::json& dict);
    // An audio (video) call of the partner, a group meeting, or, with a
    // meeting invitation (its objectId the room), that meeting: in a group
    // chat by inviting members, in a one-to-one chat by opening it.
    void onChatAudio(const MsgRef& msg);
    void onChatVideo(const MsgRef& msg);
    // The call id (the invitation's fileName, else the room's standing
    // number), then the member picker.
    void onGroupAudioMeeting(const MsgRef& msg);
    void onGroupVideoMeeting(const MsgRef& msg);
    // The room's members to invite (nothing without the room's id).
    void onInvite();
    // One invitation per chosen member, then, kMeetingScreenDelay later and
    // unless a meeting runs, the meeting screen over the key window.
    void meetingAddMember(QV_ZPSelectFriends_QVVC& picker);
    static constexpr double kMeetingScreenDelay = 0.5;
    static constexpr const char* kCallSheetAudioImage = "meeting_tel";
    static constexpr const char* kCallSheetVideoImage = "meeting_video";
    // ---- end of calls and meetings

    // ---- red packets and transfers (+Money.cpp)
    void sendGiftToRoom();
    void sendGift();
    void onTransfer();
    void QV_onDidRedPacket(const MsgRef& msg);
    void QV_onDidTransfer(const MsgRef& ref);
    // "redPacket/getRedPacket": the details or the opening card; its
    // failure opens the details with the failure reply.
    void redPacketDidLoad(const nlohmann::json& dict);
    void redPacketDidFail(const nlohmann::json& dict);
    // The wallet screens' results: a red packet (28, or 27 for chosen
    // members) or a transfer (29) goes out; the balance is asked again.
    void sendRedPacketDelegate(const nlohmann::json& dict) override;
    void sendReceiveRedPacketDelegate(const nlohmann::json& dict) override;
    void transferToUser(const nlohmann::json& dict) override;
    // The opening card for the "redPacket/getRedPacket" reply.
    void QV_showRedPacket(const nlohmann::json& dict);
    // The card's end: opened (the packet is marked taken here, in the store
    // and in the lists; a group gets the local notice) or not (the details).
    void redPacketCardDidFinish(const nlohmann::json& reply, bool opened);
    // The transfer details' reminder: a new copy of the transfer message.
    void QV_onResend(const MsgRef& msg);
    // The red packet's details for that reply.
    void openRedPacketDetail(const nlohmann::json& dict);
    // The local notice of a taken packet's reply, in a group.
    static std::string redPacketTakenText(const nlohmann::json& packet, const std::string& myUserId);
    // ---- end of red packets and transfers

    // ---- courses (+Course.cpp)
    // The course sender of this screen (made on first use); it outlives
    // the screen while a course is being sent.
    std::shared_ptr<QV_ZPCommonService> courseService();
    // The forward picker's pick in course mode: the course goes there.
    void relayMsgAndUserObject(QV_ZPRelay_QVVC& picker, const std::shared_ptr<QV_ZPMsgAndUserObject>& target) override;
    std::shared_ptr<QV_ZPCommonService> commonService;
    // ---- end of courses

    // ---- course recording (+Course.cpp)
    // A recording runs from one of my messages (its row's menu) to a later
    // one; the course is my messages between them, named when it ends.
    bool getRecording() override { return courseRecording_; }
    int64_t getRecordStarNum() override;
    int64_t recordStartRow() const;
    // The ids of my messages from the start row to `endRow`, in order;
    // burn-after-reading ones are not kept.
    std::vector<std::string> recordedMessageIds(int64_t endRow) const;
    // Asks for the name and saves the course ("user/course/add").
    void askCourseName(const std::string& messageIds);
    bool courseRecording_ = false;
    int64_t recordStartRow_ = 0;
    std::string recordStartId_; // the start row's message, found again after paging
    // ---- end of course recording

    // ---- chat settings, background and font
    // ---- end of chat settings, background and font

    // ---- mass-send receivers
    // ---- end of mass-send receivers

    // ---- history search and histories
    // ---- end of history search and histories

    // ---- the notice ticker, screenshot notice, read-only log and read list
    // (+Panels.cpp). A group shows its latest announcement in a bar under
    // the header; a text wider than the bar's window runs as a ticker, two
    // copies kNoticeGap apart moving kNoticeStep every kNoticeInterval, and
    // only while the screen is visible. A tap on the bar opens the group's
    // announcements. An announcement kNoticeMaxAge old or more, or empty,
    // hides the bar.
    static constexpr double kNoticeBarHeight = 36;
    static constexpr double kNoticeInterval = 0.04;
    static constexpr double kNoticeStep = 1;
    static constexpr double kNoticeGap = 120;
    static constexpr double kNoticeFontSize = 13;
    static constexpr double kNoticeMaxAge = 604800;
    static constexpr uint32_t kNoticeTextRgb = 0x323232;
    static constexpr const char* kNoticeImage = "chat_notice";
    // The ticker's step: both copies one step to the left; a copy that has
    // run out of the window goes in behind the other.
    void updateNoticeTimer();
    // The bar's tap: the group's announcements.
    void hideNoticeView();
    // The recent photo, edited: sent once per receiver (one in a mass send
    // per receiver), the offer hidden.
    void imageDidFinishEdittingWithImage(const platform::ImageRef& image) override;
    std::shared_ptr<platform::View> noticeView;
    std::shared_ptr<platform::ImageView> noticeImgV;
    std::shared_ptr<platform::Label> noticeLabel;
    std::shared_ptr<platform::View> showNoticeView;
    std::shared_ptr<platform::Label> leftLabel;
    std::shared_ptr<platform::Label> rightLabel;
    double noticeStrW = 0;
    double leftW = 0;
    double rightW = 0;
    // The ticker; paused (none running, the copies where they stood) while
    // the screen is away.
    platform::TimerToken noticeTimer;
    bool noticeTimerPaused = false;
    // ---- end of the notice ticker, screenshot notice, read-only log and read list

    std::shared_ptr<QV_ZPChat_QVViewController> sharedSelf();

private:
    // Wraps the reply's success: the wait indicator stops, then it runs.
    static void stopsWaitingFirst(ZPReply& reply);
    // The emoji panel this screen uses: its own, else the app's.
    std::shared_ptr<emojiViewController> emojiPanel() const;
    // The input's mention rules: a typed "@" (may open the picker), and a
    // deletion into a mention (true: the whole mention went, the change
    // is refused).
    void atTyped(platform::TextRange range);
    bool atDeletionTakesMention(platform::TextRange range);

    // The conversation is no longer this screen's (quit or end).
    void closeConversation();
    void logNotBuilt(const char* what) const;

    std::unique_ptr<ZPChatHistoryPager> pager_;
    std::unique_ptr<ZPChatTableSource> tableSource_;
    std::unique_ptr<ZPChatSendPipeline> sendPipeline_;
    std::unique_ptr<ZPChatEventHandler> events_;
    std::unique_ptr<ZPChatComposer> composer_;
    std::unique_ptr<ZPChatTitle> title_;
    std::unique_ptr<ZPChatRoomState> roomState_;
    bool observersRegistered_ = false;
    // The back button's width before multi-select mode gave it a title.
    double backButtonWidth_ = 0;
    bool secondObserversRegistered_ = false;
};
