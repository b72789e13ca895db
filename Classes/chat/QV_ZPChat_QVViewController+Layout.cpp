// The views round the message table: background, header button, pulls,
// the mass-send receiver header, the recent-photo bubble, the new-messages
// button, the course send button; the group's first fetches.

#include "QV_ZPChat_QVViewController.h"

#include "TapGestureRecognizer.h"
#include "ZPChatRoomState.h"

#include "Button.h"
#include "ChatMoreButton.h"
#include "Font.h"
#include "Image.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_RoomData.h"
#include "QV_SkinManage.h"
#include "QV_VolumeView.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPJsonRead.h"
#include "ZPChatComposer.h"
#include "ZPMemberRole.h"
#include "ZPServer+Room.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// An image from stored background data (raw bytes, as text or binary).
platform::ImageRef zpChatLayoutBackground(const nlohmann::json& dict, const std::string& key) {
    // Null covers three cases: the stored value is not an object, the key is missing, or the entry
    // is neither binary nor text. customView relies on that null to move on from this chat's
    // picture to the one for every chat.
    if (!dict.is_object()) return nullptr;
    auto it = dict.find(key);
    if (it == dict.end()) return nullptr;
    if (it->is_binary()) {
        const auto& bytes = it->get_binary();
        // The view borrows the bytes held by dict instead of copying them, so it is valid only
        // while dict stays alive and unchanged; here it is used for this one call.
        return platform::Image::decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    if (it->is_string()) return platform::Image::decode(it->get_ref<const std::string&>());
    return nullptr;
}

// The text with its first "%d" (or "%ld", "%@") replaced by the count.
std::string zpChatLayoutWithCount(std::string text, size_t count) {
    // The order of this list decides, not the position in the text: a text holding both "%d" and
    // "%ld" gets its "%ld" filled. One placeholder is replaced at most. With a count of 3, "Send
    // to %d friends" becomes "Send to 3 friends", and a text with no placeholder comes back
    // unchanged.
    for (const char* place : {"%ld", "%d", "%@"}) {
        const auto at = text.find(place);
        if (at == std::string::npos) continue;
        return text.replace(at, std::char_traits<char>::length(place), std::to_string(count));
    }
    return text;
}

// Joins the names for display, with a single pair of quotes round the whole list and not round
// each name: Ann and Bob give ["Ann,Bob"], and no names give [""]. Nothing is escaped, so the
// result is not meant to be parsed.
std::string zpChatLayoutReceiverNames(const std::vector<std::string>& names) {
    std::string text = "[\"";
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) text += ",";
        text += names[i];
    }
    return text + "\"]";
}

} // namespace

// Builds the screen in a fixed order. The head and foot come first because the later steps place
// their buttons in the header. The title, footer, table and header are tested before use, so the
// rest is still built when one of them is absent.
void QV_ZPChat_QVViewController::customView() {
    auto root = view();
    root->setBackgroundColor(platform::Color::whiteColor());
    QV_ZPTableViewController::QV_createHeadAndFoot();
    // The title is the person's or the group's name: it keeps to its line.
    if (qv_headerTitle) qv_headerTitle->setCutsByDesign(true);
    if (qv_tableFooter) qv_tableFooter->setClipsToBounds(true);
    if (tableView) {
        tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
        tableView->setQv_touchDelegate(std::static_pointer_cast<ZPTableViewDelegate>(sharedSelf()));
    }
    const double width = platform::Screen::width();
    // A status bar above 20 points selects the taller layout, which changes the background height,
    // the top of the header button and the top of the new-messages button together.
    const bool tall = platform::Screen::statusBarHeight() > 20;

    // 2. The background: this chat's, else every chat's, else the list colour.
    const std::string me = QV_ZPMessageObject::myUserId();
    const std::string partner = chatPerson_ ? chatPerson_->userId : std::string();
    // On a screen 800 points high this gives 707 with the tall layout and 741 without it.
    backGroundImageView = std::make_shared<platform::ImageView>(
        platform::Rect(0, 0, width, platform::Screen::height() - (tall ? 93 : 59)));
    // It goes directly below the table so that the messages are drawn over the picture. Without a
    // table the image view is created but never enters the view tree.
    if (tableView) root->insertSubviewBelow(backGroundImageView, tableView);
    auto& constants = QV_ZPConstant::sharedConstant();
    // The key for one chat joins both ids: user 100 talking to 200 reads "100_200". The picture
    // for every chat is stored under the user's id alone.
    platform::ImageRef background = zpChatLayoutBackground(constants.userBackGroundImage(), me + "_" + partner);
    if (!background) background = zpChatLayoutBackground(constants.chatBackgrounImage(), me);
    if (background && tableView) {
        // The table lies over the picture, so it has to be transparent or its own colour would
        // cover it.
        tableView->setBackgroundColor(platform::Color::clearColor());
        backGroundImageView->setImage(background);
    } else if (tableView) {
        tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    }

    // 3. Pulls: older pages only.
    setQv_isShowFooterPull(false);
    setQv_isShowHeaderPull(true);

    // 4. The more panel and the recording overlay come a moment later.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The screen may be closed before the delay ends. The block then fails to lock the weak
    // pointer and does nothing. The cast down is valid because the pointer was taken from this
    // very object.
    platform::RunLoop::main().postAfter(kDeferredPanelsDelay, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).buildDeferredPanels();
    });

    // 5. The second group of observers.
    initAudio();

    // 6. The header button.
    const double edge = UIFactory::sharedUIFactory().globelEdgeInset;
    const double buttonTop = tall ? kHeaderButtonTopTall : kHeaderButtonTop;
    if (isGroup()) {
        // memberBtn is assigned in this branch and not in the other, which is why step 7 can use a
        // null test on it to recognise a group.
        memberBtn = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(
            std::string(kMembersImage), std::nullopt, [weak](platform::Control&) {
                if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).onMember();
            });
        memberBtn->setFrame(platform::Rect(width - kHeaderButtonSide - edge, buttonTop, kHeaderButtonSide,
                                           kHeaderButtonSide));
        if (qv_tableHeader) qv_tableHeader->addSubview(memberBtn);

        auto& server = ZPServer::sharedServer();
        server.rooms().QV_getRoomMemberWithRoomId(
            roomId.value_or(""), ZPIntegerOfText(me),
            chatReply([this](const nlohmann::json& dict) { roomState().membershipDidLoad(dict); }));
        // Set before the room request is made, so the flag is already true however early the reply
        // arrives.
        isFirst = true;
        server.rooms().getRoom(room && room->roomId ? *room->roomId : std::string(), roomReply());
        // The first count comes from this fetch and does not wait for the replies to the two
        // requests above. A fetch without a result counts as an empty list, so the title then ends
        // in "(0)".
        auto members = memberData::fetchAllMembers(room && room->roomId ? *room->roomId : std::string())
                           .value_or(std::vector<std::shared_ptr<memberData>>{});
        groupSize = static_cast<int64_t>(members.size());
        char count[32];
        // The longest 64-bit number takes 20 characters with its sign; with the brackets and the
        // closing zero that is 23, which fits the 32 of the buffer.
        std::snprintf(count, sizeof count, "(%lld)", static_cast<long long>(groupSize));
        // A group called Friends with 12 members shows as "Friends(12)". Without a chatPerson_ the
        // count is added to the current title.
        setTitle((chatPerson_ ? chatPerson_->userNickname : title) + count);
        if (room) {
            room->roomId = roomId;
            // The room gets its members before getMember is asked for this user's entry below.
            room->setMembers(members);
        }
        auto mine = room ? room->getMember(me) : nullptr;
        // No room, or no entry for this user in it, gives false. onCard and onFile read this flag
        // to let managers past the group's limits on cards and files.
        isAdmin = mine && zpmember::isManager(mine->role);
    } else {
        rightNaviBtn = std::make_shared<ChatMoreButton>(
            platform::Rect(width - kHeaderButtonSide - edge, buttonTop, kMoreButtonSide, kMoreButtonSide));
        rightNaviBtn->setBackgroundColor(platform::Color::clearColor());
        UIControl_QV_Custom::setCustom_acceptEventInterval(*rightNaviBtn, 1);
        // The screen owns the button and the button owns this action, so a strong pointer here
        // would form a cycle and neither would be released.
        rightNaviBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).createRoom();
        });
        rightNaviBtn->setMoreStyle();
        if (qv_tableHeader) qv_tableHeader->addSubview(rightNaviBtn);
    }

    // 7. The members button shows for a group chat only.
    if (memberBtn) {
        const ZPChatMode m = mode();
        // isQRCodePush overrides the rest: while it is set the button stays visible whatever the
        // mode or partner. Without it, any one of the three conditions is enough to hide the
        // button.
        const bool hide = !isQRCodePush && (m == ZPChatMode::Course || m == ZPChatMode::MassSend ||
                                            ZPChatState::isOwnDeviceId(partner));
        memberBtn->setHidden(hide);
    }

    // 8. Mass send: who receives, no pull-down.
    if (isGroupMessages) {
        // This undoes the header pull switched on in step 3, so it has to run after that step.
        setQv_isShowHeaderPull(false);
        const double top = tableView ? tableView->frame().y() : qv_heightHeader;
        // The header starts with no height because the names have not been measured yet; the last
        // line of this block gives it its final frame. It is laid over the top of the table, whose
        // own frame is not changed here.
        groupMessagesHeader = std::make_shared<platform::View>(platform::Rect(0, top, width, 0));
        groupMessagesHeader->setBackgroundColor(platform::Color::whiteColor());
        root->addSubview(groupMessagesHeader);
        auto count = std::make_shared<platform::Label>(platform::Rect(15, 15, 300, 20));
        count->setFont(platform::Font::systemFont(15));
        count->setTextColor(platform::Color::lightGrayColor());
        count->setText(zpChatLayoutWithCount(localized("ZP_YouWillSendMessagesToFriends"), userIds.size()));
        groupMessagesHeader->addSubview(count);
        const double textWidth = width - 30;
        auto names = std::make_shared<platform::Label>(platform::Rect(15, 0, textWidth, 0));
        names->setFont(platform::Font::systemFont(17));
        names->setNumberOfLines(0);
        names->setText(zpChatLayoutReceiverNames(userNames));
        // The height limit is far beyond any real text, so the result is the full height of all
        // wrapped lines.
        const double textHeight = names->sizeThatFits(platform::Size(textWidth, 1e6)).height;
        names->setFrame(platform::Rect(15, 0, textWidth, textHeight));
        // The count label ends at 35, so the list starts at 45. Names 120 points high make the
        // whole header 45 + 120 + 15 = 180. Names 500 points high are held to 200, the header
        // stops at 260 and the rest is reached by scrolling.
        auto scroll = std::make_shared<platform::ScrollView>(
            platform::Rect(15, count->frame().maxY() + 10, textWidth, std::min(textHeight, 200.0)));
        scroll->addSubview(names);
        // The content keeps the full height of the text even when the visible part is cut to 200,
        // which is what makes the remaining names reachable.
        scroll->setContentSize(names->frame().size);
        groupMessagesHeader->addSubview(scroll);
        groupMessagesHeader->setFrame(platform::Rect(0, top, width, scroll->frame().maxY() + 15));
    }

    // 9. The recent-photo bubble, hidden until a photo is offered: its
    // caption as high as its lines (40 points at least), the photo below.
    auto offer = std::make_shared<platform::Label>();
    offer->setFont(platform::Font::systemFont(11));
    offer->setNumberOfLines(0);
    offer->setText(localized("ZP_ThePhotosYouMightWantToSend"));
    const double offerHeight = std::max(40.0, offer->sizeThatFits({70, 0}).height);
    offer->setFrame(platform::Rect(5, 0, 70, offerHeight));
    // The 90 points under the caption hold the 85-point photo and a 5-point margin. A caption of
    // 26 is raised to 40, giving a bubble of 130 with the photo from 40 to 125; a caption of 56
    // gives 146. The top of 100 is provisional, as placeScreenShotView moves the bubble to just
    // above the footer.
    screenShotView = std::make_shared<platform::View>(platform::Rect(width - 90, 100, 80, offerHeight + 90));
    screenShotView->setBackgroundColor(platform::Color::whiteColor());
    screenShotView->setCornerRadius(5);
    screenShotView->setClipsToBounds(true);
    screenShotView->setHidden(true);
    auto offerTap = std::make_shared<platform::TapGestureRecognizer>();
    offerTap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).screenShotViewAction();
    });
    screenShotView->addGestureRecognizer(offerTap);
    root->addSubview(screenShotView);
    screenShotView->addSubview(offer);
    screenShotImageView = std::make_shared<platform::ImageView>(platform::Rect(5, offerHeight, 70, 130 - 40 - 5));
    screenShotImageView->setCornerRadius(5);
    screenShotImageView->setClipsToBounds(true);
    screenShotView->addSubview(screenShotImageView);

    // 10. The new-messages button, for more than 20 unread.
    jumpNewMsgBtn = std::make_shared<platform::Button>(platform::Rect(width - 105, tall ? 108 : 84, 120, 30));
    jumpNewMsgBtn->setBackgroundColor(platform::Color::whiteColor());
    // The button is 120 wide but starts 105 from the right edge, so its last 15 points lie off the
    // screen. With a radius of 15, only the left end looks rounded.
    jumpNewMsgBtn->setCornerRadius(15);
    jumpNewMsgBtn->setClipsToBounds(true);
    jumpNewMsgBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).jumpNewMsgBtnAction();
    });
    root->addSubview(jumpNewMsgBtn);
    jumpNewMsgLabel = std::make_shared<platform::Label>(platform::Rect(0, 0, 120, 30));
    // newMsgCount is read here for the text and again below for the visibility, so it has to be
    // set before customView runs. Later changes to it do not reach this label by themselves.
    jumpNewMsgLabel->setText(std::to_string(newMsgCount) + localized("ZP_NewMessages"));
    jumpNewMsgLabel->setFont(platform::Font::systemFont(13));
    jumpNewMsgLabel->setTextAlignment(platform::TextAlignment::Center);
    jumpNewMsgLabel->setTextColor(platform::Color::rgba(79 / 255.0, 197 / 255.0, 87 / 255.0));
    jumpNewMsgBtn->addSubview(jumpNewMsgLabel);
    auto arrow = std::make_shared<platform::ImageView>(platform::Rect(10, 10, 10, 10));
    arrow->setImage(QV_SkinManage::imageNamed(kNewMsgArrowImage));
    jumpNewMsgBtn->addSubview(arrow);
    // The comparison includes the threshold itself: a count equal to it still hides the button.
    jumpNewMsgBtn->setHidden(newMsgCount <= kNewMsgButtonThreshold);
}

// Runs from the delayed block in customView, so for a short time after the screen is built the
// more panel and voice have not been set up by it. Code that can run that early must allow for
// this.
void QV_ZPChat_QVViewController::buildDeferredPanels() {
    // The more panel (its actions are this screen's) and the recording
    // overlay, shown while the talk button is held.
    composer().buildMorePanel();
    voice = std::make_shared<QV_VolumeView>(platform::Rect(0, 0, QV_VolumeView::kWidth, QV_VolumeView::kHeight));
    voiceView = voice;
}

// Lays a button over the full width of the footer, from its top edge. Being added last, it covers
// the controls already there. Without a footer nothing is created and courseSendBtn keeps its
// earlier value.
void QV_ZPChat_QVViewController::buildCourseSendButton() {
    if (!qv_tableFooter) return;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    courseSendBtn = std::make_shared<platform::Button>(platform::Rect(0, 0, platform::Screen::width(), kFooterHeight));
    courseSendBtn->setBackgroundColor(QV_SkinManage::sharedInstance().themeColor());
    courseSendBtn->setTitle(localized("ZP_Send"));
    courseSendBtn->setTitleColor(platform::Color::whiteColor());
    courseSendBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    courseSendBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).sendCourseAction();
    });
    qv_tableFooter->addSubview(courseSendBtn);
}

// Moves the bubble so that its bottom edge sits 10 points above the footer; left edge and size
// stay as they are. With the footer at 700 and a bubble 130 high, the top becomes 560. It has to
// be called again whenever the footer moves, and does nothing until both views exist.
void QV_ZPChat_QVViewController::placeScreenShotView() {
    if (!screenShotView || !qv_tableFooter) return;
    auto frame = screenShotView->frame();
    frame.origin.y = qv_tableFooter->frame().y() - 10 - frame.height();
    screenShotView->setFrame(frame);
}
