// The more panel's actions, the group notice bar, screenshots and the
// recent-photo send.

#include "QV_ZPChat_QVViewController.h"

#include "AppDelegateHooks.h"
#include "FileInfo.h"
#include "ImageView.h"
#include "Label.h"
#include "NavigationController.h"
#include "QV_KKImageEditor_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPAnnounce_QVViewController.h"
#include "RunLoop.h"
#include "TapGestureRecognizer.h"
#include "UIView+Frame.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "ZPChatTableSource.h"
#include "ZPChatTapRoutes.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "ZPNavigation.h"
#include "QV_CustomActionSheetView.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TableView.h"
#include "UIView+CustomAlertView.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+History.h"
#include "ZPSynTask.h"
#include "ZPXMPP.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

// ---- the group notice bar

void QV_ZPChat_QVViewController::setupNotice() {
    // Loading the view may build the bar itself.
    const auto root = view();
    // The bar is built once; a second pass would lay another one over the first.
    if (noticeView) return;
    const double width = platform::Screen::width();
    const double bar = kNoticeBarHeight;
    noticeView = std::make_shared<platform::View>(platform::Rect(0, standardHeaderHeight(), width, bar));
    noticeView->setBackgroundColor(platform::Color::whiteColor());
    // The bar starts hidden and takes no room from the table. setupNoticeWithContentTime shows it
    // when there is an announcement recent enough.
    noticeView->setHidden(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The chat owns the bar and the bar owns this recognizer, so a strong reference to the chat
    // here would keep all of them alive for good.
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) self->hideNoticeView();
    });
    noticeView->addGestureRecognizer(tap);
    root->addSubview(noticeView);

    noticeImgV = std::make_shared<platform::ImageView>(platform::Rect(15, 10, 16, 16));
    noticeImgV->setImage(QV_SkinManage::imageNamed(kNoticeImage));
    noticeView->addSubview(noticeImgV);
    const platform::Font font = platform::Font::systemFont(kNoticeFontSize);
    const platform::Color ink = platform::Color::fromRgb(kNoticeTextRgb);
    noticeLabel = UIView_Frame::createLab(platform::Rect(noticeImgV->frame().maxX() + 4, 0, 64, bar), font, ink,
                                          localized("ZP_LatestAnnouncement:"));
    noticeView->addSubview(noticeLabel);
    // The window the text runs through fills the rest of the bar. With the label at the frame
    // given above it starts at 15 + 16 + 4 + 64 + 5 = 104, and on a screen 375 wide it is 250
    // wide, so it ends 21 short of the edge.
    showNoticeView = std::make_shared<platform::View>(
        platform::Rect(noticeLabel->frame().maxX() + 5, 0, width - 125, bar));
    showNoticeView->setBackgroundColor(platform::Color::whiteColor());
    // Without clipping the moving copies would run across the icon and the label to the left.
    showNoticeView->setClipsToBounds(true);
    noticeView->addSubview(showNoticeView);
    auto copy = [&](platform::Rect frame) {
        auto label = UIView_Frame::createLab(frame, font, ink, std::string());
        label->setTextAlignment(platform::TextAlignment::Left);
        label->setLineBreakMode(platform::LineBreakMode::CharWrap);
        // The ticker runs its text through the window of the bar, which cuts
        // it at both ends on its way.
        label->setCutsByDesign(true);
        showNoticeView->addSubview(label);
        return label;
    };
    // Two copies of the same text follow each other through the window, so that it runs without a
    // break. These frames are provisional; setupNoticeWithContentTime sets them again once the
    // text's width is known.
    leftLabel = copy(showNoticeView->bounds());
    rightLabel = copy(platform::Rect(leftLabel->frame().maxX(), 0, width - 130, bar));
}

void QV_ZPChat_QVViewController::setupNoticeWithContentTime(const std::string& content, const nlohmann::json& time) {
    if (!noticeView) setupNotice();
    const std::string text = ZPChatTableSource::getContentMsg(nlohmann::json(content));
    const double bar = kNoticeBarHeight;
    leftLabel->setText(text);
    rightLabel->setText(text);
    // Measured in a practically endless width, so that the result is the width of the whole text
    // on one line.
    const double w = leftLabel->sizeThatFits(platform::Size(1e7, bar)).width;
    leftLabel->setFrame(platform::Rect(0, 0, w, bar));
    rightLabel->setFrame(platform::Rect(w, 0, w, bar));
    noticeStrW = w;
    // A new announcement runs from the start.
    noticeTimer.reset();
    // Were the flag still set, startNoticeTimer would go on from the old leftW and rightW, which
    // were reckoned for the previous text.
    noticeTimerPaused = false;
    // Only a text wider than the window moves. With a window of 250, a text of 240 stands still
    // and its second copy is hidden, while one of 400 runs.
    const bool runs = w > showNoticeView->frame().width();
    rightLabel->setHidden(!runs);

    // The announcement's time and kNoticeMaxAge have to be in the unit of wallNow(), as they are
    // set against it directly.
    const double age = platform::wallNow() - static_cast<double>(ZPInteger(time));
    const bool shown = !text.empty() && age < kNoticeMaxAge;
    // Read before noticeHeight is overwritten below. It lets a bar that disappears give its room
    // back to the table, while a bar that was hidden and stays hidden leaves the table alone.
    const bool wasShown = noticeHeight > 0;
    noticeView->setHidden(!shown);
    noticeHeight = shown ? static_cast<int32_t>(bar) : 0;
    if ((shown || wasShown) && tableView) {
        const double header = standardHeaderHeight();
        // The table's top moves by the bar's height and its bottom stays at the footer. With a
        // screen of 800, a header of 88, a footer of 83 and a bar of 36 it runs from 124 to 717,
        // and without the bar from 88 to 717.
        tableView->setFrame(platform::Rect(0, header + noticeHeight, platform::Screen::width(),
                                           platform::Screen::height() - header - standardFooterHeight() -
                                               noticeHeight));
    }
    if (shown) {
        // Done after the new frame is set, so that the last row is placed within the shortened
        // table.
        if (tableView) tableView->QV_gotoLastRow(false);
        // Only a shown bar runs its ticker.
        if (runs) startNoticeTimer();
    }
    if (jumpNewMsgBtn) {
        const bool tall = platform::Screen::statusBarHeight() > 20;
        // The button moves down with the bar. It is 120 wide but starts 105 from the right edge,
        // so its last 15 lie beyond the screen.
        jumpNewMsgBtn->setFrame(platform::Rect(platform::Screen::width() - 105,
                                               noticeHeight + (tall ? 108 : 84), 120, 30));
    }
}

void QV_ZPChat_QVViewController::startNoticeTimer() {
    // A ticker already running is left as it is, so repeated calls do not start a second timer.
    if (!leftLabel || !showNoticeView || noticeTimer) return;
    if (!noticeView || noticeView->isHidden() || noticeStrW <= showNoticeView->frame().width()) return;
    // Back on screen: the copies go on from where they stood.
    if (!noticeTimerPaused) {
        // A fresh start puts one copy at the window's left edge and the other one gap behind its
        // end.
        leftW = 0;
        rightW = noticeStrW + kNoticeGap;
    }
    noticeTimerPaused = false;
    std::weak_ptr<QV_ZPChat_QVViewController> weak = sharedSelf();
    noticeTimer = platform::RunLoop::main().scheduleTimer(kNoticeInterval, true, [weak] {
        if (auto self = weak.lock()) self->updateNoticeTimer();
    });
    // The first step is taken at once instead of after a full interval. It also puts both labels
    // in their places for this run.
    noticeTimer.get()->fire();
}

void QV_ZPChat_QVViewController::stopNoticeTimer() {
    // With no timer running the pause flag stays as it is. Setting it for a ticker that has not
    // run would make the next start skip the starting positions.
    if (!noticeTimer) return;
    noticeTimer.reset();
    noticeTimerPaused = true;
}

void QV_ZPChat_QVViewController::updateNoticeTimer() {
    if (!leftLabel || !rightLabel) return;
    // Both copies move by the same step and stay one span apart. With a text of 400 and a gap of
    // 20 the span is 420: the copies start at 0 and 420, and when the left one reaches -420 the
    // right one is at 0, so the left one goes to 420.
    const double span = noticeStrW + kNoticeGap;
    leftW -= kNoticeStep;
    rightW -= kNoticeStep;
    // The frames are set before the wrap below, so a copy that wraps gets its new place on the
    // next tick. It is out of sight both before and after, because the span is wider than the
    // window.
    leftLabel->setFrame(platform::Rect(leftW, 0, span, kNoticeBarHeight));
    rightLabel->setFrame(platform::Rect(rightW, 0, span, kNoticeBarHeight));
    // A copy that has left the window goes in behind the other.
    if (leftW <= -span) leftW = rightW + span;
    if (rightW <= -span) rightW = leftW + span;
}

// The bar's tap action. Despite the name the bar stays as it is: the tap opens the list of
// announcements.
void QV_ZPChat_QVViewController::hideNoticeView() {
    auto announcements = std::make_shared<QV_ZPAnnounce_QVViewController>();
    const auto mine = room ? room->getMember(ZPXMPP::myUserId()) : nullptr;
    // With no room loaded, or the user not among its members, the list opens without the manager's
    // rights.
    announcements->isAdmin = mine && zpmember::isManager(mine->role);
    announcements->room = room;
    announcements->dataArray = noticesArry();
    announcements->init();
    ZPNavigation::push(announcements);
}

// ---- screenshots

void QV_ZPChat_QVViewController::userDidTakeScreenshot(const Notification&) {
    // Only the conversation on screen, and only with one person: a room
    // would get a chat message addressed to its own JID.
    if (mode() != ZPChatMode::OneToOne || !chatPerson_ || !ZPChatTapRoutes::isOnTop(*this)) return;
    auto burning = QV_ZPMessageObject::sharedInstance()->fetchDelMessageWithUserId(chatPerson_->userId);
    // The other person is told only when the conversation holds messages that are deleted once
    // read; otherwise a screenshot goes unreported.
    if (!burning || burning->empty()) return;
    auto notice = std::make_shared<QV_ZPMessageObject>();
    notice->type = QV_ZPMessageObject::kTypeScreenshot;
    notice->setTimeSend(platform::wallNow());
    notice->toUserId = chatPerson_->userId;
    notice->fromUserId = ZPXMPP::myUserId();
    notice->content = localized("ZP_TheOtherTookAScreenshotOfTheConversation");
    // The notice is stored and sent but not added to this screen's list, as its text is worded for
    // the other person.
    notice->insert(std::nullopt);
    ZPXMPP::sharedInstance().sendMessage(notice, std::nullopt);
}

// ---- the recent photo

void QV_ZPChat_QVViewController::screenShotViewAction() {
    if (showDisableSay() || sendMsgCheck()) return;
    const auto& photo = composer().screenImage;
    if (!photo) return;
    // The editor takes a pointer to a non-const image, hence the cast. It gets the same image the
    // composer holds, not a copy made here.
    auto editor = QV_KKImageEditor_QVViewController::initWithImage(
        std::const_pointer_cast<platform::Image>(photo),
        std::static_pointer_cast<QV_KKImageEditor_QVViewControllerDelegate>(sharedSelf()));
    editor->present();
}

// Takes the editor's result. Without an image nothing is sent, but the view's frame, the keyboard
// and the recent-photo preview are put back all the same.
void QV_ZPChat_QVViewController::imageDidFinishEdittingWithImage(const platform::ImageRef& image) {
    if (screenShotImageView) screenShotImageView->setImage(image);
    const platform::Rect screen = platform::Screen::bounds();
    view()->setFrame(platform::Rect(0, 0, screen.width(), screen.height()));
    hideKeyboard(true);
    if (image) {
        const auto width = static_cast<int64_t>(image->size().width);
        const auto height = static_cast<int64_t>(image->size().height);
        FileInfo::createDir(FileInfo::temporaryMediaFolder());
        // Held until the block ends, so that it spans the sends to every receiver.
        ZPChatSendPipeline::MassSendScope run(sendPipeline());
        // A mass send goes to each id in userIds, and to nobody if that is empty. Otherwise the
        // single empty receiver stands for the chat on screen.
        const std::vector<std::string> receivers =
            isGroupMessages ? userIds : std::vector<std::string>{std::string()};
        for (const auto& receiver : receivers) {
            // Each receiver gets a file of its own: three receivers make three files, so no
            // message depends on another's. The file is saved before sendImage is given its path.
            const std::string path = FileInfo::getUUIDFileName("jpg");
            ZPServer::Avatars::QV_saveImageToFileWithImage(image, path, false);
            sendPipeline().sendImage(path, width, height, receiver);
        }
    }
    if (screenShotView) screenShotView->setHidden(true);
}

// Lets the group's owner recall all of its messages after a confirmation. Nothing is deleted
// locally until the server has agreed, which is when twoWayWithdrawalDidSucceed runs.
void QV_ZPChat_QVViewController::twoWayWithdrawalMethod() {
    const std::string me = ZPXMPP::myUserId();
    const auto member = room ? room->getMember(me) : nullptr;
    // A missing room, or a user who is not in its member list, is treated like a member who is not
    // the owner.
    if (!member || member->role != zpmember::kOwner) {
        AppDelegateHooks::shared().showAlert(localized("ZPChatSide_NotGroupOwner"));
        return;
    }
    hideKeyboard(true);
    const double height = platform::Screen::statusBarHeight() > 20 ? 250 : 226;
    auto sheet = QV_CustomActionSheetView::initWithFrameWithTitleSureBtnColor(
        platform::Rect(0, 0, view()->bounds().width(), height),
        localized("ZPChatSide_RecallAllConfirm"),
        ZPHouseStyle::kHouseRed);
    withdrawalSheet = sheet;
    std::weak_ptr<QV_CustomActionSheetView> weakSheet = sheet;
    std::weak_ptr<QV_ZPChat_QVViewController> weakSelf = sharedSelf();
    // The sheet holds these blocks, so a strong reference to the sheet inside them would keep it
    // alive through itself.
    sheet->qv_cancelActionBlock = [weakSheet, weakSelf] {
        if (auto shown = weakSheet.lock()) UIView_CustomAlertView::hideView(shown);
        if (auto self = weakSelf.lock()) self->withdrawalSheet.reset();
    };
    sheet->qv_okActionBlock = [weakSheet, weakSelf, me] {
        // The sheet is hidden before the chat is looked for, so it goes away even when the chat is
        // already gone.
        if (auto shown = weakSheet.lock()) UIView_CustomAlertView::hideView(shown);
        auto self = weakSelf.lock();
        if (!self) return;
        self->withdrawalSheet.reset();
        ZPServer::sharedServer().history().qv_twoWayDelectRoomMsg(
            me, self->roomJid.value_or(std::string()),
            self->chatReply([chat = self.get()] { chat->twoWayWithdrawalDidSucceed(); })
                .onFail([](const ZPReply::Request& request, const nlohmann::json&) {
                    requestRefused(request);
                    // The server says why.
                    return 1;
                }));
    };
    UIView_CustomAlertView::showInWindowWithModeInViewBgAlphaNeedEffectView(
        sheet, UIView_CustomAlertView::kModeBottomSheet, nullptr, 0.5, false);
}

void QV_ZPChat_QVViewController::twoWayWithdrawalDidSucceed() {
    const std::string jid = roomJid.value_or(std::string());
    // Without a JID there is no conversation to name, so nothing is deleted and no alert appears.
    if (jid.empty()) return;
    // This object is not stored; it tells deleteAll which conversation to empty.
    auto all = std::make_shared<QV_ZPMessageObject>();
    all->toUserId = jid;
    all->isGroup = true;
    all->deleteAll();
    // The conversation's row keeps an empty summary.
    auto blank = std::make_shared<QV_ZPMessageObject>();
    blank->toUserId = jid;
    blank->isGroup = true;
    blank->type = QV_ZPMessageObject::kTypeText;
    blank->content = std::string(" ");
    // Has to follow deleteAll, so that the blank summary replaces the one of the messages just
    // removed.
    blank->updateLastSend(0);
    blank->notifyMyLastSend();
    // Emptied before the reload, or the table would draw the deleted messages again.
    array.clear();
    if (tableView) tableView->reloadData();
    // The tasks are kept by room id, unlike the messages above, which go by JID. Without a room id
    // this step is skipped.
    if (roomId && !roomId->empty()) ZPSynTask::sharedInstance().deleteTaskWithRoomId(*roomId);
    AppDelegateHooks::shared().showAlert(localized("ZPChatSide_TwoWayRecallDone"));
}
