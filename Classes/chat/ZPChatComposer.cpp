/*
 * Builds the chat's input bar and keeps the footer and the message table fitted to it as text,
 * panels and speaking rights change. createFooterSubViews makes the controls and wires the keys
 * back through a weak pointer to the screen; typing goes through textViewDidChange to
 * setTableFooterFrame, which measures the text and lays out the footer and table. Opening a panel
 * and ending an edit move the same two views, with state.deltaHeight and screen.qv_heightFooter as
 * shared measures. The bar has to exist before rights, drafts or quotes are applied, and the more
 * panel must be built before its key does anything.
 */
#include "ZPChatComposer.h"

#include "AppDelegateHooks.h"
#include "AudioSession.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "PhotoLibrary.h"
#include "QV_RoomData.h"
#include "QV_ZPChat_QVViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_SkinManage.h"
#include "QV_ZPSelectImageView.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "ImageView.h"
#include "TextView.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "View.h"
#include "ZPChatRoomState.h"
#include "ZPChatSendPipeline.h"
#include "ZPChatTitle.h"
#include "ZPGroupMuteAll.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMemberRole.h"
#include "emojiViewController.h"
#include "memberData.h"

#include <cmath>

namespace {

const platform::Color kZPChatComposerHint = platform::Color::rgba(186 / 255.0, 195 / 255.0, 213 / 255.0);
const platform::Color kZPChatComposerBorder = platform::Color::rgba(227 / 255.0, 229 / 255.0, 230 / 255.0);
const platform::Color kZPChatComposerText = ZPHouseStyle::kBodyText;
constexpr const char* kZPChatComposerLastPhotoKey = "LastPhotoIndex";

// The keys share one square size and the same top of 10; only x, pictures and action differ. The
// second picture shows while the key is selected, which is how the face key turns into a keyboard.
std::shared_ptr<platform::Button> zpChatComposerKey(const char* normal, const char* selected, double x,
                                                     platform::Control::Action action) {
    auto key = std::make_shared<platform::Button>(platform::Rect(x, 10, ZPChatComposer::kKeySide,
                                                                 ZPChatComposer::kKeySide));
    key->setImage(QV_SkinManage::imageNamed(normal), platform::ControlState::Normal);
    key->setImage(QV_SkinManage::imageNamed(selected), platform::ControlState::Selected);
    key->addTarget(platform::ControlEvent::TouchUpInside, std::move(action));
    return key;
}

} // namespace

void ZPChatComposer::createFooterSubViews() {
    // The old bars are removed first, so calling this again rebuilds the footer instead of
    // stacking a second one. This happens even when there is no footer to fill.
    if (inputBar) inputBar->removeFromSuperview();
    if (screen.publicMenuBar) screen.publicMenuBar->removeFromSuperview();
    if (!screen.qv_tableFooter) return;
    const double width = platform::Screen::width();
    auto root = screen.view();
    // The controls built here end up in the screen's view tree, so their actions hold the screen
    // weakly and do nothing once it is gone. act turns a composer method into such an action; the
    // cast down is valid because the pointer comes from this chat screen.
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    auto act = [weak](void (ZPChatComposer::*step)()) {
        return [weak, step](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_ZPChat_QVViewController&>(*self).composer().*step)();
        };
    };

    // The white band that stays behind the bar while the screen shakes.
    const auto footer = screen.qv_tableFooter->frame();
    if (state.shakeBgView) state.shakeBgView->removeFromSuperview();
    // The band reaches 50 points past the bar on each side, above and below, so a shake that moves
    // the screen by less than that uncovers no edge. It starts hidden and lies at the back of the
    // view.
    state.shakeBgView = std::make_shared<platform::View>(
        platform::Rect(-50, footer.y() - 50, width + 100, kInputBarHeight + 100));
    state.shakeBgView->setBackgroundColor(platform::Color::whiteColor());
    state.shakeBgView->setHidden(true);
    auto shakeLine = std::make_shared<platform::View>(platform::Rect(0, 0, width + 100, 0.5));
    shakeLine->setBackgroundColor(platform::Color::white(0.9));
    state.shakeBgView->addSubview(shakeLine);
    root->addSubview(state.shakeBgView);
    root->sendSubviewToBack(state.shakeBgView);

    inputBar = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, kInputBarHeight));
    inputBar->setBackgroundColor(platform::Color::whiteColor());
    inputBar->setClipsToBounds(true);
    inputBar->setUserInteractionEnabled(true);
    auto line = std::make_shared<platform::View>(platform::Rect(0, 0, width, 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    inputBar->addSubview(line);
    screen.qv_tableFooter->addSubview(inputBar);

    shareMoreBtn = zpChatComposerKey("QV_input_more_normal", "QV_input_more_normal", width - 42,
                                     act(&ZPChatComposer::shareMore));
    shareMoreBtn->setImage(QV_SkinManage::imageNamed("QV_input_more_normal"), platform::ControlState::Highlighted);
    inputBar->addSubview(shareMoreBtn);
    // With the public account's menu, its key and a line come first.
    const bool withMenu = !screen.menuList.empty();
    if (withMenu) {
        auto menuKey = zpChatComposerKey("lashang", "lashang", 10, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).inputBarSwitch();
        });
        inputBar->addSubview(menuKey);
        auto menuLine = std::make_shared<platform::View>(platform::Rect(47, 0, 0.5, footer.height()));
        menuLine->setBackgroundColor(platform::Color::white(220 / 255.0));
        inputBar->addSubview(menuLine);
    }
    // With the menu key at 10 and its line at 47, the record key moves from 10 to 52; the input's
    // left edge follows, since it is measured from this key.
    recordBtnLeft = zpChatComposerKey("QV_input_ptt_normal", "QV_new_keyboard", withMenu ? 52 : 10,
                                      act(&ZPChatComposer::recordSwitch));
    inputBar->addSubview(recordBtnLeft);
    btnFace = zpChatComposerKey("im_input_expression_normal", "im_input_keyboard_normal", width - 82,
                                [weak](platform::Control&) {
                                    if (auto self = weak.lock())
                                        static_cast<QV_ZPChat_QVViewController&>(*self).actionFace();
                                });
    inputBar->addSubview(btnFace);

    const double inputX = recordBtnLeft->frame().maxX() + 10;
    // The input ends 89 points before the right edge. On a width of 375 that is 286, which leaves
    // 7 points before the face key at 293, with the more key at 333.
    messageText = std::make_shared<platform::TextView>(platform::Rect(inputX, 8, width - inputX - 89, 32));
    messageText->setPlaceholder(localized("Quvo_input_chat_content"));
    messageText->setPlaceholderColor(kZPChatComposerHint);
    // Ten points on each side of a line: the view's own padding and as much again.
    messageText->setTextContainerInset(
        platform::EdgeInsets{8, 10 - platform::TextView::kLineFragmentPadding, 8,
                             10 - platform::TextView::kLineFragmentPadding});
    messageText->setFont(platform::Font::systemFont(16));
    messageText->setBorderWidth(1);
    messageText->setBorderColor(kZPChatComposerBorder);
    messageText->setCornerRadius(16);
    messageText->setClipsToBounds(true);
    messageText->setReturnKeyType(platform::ReturnKeyType::Send);
    messageText->setEnablesReturnKeyAutomatically(true);
    auto& hooks = messageText->delegate();
    // These hooks capture the composer directly, not through the weak pointer, so it has to live
    // as long as the text view can call them.
    hooks.shouldBeginEditing = [this](platform::TextView&) {
        if (btnFace) btnFace->setSelected(false);
        // The keyboard takes the emoji panel's place: the panel goes, so it
        // never covers the footer (the desktop has no keyboard to cover it).
        auto& panel = screen.faceView;
        if (panel && !panel->isHidden() && panel->superview() == screen.view()) {
            panel->setHidden(true);
            panel->removeFromSuperview();
        }
        return true;
    };
    hooks.shouldEndEditing = [this](platform::TextView&) {
        doEndEdit();
        return true;
    };
    // Paste, return and mentions: the screen's rules.
    hooks.shouldChangeTextInRange = [this](platform::TextView& v, platform::TextRange range, const std::string& text) {
        return screen.textViewShouldChangeTextInRange(v, range, text);
    };
    hooks.didChangeSelection = [this](platform::TextView& v) { screen.textViewDidChangeSelection(v); };
    hooks.didChange = [this](platform::TextView& v) { textViewDidChange(v); };
    inputBar->addSubview(messageText);
    const auto& person = screen.chatPerson();
    if (person && person->lastInput && !person->lastInput->empty()) {
        messageText->setTextColor(kZPChatComposerText);
        if (!screen.changeEmjoyText(*person->lastInput, kZPChatComposerText)) messageText->setText(*person->lastInput);
    }
    // A restored draft can be several lines long, so the bar is fitted now, before the overlays
    // below take their size from the input.
    setTableFooterFrame(*messageText);

    const double inputWidth = messageText->frame().width();
    textViewBtn = std::make_shared<platform::Button>(platform::Rect(0, 10, inputWidth, 12));
    textViewBtn->setBackgroundColor(platform::Color::clearColor());
    textViewBtn->setHidden(true);
    textViewBtn->addTarget(platform::ControlEvent::TouchUpInside, act(&ZPChatComposer::textViewBtnAction));
    messageText->addSubview(textViewBtn);
    talkTimeLabel = std::make_shared<platform::Label>(platform::Rect(0, 0, inputWidth, messageText->frame().height()));
    talkTimeLabel->setFont(platform::Font::systemFont(15));
    talkTimeLabel->setTextColor(platform::Color::lightGrayColor());
    talkTimeLabel->setTextAlignment(platform::TextAlignment::Center);
    talkTimeLabel->setBackgroundColor(platform::Color::whiteColor());
    talkTimeLabel->setText(localized("ZP_TotalSilence"));
    talkTimeLabel->setHidden(true);
    messageText->addSubview(talkTimeLabel);
    lockedTap = std::make_shared<platform::TapGestureRecognizer>();
    lockedTap->addTarget([this](platform::GestureRecognizer&) {
        if (talkTimeLabel && !talkTimeLabel->isHidden()) AppDelegateHooks::shared().showAlert(talkTimeLabel->text());
    });
    lockedTap->setEnabled(false);
    messageText->addGestureRecognizer(lockedTap);

    // This call uses the label, the lock tap and the three keys without null checks, so it has to
    // come after all of them are made. It does not touch recordBtn, which is made afterwards.
    applySpeakingRights();

    recordBtn = std::make_shared<platform::Button>(platform::Rect(inputX, 8, inputWidth, 35.5));
    recordBtn->setBackgroundColor(platform::Color::white(254 / 255.0));
    recordBtn->setBorderWidth(1);
    recordBtn->setBorderColor(kZPChatComposerBorder);
    recordBtn->setCornerRadius(35.5 / 2);
    recordBtn->setTitle(localized("ZPChatVC_TouchTalk"), platform::ControlState::Normal);
    recordBtn->setTitle(localized("ZPChatVC_ReleaseEnd"), platform::ControlState::Highlighted);
    recordBtn->setTitleColor(kZPChatComposerHint);
    recordBtn->titleLabel()->setFont(platform::Font::systemFont(16));
    recordBtn->setHidden(true);
    // Held: recording; lifted on it: sent; lifted elsewhere (or the touch
    // taken away): thrown away.
    auto talk = [weak](void (QV_ZPChat_QVViewController::*step)()) {
        return [weak, step](platform::Control&) {
            if (auto self = weak.lock()) (static_cast<QV_ZPChat_QVViewController&>(*self).*step)();
        };
    };
    recordBtn->addTarget(platform::ControlEvent::TouchDown, talk(&QV_ZPChat_QVViewController::recordStart));
    recordBtn->addTarget(platform::ControlEvent::TouchUpInside, talk(&QV_ZPChat_QVViewController::recordStop));
    recordBtn->addTarget(platform::ControlEvent::TouchUpOutside | platform::ControlEvent::TouchCancel,
                         talk(&QV_ZPChat_QVViewController::recordCancel));
    inputBar->addSubview(recordBtn);

    // The menu bar waits below the input bar until its key is tapped.
    if (withMenu) {
        const double footerHeight = screen.qv_tableFooter->frame().height();
        screen.publicMenuBar = std::make_shared<platform::View>(
            platform::Rect(0, footerHeight, width, QV_ZPChat_QVViewController::kFooterHeight));
        screen.publicMenuBar->setBackgroundColor(platform::Color::whiteColor());
        screen.publicMenuBar->setBorderWidth(0.5);
        screen.publicMenuBar->setBorderColor(platform::Color::white(220 / 255.0));
        screen.publicMenuBar->setHidden(true);
        screen.qv_tableFooter->addSubview(screen.publicMenuBar);
        screen.createPublicMenu(screen.menuList);
    }
    // The multi-select bar a second later, over the new input bar.
    platform::RunLoop::main().postAfter(kSelectMoreBarDelay, [weak] {
        if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).createSelectMoreView();
    });
}

void ZPChatComposer::applySpeakingRights() {
    int role = 0;
    if (state.isGroup() && state.room && state.room->roomId) {
        memberData query;
        query.roomId = state.room->roomId;
        if (auto mine = query.getCardNameById(QV_ZPMessageObject::myUserId())) role = mine->role;
    }
    const auto& person = screen.chatPerson();
    const bool muteAll = state.isGroup() && person && ZPGroupMuteAll::isInForce(ZPJsonOf(person->talkTime));
    // An admin may talk through a mute of the whole group, but an invisible member may not talk at
    // all, admin or not. So with muteAll true, isAdmin true and another role the input stays open;
    // with isAdmin false it locks.
    const bool mayTalk = (!muteAll || state.isAdmin) && role != zpmember::kInvisible;
    if (!mayTalk) {
        if (role == zpmember::kInvisible) talkTimeLabel->setText(localized("ZP_ProhibitToSpeak"));
        // The input says why it takes nothing, and a tap on it says so too.
        talkTimeLabel->setHidden(false);
        messageText->setText("");
        // Its end lifts the lock.
        if (role != zpmember::kInvisible) screen.roomState().watchMuteAllEnd();
    } else {
        talkTimeLabel->setHidden(true);
    }
    messageText->setEditable(mayTalk);
    // The tap recogniser works only while the input is locked, so that it does not compete with
    // normal taps that place the cursor.
    lockedTap->setEnabled(!mayTalk);
    shareMoreBtn->setEnabled(mayTalk);
    recordBtnLeft->setEnabled(mayTalk);
    btnFace->setEnabled(mayTalk);
}

void ZPChatComposer::buildMorePanel() {
    const ZPChatMode mode = state.mode();
    auto panel = std::make_shared<QV_ZPSelectImageView>();
    const auto& person = screen.chatPerson();
    const std::string me = QV_ZPMessageObject::myUserId();
    // True when the partner's id contains my own id and also passes isOwnDeviceId. An empty own id
    // is ruled out first, because find("") matches at position 0 in any string.
    panel->qv_isDevice = person && !me.empty() && person->userId.find(me) != std::string::npos &&
                         ZPChatState::isOwnDeviceId(person->userId);
    panel->qv_isGroupMessages = mode == ZPChatMode::MassSend || state.isGroupMessages;
    panel->qv_isGroup = state.isGroup();
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    auto act = [weak](void (QV_ZPChat_QVViewController::*step)()) {
        return [weak, step] {
            if (auto self = weak.lock()) (static_cast<QV_ZPChat_QVViewController&>(*self).*step)();
        };
    };
    using Chat = QV_ZPChat_QVViewController;
    panel->qv_onImage = act(&Chat::pickPhoto);
    panel->qv_onVideo = act(&Chat::pickVideo);
    panel->onCamera = act(&Chat::onCamera);
    panel->qv_onAudioChat = act(&Chat::onChatSip);
    panel->onLocation = act(&Chat::onLocation);
    panel->qv_onGift = act(panel->qv_isGroup ? &Chat::sendGiftToRoom : &Chat::sendGift);
    if (panel->qv_isGroup)
        panel->onTwoWayWithdrawal = act(&Chat::twoWayWithdrawalMethod);
    else
        panel->qv_onTransfer = act(&Chat::onTransfer);
    panel->onShake = act(&Chat::QV_onShake);
    panel->onCard = act(&Chat::onCard);
    panel->onFile = act(&Chat::onFile);
    panel->onCollection = act(&Chat::onCollection);
    panel->onAddressBook = act(&Chat::onAddressBook);
    const bool tall = platform::Screen::statusBarHeight() > 20;
    panel->initWithFrame(platform::Rect(0, 0, platform::Screen::width(),
                                        tall ? Chat::kMorePanelHeightTall : Chat::kMorePanelHeight));
    // Both pointers share one panel: shareMore compares the input view with selectImageView, while
    // state.moreView lets other holders of the state reach it.
    selectImageView = panel;
    state.moreView = panel;
}

void ZPChatComposer::shareMore() {
    if (screen.showDisableSay() || !messageText) return;
    if (!selectImageView) return;
    shareMoreBtn->setSelected(!shareMoreBtn->isSelected());
    // A second tap finds the panel already in place and closes it; hideKeyboard also takes it off
    // as the input view, so a third tap opens it again.
    if (messageText->inputView() == selectImageView) {
        hideKeyboard(true);
        return;
    }
    messageText->setInputView(selectImageView);
    // reloadInputViews makes the swap show when the input already has the focus, and
    // becomeFirstResponder brings the panel up when it does not. The clear button is then shown
    // over the input, so that a tap on it goes to textViewBtnAction and brings the keyboard back.
    messageText->reloadInputViews();
    messageText->becomeFirstResponder();
    textViewBtn->setHidden(false);
    if (!state.screenShotView || state.screenShotView->isHidden()) offerRecentPhoto();
}

void ZPChatComposer::offerRecentPhoto() {
    auto photos = platform::PhotoLibrary::assets(platform::PhotoLibrary::Filter::Photos);
    if (photos.empty()) return;
    const auto& newest = photos.front();
    auto& defaults = platform::UserDefaults::standard();
    // A newest picture with the stored index was dealt with before. The index is stored ahead of
    // the checks below, so a picture that cannot be loaded is not tried again on the next opening.
    if (newest.index == defaults.integer(kZPChatComposerLastPhotoKey)) return;
    defaults.setInteger(kZPChatComposerLastPhotoKey, newest.index);
    if (!newest.isPhoto()) return;
    auto image = platform::PhotoLibrary::image(newest);
    if (!image || !state.screenShotView) {
        hideKeyboard(true);
        return;
    }
    screenImage = image;
    if (state.screenShotImageView) state.screenShotImageView->setImage(image);
    state.screenShotView->setHidden(false);
    // The timer holds the offer's view weakly, so a chat closed in the meantime is not kept alive
    // by it.
    std::weak_ptr<platform::View> offer = state.screenShotView;
    platform::RunLoop::main().postAfter(kRecentPhotoShown, [offer] {
        if (auto view = offer.lock()) view->setHidden(true);
    });
}

void ZPChatComposer::textViewBtnAction() {
    if (!messageText) return;
    messageText->setInputView(nullptr);
    messageText->reloadInputViews();
}

void ZPChatComposer::selfMenu() {
    if (!messageText) return;
    messageText->setText(messageText->text() + "\r");
    textViewDidChange(*messageText);
}

bool ZPChatComposer::hideKeyboard(bool scroll) {
    if (scroll && screen.tableView) screen.tableView->QV_gotoLastRow(false);
    if (btnFace) btnFace->setSelected(false);
    if (messageText) {
        messageText->resignFirstResponder();
        // The input view is reset so that the next edit starts with the keyboard. Once the focus
        // is given up, doEndEdit below skips its first part and has only the emoji panel left to
        // take away.
        messageText->setInputView(nullptr);
    }
    state.deltaHeight = 0;
    doEndEdit();
    screen.placeScreenShotView();
    return true;
}

void ZPChatComposer::doBeginEdit() {
    const double allowance = platform::Screen::statusBarHeight() > 20 ? QV_ZPChat_QVViewController::kMorePanelHeightTall
                                                                      : QV_ZPChat_QVViewController::kMorePanelHeight;
    const double width = platform::Screen::width();
    const double header = screen.qv_heightHeader, footer = screen.qv_heightFooter, notice = state.noticeHeight;
    if (screen.tableView) {
        // The table shrinks by the allowance and the footer follows its lower edge. Say the view
        // is 812 high, the allowance 300, the header 88, the footer 49 and there is no notice: the
        // table is 375 high and ends at 463, and the footer takes 463 to 512, leaving 300 below
        // it.
        screen.tableView->setFrame(
            platform::Rect(0, header + notice, width, screen.view()->frame().height() - allowance - header - footer - notice));
        if (screen.qv_tableFooter)
            screen.qv_tableFooter->setFrame(platform::Rect(0, screen.tableView->frame().maxY(), width, footer));
        screen.tableView->QV_gotoLastRow(false);
    }
}

void ZPChatComposer::doEndEdit() {
    // resignFirstResponder can ask shouldEndEditing, which calls this method again; the flag ends
    // that inner call at once.
    if (endingEdit_) return;
    endingEdit_ = true;
    if (textViewBtn) textViewBtn->setHidden(true);
    if (messageText && messageText->isFirstResponder()) {
        layOutResting();
        if (btnFace) btnFace->setSelected(false);
        messageText->resignFirstResponder();
        messageText->setInputView(nullptr);
        state.deltaHeight = 0;
        screen.placeScreenShotView();
        if (screen.tableView) screen.tableView->QV_gotoLastRow(false);
        // Comes after layOutResting, because it lifts only a footer that is already at its resting
        // place.
        keepFooterAboveHomeIndicator();
    }
    // The emoji panel goes too, and the footer comes down.
    auto& panel = screen.faceView;
    if (panel && !panel->isHidden() && panel->superview() == screen.view()) {
        layOutResting();
        panel->setHidden(true);
        panel->removeFromSuperview();
        if (btnFace) btnFace->setSelected(false);
        state.deltaHeight = 0;
        if (screen.tableView) screen.tableView->QV_gotoLastRow(false);
        keepFooterAboveHomeIndicator();
    }
    endingEdit_ = false;
}

void ZPChatComposer::layOutResting() {
    const double screenHeight = platform::Screen::height(), width = platform::Screen::width();
    const double header = screen.qv_heightHeader, footer = screen.qv_heightFooter, notice = state.noticeHeight;
    if (screen.tableView)
        screen.tableView->setFrame(platform::Rect(0, header + notice, screen.view()->frame().width(),
                                                  screenHeight - header - footer - notice));
    if (screen.qv_tableFooter) screen.qv_tableFooter->setFrame(platform::Rect(0, screenHeight - footer, width, footer));
}

void ZPChatComposer::setTableFooterFrame(platform::TextView& v) {
    // The text's own height decides the bar. Below the maximum the view grows with the text and
    // does not scroll; from the maximum on it stays at that height and scrolls inside.
    double h = v.sizeThatFits(platform::Size(v.frame().width(), 0)).height;
    if (h >= kMaxInputHeight) {
        v.setScrollEnabled(true);
        h = kMaxInputHeight;
    } else {
        v.setScrollEnabled(false);
    }
    // Stored before anything is laid out, as keepFooterAboveHomeIndicator and later edits read it.
    // The floor makes it a whole number: a sum of 49.6 is kept as 49, while the footer's top below
    // still uses the exact h.
    screen.qv_heightFooter = static_cast<int32_t>(std::floor(h + kInputMargins));
    const double footerHeight = screen.qv_heightFooter;
    auto frame = v.frame();
    v.setFrame(platform::Rect(frame.x(), frame.y(), frame.width(), h));
    // Half the height gives round ends: 32 high gives a radius of 16. Above 36 the fixed card
    // radius takes over, so a tall input does not turn into a big oval.
    v.setCornerRadius(h > 36 ? UIFactory::sharedUIFactory().cardCornerRadius : h / 2);
    if (inputBar) {
        auto bar = inputBar->frame();
        inputBar->setFrame(platform::Rect(bar.x(), bar.y(), bar.width(), footerHeight));
    }
    const double viewHeight = screen.view()->frame().height();
    if (screen.qv_tableFooter)
        screen.qv_tableFooter->setFrame(platform::Rect(0, viewHeight + state.deltaHeight - h - kInputMargins,
                                                       platform::Screen::width(), footerHeight));
    if (screen.tableView) {
        auto table = screen.tableView->frame();
        // A footer less than one point high, or none, lets the table run to the view's bottom; max
        // keeps its height from going negative.
        const double bottom = footerHeight < 1 || !screen.qv_tableFooter ? viewHeight : screen.qv_tableFooter->frame().y();
        screen.tableView->setFrame(
            platform::Rect(table.x(), table.y(), screen.view()->frame().width(), std::max(0.0, bottom - table.y())));
        screen.tableView->QV_gotoLastRow(false);
    }
    screen.placeScreenShotView();
    keepFooterAboveHomeIndicator();
}

void ZPChatComposer::keepFooterAboveHomeIndicator() {
    if (platform::Screen::statusBarHeight() <= 20 || !screen.qv_tableFooter) return;
    const double footerHeight = screen.qv_heightFooter;
    const double viewHeight = screen.view()->frame().height();
    // Both tops are cut to whole points and the lift applies only when they differ by less than 2.
    // With a view of 812 and a footer of 49 the rest is 763, so a footer at 762 is lifted, while
    // one raised to 463 for a panel is left where it is.
    const auto top = static_cast<int64_t>(std::trunc(screen.qv_tableFooter->frame().y()));
    const auto rest = static_cast<int64_t>(std::trunc(viewHeight - footerHeight));
    if (std::llabs(top - rest) >= 2) return;
    const double screenHeight = platform::Screen::height();
    screen.qv_tableFooter->setFrame(platform::Rect(0, screenHeight - footerHeight - kHomeIndicatorLift,
                                                   platform::Screen::width(), footerHeight));
    if (screen.tableView) {
        const double header = screen.qv_heightHeader, notice = state.noticeHeight;
        screen.tableView->setFrame(platform::Rect(0, header + notice, screen.view()->frame().width(),
                                                  screenHeight - header - footerHeight - kHomeIndicatorLift - notice));
    }
    screen.placeScreenShotView();
}

void ZPChatComposer::textViewDidChange(platform::TextView& v) {
    // An emptied input drops the mentions and brings the quoted message back, if one is set; the
    // measuring comes after so that it sees the quote.
    if (v.text().empty()) {
        screen.removeAllAt();
        getTextViewWatermark();
    }
    setTableFooterFrame(v);
    screen.titleBar().sendEnteringIfDue();
}

void ZPChatComposer::recordSwitch() { screen.recordSwitch(); }

void ZPChatComposer::canRecord(std::function<void(bool)> answer) {
    // The first question waits for the person's answer: a recording only
    // starts once the microphone may be used.
    platform::AudioSession::shared().requestRecordPermission(
        [answer = std::move(answer)](bool granted) {
            // The answer arrives through the callback, so a caller must not count on having it
            // when canRecord returns. An empty function is accepted and skipped.
            if (answer) answer(granted);
        });
}

void ZPChatComposer::getTextViewWatermark() {
    if (state.hisReplyMsg.empty() || !messageText) return;
    messageText->becomeFirstResponder();
    // When changeEmjoyText returns false, the quote goes in here as plain grey text over the
    // current selection.
    if (!screen.changeEmjoyText(state.hisReplyMsg, platform::Color::lightGrayColor())) {
        platform::TextAttributes grey;
        grey.font = platform::Font::systemFont(18);
        grey.foregroundColor = platform::Color::lightGrayColor();
        auto text = messageText->attributedText();
        text.replaceCharacters(messageText->selectedRange(), platform::AttributedString(state.hisReplyMsg, grey));
        messageText->setAttributedText(text);
    }
    messageText->setTextColor(platform::Color::lightGrayColor());
    // Marks the text as not the person's own, which keeps saveDraft from storing the quote as a
    // draft.
    showingQuote_ = true;
    messageText->setSelectedRange(platform::TextRange{0, 0});
    setTableFooterFrame(*messageText);
}

void ZPChatComposer::clearQuote() {
    // Takes the quote off the input but leaves state.hisReplyMsg, so the reply is still known.
    // textViewDidChange is not called here, since empty text would make it put the quote straight
    // back.
    showingQuote_ = false;
    if (!messageText) return;
    messageText->setAttributedText(platform::AttributedString());
    messageText->setText(std::string());
    messageText->setTextColor(platform::Color::blackColor());
}

void ZPChatComposer::onBackForRecordBtnLeft() {
    state.objToMsg.clear();
    std::weak_ptr<platform::ViewController> weak = screen.weak_from_this();
    if (recordBtnLeft) {
        // The old action goes first: the one made with the bar also ends in the screen's
        // recordSwitch, and two of them would switch twice on one tap.
        recordBtnLeft->removeTargets();
        recordBtnLeft->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_ZPChat_QVViewController&>(*self).recordSwitch();
        });
    }
    // Cleared before textViewDidChange below, which sees empty text and would otherwise show the
    // quote again.
    state.hisReplyMsg.clear();
    showingQuote_ = false;
    if (!messageText) return;
    messageText->setTextColor(platform::Color::blackColor());
    messageText->setText("");
    textViewDidChange(*messageText);
}

void ZPChatComposer::restoreDraft() {
    if (!messageText) return;
    // The text itself came back when the bar was built; this drops any panel, lays out for an edit
    // and then takes the focus.
    messageText->setInputView(nullptr);
    doBeginEdit();
    messageText->becomeFirstResponder();
}

void ZPChatComposer::saveDraft() {
    const auto& person = screen.chatPerson();
    if (!messageText || !person || showingQuote_) return;
    const std::string text = messageText->text();
    // No saved draft counts as an empty one, so an untouched input writes nothing.
    if (person->lastInput.value_or("") == text) return;
    person->lastInput = text;
    if (!person->updateLastInput()) ZPLOG_WARN("chat: the draft of a conversation was not saved");
}
