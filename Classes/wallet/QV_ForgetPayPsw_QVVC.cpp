/*
 * Collects the login password in a two-section table and passes it to the pay-password screen.
 * viewDidLoad fills items before it builds the table, because the table's callbacks read their
 * rows from items. While the user types, the text is copied into loginPsw; cellForRow writes it
 * back into the field, and nextStep reads it from there. Both ways out, going on and quitting, run
 * forgetLoginPassword, so the password does not stay behind in this screen.
 */
#include "QV_ForgetPayPsw_QVVC.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Font.h"
#include "Label.h"
#include "QV_AddFriend_QVCell.h"
#include "QV_BtnInCenter_QVCell.h"
#include "QV_ZPConstant.h"
#include "QV_ZPPayPassword_QVVC.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPCardRows.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"

#include <algorithm>

using platform::Rect;

namespace {

// The form row as this screen lays it: the caption across the card, the
// field 16 points in from both sides.
class ForgetPayPswFormCell : public QV_AddFriend_QVCell {
public:
    using QV_AddFriend_QVCell::QV_AddFriend_QVCell;
    // The base class lays out the card first, since bgView's bounds are read here and the frames
    // it gave the field and the caption are then replaced. A card 343 wide gives an inner box from
    // 16 to 327, 311 wide; a card narrower than 32 gives width 0, not a negative one.
    void layoutSubviews() override {
        QV_AddFriend_QVCell::layoutSubviews();
        const Rect card = bgView->bounds();
        const Rect inner(QV_ForgetPayPsw_QVVC::kFieldInset, 0,
                         std::max(0.0, card.width() - 2 * QV_ForgetPayPsw_QVVC::kFieldInset), card.height());
        if (type() == kSearchRow) textField->setFrame(inner);
        else titleLabel->setFrame(inner);
    }
};

nlohmann::json forgetPayPswRow(const std::string& title, uint64_t type) {
    return {{QV_ForgetPayPsw_QVVC::kTitleField, title},
            {QV_ForgetPayPsw_QVVC::kContentField, ""},
            {QV_ForgetPayPsw_QVVC::kTypeField, type}};
}

} // namespace

QV_ForgetPayPsw_QVVC::QV_ForgetPayPsw_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ForgetPayPsw_QVVC::~QV_ForgetPayPsw_QVVC() = default;

void QV_ForgetPayPsw_QVVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    setTitle(localized(kTitleKey));
    commonInit();
    setupUI();
}

// The outer array holds sections, the inner one rows. Only section 0 has records; the button
// section has none, so code for section 1 must not look into items. A row's look follows its type
// field, not its index.
void QV_ForgetPayPsw_QVVC::commonInit() {
    items = nlohmann::json::array({nlohmann::json::array({
        forgetPayPswRow(localized(kCaptionKey), QV_AddFriend_QVCell::kTitleAndDetail),
        forgetPayPswRow(localized(kPlaceholderKey), QV_AddFriend_QVCell::kSearchRow),
    })});
}

void QV_ForgetPayPsw_QVVC::setupUI() { setupTable(); }

void QV_ForgetPayPsw_QVVC::setupTable() {
    // shared_from_this() works only once a shared_ptr owns the screen, so this cannot move into
    // the constructor.
    auto self = std::static_pointer_cast<QV_ForgetPayPsw_QVVC>(shared_from_this());
    tableView = ZPMakeCardTable(*view(), qv_heightHeader, self, self);
    // The identifier is bound to the local subclass, so cellForRow gets the layout above although
    // it handles the cell as a QV_AddFriend_QVCell.
    tableView->registerCellClass(kFormCellIdentifier, [] {
        return std::make_shared<ForgetPayPswFormCell>(platform::TableViewCellStyle::Default, kFormCellIdentifier);
    });
    tableView->registerCellClass(kButtonCellIdentifier, [] {
        return QV_BtnInCenter_QVCell::initWithStyle(platform::TableViewCellStyle::Default, kButtonCellIdentifier);
    });
}

int QV_ForgetPayPsw_QVVC::numberOfRows(platform::TableView&, int section) {
    return section == 0 ? ZPCardRowCount(items, 0) : 1;
}

std::shared_ptr<platform::TableViewCell> QV_ForgetPayPsw_QVVC::cellForRow(platform::TableView& table,
                                                                         const platform::IndexPath& indexPath) {
    // The callbacks hold the screen weakly: the screen owns the table, which owns the cells and
    // their callbacks, and a strong pointer would close that circle and keep the screen alive.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    if (indexPath.section != 0) {
        auto cell = std::dynamic_pointer_cast<QV_BtnInCenter_QVCell>(table.dequeueReusableCell(kButtonCellIdentifier));
        if (!cell) return cell;
        cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
        cell->button->setTitle(localized(kNextKey));
        cell->onClickButton = [weak](QV_BtnInCenter_QVCell&, platform::Button&) {
            if (auto self = weak.lock()) static_cast<QV_ForgetPayPsw_QVVC&>(*self).nextStep();
        };
        return cell;
    }
    auto cell = std::dynamic_pointer_cast<QV_AddFriend_QVCell>(table.dequeueReusableCell(kFormCellIdentifier));
    const nlohmann::json* row = ZPCardRowAt(items, indexPath);
    if (!cell || !row) return cell;
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const auto type = static_cast<uint64_t>(ZPInteger(ZPValueIn(*row, kTypeField)));
    cell->setType(type);
    cell->setBgRoundType(QV_CardStyle_QVCell::bgRoundTypeForRow(indexPath.row, numberOfRows(table, indexPath.section)));
    cell->iconImageView->setImage(nullptr);
    cell->iconImageView->setHidden(true);
    cell->contentLabel->setText("");
    const std::string title = ZPStringOrEmpty(ZPValueIn(*row, kTitleField));
    if (type == QV_AddFriend_QVCell::kSearchRow) {
        cell->titleLabel->setText("");
        auto& field = *cell->textField;
        field.setPlaceholder(title);
        field.setSecureTextEntry(true);
        // Puts back what was typed when the row is built again, as after a reload; without it the
        // field could differ from loginPsw.
        field.setText(loginPsw);
        field.delegate().didChange = [weak](platform::TextField& changed) {
            if (auto self = weak.lock()) static_cast<QV_ForgetPayPsw_QVVC&>(*self).onTextFieldEditChanged(changed);
        };
        // Remembered for forgetLoginPassword, which has no other path to the field. It is weak
        // because the cell owns the field.
        field_ = cell->textField;
    } else {
        cell->titleLabel->setText(title);
        cell->titleLabel->setFont(platform::Font::named("PingFangSC-Medium", 16));
        cell->titleLabel->setTextAlignment(platform::TextAlignment::Center);
        // The caption takes a second line of its row where it needs one.
        cell->titleLabel->setNumberOfLines(2);
    }
    cell->setNeedsLayout();
    return cell;
}

std::shared_ptr<platform::View> QV_ForgetPayPsw_QVVC::viewForHeader(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

std::shared_ptr<platform::View> QV_ForgetPayPsw_QVVC::viewForFooter(platform::TableView&, int) {
    return std::make_shared<platform::View>();
}

// Replaces the whole string instead of appending, so deleted characters disappear from loginPsw
// too.
void QV_ForgetPayPsw_QVVC::onTextFieldEditChanged(platform::TextField& field) { loginPsw = field.text(); }

void QV_ForgetPayPsw_QVVC::nextStep() {
    // Only an empty string stops here; a single space counts as a password and goes on.
    if (loginPsw.empty()) {
        AppDelegateHooks::shared().showAlert(localized(kEmptyKey));
        return;
    }
    auto reset = std::make_shared<QV_ZPPayPassword_QVVC>();
    // Has to come before forgetLoginPassword(), which empties loginPsw; in the other order an
    // empty password would be handed on.
    reset->qv_oldPsw = loginPsw;
    reset->type = QV_ZPPayPassword_QVVC::kSetNew;
    reset->enterType = QV_ZPPayPassword_QVVC::kEnterSecuritySettingsForgot;
    // Handed on: this screen keeps no copy.
    forgetLoginPassword();
    ZPNavigation::push(reset);
}

// The string and the visible field each hold the text, so both are emptied. If the cell is gone or
// was never built, the lock fails and only the string is cleared. A user who comes back has to
// type the password again.
void QV_ForgetPayPsw_QVVC::forgetLoginPassword() {
    loginPsw.clear();
    if (auto field = field_.lock()) field->setText("");
}

void QV_ForgetPayPsw_QVVC::actionQuit() {
    forgetLoginPassword();
    TGBaseViewController::actionQuit();
}
