/*
 * Shows one red packet: who sent it, how much the current user got, who else opened it, and a
 * thank-you reply the user can send. All of it is read from qv_dataDict, which must be set before
 * the view loads. loadRecords runs first because the amount it finds decides which labels exist
 * and where the table starts; QV_setViewData runs last because it fills labels that the build
 * steps made. The reply editor hangs on the key window and not on this screen's view, so it has to
 * be taken down separately when the screen goes. A reply that succeeds is written back into the
 * loaded records, and the table is redrawn from them.
 */
#include "QV_ZPredPacketDetail_QVVC.h"

#include "Button.h"
#include "DateFormatter.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPGetPacketList.h"
#include "QV_ZPPacketObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPRPacketList_QVCell.h"
#include "QV_ZPRedPacketList_QVVC.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TextView.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "Utf16.h"
#include "Window.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Wallet.h"
#include "ZPWalletStyle.h"

#include <algorithm>
#include <cstdio>

namespace {

// The screen's background (red 240 green 239 blue 244).
const platform::Color kRedDetailBackground = platform::Color::rgba(240 / 255.0, 239 / 255.0, 244 / 255.0);
// The gold of the top's texts (red 255 green 226 blue 177).
const platform::Color kRedDetailGold = platform::Color::rgba(255 / 255.0, 226 / 255.0, 177 / 255.0);
// The sender, greeting and amount (red 58 green 64 blue 76).
const platform::Color kRedDetailDark = ZPHouseStyle::kBodyText;
// The reply line (red 140 green 154 blue 184).
const platform::Color kRedDetailReplyLine = ZPHouseStyle::kCaptionGrey;
// Shared by the status line and the return line, which take turns as the table's header.
const platform::Color kRedDetailStatusGrey = ZPWalletStyle::kWalletHintText;
// The reply panel's texts (grey 89), its box (97 % white) and the send
// button (red 56 green 56 blue 147).
const platform::Color kRedDetailPanelText = platform::Color::rgba(89 / 255.0, 89 / 255.0, 89 / 255.0);
const platform::Color kRedDetailBoxBackground = platform::Color::rgba(0.97, 0.97, 0.97);
const platform::Color kRedDetailSendBlue = ZPWalletStyle::kWalletLinkBlue;
const platform::Color kRedDetailHairline = platform::Color::rgba(0, 0, 0, 0.15);

// The gap from the screen's edge to a top button, used again as the gap between the buttons and
// the title.
constexpr double kRedDetailButtonSide = 10;
constexpr double kRedDetailBackSide = 28;
constexpr double kRedDetailListWidth = 70;
constexpr double kRedDetailReplyLineWidth = 200;

// Makes a centred, one-colour label and adds it to the parent at once. Touches are off, so a label
// that is to be tapped must turn them on again, as the reply line does.
std::shared_ptr<platform::Label> redDetailLabel(platform::View& parent, const platform::Rect& frame,
                                                const platform::Font& font, platform::Color color) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    label->setUserInteractionEnabled(false);
    parent.addSubview(label);
    return label;
}

std::shared_ptr<platform::View> redDetailHairline(platform::View& parent, const platform::Rect& frame) {
    auto line = std::make_shared<platform::View>(frame);
    line->setBackgroundColor(kRedDetailHairline);
    line->setUserInteractionEnabled(false);
    parent.addSubview(line);
    return line;
}

std::string redDetailCount(int64_t value) { return std::to_string(value); }

} // namespace

QV_ZPredPacketDetail_QVVC::QV_ZPredPacketDetail_QVVC() = default;

// The window holds the overlay, so it would stay there after this object is gone. The overlay's
// handlers hold weak pointers, which have expired by now, so ending the edit here cannot call back
// into a half-destroyed screen.
QV_ZPredPacketDetail_QVVC::~QV_ZPredPacketDetail_QVVC() { removeReplyOverlay(); }

void QV_ZPredPacketDetail_QVVC::init() {
    qv_heightHeader = 0;
    qv_heightFooter = 0;
    qv_isGotoBack = false;
    // Neither pull control: nothing is fetched.
    isFrom = -1;
}

// ---- loading

void QV_ZPredPacketDetail_QVVC::viewDidLoad() {
    // The base class comes first, since the table view used below is not made in this method.
    QV_ZPTableViewController::viewDidLoad();
    view()->setBackgroundColor(kRedDetailBackground);
    // Must come before any layout: money, filled here, sets the content height below and decides
    // in buildContent whether the amount and reply line are made.
    loadRecords();

    const double width = view()->bounds().width();
    const double contentHeight = money.empty() ? kContentHeight : kContentHeightWithAmount;
    // A status bar taller than 20 pushes the buttons and the title down, to 56 in place of 32.
    buildTop(platform::Screen::statusBarHeight() > 20 ? 56 : 32);
    buildContent();

    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->setAllowsSelection(false);
    tableView->setRowHeight(QV_ZPRPacketList_QVCell::kRowHeight);
    tableView->registerCellClass(QV_ZPRPacketList_QVCell::kReuseIdentifier,
                                 [] { return std::make_shared<QV_ZPRPacketList_QVCell>(); });
    const double tableTop = kTopHeight + contentHeight;
    // The table takes what is left below the top and the content area. The lower limit of 0 keeps
    // a short view from giving it a negative height.
    tableView->setFrame(platform::Rect(0, tableTop, width, std::max(0.0, view()->bounds().height() - tableTop)));
    // The avatar sits over the top's edge, above the table.
    view()->bringSubviewToFront(headImageView);
    UIView_QV_HeaderRadius::headRadiusWithAngle(*headImageView, 0);

    // Has to run before QV_setViewData, which writes to statusLabel without checking it.
    buildStatusHeader();
    buildReplyOverlay();
    QV_setViewData();
}

// Turns the server's dictionary into the packet, the sorted receivers, the user's own share and
// the best-luck row. It clears money and replyContent first, so a user who is not among the
// receivers ends with both empty.
void QV_ZPredPacketDetail_QVVC::loadRecords() {
    qv_packetObj = QV_ZPPacketObject::getPacketObject(qv_dataDict);
    qv_OpenMember = QV_ZPGetPacketList::getPackList(qv_dataDict);
    // Latest first. The sort is stable, so receivers with the same time stay in the order in which
    // they were read.
    std::stable_sort(qv_OpenMember.begin(), qv_OpenMember.end(),
                     [](const auto& a, const auto& b) { return a->time > b->time; });

    // The type is read from the dictionary itself and not from qv_packetObj, which may be null. A
    // type outside these three leaves the title as it was.
    switch (ZPInteger(ZPValueIn(ZPValueIn(qv_dataDict, "packet"), "type"))) {
    case QV_ZPPacketObject::kTypeNormal: setTitle(localized("ZP_UsualGift")); break;
    case QV_ZPPacketObject::kTypeLucky: setTitle(localized("ZP_LuckGift")); break;
    case QV_ZPPacketObject::kTypePassword: setTitle(localized("ZP_MesGift")); break;
    default: break;
    }

    const int64_t me = ZPServer::sharedServer().user_id();
    money.clear();
    replyContent.clear();
    // There is no break, so if the user were listed twice the last match, the earliest opening
    // after the sort, would win.
    for (const auto& receiver : qv_OpenMember) {
        if (ZPIntegerOfText(receiver->userId) != me) continue;
        replyContent = receiver->reply;
        // The added space means money is never empty once the user is found. That is why
        // money.empty() serves elsewhere as the test for whether this user took a share.
        money = receiver->money.display() + " ";
    }
    // The result is an index into the sorted list, so it must be taken after the sort and again
    // whenever the order changes.
    bestLuckRow = bestLuckRowOf(qv_OpenMember);
}

void QV_ZPredPacketDetail_QVVC::buildTop(double top) {
    auto& root = *view();
    const double width = root.bounds().width();
    topImageView = std::make_shared<platform::ImageView>(platform::Rect(0, 0, width, kTopHeight));
    topImageView->setImage(QV_SkinManage::imageNamed(kTopImage));
    // The buttons are subviews of this image, and touches reach them only if the image itself
    // accepts touches.
    topImageView->setUserInteractionEnabled(true);
    root.addSubview(topImageView);

    // The screen owns the buttons and they own their handlers; a weak pointer avoids a cycle that
    // would keep the screen alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    backButton = std::make_shared<platform::Button>(
        platform::Rect(kRedDetailButtonSide, top, kRedDetailBackSide, kRedDetailBackSide));
    backButton->setImage(QV_SkinManage::imageNamed(kReturnImage));
    backButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPredPacketDetail_QVVC&>(*self).QV_closeBtnAction();
    });
    topImageView->addSubview(backButton);

    // Placed from the right edge: on a view 375 wide it runs from 295 to 365.
    listButton = std::make_shared<platform::Button>(platform::Rect(
        width - kRedDetailButtonSide - kRedDetailListWidth, top, kRedDetailListWidth, kRedDetailBackSide));
    listButton->setTitle(localized("ZP_RedPacketRecord"));
    listButton->setTitleColor(kRedDetailGold);
    listButton->titleLabel()->setFont(platform::Font::systemFont(14));
    // A long translation shrinks to fit the 70 points, down to 0.6 of the font size: 14 becomes
    // 8.4 at the least.
    listButton->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    listButton->titleLabel()->setMinimumScaleFactor(0.6);
    listButton->setBorderColor(kRedDetailGold);
    listButton->setBorderWidth(UIFactory::sharedUIFactory().cardBorderWithd);
    // Half the button's height, which makes its ends round.
    listButton->setCornerRadius(kRedDetailBackSide / 2);
    listButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPredPacketDetail_QVVC&>(*self).listBtnAction();
    });
    topImageView->addSubview(listButton);

    // The wider right-hand button sets the margin on both sides, 10 + 70 + 10 = 90, so the title
    // stays centred. On a view 375 wide it gets 195.
    const double titleSide = kRedDetailButtonSide * 2 + kRedDetailListWidth;
    topTitleLabel = redDetailLabel(*topImageView, platform::Rect(titleSide, top, width - 2 * titleSide, kRedDetailBackSide),
                                   platform::Font::systemFont(18), kRedDetailGold);
    topTitleLabel->setText(localized("ZPredPacket"));
}

// Lays the labels out downwards with a running y. The amount and the reply line are made only when
// the user has a share; otherwise moneyLabel and replyLabel keep their null value, and later code
// must check for that.
void QV_ZPredPacketDetail_QVVC::buildContent() {
    auto& root = *view();
    const double width = root.bounds().width();
    const bool hasAmount = !money.empty();
    contentView = std::make_shared<platform::View>(
        platform::Rect(0, kTopHeight, width, hasAmount ? kContentHeightWithAmount : kContentHeight));
    contentView->setBackgroundColor(platform::Color::whiteColor());
    root.addSubview(contentView);

    // Half of the avatar lies over the top image and half over the content area, so it is added to
    // the root view and placed in the root's coordinates.
    headImageView = std::make_shared<platform::ImageView>(
        platform::Rect((width - kAvatarSide) / 2, kTopHeight - kAvatarSide / 2, kAvatarSide, kAvatarSide));
    headImageView->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    root.addSubview(headImageView);

    // Down from the avatar's lower half, in the content area's coordinates.
    double y = kAvatarSide / 2 + 12;
    senderLabel = redDetailLabel(*contentView, platform::Rect(0, y, width, 21),
                                 platform::Font::named("PingFangSC-Medium", 15), kRedDetailDark);
    y += 21 + 8;
    greetLabel = redDetailLabel(*contentView, platform::Rect(0, y, width, 17), platform::Font::systemFont(12),
                                kRedDetailDark);
    y += 17;
    if (!hasAmount) return;
    y += 10;
    moneyLabel = redDetailLabel(*contentView, platform::Rect(0, y, width, 60),
                                platform::Font::named("PingFangSC-Medium", 40), kRedDetailDark);
    moneyLabel->setText(money);
    y += 60 + 10;
    replyLabel = redDetailLabel(*contentView,
                                platform::Rect((width - kRedDetailReplyLineWidth) / 2, y, kRedDetailReplyLineWidth, 20),
                                platform::Font::systemFont(11), kRedDetailReplyLine);
    // Shows the user's earlier reply, or the invitation to write one if there is none.
    replyLabel->setText(hintText());
    // redDetailLabel turned touches off; without this line the tap recognizer below would never
    // fire.
    replyLabel->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) static_cast<QV_ZPredPacketDetail_QVVC&>(*self).replyToTheRedPacket();
    });
    replyLabel->addGestureRecognizer(tap);
}

void QV_ZPredPacketDetail_QVVC::buildStatusHeader() {
    const double width = view()->bounds().width();
    const auto background = UIFactory::sharedUIFactory().globalBgColor;
    statusHeader = std::make_shared<platform::View>(platform::Rect(0, 0, width, kStatusHeaderHeight));
    statusHeader->setBackgroundColor(background);
    statusLabel = std::make_shared<platform::Label>(platform::Rect(10, 12, width - 20, 17));
    statusLabel->setFont(platform::Font::systemFont(12));
    statusLabel->setTextColor(kRedDetailStatusGrey);
    statusLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    statusHeader->addSubview(statusLabel);
    // The first header of the table. QV_setViewData may put the return line in its place.
    tableView->setTableHeaderView(statusHeader);
}

// ---- the texts

bool QV_ZPredPacketDetail_QVVC::showsReturnLine() const {
    if (!ZPEntry(qv_dataDict, "data")) return false; // a failure without data: its message
    const auto n = static_cast<int64_t>(qv_OpenMember.size());
    const int64_t shares = qv_packetObj ? qv_packetObj->count : 0;
    const auto* message = ZPEntry(qv_dataDict, "resultMsg");
    // True in the same case in which statusPart picks the overdue text: there is data, the number
    // of receivers differs from the shares, and a message came that does not contain
    // kNotAllTakenText. Keep the two conditions in step.
    return n != shares && message && ZPTextOrEmpty(message).find(kNotAllTakenText) == std::string::npos;
}

std::string QV_ZPredPacketDetail_QVVC::statusPart() const {
    const auto* message = ZPEntry(qv_dataDict, "resultMsg");
    // A refusal that carries no packet at all: the server's word on it.
    if (message && !ZPEntry(qv_dataDict, "data")) return ZPTextOrEmpty(message);
    const auto n = static_cast<int64_t>(qv_OpenMember.size());
    const int64_t shares = qv_packetObj ? qv_packetObj->count : 0;
    // The count is tested before the message, so a packet with 5 of 5 shares taken reads as
    // finished whatever the server's message says.
    if (n == shares) return localized("Quvo_ZPredPacketDetail_QuvoVC_DrawOver");
    if (message) {
        const std::string text = ZPTextOrEmpty(message);
        if (text.find(kNotAllTakenText) != std::string::npos) return text;
        return localized("Quvo_ZPredPacketDetail_QuvoVC_Overdue");
    }
    // Reached only without a message. With 2 of 5 taken the packet is still open; more receivers
    // than shares gives an empty text.
    if (n < shares) return localized("Quvo_ZPredPacketDetail_QuvoVC_DrawOK");
    return {};
}

// Fills the labels from the loaded records. A missing packet leaves the sender and greeting blank
// and counts as zero shares with nothing left over.
void QV_ZPredPacketDetail_QVVC::QV_setViewData() {
    if (qv_packetObj) {
        ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(nlohmann::json(qv_packetObj->userId),
                                                                           qv_packetObj->userName, headImageView);
        senderLabel->setText(qv_packetObj->userName + localized("ZP_WhoIsRedEnvelopes"));
        greetLabel->setText(qv_packetObj->greetings);
    } else {
        senderLabel->setText("");
        greetLabel->setText("");
    }

    const ZPMoneyAmount over = qv_packetObj ? qv_packetObj->over : ZPMoneyAmount();
    const std::string part = statusPart();
    // The same test as in statusPart: here part is the server's own message, and counts beside it
    // would be about a packet that was not received.
    if (ZPEntry(qv_dataDict, "resultMsg") && !ZPEntry(qv_dataDict, "data")) {
        statusLabel->setText(part);
    } else {
        // Gives the taken and total shares, such as 2/5 for two receivers of five shares.
        const std::string counts = localized("Quvo_ZPredPacketDetail_QuvoVC_Drawed") +
                                   redDetailCount(static_cast<int64_t>(qv_OpenMember.size())) + "/" +
                                   redDetailCount(qv_packetObj ? qv_packetObj->count : 0);
        // With less than one fen left the rest is not mentioned, and the line is only the counts
        // and the status.
        if (over.fen() < 1)
            statusLabel->setText(counts + "," + part);
        else
            statusLabel->setText(counts + ", " + localized("Quvo_ZPredPacketDetail_QuvoVC_Rest") + over.twoDecimals() +
                                 localized("ZP_ChinaMoney") + "," + part);
    }

    if (!showsReturnLine()) return;
    const double width = view()->bounds().width();
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, kReturnHeaderHeight));
    header->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    returnLabel = redDetailLabel(*header, platform::Rect(10, 0, width - 20, kReturnHeaderHeight),
                                 platform::Font::named("PingFangSC-Regular", 12), kRedDetailStatusGrey);
    returnLabel->setText(localized("Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney1") + "(" + over.twoDecimals() +
                         localized("ZP_ChinaMoney") + ")" + localized("Quvo_ZPredPacketDetail_QuvoVC_ReturnMoney2"));
    // A table has one header, so this replaces the one from buildStatusHeader, and the status line
    // written above is not seen in this case.
    tableView->setTableHeaderView(header);
}

// Serves both the reply line on the screen and the hint in the editor, so after a reply the editor
// opens with that reply as its hint.
std::string QV_ZPredPacketDetail_QVVC::hintText() const {
    return replyContent.empty() ? localized("ZP_RedPacketReplyHint") : replyContent;
}

std::string QV_ZPredPacketDetail_QVVC::timeText(int64_t seconds) {
    // In the device's zone, as the chat shows the same moment; digits
    // whatever the device's calendar.
    return platform::DateFormatter::formatted(static_cast<double>(seconds), kTimeFormat, {}, "en_US_POSIX");
}

// ---- best luck

int QV_ZPredPacketDetail_QVVC::bestLuckRowOf(const std::vector<std::shared_ptr<QV_ZPGetPacketList>>& receivers) {
    // The value -1 matches no table row, so with no receivers no cell gets the mark.
    if (receivers.empty()) return -1;
    ZPMoneyAmount most = receivers.front()->money;
    for (const auto& receiver : receivers) most = std::max(most, receiver->money);
    // Of the largest shares, the one opened first; equal times keep the
    // rows' order.
    const QV_ZPGetPacketList* first = nullptr;
    // With shares of 5.00 at time 30, 8.00 at time 20 and 8.00 at time 10, the largest is 8.00 and
    // the pick is the third, as 10 is earlier. The maximum comes from this same list, so a match
    // is certain and first is not null after the loop.
    for (const auto& receiver : receivers)
        if (receiver->money == most && (!first || receiver->time < first->time)) first = receiver.get();
    const int64_t user = ZPIntegerOfText(first->userId);
    // Goes back from the chosen receiver to a row by user id, so a user listed more than once is
    // marked at the first of those rows.
    for (size_t row = 0; row < receivers.size(); ++row)
        if (ZPIntegerOfText(receivers[row]->userId) == user) return static_cast<int>(row);
    return -1;
}

// Shown for group packets only, and only when every share is gone and less than one fen is left.
// Before that, a later share could still turn out larger.
bool QV_ZPredPacketDetail_QVVC::bestLuckShown() const {
    return isGroup && qv_packetObj && qv_packetObj->status == QV_ZPPacketObject::kStatusAllTaken &&
           qv_packetObj->over.fen() < 1;
}

// ---- buttons

void QV_ZPredPacketDetail_QVVC::QV_closeBtnAction() { actionQuit(); }

void QV_ZPredPacketDetail_QVVC::listBtnAction() {
    auto list = std::make_shared<QV_ZPRedPacketList_QVVC>();
    ZPNavigation::push(list, true);
}

void QV_ZPredPacketDetail_QVVC::actionQuit() {
    // Leaving the screen may release its last owner. This reference keeps the object alive until
    // the base class has finished.
    auto keep = shared_from_this();
    // Taken down before the screen leaves, so that neither the overlay nor its keyboard stays over
    // the next screen.
    removeReplyOverlay();
    QV_ZPTableViewController::actionQuit();
}

// ---- the thank-you reply

void QV_ZPredPacketDetail_QVVC::buildReplyOverlay() {
    platform::Window* window = platform::Window::keyWindow();
    // Without a key window no overlay is made. The methods that open, hide and remove it test
    // replyOverlay for that reason, and a tap on the reply line then does nothing.
    if (!window) return;
    const platform::Rect screen = platform::Screen::bounds();
    replyOverlay = std::make_shared<platform::View>(window->bounds());
    replyOverlay->setBackgroundColor(platform::Color::blackColor().withAlpha(0.7));
    // Built once, hidden, when the view loads; replyToTheRedPacket and hideBigView only switch
    // this flag.
    replyOverlay->setHidden(true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) {
            auto& detail = static_cast<QV_ZPredPacketDetail_QVVC&>(*self);
            // A tap on the dimmed area puts the keyboard away but leaves the panel open with its
            // text.
            if (detail.replyBox) detail.replyBox->resignFirstResponder();
        }
    });
    replyOverlay->addGestureRecognizer(tap);

    // Leaves 40 on each side, so a screen 375 wide gives a panel of 295. layoutReplyPanel works
    // out the same width by itself, and the two must agree.
    const double panelWidth = screen.width() - 80;
    replyPanel = std::make_shared<platform::View>();
    replyPanel->setBackgroundColor(platform::Color::whiteColor());
    replyPanel->setCornerRadius(4);
    replyPanel->setClipsToBounds(true);
    replyOverlay->addSubview(replyPanel);

    replyTitleLabel = std::make_shared<platform::Label>(platform::Rect(10, 20, panelWidth - 20, 20));
    replyTitleLabel->setFont(platform::Font::systemFont(16));
    replyTitleLabel->setTextColor(kRedDetailPanelText);
    replyTitleLabel->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    replyPanel->addSubview(replyTitleLabel);

    replyBox = std::make_shared<platform::TextView>();
    replyBox->setBackgroundColor(kRedDetailBoxBackground);
    replyBox->setTextColor(kRedDetailPanelText);
    replyBox->setFont(platform::Font::systemFont(16));
    replyBox->setEnablesReturnKeyAutomatically(true);
    // Typing goes through replyShouldChange first, which is how the hint gives way to the first
    // real text. If the screen is gone, the change is simply let through.
    replyBox->delegate().shouldChangeTextInRange = [weak](platform::TextView&, platform::TextRange,
                                                          const std::string& replacement) {
        auto self = weak.lock();
        return !self || static_cast<QV_ZPredPacketDetail_QVVC&>(*self).replyShouldChange(replacement);
    };
    replyBox->delegate().didChange = [weak](platform::TextView&) {
        if (auto self = weak.lock()) static_cast<QV_ZPredPacketDetail_QVVC&>(*self).replyTextChanged();
    };
    // While the hint shows, a caret moved elsewhere is put back. The comparison before the call
    // matters: setting the range may report a selection change again, and an unconditional call
    // could then repeat without end.
    replyBox->delegate().didChangeSelection = [weak](platform::TextView& box) {
        auto self = weak.lock();
        if (!self || !static_cast<QV_ZPredPacketDetail_QVVC&>(*self).replyHintMode) return;
        // The hint keeps the caret at its start.
        if (box.selectedRange() != platform::TextRange{0, 0}) box.setSelectedRange({0, 0});
    };
    replyPanel->addSubview(replyBox);

    replyCountLabel = std::make_shared<platform::Label>();
    replyCountLabel->setFont(platform::Font::systemFont(12));
    replyCountLabel->setTextColor(watermarkColor);
    replyCountLabel->setTextAlignment(platform::TextAlignment::Right);
    replyPanel->addSubview(replyCountLabel);

    replyButtonRow = std::make_shared<platform::View>();
    replyPanel->addSubview(replyButtonRow);
    redDetailHairline(*replyButtonRow, platform::Rect(0, 0, panelWidth, 0.5));
    cancelButton = std::make_shared<platform::Button>(platform::Rect(0, 0.5, panelWidth / 2, kReplyButtonRowHeight - 0.5));
    cancelButton->setTitle(localized("ZP_Cencal"));
    cancelButton->setTitleColor(platform::Color::blackColor());
    cancelButton->titleLabel()->setFont(platform::Font::systemFont(15));
    cancelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPredPacketDetail_QVVC&>(*self).hideBigView();
    });
    replyButtonRow->addSubview(cancelButton);
    redDetailHairline(*replyButtonRow, platform::Rect(panelWidth / 2, 0.5, 0.5, kReplyButtonRowHeight - 0.5));
    // Starts after the half-point line: in a panel 295 wide, cancel ends at 147.5, the line ends
    // at 148 and send fills the rest.
    sendButton = std::make_shared<platform::Button>(
        platform::Rect(panelWidth / 2 + 0.5, 0.5, panelWidth / 2 - 0.5, kReplyButtonRowHeight - 0.5));
    sendButton->setTitle(localized("ZP_Send"));
    sendButton->setTitleColor(kRedDetailSendBlue);
    sendButton->titleLabel()->setFont(platform::Font::systemFont(15));
    sendButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPredPacketDetail_QVVC&>(*self).onRelease();
    });
    replyButtonRow->addSubview(sendButton);

    // The panel, the box, the count and the button row were made without frames and get them here,
    // before the overlay is put in the window.
    layoutReplyPanel(kReplyBoxHeight);
    window->addSubview(replyOverlay);
}

// The pointer is not cleared, so this can run twice, from actionQuit and again from the
// destructor. The second time the overlay is already out of the window.
void QV_ZPredPacketDetail_QVVC::removeReplyOverlay() {
    if (!replyOverlay) return;
    if (replyBox && replyBox->isFirstResponder()) replyBox->resignFirstResponder();
    replyOverlay->removeFromSuperview();
}

// Places everything in the panel from the box's height. The bottom edge is at a quarter of the
// screen's height plus 35 + 127 = 162, whatever the box height: at 365 on a screen 812 high.
void QV_ZPredPacketDetail_QVVC::layoutReplyPanel(double boxHeight) {
    if (!replyPanel) return;
    const platform::Rect screen = platform::Screen::bounds();
    const double panelWidth = screen.width() - 80;
    // The panel's bottom edge stays where it is as the box grows.
    replyPanel->setFrame(platform::Rect(40, screen.height() / 4 + 35 - boxHeight, panelWidth, boxHeight + 127));
    replyBox->setFrame(platform::Rect(10, 64, panelWidth - 20, boxHeight));
    replyButtonRow->setFrame(platform::Rect(0, boxHeight + 83, panelWidth, kReplyButtonRowHeight));
    // In the gap between the box (ending at 64 + its height) and the buttons.
    replyCountLabel->setFrame(platform::Rect(10, boxHeight + 66, panelWidth - 20, 15));
    // The hint is not the user's text, so it counts as 0. Otherwise the count is in UTF-16 units,
    // the measure cutReply uses too; an emoji outside the basic plane counts as two.
    const size_t used = replyHintMode ? 0 : platform::utf16Length(replyBox->text());
    replyCountLabel->setText(std::to_string(used) + "/" + std::to_string(kReplyMaxUnits));
}

// Opens the editor afresh: a draft left from an earlier opening is dropped and the box returns to
// its starting height.
void QV_ZPredPacketDetail_QVVC::replyToTheRedPacket() {
    if (!replyOverlay) return;
    replyBox->setText("");
    layoutReplyPanel(kReplyBoxHeight);
    replyBox->setScrollEnabled(false);
    replyOverlay->setHidden(false);
    // Views added to the window since the overlay was built would otherwise cover it.
    if (replyOverlay->superview()) replyOverlay->superview()->bringSubviewToFront(replyOverlay);
    replyBox->becomeFirstResponder();
    replyTitleLabel->setText(localized("ZP_RedPacketReplyHint"));
    // Comes last, so that taking the focus cannot move the caret away from the start of the hint.
    enterHintMode();
}

void QV_ZPredPacketDetail_QVVC::enterHintMode() {
    // Set before the text changes, so that callbacks set off by the next lines already see hint
    // mode: replyTextChanged returns at once and the hint is not treated as typed text.
    replyHintMode = true;
    replyBox->setTextColor(watermarkColor);
    replyBox->setText(hintText());
    replyBox->setSelectedRange({0, 0});
    if (replyCountLabel) replyCountLabel->setText("0/" + std::to_string(kReplyMaxUnits));
}

bool QV_ZPredPacketDetail_QVVC::replyShouldChange(const std::string& replacement) {
    if (!replyHintMode) return true;
    // The hint is never edited: the first text typed (or pasted) takes its
    // place.
    if (replacement.empty()) return false;
    // Cleared before replyTextChanged is called, which would otherwise return without measuring or
    // counting the new text.
    replyHintMode = false;
    replyBox->setTextColor(kRedDetailPanelText);
    replyBox->setText(replacement);
    replyTextChanged();
    // The text has already been put in above. Returning true would let the box insert it a second
    // time.
    return false;
}

std::string QV_ZPredPacketDetail_QVVC::cutReply(const std::string& text) {
    // Text of exactly kReplyMaxUnits units is kept whole. The limit is in UTF-16 units but the
    // string is UTF-8, where a common Chinese character is one unit and three bytes, so the unit
    // limit is turned into a byte offset before cutting.
    if (platform::utf16Length(text) <= kReplyMaxUnits) return text;
    return text.substr(0, platform::utf8OffsetForUtf16(text, kReplyMaxUnits));
}

// Runs after each edit: cuts text that is too long, brings the hint back when the box is empty,
// then fits the box and panel to what is left.
void QV_ZPredPacketDetail_QVVC::replyTextChanged() {
    if (replyHintMode) return;
    const std::string& text = replyBox->text();
    // The text is set again only when something was cut, so ordinary typing does not disturb the
    // caret.
    if (const std::string cut = cutReply(text); cut.size() != text.size()) replyBox->setText(cut);
    if (replyBox->text().empty()) enterHintMode();
    // The same width as the box itself: the screen less 80 for the panel's margins and 20 for the
    // box's margins inside it.
    const double width = platform::Screen::bounds().width() - 100;
    const double fits = replyBox->sizeThatFits(platform::Size(width, 0)).height;
    // Below the maximum the box grows with its text and needs no scrolling. From the maximum on
    // its height is fixed, and the text has to scroll.
    replyBox->setScrollEnabled(fits >= kReplyBoxMaxHeight);
    layoutReplyPanel(std::min(fits, kReplyBoxMaxHeight));
}

// Closes the editor for both cancel and send. The text stays in the box until the next opening
// clears it.
void QV_ZPredPacketDetail_QVVC::hideBigView() {
    if (!replyOverlay) return;
    replyOverlay->setHidden(true);
    replyBox->resignFirstResponder();
    layoutReplyPanel(kReplyBoxHeight);
}

void QV_ZPredPacketDetail_QVVC::onRelease() {
    // The hint is real text in the box, so the empty test alone would not stop it from being sent
    // as a reply; the hint flag does.
    if (!replyBox || replyHintMode || replyBox->text().empty()) return;
    // A copy, since the answer comes later, when the box may have been cleared or hold other text.
    const std::string text = replyBox->text();
    ZPServer::sharedServer().wallet().QV_redPacketReplyWithRedPacketid(
        qv_packetObj ? qv_packetObj->packetId : std::string(), text,
        reply()
            .onStart([this] {
                if (wait) wait->start();
            })
            .onOk([this, text] { replySucceeded(text); })
            .onFail([this] {
                replyFailed();
                return 0;
            })
            .onError([this] {
                replyFailed();
                return 0;
            }));
    // The editor closes without waiting for the server. If sending fails the user sees only the
    // message, and the next opening starts with an empty draft.
    hideBigView();
}

// Updates each place that holds the reply: the user's own records, which the table reads,
// replyContent, which hintText reads, and the line on the screen. Nothing is fetched again.
void QV_ZPredPacketDetail_QVVC::replySucceeded(const std::string& text) {
    if (wait) wait->hide();
    const int64_t me = ZPServer::sharedServer().user_id();
    for (const auto& receiver : qv_OpenMember)
        if (ZPIntegerOfText(receiver->userId) == me) receiver->reply = text;
    replyContent = text;
    // The line exists only when the user had a share as the content was built.
    if (replyLabel) replyLabel->setText(text);
    tableView->reloadData();
}

void QV_ZPredPacketDetail_QVVC::replyFailed() {
    if (wait) wait->hide();
    ZPServer::sharedServer().showMsg(localized("ZP_RedPacketReplyFailed"));
}

// ---- the table

int QV_ZPredPacketDetail_QVVC::numberOfRows(platform::TableView&, int) {
    return static_cast<int>(qv_OpenMember.size());
}

std::shared_ptr<platform::TableViewCell> QV_ZPredPacketDetail_QVVC::cellForRow(platform::TableView& table,
                                                                             const platform::IndexPath& indexPath) {
    // The cast gives null both when the table has no cell to reuse and when it is of another
    // class; the next line then makes a new one.
    auto cell = std::dynamic_pointer_cast<QV_ZPRPacketList_QVCell>(
        table.dequeueReusableCell(QV_ZPRPacketList_QVCell::kReuseIdentifier));
    if (!cell) cell = std::make_shared<QV_ZPRPacketList_QVCell>();
    const auto row = static_cast<size_t>(indexPath.row);
    // An index outside the list gets a cell with no data filled in, so the list is not read past
    // its end.
    if (indexPath.row < 0 || row >= qv_OpenMember.size()) return cell;
    const auto& receiver = *qv_OpenMember[row];
    cell->headImageWidthCon = QV_ZPRPacketList_QVCell::kAvatarSide;
    // Set before the avatar is asked for, so that a reused cell does not show the previous
    // person's picture in the meantime.
    cell->headerImage->setImage(QV_SkinManage::imageNamed(kAvatarPlaceholder));
    ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(nlohmann::json(receiver.userId),
                                                                       receiver.userName, cell->headerImage);
    cell->nameLabel->setText(receiver.userName);
    cell->contentLab->setHidden(false);
    cell->contentLab->setText(receiver.reply);
    cell->timeLabel->setText(timeText(receiver.time));
    cell->moneyLabel->setText(receiver.money.twoDecimals() + " " + localized("ZP_ChinaMoney"));
    // Called for every row, with false as well as true, because a reused cell may still carry the
    // mark from its former row.
    cell->setBestLuckShown(bestLuckShown() && indexPath.row == bestLuckRow);
    cell->setNeedsLayout();
    return cell;
}

void QV_ZPredPacketDetail_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    table.deselectRow(indexPath, false);
}
