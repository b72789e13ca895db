// The login screen's form: dataArray (the sections of row titles) built from
// the state and the configuration, and the plain table that shows it.

#include "QV_LoginViewController.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_LoginTextField.h"
#include "QV_RoundCornerCell.h"
#include "QV_SelectNode_QVView.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "SecureStore.h"
#include "ThirdLoginView.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "Window.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPServer+Avatar.h"
#include "ZPSettingsKeys.h"

namespace {

// One reuse identifier for each kind of row. A recycled cell keeps its field or button, so sharing
// an identifier would bring a password field back in a name row.
constexpr const char* kLoginFormPhoneCell = "phoneCellIdentifier";
constexpr const char* kLoginFormPasswordCell = "pwdCellIdentifier";
constexpr const char* kLoginFormButtonCell = "buttonCellIdentifier";
constexpr const char* kLoginFormNodeCell = "pointIndexPath";

// One row of the form: a field, a button or the server-node button.
class QV_LoginFormCell : public QV_RoundCornerCell {
public:
    using QV_RoundCornerCell::QV_RoundCornerCell;
    std::string className() const override { return "QV_LoginFormCell"; }
    // Set in the name and password rows; the button below is set in the others. Each is null in
    // the other kind of row.
    std::shared_ptr<QV_LoginTextField> field;
    std::shared_ptr<platform::Button> button;
};

double loginFormScreenWidth() { return platform::Screen::bounds().width(); }

// The configuration's node list when the node row is on; null otherwise.
nlohmann::json loginFormNodes() {
    // Callers test the result with is_array(): a missing configuration, a switched-off node row
    // and an empty or malformed list all give a null value, so an array here has at least one node
    // and front() is valid.
    const auto& config = ZPServer::sharedServer().config;
    if (!config || ZPInteger(config->isNodesStatus) != 1) return nullptr;
    const auto& nodes = config->nodesInfoList;
    return nodes.is_array() && !nodes.empty() ? nodes : nlohmann::json();
}

// Points the XMPP connection at a node ("nodeIp", "nodePort") and keeps
// it; false (nothing changed) without an address.
bool loginFormUseNode(const nlohmann::json& node) {
    const auto ip = ZPText(ZPEntry(node, "nodeIp"));
    if (!ip || ZPIsMissing(ip) || ip->empty()) return false;
    // Needs a loaded configuration, as the pointer is dereferenced directly. The change goes into
    // the shared configuration, so it reaches everything that reads the XMPP host from there, not
    // this form alone.
    auto& config = *ZPServer::sharedServer().config;
    config.XMPPHost = *ip;
    config.XMPPHostPort = ZPInteger(ZPValueIn(node, "nodePort"));
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(zpdefaults::kLastXmppHostUrl, config.XMPPHost);
    // The port is stored as a floating-point number, so it has to be read back as one.
    defaults.set(zpdefaults::kLastXmppHostPort, static_cast<double>(config.XMPPHostPort));
    defaults.synchronize();
    return true;
}

std::string loginFormNodeName(const nlohmann::json& node) { return ZPTextOrEmpty(ZPEntry(node, "nodeName")); }

} // namespace

// ---- the form's rows ----------------------------------------------------------------------------

bool QV_LoginViewController::loginTypeChanged() const {
    const auto& config = ZPServer::sharedServer().config;
    const auto last = config ? config->lastLoginType() : std::nullopt;
    // Without a known last type nothing counts as changed. Last type 0 with the current type 1
    // gives true, and the form then asks for a name again even though one is remembered.
    return last && *last != currentLoginType;
}

bool QV_LoginViewController::showsNameField() const { return loginTypeChanged() || !isHadLoginName; }

// Rebuilds the rows from nothing. Section 0 holds the inputs and section 1 the login button; the
// sections after that depend on state and configuration, so their numbers are not fixed.
// cellForRow recognises rows by these localized titles, so a title changed here must change there
// too. A remembered user with one kind of login and open registration gets password, login, switch
// account and register, in four sections.
void QV_LoginViewController::resetDataSource() {
    // Comes first, because the login type and the remembered name are read in the lines that
    // follow.
    setUpLoginStatus();
    dataArray.clear();
    userToken = platform::SecureStore::app().get("myToken");
    const bool changed = loginTypeChanged();
    std::vector<std::string> first;
    // The node row belongs to the name field: the inputs are node, name, password, or just the
    // password for a remembered user. The node's place at index 0 is relied on by selectNode and
    // cellForRow.
    if (showsNameField()) {
        const nlohmann::json nodes = loginFormNodes();
        if (nodes.is_array()) {
            // The node the person picked stays; else the first one.
            const nlohmann::json& node = pickedNode_.is_object() ? pickedNode_ : nodes.front();
            // Applied on each rebuild, so the connection settings follow the node that the row
            // shows.
            loginFormUseNode(node);
            first.push_back(loginFormNodeName(node));
        }
        first.push_back(localized(currentLoginType == 1 ? "ZP_InputUserAccount" : "ZP_InputPhone"));
    }
    first.push_back(localized("ZP_InputPassWord"));
    dataArray.push_back(std::move(first));
    dataArray.push_back({localized("ZP_LoginNow")});
    const auto& config = ZPServer::sharedServer().config;
    const int64_t kinds = config ? ZPInteger(config->regeditPhoneOrName) : 0;
    // Kind 2 allows both ways of logging in, and the row offers the other one: with type 1 active
    // its title is the phone login. A remembered user sees it only after switching the user or the
    // type.
    if (kinds == 2 && (!isHadLoginName || changed || switchUser))
        dataArray.push_back({localized(currentLoginType == 1 ? "LoginWithPhoneNo" : "LoginWithUserName")});
    // Left out once the type has changed, since the form already asks for a name then.
    if (isHadLoginName && !changed) dataArray.push_back({localized("SwitchAccount")});
    if (config && ZPInteger(config->isOpenRegister) == 1) dataArray.push_back({localized("ZP_Register")});
}

// Covers the whole key window instead of being pushed; without a key window nothing happens. The
// block holds the screen weakly because the picker may outlive it.
void QV_LoginViewController::showNodePicker() {
    auto window = platform::Window::keyWindow();
    if (!window) return;
    auto picker = QV_SelectNode_QVView::initWithFrame(platform::Screen::bounds());
    std::weak_ptr<QV_LoginViewController> weak = self();
    picker->setQv_SelectNodeBlock([weak](const nlohmann::json& node) {
        if (auto screen = weak.lock()) screen->selectNode(node);
    });
    window->addSubview(picker);
}

void QV_LoginViewController::selectNode(const nlohmann::json& node) {
    // A node without an address is refused as a whole: the picked node, the label and the row
    // title keep their old values.
    if (!loginFormUseNode(node)) return;
    pickedNode_ = node;
    // The visible label is changed directly, without a reload, because rebuilding the input cells
    // would empty what has been typed.
    if (pointLabel) pointLabel->setText(loginFormNodeName(node));
    // The row's title follows, so that a reload shows the node too.
    if (!dataArray.empty() && loginFormNodes().is_array() && showsNameField()) dataArray[0][0] = loginFormNodeName(node);
}

// ---- the table ------------------------------------------------------------------------------------

int QV_LoginViewController::numberOfSections(platform::TableView&) { return static_cast<int>(dataArray.size()); }

int QV_LoginViewController::numberOfRows(platform::TableView&, int section) {
    // An index outside the current rows gives 0, so a table that asks with an old section number
    // after a rebuild reads nothing out of range.
    if (section < 0 || static_cast<size_t>(section) >= dataArray.size()) return 0;
    return static_cast<int>(dataArray[static_cast<size_t>(section)].size());
}

double QV_LoginViewController::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // These heights match the controls inside: 50 for the fields and the node button, 44 for the
    // other buttons.
    return indexPath.section == 0 ? 50 : 44;
}

double QV_LoginViewController::heightForHeader(platform::TableView&, int section) {
    if (section == 1) return 20;
    if (section >= 2) return 12;
    // 158 is the avatar header's height: 40 above the picture, 75 for the picture, 8 between, 23
    // for the name and 12 below. It shows for a remembered user whose login type has not changed.
    return isHadLoginName && !loginTypeChanged() ? 158 : 12;
}

std::shared_ptr<platform::View> QV_LoginViewController::viewForHeader(platform::TableView& tableView, int section) {
    const double width = loginFormScreenWidth();
    const double height = heightForHeader(tableView, section);
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
    const auto& style = UIFactory::sharedUIFactory();
    header->setBackgroundColor(style.globalBgColor);
    // The height itself tells whether the avatar belongs here, so the 158 must stay the same in
    // heightForHeader and in this test.
    if (section != 0 || height != 158) return header;
    // Nobody is logged in on this screen, so the id and nickname come from the saved settings;
    // absent ones become empty texts.
    auto& defaults = platform::UserDefaults::standard();
    const std::string userId = defaults.string(zpdefaults::kMyUserId).value_or(std::string());
    const std::string nickname = defaults.string(zpdefaults::kMyUserNickname).value_or(std::string());
    auto avatar = std::make_shared<platform::ImageView>(platform::Rect((width - 75) / 2, 40, 75, 75));
    avatar->setClipsToBounds(true);
    avatar->setCornerRadius(style.headViewCornerRadius);
    avatar->setAccessibilityLabel("loginAvatar");
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(userId, nickname, avatar);
    header->addSubview(avatar);
    auto name = std::make_shared<platform::Label>(platform::Rect(0, 40 + 75 + 8, width, 23));
    name->setTextAlignment(platform::TextAlignment::Center);
    name->setText(nickname);
    name->setFont(platform::Font::named("PingFangSC-Medium", 16));
    name->setTextColor(platform::Color::fromRgb(0x333333));
    header->addSubview(name);
    return header;
}

// Ending the editing also hands the typed text to the screen, through the EditingDidEnd action of
// the fields.
void QV_LoginViewController::scrollViewWillBeginDragging(platform::ScrollView&) { endEditingInKeyWindow(); }

// Type 0 has the button in every case, type 1 only when the configuration turns isQestionOpen on,
// and other types have none.
bool QV_LoginViewController::showForgetPasswordButton() const {
    if (currentLoginType == 0) return true;
    if (currentLoginType != 1) return false;
    const auto& config = ZPServer::sharedServer().config;
    return config && ZPTruth(&config->isQestionOpen);
}

double QV_LoginViewController::heightForFooter(platform::TableView&, int section) {
    // For an empty dataArray this compares with -1, so no section counts as the last. The 52
    // points are the button's 40 plus the 12 above it.
    const bool last = section == static_cast<int>(dataArray.size()) - 1;
    return last && showForgetPasswordButton() ? 52 : 0;
}

std::shared_ptr<platform::View> QV_LoginViewController::viewForFooter(platform::TableView& tableView, int section) {
    const double width = loginFormScreenWidth();
    const double height = heightForFooter(tableView, section);
    const auto& style = UIFactory::sharedUIFactory();
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
    footer->setBackgroundColor(style.globalBgColor);
    // Sections without the button get an empty view in the background colour.
    if (height <= 0) return footer;
    // Its right edge lies globelEdgeInset from the screen's edge, in line with the fields, which
    // use the same inset.
    auto forget = std::make_shared<platform::Button>(platform::Rect(width - style.globelEdgeInset - 80, 12, 80, 40));
    forget->setTitle(localized("ZP_ForgetPassWord"));
    forget->setTitleColor(platform::Color::fromRgb(0xB5C0D2));
    forget->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 12));
    forget->titleLabel()->setTextAlignment(platform::TextAlignment::Right);
    std::weak_ptr<QV_LoginViewController> weak = self();
    forget->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->forgetPwdMethod();
    });
    footer->addSubview(forget);
    return footer;
}

std::shared_ptr<platform::TableViewCell> QV_LoginViewController::cellForRow(platform::TableView& tableView,
                                                                            const platform::IndexPath& indexPath) {
    // Both indexes are checked here once; the cell methods called below index dataArray without
    // checking again.
    if (indexPath.section < 0 || static_cast<size_t>(indexPath.section) >= dataArray.size()) return nullptr;
    const auto& rows = dataArray[static_cast<size_t>(indexPath.section)];
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= rows.size()) return nullptr;
    const std::string& title = rows[static_cast<size_t>(indexPath.row)];
    std::shared_ptr<platform::TableViewCell> cell;
    // The title picks the kind of cell, as the place of a row changes with the node row and the
    // name field. What is left in section 0 can be the node row alone, and all other sections hold
    // buttons.
    if (title == localized("ZP_InputPhone") || title == localized("ZP_InputUserAccount"))
        cell = phoneFieldCellAtIndexPath(indexPath);
    else if (title == localized("ZP_InputPassWord"))
        cell = pwdFieldCellForIndexPath(indexPath);
    else if (indexPath.section != 0)
        cell = buttonCellForIndexPath(indexPath);
    else if (indexPath.row == 0 && loginFormNodes().is_array())
        cell = buttonCellForPointIndexPath(indexPath);
    if (!cell) return nullptr;
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    if (auto card = std::dynamic_pointer_cast<QV_RoundCornerCell>(cell))
        card->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    // In a section with one row both insets take half the width, so the separator has no length
    // left; with several rows it runs between 10-point margins.
    const double inset = rows.size() == 1 ? loginFormScreenWidth() / 2 : 10;
    cell->setSeparatorInset({0, inset, 0, inset});
    (void)tableView;
    return cell;
}

namespace {

// A reused form cell of that identifier, or a new one for the row.
std::shared_ptr<QV_LoginFormCell> loginFormCell(const std::shared_ptr<platform::TableView>& table,
                                                const std::string& identifier, const platform::IndexPath& indexPath,
                                                bool& made) {
    // `made` tells the caller whether the cell still lacks its controls. Adding them to a reused
    // cell as well would stack a second field or button over the first.
    auto cell = std::dynamic_pointer_cast<QV_LoginFormCell>(table->dequeueReusableCell(identifier));
    made = !cell;
    if (!cell) cell = QV_RoundCornerCell::initWithReuseIdentifier<QV_LoginFormCell>(identifier, table, indexPath);
    // A reused cell may come from another row, so its position is set each time.
    cell->setCellIndexPath(indexPath);
    return cell;
}

// A new login field across the cell at `y`, whose text goes to the screen
// when editing ends.
std::shared_ptr<QV_LoginTextField> loginFormAddField(QV_LoginFormCell& cell, double y, int tag,
                                                     std::weak_ptr<QV_LoginViewController> weak) {
    const auto& style = UIFactory::sharedUIFactory();
    auto field = QV_LoginTextField::initWithFrame(
        platform::Rect(style.globelEdgeInset, y, loginFormScreenWidth() - 2 * style.globelEdgeInset, 50));
    field->setTag(tag);
    field->setBackgroundColor(platform::Color::clearColor());
    // The type is read when editing ends and not captured, because the same field can turn from
    // phone to account later. The cast relies on this action being added to a login field and
    // nothing else.
    field->addTarget(platform::ControlEvent::EditingDidEnd, [weak](platform::Control& control) {
        auto screen = weak.lock();
        auto& edited = static_cast<QV_LoginTextField&>(control);
        if (screen) screen->textFieldDidEndEditing(edited, edited.fieldType());
    });
    cell.contentView()->addSubview(field);
    cell.field = field;
    return field;
}

} // namespace

// Fills the name row for the current login type. Creation happens once per cell, while the type,
// the calling-code link and the empty text are set on each call, since the cell may have served
// the other type before.
std::shared_ptr<platform::TableViewCell> QV_LoginViewController::phoneFieldCellAtIndexPath(
    const platform::IndexPath& indexPath) {
    bool made = false;
    auto cell = loginFormCell(loginTable, kLoginFormPhoneCell, indexPath, made);
    if (made) loginFormAddField(*cell, 0, kNameFieldTag, self());
    auto& field = cell->field;
    field->setFieldType(currentLoginType == 1 ? 1 : 0);
    if (currentLoginType != 1) {
        // Takes over the code that the button shows now, so the screen has the right one even if
        // the picker is never opened; the block then reports later choices.
        areaCodeString = field->getAreaString();
        std::weak_ptr<QV_LoginViewController> weak = self();
        field->areaCodeBlock = [weak](const std::string& digits) {
            if (auto screen = weak.lock()) screen->areaCodeString = digits;
        };
    }
    field->setText("");
    // Remembered on each call, as the table may hand out a different cell than last time.
    nameField_ = field;
    return cell;
}

std::shared_ptr<platform::TableViewCell> QV_LoginViewController::pwdFieldCellForIndexPath(
    const platform::IndexPath& indexPath) {
    bool made = false;
    auto cell = loginFormCell(loginTable, kLoginFormPasswordCell, indexPath, made);
    // The type is set at creation only, as this identifier serves password fields alone. A reused
    // field therefore keeps the state of its eye button.
    if (made) loginFormAddField(*cell, 1, kPasswordFieldTag, self())->setFieldType(2);
    // What the field shows is what a login sends: emptied together.
    cell->field->setText("");
    passWord.reset();
    passwordField_ = cell->field;
    return cell;
}

// Makes the button rows: login, type change, switch account and register. They share one kind of
// cell, so title and colours are set again on each call.
std::shared_ptr<platform::TableViewCell> QV_LoginViewController::buttonCellForIndexPath(
    const platform::IndexPath& indexPath) {
    bool made = false;
    auto cell = loginFormCell(loginTable, kLoginFormButtonCell, indexPath, made);
    if (made) {
        auto button = std::make_shared<platform::Button>(platform::Rect(10, 0, loginFormScreenWidth() - 20, 44));
        button->setTag(kRowButtonTag);
        button->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
        button->setClipsToBounds(true);
        button->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
        std::weak_ptr<QV_LoginViewController> weak = self();
        // Reads the title at the moment of the tap. A captured one could be wrong, because the
        // reused button may have got another title since. buttonAction tells the rows apart by
        // that text.
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto& pressed = static_cast<platform::Button&>(control);
            if (auto screen = weak.lock()) screen->buttonAction(pressed.title(), pressed.tag());
        });
        cell->contentView()->addSubview(button);
        cell->button = button;
    }
    const std::string& title =
        dataArray[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    auto& button = cell->button;
    button->setTitle(title);
    // Both branches set both colours; otherwise a button reused from the login row would stay red.
    if (title == localized("ZP_LoginNow")) {
        button->setBackgroundColor(ZPHouseStyle::kHouseRed);
        button->setTitleColor(platform::Color::whiteColor());
    } else {
        button->setBackgroundColor(platform::Color::whiteColor());
        button->setTitleColor(ZPHouseStyle::kCaptionGrey);
    }
    return cell;
}

// Makes the node row as a button with a label and an arrow on top. The button's own title stays
// unset, and the node name is in the label.
std::shared_ptr<platform::TableViewCell> QV_LoginViewController::buttonCellForPointIndexPath(
    const platform::IndexPath& indexPath) {
    bool made = false;
    auto cell = loginFormCell(loginTable, kLoginFormNodeCell, indexPath, made);
    if (made) {
        auto button = std::make_shared<platform::Button>(platform::Rect(16, 0, loginFormScreenWidth() - 32, 50));
        button->setTag(kNodeButtonTag);
        button->setClipsToBounds(true);
        button->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
        button->setBackgroundColor(platform::Color::whiteColor());
        std::weak_ptr<QV_LoginViewController> weak = self();
        // Passes an empty title, as a node name is no action; the tag alone says which button was
        // pressed.
        button->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
            auto& pressed = static_cast<platform::Button&>(control);
            if (auto screen = weak.lock()) screen->buttonAction(std::string(), pressed.tag());
        });
        // The arrow is 7 wide and starts 19 before the button's end, which leaves 12 points to its
        // right; (50 - 12) / 2 = 19 centres it vertically.
        auto arrow = std::make_shared<platform::ImageView>(
            platform::Rect(button->bounds().width() - 19, (50 - 12) / 2.0, 7, 12));
        arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
        button->addSubview(arrow);
        cell->contentView()->addSubview(button);
        cell->button = button;
    }
    // A reused button still carries its former label. The loop removes labels until none with the
    // tag is left, so that names do not pile up.
    auto& button = cell->button;
    while (auto old = button->viewWithTag(kNodeLabelTag)) old->removeFromSuperview();
    const std::string& title =
        dataArray[static_cast<size_t>(indexPath.section)][static_cast<size_t>(indexPath.row)];
    // From x 10 with the width less 39, the label ends 29 before the button's end, 10 points short
    // of the arrow.
    auto label = UIFactory::QV_create_QVLabelWithTextFontTextColorBackgroundColor(
        platform::Rect(10, 0, button->bounds().width() - 39, 50), title, platform::Font::named("PingFangSC-Regular", 15),
        platform::Color::fromRgb(0x333333), platform::Color::whiteColor());
    label->setTag(kNodeLabelTag);
    button->addSubview(label);
    // selectNode writes the new name into this label, so it has to point at the one now visible.
    pointLabel = label;
    return cell;
}

// Fills the space under the rows with the external login buttons. The position is computed from
// the same height methods the table uses, so dataArray must be up to date before the call. The
// result is both returned and set as the table's footer.
std::shared_ptr<platform::View> QV_LoginViewController::getTableFooterView() {
    if (!loginTable) return nullptr;
    // Where the last section's footer ends, in the screen's coordinates.
    double bottom = qv_heightHeader;
    // Adds header, rows and footer of each section. Password, login and switch account with the
    // avatar and the forgotten-password button give 158 + 50, 20 + 44 and 12 + 44 + 52, together
    // 380 below qv_heightHeader.
    for (size_t section = 0; section < dataArray.size(); ++section) {
        const int s = static_cast<int>(section);
        bottom += heightForHeader(*loginTable, s) + heightForFooter(*loginTable, s);
        for (size_t row = 0; row < dataArray[section].size(); ++row)
            bottom += heightForRow(*loginTable, platform::IndexPath{s, static_cast<int>(row)});
    }
    const double width = loginFormScreenWidth();
    // A form taller than the screen would give a negative height; the footer then has height 0.
    const double height = std::max(0.0, view()->bounds().height() - bottom);
    auto footer = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
    footer->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    thirdLoginView = ThirdLoginView::initWithFrame(platform::Rect(0, 0, width, height));
    std::weak_ptr<QV_LoginViewController> weak = self();
    // The screen keeps thirdLoginView and that view keeps this block, so the screen is held
    // weakly. Any kind other than kQQ starts the WeChat login.
    thirdLoginView->thirdLoginBlock = [weak](int kind) {
        auto screen = weak.lock();
        if (!screen) return;
        if (kind == ThirdLoginView::kQQ)
            screen->qqLoginMethod();
        else
            screen->weixinLoginMethod();
    };
    footer->addSubview(thirdLoginView);
    loginTable->setTableFooterView(footer);
    return footer;
}
