#pragma once

#include "ActivityIndicatorView.h"
#include "Button.h"
#include "EditMenu.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "QCheckBox.h"
#include "RunLoop.h"
#include "TableViewCell.h"
#include "ZPChatCellDelegate.h"
#include "ZPHouseStyle.h"
#include "ZPSelector.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QV_RoomData;
class QV_ZPImageView;
class QV_ZPMessageObject;
class QV_ZPUserObject;
class QVProgress;
class ZPLabel;
class memberData;

// The host's operation that takes a burned message out of its list (the
// chat screen's readDeleWithUser). Named like a widget's selector: a method
// of the host's class taking the message, sent to the cell's `delegate`
// from the main run loop, only while that delegate lives and is of the
// method's class.
class ZPReadDeleSelector {
public:
    using Message = std::shared_ptr<QV_ZPMessageObject>;
    ZPReadDeleSelector() = default;
    template <class Target>
    ZPReadDeleSelector(void (Target::*method)(const Message&))
        : call_([method](ZPSelectorTarget& target, const Message& msg) {
              auto* receiver = dynamic_cast<Target*>(&target);
              if (!receiver) return false;
              (receiver->*method)(msg);
              return true;
          }) {}
    explicit operator bool() const { return static_cast<bool>(call_); }
    // Queued on the main run loop; nothing happens when the delegate has
    // gone by then or does not answer.
    void performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate, const Message& msg) const;

private:
    std::function<bool(ZPSelectorTarget&, const Message&)> call_;
};

// The base of every message bubble row of the chat: the sender's avatar
// with its role ring and level badge, the sender's name in groups, the time
// line, the bubble button with its stretchable picture, and the marks round
// the bubble (spinner, failure mark, sent/read mark, unread dot, read-once
// mark and countdown dial, group read count), the multi-select box and the
// long-press menu. A subclass per message kind fills the bubble in
// setCellData() and answers its row height (getChatCellHeight()).
//
// Made with make<Cell>(reuseIdentifier) (the views need an owned cell). The
// host fills the inputs, then calls setHeaderImage(), setCellData(),
// setBackgroundImage() and isShowSendTime() in this order.
//
// Sources: this file's .cpp (views, layout, data, heights), +Marks.cpp
// (send, read and download marks, taps, observed notices), +Menu.cpp (long
// press, menu, check box), +Countdown.cpp (the read-once countdown and the
// removal of a burned message). Main thread only.
class QV_ZPBaseChat_QVCell : public platform::TableViewCell, public QCheckBoxDelegate, public ZPSelectorTarget {
public:
    using Msg = QV_ZPMessageObject;
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;

    // ---- layout numbers (points); the shared ones from the house style
    static constexpr double kMargin = ZPHouseStyle::kChatRowMargin;
    static constexpr double kAvatarSide = ZPHouseStyle::kChatAvatarSide;
    static constexpr double kRingSide = ZPHouseStyle::kChatAvatarRingSide;
    static constexpr double kBubbleGap = ZPHouseStyle::kChatBubbleGap;           // avatar to bubble
    static constexpr double kTimeLineBand = ZPHouseStyle::kChatTimeLineBand;     // what the time line adds above a row
    static constexpr double kGroupBubbleTop = ZPHouseStyle::kChatGroupBubbleTop; // a received group bubble, below the name
    static constexpr double kMarkSide = 26;           // spinner and failure mark
    static constexpr double kDialSide = 16;
    static constexpr double kMenuHeight = 35;
    static constexpr double kLongPressSeconds = 1;
    static constexpr double kAvatarTapPause = 0.25;
    static constexpr double kFadeSeconds = 0.5;
    // The tag of the unread dot.
    static constexpr int kUnreadDotTag = 131;
    // The read-once mark beside my message.
    static constexpr const char* kBurnMarkImage = "chat_burn_mark";
    // Collect type of "add to my emoticons".
    static constexpr uint64_t kCollectEmoticon = 6;

    template <class Cell>
    static std::shared_ptr<Cell> make(const std::string& reuseIdentifier) {
        auto cell = std::make_shared<Cell>(reuseIdentifier);
        cell->build();
        return cell;
    }
    explicit QV_ZPBaseChat_QVCell(std::string reuseIdentifier);
    ~QV_ZPBaseChat_QVCell() override;
    std::string className() const override { return "QV_ZPBaseChat_QVCell"; }

    // ---- inputs set by the host
    MsgRef msg;
    int32_t indexNum = 0;
    std::shared_ptr<QV_RoomData> room;
    std::shared_ptr<QV_ZPUserObject> chatPerson;
    bool isSelectMore = false;
    bool isCourse = false;
    bool isShowRecordCourse = false;
    bool isWithdraw = false;
    uint8_t isBanned = 0;
    std::string bannedRemind;
    std::weak_ptr<ZPChatCellDelegate> chatCellDelegate;
    std::weak_ptr<ZPSelectorTarget> delegate;
    ZPReadDeleSelector readDele;

    // ---- views (made once per cell; the lazy ones stay once made)
    std::shared_ptr<platform::Button> bubbleBg;
    std::shared_ptr<platform::ImageView> headImage;
    std::shared_ptr<platform::ImageView> cerImgView;
    std::shared_ptr<platform::ImageView> gradeImgView; // on first use
    std::shared_ptr<platform::Label> nicknameLabel;
    std::shared_ptr<platform::Label> timeLabel; // on first use
    std::shared_ptr<QCheckBox> checkBox;
    std::shared_ptr<ZPLabel> readView;
    std::shared_ptr<ZPLabel> readNum;
    std::shared_ptr<platform::ActivityIndicatorView> wait;
    std::shared_ptr<QV_ZPImageView> sendFailed;
    std::shared_ptr<QV_ZPImageView> readImage; // on first use
    std::shared_ptr<QV_ZPImageView> burnImage; // on first use
    std::shared_ptr<platform::View> readDeleteView;
    std::shared_ptr<QVProgress> whprogress;
    std::shared_ptr<platform::EditMenu> popupMenu;

    // ---- countdown state
    platform::TimerToken readDelTimer;
    int64_t timerIndex = 0;
    int64_t timerTotal = 0;
    std::function<void(const MsgRef&)> block;
    // ---- upload progress
    double loadProgress = 0;
    std::string fileDict;

    // ---- the configuration, in the host's order
    virtual void setHeaderImage();
    virtual void setCellData();
    virtual void setBackgroundImage();
    void isShowSendTime();

    // ---- what subclasses override
    // Whether the row stands on my side (right, my avatar): the sender's
    // side, unless the record says otherwise (a call record stands on its
    // caller's). Delivery and read marks stay the sender's.
    virtual bool standsOnMySide() const;
    virtual void creatUI() {}
    virtual void didTouch(platform::Button&) {}
    virtual void drawIsRead();
    virtual void drawIsSend();
    virtual void sendMessageToUser() {}
    virtual void updateFileLoadProgress() {}
    // The menu's copy item (the text and reply cells copy their text).
    virtual void myCopy() {}
    // The base's row height: 0 (a type without a cell of its own).
    static double getChatCellHeight(Msg& msg);

    // ---- marks (+Marks.cpp)
    // The read count's pill: "<n> people" (nothing outside a group), at
    // least 30 points wide and wider for a longer text, against the bubble's
    // side of readView.
    void showReadCount();
    void placeReadCount();
    void drawSendOrReadImage();
    void drawIsReceive();
    void tapAction();
    void showResendMenu();
    void showResendTapped(QV_ZPImageView&) { showResendMenu(); }
    void showReadPersons();
    void notifyDrawIsReceive(const MsgRef& received);
    void updateLoadFileProgress(const nlohmann::json& info);

    // ---- menu and check box (+Menu.cpp)
    void doLongPress(platform::GestureRecognizer& recognizer);
    // The menu's items for the current message (empty: no menu).
    std::vector<platform::EditMenuItem> creatLongPressItems();
    // Where the menu points, in the coordinates of the view returned in
    // `in` (the table's container).
    platform::Rect menuTargetRect(std::shared_ptr<platform::View>& in) const;
    void recordAction();
    void didSelectedCheckBox(QCheckBox& box, bool checked) override;
    // The collect type of a message type; nullopt where there is none.
    static std::optional<uint64_t> collectType(int messageType);

    // ---- read-once countdown (+Countdown.cpp)
    // The seconds of a read-once duration index; 0 for anything outside 1
    // to 11 (the index comes from the peer).
    static int64_t burnSeconds(std::optional<int> isReadDel);
    // A read-once message: its index is one of the table's, 1 to 11.
    static bool isBurnMessage(const Msg& m);
    // Read-once marks and countdowns are offered (the server's
    // isDelAfterReading is "0").
    static bool isDelAfterReadingOffered();
    void startTimeer(std::function<void(const MsgRef&)> completion);
    void timerAction();
    void refreshWHProg();
    void stopReadDelTimer();
    // The end of a burned message on screen, for every kind that fades:
    // the views fade out over kFadeSeconds, then the host drops the message
    // from its list (readDele) and the views are made opaque again. The
    // countdown has announced the burn already.
    void fadeOutBurnedMessage(const MsgRef& message, std::vector<std::shared_ptr<platform::View>> views);
    // Forgets which messages had their burn announced.
    static void resetForTesting();

    // ---- helpers for subclasses
    // The named picture, stretched with caps top 30, left and right half its
    // width, bottom 10.
    static platform::ImageRef returnResizableImageWithImageName(const std::string& name);
    // Masks the view with the bubble's outline of this message's side.
    void setMaskLayer(platform::View& view);
    // The bubble's x and y for a width, by side, group and time line.
    platform::Point bubbleOrigin(double bubbleWidth) const;
    // Caches a measured height in the record (and its row unless
    // isNotUpdateHeight, written with the other heights measured meanwhile:
    // queueChatMsgHeight): the text "%f" of `measure()` unless the record
    // holds a height above 1 already, which is answered as it is.
    static double cachedChatCellHeight(Msg& msg, const std::function<double()>& measure);
    // The cell measured the row of its message at `measured`: a height the
    // record holds from before that differs (kept from other line breaks,
    // or from another font) gives way to it in the record and, unless
    // isNotUpdateHeight, in its row, and heightCorrected asks the host to
    // measure the row again.
    void correctStoredHeight(double measured);
    bool heightCorrected = false;

    void prepareForReuse() override;

protected:
    // Runs once the cell is owned: the views, the observers and the long
    // press.
    void build();
    void creatBaseUI();
    // The sender as a member of the room (an empty record without a room).
    std::shared_ptr<memberData> senderMember() const;
    std::string senderDisplayName(const memberData& member) const;
    double screenWidth() const;
    std::shared_ptr<QV_ZPImageView> ensureReadImage();
    std::shared_ptr<QV_ZPImageView> ensureBurnImage();

private:
    platform::ObserverToken receiveObserver_;
    platform::ObserverToken progressObserver_;
    std::shared_ptr<platform::GestureRecognizer> longPress_;
};
