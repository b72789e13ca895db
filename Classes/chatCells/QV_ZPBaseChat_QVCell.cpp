/*
 * Builds and fills what chat rows share: avatar, ring, name, time line, bubble background, the
 * marks around the bubble, and the stored row height. Once a shared_ptr owns the cell, build()
 * creates the views and then lets creatUI() add a subclass's own. For a message, setHeaderImage
 * places the avatar, bubbleOrigin derives the bubble's place from it, and setBackgroundImage hangs
 * the marks on the finished bubble frame, so they depend on that order. Marks made on first need
 * stay with the cell for later messages, which is why the fill methods also hide what a previous
 * message left visible.
 */
#include "QV_ZPBaseChat_QVCell.h"

#include "Font.h"
#include "Log.h"
#include "QVProgress.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "LongPressGestureRecognizer.h"
#include "TimeUtil.h"
#include "UIView+QV_HeaderRadius.h"
#include "ZPChatCellNotifications.h"
#include "ZPChatCellTable.h"
#include "ZPHouseStyle.h"
#include "ZPLabel.h"
#include "ZPMemberRole.h"
#include "ZPServer+Avatar.h"
#include "ZPServerNotifications.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

using platform::Color;
using platform::Rect;

namespace {

// The read count pill's green.
const Color kBaseChatCellReadPillGreen = Color::rgba(123 / 255.0, 213 / 255.0, 129 / 255.0);
// The time line's text.
const Color kBaseChatCellTimeText = ZPHouseStyle::kCaptionGrey;

} // namespace

// Queues the call on the main run loop. The closure owns copies of the call and the message but
// holds the target weakly, so the cell may be gone by then, and a target that has gone is skipped.
// An empty selector does nothing.
void ZPReadDeleSelector::performOnMainThread(const std::weak_ptr<ZPSelectorTarget>& delegate,
                                             const Message& msg) const {
    if (!call_) return;
    platform::RunLoop::main().post([call = call_, delegate, msg] {
        if (auto target = delegate.lock()) call(*target, msg);
    });
}

// The views are not made here because they need shared_from_this(), which does not work until a
// shared_ptr owns the cell. That work is left to build().
QV_ZPBaseChat_QVCell::QV_ZPBaseChat_QVCell(std::string reuseIdentifier)
    : TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {
    setShowsSeparator(false);
}

QV_ZPBaseChat_QVCell::~QV_ZPBaseChat_QVCell() = default;

// Call it after the cell is owned by a shared_ptr; shared_from_this() throws otherwise. The bubble
// is added first, so it lies beneath the avatar and marks, and it already exists when creatUI()
// runs.
void QV_ZPBaseChat_QVCell::build() {
    auto self = std::static_pointer_cast<QV_ZPBaseChat_QVCell>(shared_from_this());
    std::weak_ptr<QV_ZPBaseChat_QVCell> weak = self;

    bubbleBg = std::make_shared<platform::Button>();
    bubbleBg->setCornerRadius(4);
    contentView()->addSubview(bubbleBg);
    // The cell owns the button and the button owns this handler, so a strong pointer here would
    // keep the cell alive for good.
    bubbleBg->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& c) {
        if (auto cell = weak.lock()) cell->didTouch(static_cast<platform::Button&>(c));
    });
    setBackgroundColor(Color::clearColor());
    creatBaseUI();
    creatUI();

    // A built cell hears this for whatever message it concerns; notifyDrawIsReceive sorts out its
    // own.
    receiveObserver_ = platform::observe(zpchatcells::kMsgDrawIsReceiveNotification, [weak](const MsgRef& received) {
        if (auto cell = weak.lock()) cell->notifyDrawIsReceive(received);
    });
    progressObserver_ =
        platform::observe(zpserver::kUploadFileProgressNotification, [weak](const nlohmann::json& info) {
            if (auto cell = weak.lock()) cell->updateLoadFileProgress(info);
        });
    setClipsToBounds(true);

    // Attached to the whole content view rather than the bubble, so that a press on the avatar
    // arrives too. doLongPress tells them apart by position.
    auto press = std::make_shared<platform::LongPressGestureRecognizer>();
    press->minimumPressDuration = kLongPressSeconds;
    press->addTarget([weak](platform::GestureRecognizer& r) {
        if (auto cell = weak.lock()) cell->doLongPress(r);
    });
    contentView()->addGestureRecognizer(press);
    longPress_ = press;
}

// The frames given here are starting values: setHeaderImage and setBackgroundImage move the views
// for each message. The order of the addSubview calls decides which view lies on top.
void QV_ZPBaseChat_QVCell::creatBaseUI() {
    auto self = std::static_pointer_cast<QV_ZPBaseChat_QVCell>(shared_from_this());
    std::weak_ptr<QV_ZPBaseChat_QVCell> weak = self;
    const auto& content = contentView();

    checkBox = QCheckBox::initWithDelegate(std::static_pointer_cast<QCheckBoxDelegate>(self));
    checkBox->setFrame(Rect(kMargin, kMargin, 20, 20));
    content->addSubview(checkBox);

    headImage = std::make_shared<platform::ImageView>(Rect(kMargin, kMargin, kAvatarSide, kAvatarSide));
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImage, 0);
    headImage->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto cell = weak.lock()) cell->tapAction();
    });
    headImage->addGestureRecognizer(tap);
    content->addSubview(headImage);

    cerImgView = std::make_shared<platform::ImageView>(Rect(kMargin, kMargin, kAvatarSide, kAvatarSide));
    content->addSubview(cerImgView);

    // The tap area is the 50 by 50 readView, larger than the green pill drawn inside it.
    readView = std::make_shared<ZPLabel>(Rect(0, 0, 50, 50));
    readView->setBackgroundColor(Color::clearColor());
    readView->setUserInteractionEnabled(true);
    readView->setDidTouch({self, &QV_ZPBaseChat_QVCell::showReadPersons});
    readNum = std::make_shared<ZPLabel>(Rect(readView->frame().width() - 30, 0, 30, 15));
    readNum->setTextColor(Color::whiteColor());
    readNum->setFont(platform::Font::systemFont(11));
    readNum->setTextAlignment(platform::TextAlignment::Center);
    readNum->setBackgroundColor(kBaseChatCellReadPillGreen);
    readNum->setCornerRadius(3);
    readNum->setClipsToBounds(true);
    readView->addSubview(readNum);
    content->addSubview(readView);

    nicknameLabel = std::make_shared<platform::Label>();
    nicknameLabel->setTextColor(Color::grayColor());
    nicknameLabel->setFont(platform::Font::systemFont(12));
    content->addSubview(nicknameLabel);

    wait = std::make_shared<platform::ActivityIndicatorView>(platform::ActivityIndicatorViewStyle::Gray);
    content->addSubview(wait);

    sendFailed = std::make_shared<QV_ZPImageView>();
    sendFailed->setImage(QV_SkinManage::imageNamed("im_send_fail_nor"));
    sendFailed->setBackgroundColor(Color::clearColor());
    sendFailed->qv_delegate = self;
    sendFailed->setDidTouch(&QV_ZPBaseChat_QVCell::showResendTapped);
    sendFailed->setHidden(true);
    content->addSubview(sendFailed);

    // startTimeer, timerAction and refreshWHProg use whprogress without a null check, so it has to
    // exist before a countdown is drawn.
    if (!readDeleteView) {
        readDeleteView = std::make_shared<platform::View>(Rect(0, 0, kDialSide, kDialSide));
        whprogress = std::make_shared<QVProgress>(Rect(0, 0, kDialSide, kDialSide));
        whprogress->setBackgroundColor(Color::clearColor());
        readDeleteView->addSubview(whprogress);
        readDeleteView->setHidden(true);
        content->addSubview(readDeleteView);
    }
}

double QV_ZPBaseChat_QVCell::screenWidth() const { return platform::Screen::width(); }

// ---- avatar, ring and name ------------------------------------------------------------------

void QV_ZPBaseChat_QVCell::setHeaderImage() {
    // Has to run before a received bubble is placed, because bubbleOrigin measures from the
    // avatar's right edge.
    if (!msg) return;
    const int type = msg->typeValue();
    // Set before the early return, so a reused cell does not carry a visible check box into a tip.
    checkBox->setHidden(type == Msg::kTypeTip || !isSelectMore);
    if (type == Msg::kTypeTip || msg->isPinbaMsg()) return;

    const double W = screenWidth();
    const double top = msg->isShowTime ? kMargin + kTimeLineBand : kMargin;
    const double nameTop = msg->isShowTime ? 46 : 6;
    const bool mySide = standsOnMySide();
    if (mySide) {
        headImage->setFrame(Rect(W - kMargin - kAvatarSide, top, kAvatarSide, kAvatarSide));
        const Rect h = headImage->frame();
        cerImgView->setFrame(Rect(h.x() - 1.5, h.y() - 1.5, kRingSide, kRingSide));
        nicknameLabel->setTextAlignment(platform::TextAlignment::Right);
        nicknameLabel->setFrame(Rect(W - kMargin - kAvatarSide - 200 - kMargin, nameTop, 200, 12));
    } else {
        // In multi-select a received avatar makes room for the box: with a margin of 10 and a box
        // 20 wide it moves from x 10 to x 40. An avatar on my side stays where it is.
        const double x = isSelectMore ? checkBox->frame().maxX() + kMargin : kMargin;
        headImage->setFrame(Rect(x, top, kAvatarSide, kAvatarSide));
        const Rect h = headImage->frame();
        cerImgView->setFrame(Rect(h.x() - 1, h.y() - 1, kRingSide, kRingSide));
        nicknameLabel->setTextAlignment(platform::TextAlignment::Left);
        nicknameLabel->setFrame(Rect(h.maxX() + 15, nameTop, 200, 12));
    }
    // Only y changes, which centres the box on the avatar. The x used just above therefore stays
    // valid from one message to the next.
    Rect box = checkBox->frame();
    box.origin.y = headImage->frame().midY() - box.height() / 2;
    checkBox->setFrame(box);

    // Cleared first, so a reused cell does not show the previous person's picture until the new
    // one is set.
    headImage->setImage(nullptr);
    // The avatar of the side's person: the sender's, or on the other side
    // the receiver's.
    const bool senderSide = mySide == msg->getIsMySend();
    // If a message of mine stands on the other side, mySide is false and getIsMySend() true, so
    // the receiver's id and name are taken. When the two agree, the sender's are.
    const auto& id = senderSide ? msg->fromUserId : msg->toUserId;
    const auto& name = senderSide ? msg->fromUserName : msg->toUserName;
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(nlohmann::json(id.value_or("")),
                                                                      name.value_or(""), headImage);
}

// Decides the side for the avatar, the bubble and its images. Placement code asks this instead of
// getIsMySend(), which tells who sent the message. Without a message it answers false.
bool QV_ZPBaseChat_QVCell::standsOnMySide() const { return msg && msg->getIsMySend(); }

// Never returns null: without a room, a sender id or a stored record the caller gets an empty
// memberData, which setCellData reads without a check.
std::shared_ptr<memberData> QV_ZPBaseChat_QVCell::senderMember() const {
    std::shared_ptr<memberData> found;
    if (room && room->roomId && msg && msg->fromUserId) {
        memberData lookup;
        lookup.roomId = room->roomId;
        found = lookup.getCardNameById(*msg->fromUserId);
    }
    return found ? found : std::make_shared<memberData>();
}

// Needs msg to be set, as setCellData ensures. It combines three sources: the stored member
// record, the friend list and the member the room has loaded.
std::string QV_ZPBaseChat_QVCell::senderDisplayName(const memberData& stored) const {
    const auto nonEmpty = [](const std::optional<std::string>& s) { return s && !s->empty(); };
    std::shared_ptr<QV_ZPUserObject> friendRow;
    // A userId of 0 is taken as no stored member, so the friend list is not asked.
    if (stored.userId != 0)
        friendRow = QV_ZPUserObject::sharedUserInstance()->getUserById(std::to_string(stored.userId));
    std::shared_ptr<memberData> loaded;
    if (room && msg->fromUserId) loaded = room->getMember(*msg->fromUserId);
    // With neither a friend nor a loaded member there is no remark to consider: the stored
    // nickname is used, then the name carried by the message.
    if (!friendRow && !loaded)
        return nonEmpty(stored.userNickName) ? *stored.userNickName : msg->fromUserName.value_or("");

    const std::optional<std::string> memberNick = loaded ? loaded->userNickName : stored.userNickName;
    const std::optional<std::string> remark = friendRow ? friendRow->remarkName : std::nullopt;
    int myRole = 0;
    if (room && room->roomId) {
        memberData lookup;
        lookup.roomId = room->roomId;
        if (auto me = lookup.getCardNameById(Msg::myUserId())) myRole = me->role;
    }
    // Only the room's owner sees lordRemarkName. With lordRemarkName "L", remark "R" and nickname
    // "N", the owner reads "L" and others read "R"; without the first two, both read "N".
    if (myRole == zpmember::kOwner) {
        if (nonEmpty(stored.lordRemarkName)) return *stored.lordRemarkName;
        if (nonEmpty(remark)) return *remark;
        return memberNick.value_or("");
    }
    if (nonEmpty(remark)) return *remark;
    return memberNick.value_or("");
}

// ---- the shared data ------------------------------------------------------------------------

void QV_ZPBaseChat_QVCell::setCellData() {
    // Hidden even when there is no message, so a reused cell drops the previous message's mark.
    // The drawing methods show it again where it applies.
    if (readImage) readImage->setHidden(true);
    if (!msg) return;
    const auto member = senderMember();
    nicknameLabel->setText(senderDisplayName(*member));
    nicknameLabel->setHidden(!(msg->getIsGroup() && !msg->getIsMySend()));

    // The suffix completes the image name: an owner gets icon_certification_owner_1, an admin
    // icon_certification_1.
    std::string ring;
    if (member->role == zpmember::kOwner) ring = "icon_certification_owner";
    else if (member->role == zpmember::kAdmin) ring = "icon_certification";
    ring += "_1";
    cerImgView->setImage(QV_SkinManage::imageNamed(ring));
    cerImgView->setHidden(msg->getIsGroup() && !zpmember::isManager(member->role));

    if (member->vip != 0) {
        // Placed for the avatar's top without the time line (10): the
        // avatar clips to its corners, and 40 points lower the badge
        // would lie wholly outside it.
        if (!gradeImgView) gradeImgView = std::make_shared<platform::ImageView>();
        gradeImgView->setFrame(Rect(kAvatarSide - 8, kMargin - 8, 16, 16));
        // The badge is a subview of the avatar and moves with it. The check avoids adding it again
        // each time the cell is filled.
        if (gradeImgView->superview().get() != headImage.get()) headImage->addSubview(gradeImgView);
        // A vip of 3 gives "grade_03" and 10 gives "grade_10". The 32 bytes hold the prefix and
        // the longest 64-bit number.
        char name[32];
        if (member->vip == 10) std::snprintf(name, sizeof name, "grade_%lld", static_cast<long long>(member->vip));
        else std::snprintf(name, sizeof name, "grade_0%lld", static_cast<long long>(member->vip));
        gradeImgView->setImage(QV_SkinManage::imageNamed(name));
        gradeImgView->setHidden(false);
    } else if (gradeImgView) {
        gradeImgView->setHidden(true);
    }

    showReadCount();

    // The dial is drawn only once the countdown has a start: my message has been sent, or the
    // received one has been read. This sets the level without starting a timer: 12 seconds into a
    // 30-second message it shows 18 / 30 = 0.6.
    if (isDelAfterReadingOffered() && isBurnMessage(*msg) &&
        ((msg->getIsMySend() && msg->isSend.value_or(0) == 1) ||
         (!msg->getIsMySend() && msg->isRead.value_or(0) == 1)))
        refreshWHProg();
}

// ---- the time line --------------------------------------------------------------------------

void QV_ZPBaseChat_QVCell::isShowSendTime() {
    // The label is made for the first row that needs it and only hidden for the others. It is 80
    // wide and centred, so on a 375-point screen it starts at 147.5.
    if (msg && msg->isShowTime && msg->typeValue() != Msg::kTypeTip) {
        if (!timeLabel) {
            timeLabel = std::make_shared<platform::Label>();
            timeLabel->setFont(platform::Font::named("PingFangSC-Medium", 10));
            timeLabel->setTextColor(kBaseChatCellTimeText);
            timeLabel->setTextAlignment(platform::TextAlignment::Center);
            timeLabel->setUserInteractionEnabled(false);
            timeLabel->setCornerRadius(3);
            timeLabel->setClipsToBounds(true);
            timeLabel->setFrame(Rect(screenWidth() / 2 - 40, 17, 80, 15));
            contentView()->addSubview(timeLabel);
        }
        timeLabel->setHidden(false);
        timeLabel->setText(TimeUtil::formatDate(msg->timeSend.value_or(0), "MM-dd HH:mm"));
    } else if (timeLabel) {
        timeLabel->setHidden(true);
    }
}

// ---- bubble placement -----------------------------------------------------------------------

platform::Point QV_ZPBaseChat_QVCell::bubbleOrigin(double bubbleWidth) const {
    const double W = screenWidth();
    const double band = msg && msg->isShowTime ? kTimeLineBand : 0;
    // A bubble on my side is aligned by its right edge, so the width must be known before its x; a
    // wider bubble starts further left.
    if (standsOnMySide()) return {W - kMargin - kAvatarSide - kBubbleGap - bubbleWidth, kMargin + band};
    // A received group bubble has its own top, because the sender's name is shown above it. Both
    // tops move down by the time line's band.
    const double y = (msg && msg->getIsGroup() ? kGroupBubbleTop : kMargin) + band;
    return {headImage->frame().maxX() + kBubbleGap, y};
}

// ---- accessories and bubble image -----------------------------------------------------------

void QV_ZPBaseChat_QVCell::setBackgroundImage() {
    // Places the marks from the bubble's frame, so call it after the bubble has been laid out, and
    // again when that frame changes. The dial is hidden before the early returns so that none is
    // left over from another message.
    readDeleteView->setHidden(true);
    if (!msg) return;
    const int type = msg->typeValue();
    if (type == Msg::kTypeTip || type == Msg::kTypeGraphic || type == Msg::kTypeGraphic2 || msg->isPinbaMsg()) {
        readView->setHidden(true);
        return;
    }
    readView->setHidden(!(msg->getIsGroup() && msg->showRead));

    const Rect bubble = bubbleBg->frame();
    const int h = static_cast<int>(bubble.height());
    // Centred on the bubble's height in whole points, but counted from kMargin and not from the
    // bubble's y. That is why the time line's band is added separately below.
    const int y0 = (h - static_cast<int>(kMarkSide)) / 2 + static_cast<int>(kMargin);
    Rect waitFrame;
    if (standsOnMySide()) {
        waitFrame = Rect(bubble.x() - kMarkSide - kMargin, y0, kMarkSide, kMarkSide);
        Rect r = readView->frame();
        r.origin = {bubble.x() - r.width() - kMargin - 2, bubble.y() + 2};
        readView->setFrame(r);
    } else {
        waitFrame = Rect(bubble.maxX() + kMargin, y0, kMarkSide, kMarkSide);
        Rect r = readView->frame();
        r.origin = {bubble.maxX() + kMargin + 2, bubble.y() + 2};
        readView->setFrame(r);
    }
    placeReadCount();
    if (msg->isShowTime) waitFrame.origin.y += kTimeLineBand;
    // The spinner and the failure mark can share a frame because drawIsSend and drawIsReceive
    // never show both at once.
    wait->setFrame(waitFrame);
    sendFailed->setFrame(waitFrame);

    ensureBurnImage();
    if (isDelAfterReadingOffered()) {
        if (isBurnMessage(*msg)) {
            // Centred under the bubble with a gap of 5: for a bubble from x 100 to 180 whose
            // bottom is at 60, the dial's middle is at x 140 and its top at 65.
            readDeleteView->setFrame(
                Rect(bubble.x() + bubble.width() / 2 - kDialSide / 2, bubble.maxY() + 5, kDialSide, kDialSide));
            readDeleteView->setHidden(false);
        } else {
            readDeleteView->setHidden(true);
        }
    }

    // Delivery marks depend on who sent the message, not on the side it stands on;
    // drawSendOrReadImage handles the case where the two differ.
    if (msg->getIsMySend()) {
        drawSendOrReadImage();
        if ((type == Msg::kTypeFile || type == Msg::kTypeImage || type == Msg::kTypeVideo) &&
            msg->isSend.value_or(0) == 1)
            sendMessageToUser();
    } else {
        // On a received message readImage is the unread dot, so it is left alone for the types
        // that keep one.
        if (readImage && !ZPChatCellTable::keepsUnreadDot(type)) readImage->setHidden(true);
        sendFailed->setHidden(true);
    }

    // Both states are cleared, since a reused bubble may still carry the images of an earlier
    // message.
    if (ZPChatCellTable::drawsOwnBackground(type)) {
        bubbleBg->setBackgroundImage(nullptr, platform::ControlState::Normal);
        bubbleBg->setBackgroundImage(nullptr, platform::ControlState::Highlighted);
        return;
    }
    const bool mine = standsOnMySide();
    bubbleBg->setBackgroundImage(returnResizableImageWithImageName(mine ? "chat_bg_blue" : "chat_bg_white"),
                                 platform::ControlState::Normal);
    bubbleBg->setBackgroundImage(
        returnResizableImageWithImageName(mine ? "chat_bg_blue_press" : "chat_bg_white_press"),
        platform::ControlState::Highlighted);
}

// Creates the view hidden, so the caller has to show it. My delivery mark and the unread dot share
// this one view, so whoever draws it must set both image and frame.
std::shared_ptr<QV_ZPImageView> QV_ZPBaseChat_QVCell::ensureReadImage() {
    if (!readImage) {
        readImage = std::make_shared<QV_ZPImageView>();
        readImage->setHidden(true);
        contentView()->addSubview(readImage);
    }
    return readImage;
}

// The image never varies, so it is set once here; callers only place the mark and show or hide it.
std::shared_ptr<QV_ZPImageView> QV_ZPBaseChat_QVCell::ensureBurnImage() {
    if (!burnImage) {
        burnImage = std::make_shared<QV_ZPImageView>();
        burnImage->setImage(QV_SkinManage::imageNamed(kBurnMarkImage));
        burnImage->setHidden(true);
        contentView()->addSubview(burnImage);
    }
    return burnImage;
}

// The insets take half the image's width on either side, so an image 40 wide keeps 20 and 20 and
// the bubble's corners hold their shape as it grows. A missing image gives nullptr.
platform::ImageRef QV_ZPBaseChat_QVCell::returnResizableImageWithImageName(const std::string& name) {
    auto image = QV_SkinManage::imageNamed(name);
    if (!image) return nullptr;
    const double half = image->size().width / 2;
    return image->stretchable(platform::EdgeInsets{30, half, 10, half});
}

// Cuts the view to the shape of its side's bubble. The mask is sized from the bounds at this
// moment, so the view must have its final size first.
void QV_ZPBaseChat_QVCell::setMaskLayer(platform::View& view) {
    const bool mine = standsOnMySide();
    view.setMaskImage(returnResizableImageWithImageName(mine ? "chat_bg_blue" : "chat_bg_white"), view.bounds());
}

// ---- heights --------------------------------------------------------------------------------

double QV_ZPBaseChat_QVCell::getChatCellHeight(Msg&) { return 0; }

namespace {

// The height the record holds, when it holds one (above 1).
std::optional<double> baseCellStoredHeight(const QV_ZPMessageObject& m) {
    // Text that is not a number parses as 0 and is refused like other values up to 1, so the row
    // is measured again. "55.000000" gives 55.
    if (!m.chatMsgHeight) return std::nullopt;
    const double stored = std::strtod(m.chatMsgHeight->c_str(), nullptr);
    if (!std::isfinite(stored) || stored <= 1) return std::nullopt;
    return stored;
}

// Keeps a measured height in the record, and queues it for its row.
void baseCellKeepHeight(QV_ZPMessageObject& m, double height) {
    // A height of 55 is stored as "55.000000", which baseCellStoredHeight reads back. With
    // isNotUpdateHeight set, it stays in the message object and is not queued.
    char text[64];
    std::snprintf(text, sizeof text, "%f", height);
    m.chatMsgHeight = text;
    if (!m.isNotUpdateHeight) m.queueChatMsgHeight();
}

} // namespace

// The measuring function runs only when no usable height is stored. A result of 1 or less is kept
// too but not accepted on reading, so such a row is measured on each call.
double QV_ZPBaseChat_QVCell::cachedChatCellHeight(Msg& m, const std::function<double()>& measure) {
    if (const auto stored = baseCellStoredHeight(m)) return *stored;
    const double height = measure();
    baseCellKeepHeight(m, height);
    return height;
}

void QV_ZPBaseChat_QVCell::correctStoredHeight(double measured) {
    if (!msg || !std::isfinite(measured)) return;
    const auto stored = baseCellStoredHeight(*msg);
    if (!stored || std::abs(*stored - measured) < 0.5) return;
    baseCellKeepHeight(*msg, measured);
    heightCorrected = true;
}

// timerAction burns whatever message the cell holds when it fires, so a timer left running would
// burn the next one shown.
void QV_ZPBaseChat_QVCell::prepareForReuse() {
    TableViewCell::prepareForReuse();
    // The countdown belonged to the message shown before.
    stopReadDelTimer();
    // A fade may have left the bubble transparent, and the next message would then be invisible.
    bubbleBg->setAlpha(1);
}
