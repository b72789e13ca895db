/*
 * Shows a slider for the chat text size over two sample bubbles and applies each choice to the
 * shared size straight away. Drags and taps are both turned into a whole position and go through
 * applyPosition, which sets the shared size and reloads the table; the reload measures and draws
 * the samples anew. oldFont carries the outcome: init takes it from the current size, done moves
 * it on to the chosen one, and actionQuit puts back whatever it holds. init has to run before the
 * view loads, because the slider and the rows start from what it sets.
 */
#include "QV_ZPSetChatTextFont_QVVC.h"

#include "Button.h"
#include "Clock.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPBaseChat_QVCell.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMessage_QVCell.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "Slider.h"
#include "TableView.h"
#include "TapGestureRecognizer.h"
#include "UIView+Frame.h"
#include "UserDefaults.h"
#include "ZPHouseStyle.h"
#include "ZPServer.h"
#include "ZPSettingsKeys.h"
#include "ZPTableView.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

using ZPFontMsg = QV_ZPMessageObject;

constexpr double kFontPanelHeight = 80;
constexpr double kFontSliderLeft = 20;

} // namespace

QV_ZPSetChatTextFont_QVVC::QV_ZPSetChatTextFont_QVVC() : QV_ZPTableViewController(kScreenDefaults) {
    isFrom = 3; // no pull controls
}

QV_ZPSetChatTextFont_QVVC::~QV_ZPSetChatTextFont_QVVC() = default;

// A value that is not finite gives "0", which applyPosition lifts to position 1. As examples of
// the rounding, 2.5 gives "2" while 3.5 gives "4".
std::string QV_ZPSetChatTextFont_QVVC::numberFormat(double value) {
    if (!std::isfinite(value)) return "0";
    // The default rounding mode rounds halves to the even neighbour.
    return std::to_string(static_cast<long long>(std::nearbyint(value)));
}

void QV_ZPSetChatTextFont_QVVC::getData() {
    // Cleared first, so a second call leaves two messages and not four.
    array.clear();
    auto& server = ZPServer::sharedServer();
    auto mine = std::make_shared<ZPFontMsg>();
    mine->type = ZPFontMsg::kTypeText;
    mine->fromUserId = server.myself ? server.myself->userId : std::string();
    mine->changeMySend = 2;
    mine->content = localized("ZP_FontPreviewSize");
    mine->isNotUpdateHeight = true;
    array.push_back(mine);
    auto system = std::make_shared<ZPFontMsg>();
    system->type = ZPFontMsg::kTypeText;
    system->fromUserId = std::string("10000");
    system->changeMySend = 1;
    system->content = localized("ZP_SettingTheSizeOfTheFont");
    system->isNotUpdateHeight = true;
    array.push_back(system);
}

void QV_ZPSetChatTextFont_QVVC::init() {
    oldFont = QV_ZPConstant::sharedConstant().chatFont();
    getData();
}

void QV_ZPSetChatTextFont_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    setTitle(localized("ZP_FontSize"));
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    const auto grey = platform::Color::fromRgb(kBackgroundRgb);
    view()->setBackgroundColor(grey);
    tableView->setBackgroundColor(grey);
    const bool tall = platform::Screen::statusBarHeight() > 20;
    const double width = platform::Screen::width();

    // The button, the slider and the tap recogniser are held by this screen, so their actions hold
    // it weakly to avoid a cycle of owners.
    std::weak_ptr<QV_ZPSetChatTextFont_QVVC> weak =
        std::static_pointer_cast<QV_ZPSetChatTextFont_QVVC>(shared_from_this());
    finishButton = std::make_shared<platform::Button>(platform::Rect(width - 90, tall ? 54 : 30, 80, 25));
    finishButton->setTitle(localized("ZP_Finish"));
    finishButton->setTitleColor(ZPHouseStyle::kBodyText);
    finishButton->titleLabel()->setFont(platform::Font::systemFont(14));
    finishButton->setContentHorizontalAlignment(platform::ControlContentHorizontalAlignment::Right);
    finishButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->done();
    });
    if (qv_tableHeader) qv_tableHeader->addSubview(finishButton);

    // The slider panel at the bottom of the view.
    const double viewHeight = UIView_Frame::height(*view());
    const double footer = tall ? kFooterHeightTall : kFooterHeight;
    sliderPanel = std::make_shared<platform::View>(
        platform::Rect(0, viewHeight - footer - kFontPanelHeight, width, footer + kFontPanelHeight));
    sliderPanel->setBackgroundColor(platform::Color::whiteColor());
    view()->addSubview(sliderPanel);
    slider = std::make_shared<platform::Slider>(platform::Rect(kFontSliderLeft, 50, width - 40, 20));
    slider->setMinimumValue(kMinPosition);
    slider->setMaximumValue(kMaxPosition);
    // Both track tints are clear because the picture below serves as the track; it goes into the
    // panel before the slider so that the thumb is drawn over it.
    slider->setMinimumTrackTintColor(platform::Color::clearColor());
    slider->setMaximumTrackTintColor(platform::Color::clearColor());
    slider->setValue(oldFont - kSizeOffset);
    trackImage = std::make_shared<platform::ImageView>(
        platform::Rect(kFontSliderLeft, 55, UIView_Frame::width(*slider) - 5, 10));
    trackImage->setImage(QV_SkinManage::imageNamed("sliderbg"));
    sliderPanel->addSubview(trackImage);
    sliderPanel->addSubview(slider);
    // On a screen 375 wide the slider is 335 and the track 330, so the small A sits at 20, the
    // large one at 335 and the standard label at 75, a sixth of the way along. The two letters use
    // 14 and 19 points, the sizes at the ends of the range.
    const double trackLeft = UIView_Frame::left(*trackImage);
    const double trackWidth = UIView_Frame::width(*trackImage);
    auto small = UIView_Frame::createLab(platform::Rect(trackLeft, 25, 20, 20), platform::Font::systemFont(14),
                                         platform::Color::blackColor(), "A");
    sliderPanel->addSubview(small);
    auto large = UIView_Frame::createLab(platform::Rect(trackLeft + trackWidth - 15, 25, 20, 20),
                                         platform::Font::systemFont(19), platform::Color::blackColor(), "A");
    sliderPanel->addSubview(large);
    auto standard = UIView_Frame::createLab(platform::Rect(trackLeft + trackWidth / 6, 25, 40, 20),
                                            platform::Font::systemFont(15), platform::Color::fromRgb(0xB1B2B1),
                                            localized("ZP_Standard"));
    // At least 40 wide, wider where the language's word needs it.
    UIView_Frame::setWidth(*standard, std::max(40.0, standard->sizeThatFits(platform::Size(width, 20)).width));
    sliderPanel->addSubview(standard);
    slider->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control& control) {
        auto self = weak.lock();
        auto* s = dynamic_cast<platform::Slider*>(&control);
        if (self && s) self->valueChanged(*s);
    });
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer& recognizer) {
        auto self = weak.lock();
        if (self && self->slider) self->tapAction(recognizer.locationInView(self->slider.get()).x);
    });
    slider->addGestureRecognizer(tap);
    // The table ends where the panel starts.
    UIView_Frame::setHeight(*tableView, std::max(0.0, UIView_Frame::top(*sliderPanel) - UIView_Frame::top(*tableView)));
    tableView->reloadData();
}

void QV_ZPSetChatTextFont_QVVC::applyPosition(int position) {
    // Positions out of range are pulled to the ends, so the size stays within 14 to 19. Writing
    // the position back to the slider makes the thumb snap to whole steps. The reload comes after
    // the size is set, since the rows are measured with it.
    position = std::clamp(position, kMinPosition, kMaxPosition);
    if (slider) slider->setValue(position);
    QV_ZPConstant::sharedConstant().setChatFont(position + kSizeOffset);
    if (tableView) tableView->reloadData();
}

void QV_ZPSetChatTextFont_QVVC::valueChanged(platform::Slider& sender) {
    // A drag to 3.4 becomes position 3: the thumb jumps back to 3 and the size becomes 16.
    applyPosition(std::stoi(numberFormat(sender.value())));
}

void QV_ZPSetChatTextFont_QVVC::tapAction(double x) {
    const double w = slider ? UIView_Frame::width(*slider) : 0;
    // A slider with no width yet would make the division below meaningless, so the tap is dropped.
    if (w <= 0) return;
    applyPosition(std::stoi(numberFormat((x - kFontSliderLeft) / w * kMaxPosition + 1)));
}

void QV_ZPSetChatTextFont_QVVC::done() {
    // Taken before actionQuit runs, which would otherwise see a difference and put the old size
    // back.
    oldFont = QV_ZPConstant::sharedConstant().chatFont();
    // Heights measured at the old size and still queued go out first, so
    // that the reset below covers them.
    ZPFontMsg::writeQueuedChatMsgHeights();
    if (!ZPFontMsg::sharedInstance()->updateAllChatMsgHeight())
        ZPLOG_WARN("chat font: the stored bubble heights were not reset");
    actionQuit();
}

void QV_ZPSetChatTextFont_QVVC::actionQuit() {
    QV_ZPTableViewController::actionQuit();
    auto& constants = QV_ZPConstant::sharedConstant();
    // After done() the two sizes agree and nothing changes. Leaving any other way after moving the
    // slider finds, say, oldFont 15 against a shared 18 and restores 15. An oldFont of 0 means
    // init took no size, so it is not written back.
    if (oldFont > 0 && oldFont != constants.chatFont()) constants.setChatFont(oldFont);
    // Stored after the restore, so a size that was only previewed does not reach the defaults.
    platform::UserDefaults::standard().set(zpdefaults::kChatFont, constants.chatFont());
}

int QV_ZPSetChatTextFont_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPSetChatTextFont_QVVC::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return 0;
    ZPFontMsg& msg = *array[static_cast<size_t>(indexPath.row)];
    // Measured afresh every time, at the size the slider shows now.
    msg.chatMsgHeight = std::string("0");
    if (msg.typeValue() == ZPFontMsg::kTypeText) return QV_ZPMessage_QVCell::getChatCellHeight(msg);
    return QV_ZPBaseChat_QVCell::getChatCellHeight(msg);
}

std::shared_ptr<platform::TableViewCell> QV_ZPSetChatTextFont_QVVC::cellForRow(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath) {
    const bool inList = indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < array.size();
    // A row outside the list still gets a cell, built from a blank message, instead of reading
    // past the array.
    auto msg = inList ? array[static_cast<size_t>(indexPath.row)] : std::make_shared<ZPFontMsg>();
    std::shared_ptr<QV_ZPBaseChat_QVCell> cell;
    if (msg->typeValue() == ZPFontMsg::kTypeText) {
        cell = std::dynamic_pointer_cast<QV_ZPMessage_QVCell>(table.dequeueReusableCell("QV_ZPMessage_QVCell"));
        if (!cell) cell = QV_ZPBaseChat_QVCell::make<QV_ZPMessage_QVCell>("QV_ZPMessage_QVCell");
    } else {
        cell = QV_ZPBaseChat_QVCell::make<QV_ZPBaseChat_QVCell>(std::string());
    }
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->msg = msg;
    cell->indexNum = indexPath.row;
    // shared_from_this yields a base pointer; going down to this class first lets the second cast
    // climb to ZPSelectorTarget, which is a separate base.
    cell->delegate = std::static_pointer_cast<ZPSelectorTarget>(
        std::static_pointer_cast<QV_ZPSetChatTextFont_QVVC>(shared_from_this()));
    cell->setCellData();
    cell->setHeaderImage();
    cell->setBackgroundImage();
    cell->isShowSendTime();
    // A message with no isSend counts as 1, so drawIsSend runs only for an explicit 0.
    if (msg->isSend.value_or(1) == 0) cell->drawIsSend();
    return cell;
}
