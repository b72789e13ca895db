/*
 * Shows the privacy switches and the way to the black list, and sends each switch change to the
 * server. A change runs from the cell's switch to onSettings(), which writes the new value to the
 * signed-in user's profile at once and starts a request; updateEnded() then settles the value or
 * puts the old one back. pending_ keeps, for each switch row, the requests still out, the number
 * of the newest change and the last settled value. Cells draw their switches from dataSorce, which
 * a successful reply with a settings record replaces.
 */
#include "QV_ZPSettings_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_BlackList_QVController.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSettings_QVCell.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "Switch.h"
#include "TGBaseViewController.h"
#include "UIFactory.h"
#include "View.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPLabel.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+User.h"
#include "ZPServer.h"

#include <string>

namespace {
namespace privacy_settings_file {

constexpr const char* kRowKeys[QV_ZPSettings_QVViewController::kRowCount] = {"ZPSettings_Encrypt", "ZP_Vibration",
                                                                            "ZP_BlackList"};
// Indexed by row number, so the encrypt and vibration rows must be numbered 0 and 1, in this
// order.
constexpr const char* kRowMembers[2] = {"isEncrypt", "isVibration"};
const platform::Color kRowTextColour = ZPHouseStyle::kBodyText; // RGB 58, 64, 76
constexpr double kLabelX = 20;
constexpr double kLabelWidth = 200;

// A bar of 20 points counts as normal, a bar of 44 as tall.
bool tallStatusBar() { return platform::Screen::statusBarHeight() > 20; }

// The signed-in user's field for a switch row; null without a user.
nlohmann::json* recordField(int row) {
    // The pointer leads into the live profile, so it is fetched anew for each use and not kept:
    // the user may have changed or gone by the time a reply arrives. Any row other than the
    // encrypt row gives the vibration field, so callers check the row first.
    const auto& me = ZPServer::sharedServer().myself;
    if (!me) return nullptr;
    return row == QV_ZPSettings_QVViewController::kEncryptRow ? &me->profile().isEncrypt : &me->profile().isVibration;
}

} // namespace privacy_settings_file
} // namespace

namespace privacyFile = privacy_settings_file;

QV_ZPSettings_QVViewController::QV_ZPSettings_QVViewController() = default;

QV_ZPSettings_QVViewController::~QV_ZPSettings_QVViewController() = default;

const char* QV_ZPSettings_QVViewController::memberForRow(int row) {
    // Null marks a row without a switch; cellForRow() hides the switch for it and onSettings()
    // ignores it. The check also keeps the index within the two names.
    return row == kEncryptRow || row == kVibrationRow ? privacyFile::kRowMembers[row] : nullptr;
}

bool QV_ZPSettings_QVViewController::isOn(const nlohmann::json& record, const char* member) {
    if (!member) return false;
    // Only the value 1 means on. A missing entry, 0 or 2 all read as off.
    const nlohmann::json* value = ZPEntry(record, member);
    return value && ZPInteger(*value) == 1;
}

void QV_ZPSettings_QVViewController::viewDidLoad() {
    ViewController::viewDidLoad();
    const double width = platform::Screen::width();
    const double height = platform::Screen::height();
    auto root = view();
    // The view starts one screen width to the right, outside the visible area; resetViewFrame()
    // slides it in when the screen appears. On a screen 375 wide it moves from x 375 to 0.
    root->setFrame(platform::Rect(width, 0, width, height));

    auto& factory = UIFactory::sharedUIFactory();
    const bool tall = privacyFile::tallStatusBar();
    const double header = tall ? TGBaseViewController::kHeaderHeightTall : TGBaseViewController::kHeaderHeight;
    headerView = std::make_shared<platform::View>(platform::Rect(0, 0, width, header));
    headerView->setBackgroundColor(factory.navigatorBgColor());
    root->addSubview(headerView);
    // Margins of 40 on both sides keep the centred title clear of the back button's area. With a
    // tall status bar the title and the button both sit 24 points lower.
    titleLabel = std::make_shared<ZPLabel>(platform::Rect(40, tall ? 56 : 32, root->frame().width() - 80, 16));
    titleLabel->setBackgroundColor(platform::Color::clearColor());
    titleLabel->setTextAlignment(platform::TextAlignment::Center);
    titleLabel->setTextColor(factory.navigatorTitleColor);
    titleLabel->setFont(factory.navigatorTitleFont());
    titleLabel->setText(localized("ZP_PrivacySettings"));
    headerView->addSubview(titleLabel);
    backButton = std::make_shared<platform::Button>(platform::Rect(4, tall ? 44 : 20, 40, 40));
    auto arrow = std::make_shared<platform::ImageView>(platform::Rect(6, 6, 28, 28));
    arrow->setImage(QV_SkinManage::imageNamed(TGBaseViewController::kBackImage));
    // The arrow covers the middle of the button, so it must let touches through for the button to
    // receive them.
    arrow->setUserInteractionEnabled(false);
    backButton->addSubview(arrow);
    // The handler lives in a button the screen itself holds, so it refers back to the screen
    // weakly.
    const std::weak_ptr<ViewController> weak = weak_from_this();
    backButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_ZPSettings_QVViewController&>(*self).actionQuitSet();
    });
    headerView->addSubview(backButton);

    root->setBackgroundColor(factory.globalBgColor);
    topCon = header;

    const double inset = factory.globelEdgeInset;
    // Starting under the header, the table reaches 40 points past the bottom of the screen.
    myTableView = std::make_shared<platform::TableView>(
        platform::Rect(inset, header, width - 2 * inset, height - header + 40));
    myTableView->setBackgroundColor(factory.globalBgColor);
    myTableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    auto self = std::static_pointer_cast<QV_ZPSettings_QVViewController>(shared_from_this());
    // The table is given weak references, because the screen already holds the table.
    myTableView->setDataSource(std::weak_ptr<platform::TableViewDataSource>(self));
    myTableView->setDelegate(std::weak_ptr<platform::TableViewDelegate>(self));
    root->addSubview(myTableView);
    myTableView->reloadData();
}

void QV_ZPSettings_QVViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    resetViewFrame();
}

void QV_ZPSettings_QVViewController::resetViewFrame() {
    // The animation captures the view and not the screen. Only the position and width change; the
    // height is taken from the current frame.
    std::shared_ptr<platform::View> root = view();
    const platform::Rect home(0, 0, platform::Screen::width(), root->frame().height());
    platform::View::animate(kSlideDuration, [root, home] { root->setFrame(home); });
}

int QV_ZPSettings_QVViewController::numberOfRows(platform::TableView&, int) { return kRowCount; }

double QV_ZPSettings_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kRowHeight;
}

double QV_ZPSettings_QVViewController::heightForHeader(platform::TableView&, int) { return kSectionGap; }

std::shared_ptr<platform::View> QV_ZPSettings_QVViewController::viewForHeader(platform::TableView& table, int) {
    // As high as heightForHeader() reports and transparent, so the page's background shows in the
    // gap.
    auto gap = std::make_shared<platform::View>(platform::Rect(0, 0, table.frame().width(), kSectionGap));
    gap->setBackgroundColor(platform::Color::clearColor());
    return gap;
}

std::shared_ptr<platform::TableViewCell> QV_ZPSettings_QVViewController::cellForRow(platform::TableView& table,
                                                                                  const platform::IndexPath& indexPath) {
    const int row = indexPath.row;
    auto cell = std::dynamic_pointer_cast<QV_ZPSettings_QVCell>(table.dequeueReusableCell(QV_ZPSettings_QVCell::kReuseIdentifier));
    auto& factory = UIFactory::sharedUIFactory();
    // Everything in this block is made once per cell. What depends on the row is set after it on
    // each call, since a reused cell may have shown a different row before.
    if (!cell) {
        cell = std::make_shared<QV_ZPSettings_QVCell>();
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->setShowsSeparator(false);
        const double width = platform::Screen::width() - 2 * factory.globelEdgeInset;
        cell->setFrame(platform::Rect(factory.globelEdgeInset, 0, width, kRowHeight));
        cell->cardEnd = std::make_shared<platform::ImageView>(cell->contentView()->bounds());
        cell->cardEnd->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
        cell->contentView()->addSubview(cell->cardEnd);
        cell->myLabel = std::make_shared<platform::Label>(
            platform::Rect(privacyFile::kLabelX, 0, privacyFile::kLabelWidth, kRowHeight));
        cell->myLabel->setTextColor(privacyFile::kRowTextColour);
        cell->myLabel->setFont(platform::Font::named("PingFangSC-Regular", 15));
        cell->myLabel->setNumberOfLines(2);
        cell->contentView()->addSubview(cell->myLabel);
        cell->mySwitch = std::make_shared<platform::Switch>(
            platform::Rect(table.frame().width() - kSwitchFromRight, kSwitchTop, platform::Switch::kWidth,
                           platform::Switch::kHeight));
        cell->mySwitch->setOnTintColor(QV_SkinManage::sharedInstance().themeColor());
        const std::weak_ptr<ViewController> weak = weak_from_this();
        // The handler is not tied to a row: onSettings() reads the row from the switch's tag.
        cell->mySwitch->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control& sender) {
            if (auto self = weak.lock())
                static_cast<QV_ZPSettings_QVViewController&>(*self).onSettings(static_cast<platform::Switch&>(sender));
        });
        cell->contentView()->addSubview(cell->mySwitch);
        cell->inTableView = std::static_pointer_cast<QV_ZPSettings_QVViewController>(shared_from_this());
    }
    // The card: its top end, the middle with the card border, its bottom end.
    const bool middle = row == kVibrationRow;
    // Setting a null image for the middle row clears an end image that a reused cell may still
    // carry.
    cell->cardEnd->setImage(row == kEncryptRow      ? QV_SkinManage::imageNamed(kTopEndImage)
                            : row == kBlackListRow ? QV_SkinManage::imageNamed(kBottomEndImage)
                                                   : nullptr);
    // The end rows stay clear so that their images alone give the card its shape; the middle row
    // has no image and is painted white with a border.
    cell->contentView()->setBackgroundColor(middle ? platform::Color::whiteColor() : platform::Color::clearColor());
    cell->setBackgroundColor(middle ? platform::Color::whiteColor() : platform::Color::clearColor());
    cell->setBorderColor(factory.cardBorderColor);
    cell->setBorderWidth(middle ? factory.cardBorderWithd : 0);

    // Has to be set on each call: with a tag left from an earlier row, a tap would change the
    // wrong setting.
    cell->mySwitch->setTag(row);
    // Shown again first, because a reused cell may have had its switch hidden for the black list
    // row.
    cell->mySwitch->setHidden(false);
    if (row >= 0 && row < kRowCount) cell->myLabel->setText(localized(privacyFile::kRowKeys[row]));
    if (const char* member = memberForRow(row)) {
        cell->mySwitch->setOn(isOn(dataSorce, member));
    } else {
        cell->mySwitch->setHidden(true);
    }
    return cell;
}

void QV_ZPSettings_QVViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    if (indexPath.row != kBlackListRow) return;
    auto blackList = std::make_shared<QV_BlackList_QVController>();
    blackList->init();
    ZPNavigation::push(blackList, true);
}

std::shared_ptr<platform::Switch> QV_ZPSettings_QVViewController::switchOfRow(int row) {
    if (!myTableView) return nullptr;
    // The table gives no cell for a row that is not on screen, so callers have to expect null.
    auto cell = std::dynamic_pointer_cast<QV_ZPSettings_QVCell>(myTableView->cellForRowAtIndexPath({0, row}));
    return cell ? cell->mySwitch : nullptr;
}

void QV_ZPSettings_QVViewController::onSettings(platform::Switch& sender) {
    const int row = sender.tag();
    const char* member = memberForRow(row);
    if (!member) return;
    // The setting is sent and stored as text, "1" or "0"; ZPInteger() turns it back into a number
    // where it is compared.
    const nlohmann::json value = sender.isOn() ? "1" : "0";
    Pending& p = pending_[static_cast<size_t>(row)];
    nlohmann::json* field = privacyFile::recordField(row);
    // Remembered only while no request for this row is out. With one under way the field already
    // holds an unconfirmed choice, which must not become the value to return to. Without a user
    // record the value comes from dataSorce.
    if (p.out == 0) p.settled = field ? *field : nlohmann::json(isOn(dataSorce, member) ? "1" : "0");
    // Written before the server has agreed, so the rest of the app sees the choice at once;
    // updateEnded() takes it back on failure.
    if (field) *field = value;
    ++p.out;
    // Numbers the changes of this row, so that a reply can tell whether the user has changed the
    // switch again since.
    const int number = ++p.newest;
    ZPServer::sharedServer().users().QV_changeFriendSettingWithFriendsVerify(
        nullptr, nullptr, nullptr, std::string(member), value,
        zpreply(weak_from_this())
            .onOk([this, row, number, value](const nlohmann::json& dict) {
                const nlohmann::json* settings = ZPEntry(dict, "settings");
                // The whole record is replaced, not just this member. A reply without one still
                // counts as success, and the old record stays.
                if (settings && settings->is_object()) {
                    dataSorce = *settings;
                } else {
                    ZPLOG_WARN("privacy settings: the update's reply has no settings record; kept the old one");
                }
                updateEnded(row, number, true, value);
            })
            .onFail([this, row, number, value] {
                updateEnded(row, number, false, value);
                return 1; // the server's message
            })
            .onError([this, row, number, value] {
                updateEnded(row, number, false, value);
                return 1; // the network-error message
            }));
}

// Called once a request ends, with its number and the value it sent. Say "0" is settled and the
// user switches on (change 1) and off again (change 2). If 1 succeeds, "1" becomes settled; if 2
// then fails, field and switch return to "1". If 1 fails while 2 is out, nothing is undone, and a
// failure of 2 then restores "0".
void QV_ZPSettings_QVViewController::updateEnded(int row, int number, bool taken, const nlohmann::json& sent) {
    Pending& p = pending_[static_cast<size_t>(row)];
    if (p.out > 0) --p.out;
    if (taken) {
        // The field and the switch are left alone, as they already show this value or a newer
        // choice.
        p.settled = sent;
        return;
    }
    // Only the newest change is undone: an older one was already replaced
    // by what the user chose after it.
    if (number != p.newest) return;
    if (nlohmann::json* field = privacyFile::recordField(row)) *field = p.settled;
    // A row that is off screen has no switch to correct; the profile field above is restored all
    // the same.
    if (auto control = switchOfRow(row)) control->setOn(ZPInteger(p.settled) == 1, true);
}

void QV_ZPSettings_QVViewController::actionQuitSet() {
    // Holds the screen until this method ends, as the dismissal may release the navigation's own
    // reference to it.
    auto keep = shared_from_this();
    // Done before the dismissal, with the screen itself as the key; the replies in onSettings()
    // are bound to the same object.
    ZPServer::sharedServer().stopConnection(std::weak_ptr<const void>(keep));
    // With no navigation controller, or one of another type, the cast gives null and the screen
    // stays.
    if (auto* navigation = dynamic_cast<ZPNavigation*>(navigationController()))
        navigation->QV_dismiss_QVViewController(keep, true);
}
