/*
 * Builds an editable page of my profile as a table of cards and saves the edits in two stages.
 * createContentView() picks the rows from the server configuration, and rowContent() makes each
 * row's controls and keeps the ones that are read again later in members. The edits gather in
 * those controls, in the user record and in image, the photo not yet uploaded. Saving checks and
 * copies the inputs and sends the profile; updated() then either finishes or uploads the photo
 * first, and both ways end in a toast, a notification and leaving the page. A notice that the
 * profile changed elsewhere fetches the record again and rebuilds the rows.
 */
#include "QV_PersonalData_QVViewController.h"

#include "Button.h"
#include "Font.h"
#include "Graphemes.h"
#include "ImageResize.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_MineViewController.h"
#include "QV_QRCode_QVViewController.h"
#include "QV_SetGroupHeads_QVView.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConstant.h"
#include "QV_ZPDatePicker.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "ScrollView.h"
#include "SegmentedControl.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "TimeUtil.h"
#include "UIFactory.h"
#include "UIView+QV_HeaderRadius.h"
#include "UserDefaults.h"
#include "Utf16.h"
#include "Window.h"
#include "ZPAvatarPhotoSource.h"
#include "ZPAccountNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+User.h"
#include "ZPSettingsKeys.h"
#include "ZPSessionNotifications.h"
#include "ZPXMPP.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace {

using PersonalDataPage = QV_PersonalData_QVViewController;

// A configuration switch that reads 1.
bool personalDataSwitchOn(const nlohmann::json& value) { return ZPInteger(value) == 1; }

// The save button has no case of its own: kSaveTag falls to the default, as would a new tag that
// was given no title here.
std::string personalDataTitle(int tag) {
    switch (tag) {
    case PersonalDataPage::kAvatarTag: return localized("Quvo_HeadIcon_Quvo");
    case PersonalDataPage::kNicknameTag: return localized("ZP_NickName");
    case PersonalDataPage::kSexTag: return localized("ZP_Sex");
    case PersonalDataPage::kBirthdayTag: return localized("ZP_BirthDay");
    case PersonalDataPage::kQRCardTag: return localized("ZP_MyQRImage");
    case PersonalDataPage::kTelephoneTag: return localized("PersonalData_Telephone");
    case PersonalDataPage::kAccountTag: return localized("PersonalData_Account");
    case PersonalDataPage::kInviteCodeTag: return localized("ZP_InvitationCode");
    default: return localized("ZP_Update");
    }
}

// Takes a localisation key, not finished text; the lookup happens here.
void personalDataToast(const std::string& key) { ZPServer::sharedServer().showMsg(localized(key)); }

std::string personalDataText(const nlohmann::json& value) { return ZPTextOrEmpty(&value); }

} // namespace

QV_PersonalData_QVViewController::QV_PersonalData_QVViewController() : TGBaseViewController(kScreenDefaults) {}

// The date picker is added to the window and not to this page's view, so it would stay on screen
// after the page is gone if it were not taken down here.
QV_PersonalData_QVViewController::~QV_PersonalData_QVViewController() {
    if (qv_date) qv_date->removeFromSuperview();
}

// Has to run before the view loads: createContentView() subtracts qv_heightHeader from the screen
// height to size the table.
void QV_PersonalData_QVViewController::init() {
    qv_isGotoBack = true;
    qv_heightFooter = 0;
    qv_heightHeader = standardHeaderHeight();
    setTitle(localized("PersonalData_Title"));
}

void QV_PersonalData_QVViewController::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    createContentView();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The observer holds the page weakly, so the registration does not keep it alive and a notice
    // that comes after its end does nothing.
    qv_addObserver(zpsession::kUserInfoChangedNotification, [weak] {
        if (auto self = std::static_pointer_cast<PersonalDataPage>(weak.lock())) self->qv_updateUserInfo();
    });
}

// True while the count is below 1: a count of 0 allows the change, a count of 1 ends it, and
// without a user the answer is no. It decides both the arrow on the account row and whether a tap
// on that row opens anything.
bool QV_PersonalData_QVViewController::mayStillSetAccount() const {
    return user && ZPInteger(user->profile().setAccountCount) < 1;
}

// Fills array, where each inner list is one card and its tags are the rows from top to bottom.
// Without a configuration the optional rows are left out, which gives {avatar}, {nickname, sex,
// birthday}, {account}, {save}. It runs at load and again from setTessuNum(), so it must cope with
// a picker left from an earlier run.
void QV_PersonalData_QVViewController::createContentView() {
    const auto& config = ZPServer::sharedServer().config;
    std::vector<int> about = {kNicknameTag, kSexTag, kBirthdayTag};
    if (config && personalDataSwitchOn(config->isOpenTwoBarCode)) about.push_back(kQRCardTag);
    std::vector<int> numbers;
    if (config && personalDataSwitchOn(config->isOpenTelnum)) numbers.push_back(kTelephoneTag);
    numbers.push_back(kAccountTag);
    // Any value but 0 shows this row, while the two switches above need exactly 1: a 2 shows the
    // invitation code but would hide the telephone.
    if (config && ZPInteger(config->registerInviteCode) != 0) numbers.push_back(kInviteCodeTag);
    // The avatar must stay first and save last, since heightForRow() and cellForRow() know these
    // two cards by their position and not by their tag.
    array = {{kAvatarTag}, about, numbers, {kSaveTag}};

    auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    const double width = platform::Screen::width() - 2 * inset;
    qv_cTableView = std::make_shared<platform::TableView>(
        platform::Rect(inset, 0, width, platform::Screen::height() - qv_heightHeader), platform::TableViewStyle::Plain);
    qv_cTableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    qv_cTableView->setBackgroundColor(factory.globalBgColor);
    // shared_from_this() needs a page already owned by a shared_ptr, so this cannot be called from
    // the constructor.
    auto self = std::static_pointer_cast<PersonalDataPage>(shared_from_this());
    qv_cTableView->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(self));
    qv_cTableView->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(self));
    qv_tableBody->addSubview(qv_cTableView);

    // The birthday's picker, shown over the window while a date is chosen.
    if (qv_date) qv_date->removeFromSuperview();
    // A rebuild replaces the picker, which is why the old one leaves the window first; once the
    // member is overwritten the page could no longer reach it.
    qv_date = QV_ZPDatePicker::initWithFrame(platform::Rect(0, 0, platform::Screen::width(), platform::Screen::height()));
    if (user) qv_date->setQv_date(user->profile().birthday);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    qv_date->qv_delegate = weak;
    // One handler serves both picker events, so the birthday field follows the wheel while it
    // turns and not just the final choice.
    auto dated = [weak](QV_ZPDatePicker& panel) {
        if (auto page = std::static_pointer_cast<PersonalDataPage>(weak.lock())) page->onDate(panel.qv_date());
    };
    qv_date->qv_didChange = dated;
    qv_date->qv_didSelect = dated;
    qv_cTableView->reloadData();
}

// ---- the table --------------------------------------------------------------------------------

int QV_PersonalData_QVViewController::numberOfSections(platform::TableView&) { return static_cast<int>(array.size()); }

// A whole card is one table row, however many tags it holds; the tags are stacked inside its cell.
int QV_PersonalData_QVViewController::numberOfRows(platform::TableView&, int section) {
    return section >= 0 && static_cast<size_t>(section) < array.size() ? 1 : 0;
}

// A middle card is as high as its tags together: nickname, sex and birthday give 3 * kRowHeight,
// and the QR card row makes it 4. The section is not range checked here, so callers pass one that
// lies within array.
double QV_PersonalData_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath& path) {
    if (path.section == 0) return kAvatarRowHeight;
    if (static_cast<size_t>(path.section) + 1 == array.size()) return kSaveRowHeight;
    return kRowHeight * static_cast<double>(array[static_cast<size_t>(path.section)].size());
}

// The header is a plain strip in the page's background colour and serves as the gap between two
// cards.
std::shared_ptr<platform::View> QV_PersonalData_QVViewController::viewForHeader(platform::TableView& table, int) {
    auto header = std::make_shared<platform::View>(platform::Rect(0, 0, table.bounds().width(), kSectionHeaderHeight));
    header->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    return header;
}

// Makes a new cell on each call instead of reusing one, so a reload also makes new text fields and
// a new sex control. The members then point to the newest ones, and what the old ones held shows
// again only if the record or a draft member has it.
std::shared_ptr<platform::TableViewCell> QV_PersonalData_QVViewController::cellForRow(platform::TableView& table,
                                                                                       const platform::IndexPath& path) {
    auto cell = std::make_shared<platform::TableViewCell>();
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    if (path.section < 0 || static_cast<size_t>(path.section) >= array.size()) return cell;
    auto& factory = UIFactory::sharedUIFactory();
    const double width = table.bounds().width();
    const bool last = static_cast<size_t>(path.section) + 1 == array.size();
    cell->setBackgroundColor(last ? factory.globalBgColor : platform::Color::whiteColor());
    const auto& tags = array[static_cast<size_t>(path.section)];
    const double height = heightForRow(table, path);
    auto card = std::make_shared<platform::View>(platform::Rect(0, 0, width, height));
    // The save section keeps the page background and gets no border, so its button stands alone
    // and not inside a white card.
    if (!last) {
        card->setBackgroundColor(platform::Color::whiteColor());
        card->setCornerRadius(factory.cardCornerRadius);
        card->setClipsToBounds(true);
        card->setBorderColor(factory.cardBorderColor);
        card->setBorderWidth(factory.cardBorderWithd);
    }
    for (size_t row = 0; row < tags.size(); ++row) {
        auto content = rowContent(tags[row], width);
        // rowContent() places each row at y = 0 and it is moved down here: the third tag has index
        // 2 and starts at 2 * kRowHeight. The avatar and save rows have other heights, but each is
        // alone in its card, so its offset is 0.
        content->setFrame(content->frame().offset(0, kRowHeight * static_cast<double>(row)));
        card->addSubview(content);
    }
    cell->contentView()->addSubview(card);
    return cell;
}

// Returns the view for one tag, placed at the top left, and stores its controls in members such as
// qv_name, qv_sex and head. copyInputs(), getInputValue() and takePhoto() read those members, so
// they work on the row built last.
std::shared_ptr<platform::View> QV_PersonalData_QVViewController::rowContent(int tag, double width) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The page owns this button through its views, so a strong pointer in the handler would make a
    // cycle and keep both alive.
    auto click = [weak, tag](platform::Control&) {
        if (auto self = std::static_pointer_cast<PersonalDataPage>(weak.lock())) self->buttonClick(tag);
    };
    auto& server = ZPServer::sharedServer();
    if (tag == kSaveTag) {
        // This row returns early because it needs neither the title label nor the dividing line
        // that the other rows get below.
        auto row = std::make_shared<platform::View>(platform::Rect(0, 0, width, kSaveRowHeight));
        saveButton = std::make_shared<platform::Button>(platform::Rect(0, 8, width, 44));
        saveButton->setBackgroundColor(saveColor());
        saveButton->setTitle(personalDataTitle(tag), platform::ControlState::Normal);
        saveButton->setTitleColor(platform::Color::whiteColor(), platform::ControlState::Normal);
        saveButton->titleLabel()->setFont(platform::Font::named("PingFangSC-Medium", 16));
        saveButton->setCornerRadius(UIFactory::sharedUIFactory().cardCornerRadius);
        saveButton->setTag(tag);
        saveButton->addTarget(platform::ControlEvent::TouchUpInside, click);
        row->addSubview(saveButton);
        return row;
    }
    const double height = tag == kAvatarTag ? kAvatarRowHeight : kRowHeight;
    auto button = std::make_shared<platform::Button>(platform::Rect(0, 0, width, height));
    button->setTag(tag);
    button->addTarget(platform::ControlEvent::TouchUpInside, click);
    const platform::Font font = platform::Font::named("PingFangSC-Regular", 15);
    auto title = std::make_shared<platform::Label>(platform::Rect(20, 0, 80, height));
    title->setText(personalDataTitle(tag));
    title->setFont(font);
    title->setTextColor(titleColor());
    // A title longer than its 80 points (some languages) widens its label.
    const double titleWidth = title->sizeThatFits(platform::Size(width, height)).width;
    // Half the card is the limit: on a card 300 wide, a title that needs 100 gets 100, and one
    // that needs 200 gets 150.
    if (titleWidth > 80) title->setFrame(platform::Rect(20, 0, std::min(titleWidth, width / 2), height));
    button->addSubview(title);
    auto arrow = [&](double y) {
        auto view = std::make_shared<platform::ImageView>(platform::Rect(width - 19, y, 7, 12));
        view->setImage(QV_SkinManage::imageNamed("QV_Back"));
        button->addSubview(view);
    };
    auto valueLabel = [&](const std::string& text, double labelWidth) {
        // The label starts at 90, so a width of width - 102 ends it 12 points before the card's
        // right edge, level with the right end of the arrows.
        auto label = std::make_shared<platform::Label>(platform::Rect(90, 0, labelWidth, kRowHeight));
        label->setText(text);
        label->setFont(font);
        label->setTextColor(valueColor());
        label->setTextAlignment(platform::TextAlignment::Right);
        button->addSubview(label);
        return label;
    };
    // The national number for 86, as the me tab shows it; the record keeps
    // what is stored.
    const std::string myTelephone = server.myself ? QV_MineViewController::nationalTelephone(*server.myself) : std::string();
    // The telephone and the invitation code come from the signed-in record, while the editable
    // rows read user.
    const std::string myInviteCode = server.myself ? server.myself->profile().myInviteCode : std::string();
    switch (tag) {
    case kAvatarTag: {
        head = std::make_shared<QV_ZPImageView>(platform::Rect(width - 67, 20, 40, 40));
        UIView_QV_HeaderRadius::headRadiusWithAngle(*head, 20);
        head->setBorderColor(platform::Color::whiteColor());
        head->setBorderWidth(4);
        // A photo picked but not yet uploaded comes before the placeholder, so it survives a
        // rebuild of the rows.
        head->setImage(image ? image : qv_headImage);
        button->addSubview(head);
        // The stored avatar is requested only when no photo was picked, because its arrival would
        // otherwise cover the new choice.
        if (!image && user) server.avatars().QV_getHeadImageLargeWithUserId(user->userId, user->userNickname, head);
        arrow(34);
        break;
    }
    case kNicknameTag:
        // A name kept by setTessuNum() wins over the record's, so a rebuild does not throw away
        // unsaved typing.
        qv_name = QV_createNoVekTextField(typedName_ ? *typedName_ : user ? user->userNickname : std::string(),
                                          localized("ZP_InputName"));
        qv_name->delegate().didChange = [](platform::TextField& field) {
            // The cut text is either the whole text or a prefix of it, so equal byte sizes mean
            // that nothing was removed and the field can be left alone.
            const std::string cut = cutToCharacters(field.text(), kNicknameLimit);
            if (cut.size() != field.text().size()) field.setText(cut);
        };
        button->addSubview(qv_name);
        break;
    case kSexTag: {
        // The order of the segments matters: index 0 is woman and 1 is man, the same numbers the
        // profile's sex field uses, and copyInputs() writes the index back on that basis.
        qv_sex = std::make_shared<platform::SegmentedControl>(
            std::vector<std::string>{localized("ZP_Wuman"), localized("ZP_Man")},
            platform::Rect(platform::Screen::width() - 92 - UIFactory::sharedUIFactory().globelEdgeInset, 13, 80, 29));
        const platform::Color theme = QV_SkinManage::sharedInstance().themeColor();
        qv_sex->setTintColor(theme);
        qv_sex->setBorderColor(theme);
        qv_sex->setBorderWidth(1.5);
        qv_sex->setCornerRadius(5);
        qv_sex->setClipsToBounds(true);
        qv_sex->setSelectedSegmentIndex(chosenSex_ ? *chosenSex_ : user && ZPInteger(user->profile().sex) == 1 ? 1 : 0);
        // Titles longer than the 80 points widen the control leftwards.
        const double fitted = qv_sex->sizeThatFits(platform::Size(width, 29)).width;
        if (fitted > 80) {
            const auto frame = qv_sex->frame();
            // The right edge stays and the left one moves: titles that need 110 points start 30
            // points further left than the 80 point control did.
            qv_sex->setFrame(platform::Rect(frame.maxX() - fitted, frame.minY(), fitted, frame.height()));
        }
        button->addSubview(qv_sex);
        break;
    }
    case kBirthdayTag:
        // This is a text field only in looks: shouldBeginEditing refuses the keyboard for it and
        // shows the date picker.
        qv_birthday = QV_createNoVekTextField(birthdayText(), localized("ZP_BirthDay"));
        button->addSubview(qv_birthday);
        break;
    case kQRCardTag: {
        auto icon = std::make_shared<platform::ImageView>(platform::Rect(width - 46, 17, 20, 20));
        icon->setImage(QV_SkinManage::imageNamed("QV_addressbook_qrcode"));
        button->addSubview(icon);
        arrow(21);
        break;
    }
    case kTelephoneTag: valueLabel(myTelephone, width - 102); break;
    case kAccountTag: {
        const bool settable = mayStillSetAccount();
        // With an arrow the label is 10 points narrower: it ends at width - 22, 3 points before
        // the arrow, which starts at width - 19.
        accountLabel = valueLabel(user ? personalDataText(user->profile().account) : std::string(),
                                  settable ? width - 112 : width - 102);
        if (settable) arrow(21);
        break;
    }
    case kInviteCodeTag: valueLabel(myInviteCode, width - 102); break;
    default: break;
    }
    auto& factory = UIFactory::sharedUIFactory();
    auto line = std::make_shared<platform::View>(
        platform::Rect(0, height - factory.cardBorderWithd, width, factory.cardBorderWithd));
    line->setBackgroundColor(factory.cardBorderColor);
    button->addSubview(line);
    return button;
}

// Makes the nickname and the birthday field. It takes its width from qv_cTableView, so the table
// must exist first.
std::shared_ptr<platform::TextField> QV_PersonalData_QVViewController::QV_createNoVekTextField(const std::string& text,
                                                                                              const std::string& hint) {
    auto field = std::make_shared<platform::TextField>(
        platform::Rect(90, 0, qv_cTableView->bounds().width() - 102, kRowHeight));
    field->setTextAlignment(platform::TextAlignment::Right);
    field->setFont(platform::Font::named("PingFangSC-Regular", 15));
    field->setTextColor(valueColor());
    field->setBorderStyle(platform::TextBorderStyle::None);
    field->setReturnKeyType(platform::ReturnKeyType::Done);
    field->setEnablesReturnKeyAutomatically(true);
    field->setClearButtonMode(platform::TextFieldViewMode::Always);
    field->setText(text);
    field->setPlaceholder(hint);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    field->delegate().shouldBeginEditing = [weak](platform::TextField& begun) {
        auto self = std::static_pointer_cast<PersonalDataPage>(weak.lock());
        if (!self) return true;
        // Compared when editing begins, not when the field is made, because qv_birthday is
        // assigned only after this function has returned.
        if (&begun == self->qv_birthday.get()) {
            // An open keyboard from the nickname field is closed first, so that it does not stay
            // up together with the picker.
            endEditingInKeyWindow();
            auto* window = platform::Window::keyWindow();
            // Without a key window the picker goes into the window that holds this page; if there
            // is none either, nothing is shown.
            if (!window) window = self->view()->window();
            if (window && self->qv_date) {
                self->qv_date->setHidden(false);
                window->addSubview(self->qv_date);
            }
            return false;
        }
        // Going to the nickname while the picker is open hides the picker, so the two kinds of
        // input do not overlap.
        if (self->qv_date) self->qv_date->setHidden(true);
        return true;
    };
    field->delegate().shouldReturn = [](platform::TextField& returned) {
        returned.resignFirstResponder();
        return true;
    };
    return field;
}

// Counts characters as the user sees them, so an emoji is never split. The boundaries are UTF-16
// offsets and must be converted before they can cut UTF-8 text: "a", an emoji of two units and "b"
// have boundaries 0, 1, 3, 4, so a limit of 2 picks 3, which is byte 5, and keeps the "a" and the
// emoji.
std::string QV_PersonalData_QVViewController::cutToCharacters(const std::string& text, size_t limit) {
    const auto boundaries = platform::graphemeBoundaries(text);
    // The boundaries hold 0 and the end: one more than the characters.
    if (boundaries.size() <= limit + 1) return text;
    return text.substr(0, platform::utf8OffsetForUtf16(text, boundaries[limit]));
}

// An empty result lets the field show its hint, and it also makes getInputValue() refuse to save
// until a date is chosen.
std::string QV_PersonalData_QVViewController::birthdayText() const {
    // The server's zero is a birthday never set.
    if (!user || !user->profile().birthday || *user->profile().birthday <= 0) return {};
    return TimeUtil::formatDate(*user->profile().birthday, "yyyy-MM-dd");
}

// ---- actions ----------------------------------------------------------------------------------

void QV_PersonalData_QVViewController::buttonClick(int tag) {
    // The nickname, sex and birthday rows fall to the default because their own controls take the
    // input; the telephone and invitation code rows are just for reading.
    switch (tag) {
    case kAvatarTag: pickImage(); break;
    case kQRCardTag: {
        if (!user) return;
        presentViewController(QV_QRCode_QVViewController::userCard(user->userId, user->userNickname), true);
        break;
    }
    case kAccountTag: {
        // The account row is a button even when it shows no arrow, so the tap itself has to be
        // refused once the number can no longer be set.
        if (!mayStillSetAccount()) return;
        auto screen = std::make_shared<QV_ZPSetTessuNum_QVVC>();
        // The page is the delegate so that a new number comes back through setTessuNum().
        screen->setDelegate(std::static_pointer_cast<PersonalDataPage>(shared_from_this()));
        screen->setUser(user);
        screen->init();
        ZPNavigation::push(screen);
        break;
    }
    case kSaveTag: onUpdate(); break;
    default: break;
    }
}

void QV_PersonalData_QVViewController::setTessuNum(QV_ZPSetTessuNum_QVVC&, const std::string&) {
    // The rows are built again for the new number; what was typed and
    // chosen but not saved yet stays.
    if (qv_name) typedName_ = qv_name->text();
    if (qv_sex) chosenSex_ = qv_sex->selectedSegmentIndex();
    // The old table leaves the body before a new one is added; otherwise the two would lie on top
    // of each other.
    UIFactory::sharedUIFactory().removeAllChild(*qv_tableBody);
    createContentView();
}

// Writes the date into the record at once, before any save, so a rebuilt row and a new picker both
// start from it.
void QV_PersonalData_QVViewController::onDate(double date) {
    if (user) user->profile().birthday = date;
    if (qv_birthday) qv_birthday->setText(TimeUtil::formatDate(date, "yyyy-MM-dd"));
}

void QV_PersonalData_QVViewController::pickImage() {
    endEditingInKeyWindow();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The sheet is kept in a member because photoSheetChose() still needs it to open the chosen
    // source, and lets go of it afterwards.
    photoSheet = zpavatar::showPhotoSheet([weak](int index) {
        if (auto self = std::static_pointer_cast<PersonalDataPage>(weak.lock())) self->photoSheetChose(index);
    });
}

void QV_PersonalData_QVViewController::photoSheetChose(int index) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    zpavatar::openPhotoSource(index, photoSheet, std::static_pointer_cast<PersonalDataPage>(shared_from_this()),
                              [weak](const platform::ImageRef& photo) {
                                  if (auto self = std::static_pointer_cast<PersonalDataPage>(weak.lock()))
                                      self->takePhoto(photo);
                              });
    photoSheet.reset();
}

void QV_PersonalData_QVViewController::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef& photo) {
    // An empty photo is ignored, so an earlier choice stays in place.
    if (photo) takePhoto(photo);
}

void QV_PersonalData_QVViewController::takePhoto(const platform::ImageRef& photo) {
    // A set image also marks an upload as due: updated() sends it after the profile, and
    // avatarStored() clears it. If the avatar row was not built yet, rowContent() shows the photo
    // later.
    image = ImageResize::imageFillSize(photo, platform::Size(kPhotoSide, kPhotoSide));
    if (!head) return;
    // Drops the initials shown when no avatar could be loaded.
    for (const auto& sub : std::vector<std::shared_ptr<platform::View>>(head->subviews()))
        if (std::dynamic_pointer_cast<platform::Label>(sub)) sub->removeFromSuperview();
    head->setImage(image);
}

// ---- saving -----------------------------------------------------------------------------------

bool QV_PersonalData_QVViewController::getInputValue() {
    // Stops at the first gap, so one toast appears at a time, the nickname's before the
    // birthday's. A control that was never made counts as empty.
    if (!qv_name || qv_name->text().empty()) {
        personalDataToast("ZP_InputName");
        return false;
    }
    if (!qv_birthday || qv_birthday->text().empty()) {
        personalDataToast("ZP_SelectDateOfBirth");
        return false;
    }
    return true;
}

// Moves what the controls hold into user; a control that was not built leaves its field as it was.
void QV_PersonalData_QVViewController::copyInputs() {
    if (!user) return;
    if (qv_name) user->userNickname = qv_name->text();
    // The date comes from the picker and not from the formatted text. While the field is empty the
    // record is left alone, so the picker's position is not taken for a chosen birthday.
    if (qv_date && qv_birthday && !qv_birthday->text().empty()) user->profile().birthday = qv_date->qv_date();
    if (qv_sex) user->profile().sex = qv_sex->selectedSegmentIndex() == 1 ? 1 : 0;
}

void QV_PersonalData_QVViewController::onUpdate() {
    endEditingInKeyWindow();
    // The check comes before copyInputs(), so a refused save does not put an empty nickname into
    // the record.
    if (!user || !getInputValue()) return;
    copyInputs();
    ZPServer::sharedServer().users().QV_updateUser(
        *user, reply().onStart([this] { startWaiting(); }).onOk([this] { updated(); }));
}

// Runs when the server has accepted the profile. The waiting display that onUpdate() started ends
// here, and uploadAvatar() starts it again if a photo follows.
void QV_PersonalData_QVViewController::updated() {
    stopWaiting();
    updateUserInfoSentToServer();
    // The server has the profile: the shared record and its document follow
    // at once, whether or not an avatar is still to go up.
    copyInputs();
    auto& me = ZPServer::sharedServer().myself;
    if (me && user) {
        me->userNickname = user->userNickname;
        me->saveCurrentUser(nullptr);
        // The sign-in screen greets the remembered user by this name.
        if (!me->userNickname.empty())
            platform::UserDefaults::standard().set(zpdefaults::kMyUserNickname, me->userNickname);
    }
    // With a photo pending, the success toast, the notification and leaving the page wait for the
    // upload; avatarStored() then does them.
    if (image) {
        uploadAvatar();
        return;
    }
    personalDataToast("ZPAlert_UpdateOK");
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    actionQuit();
}

void QV_PersonalData_QVViewController::updateUserInfoSentToServer() {
    const auto& me = ZPServer::sharedServer().myself;
    // Without a signed-in user id there is no address to send to, so the notice is left out and
    // the save goes on.
    if (!me || me->userId.empty()) return;
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->setTimeSend(platform::wallNow());
    message->fromUserId = me->userId;
    message->fromUserName = me->userNickname;
    // Addressed to myself: my bare JID reaches my other sessions, and the
    // session copies it to my other online devices.
    message->toUserId = me->userId;
    message->isGroup = false;
    message->type = QV_ZPMessageObject::kTypeUserProfileChanged;
    ZPXMPP::sharedInstance().sendMessage(message, std::nullopt);
}

void QV_PersonalData_QVViewController::uploadAvatar() {
    startWaiting();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The upload can succeed through the reply handler or through the second callback, and both
    // lead to avatarStored(); the third callback takes the failure.
    zpavatar::uploadMyAvatar(
        image, reply().onOk([this] { avatarStored(); }),
        [weak] {
            if (auto self = std::static_pointer_cast<PersonalDataPage>(weak.lock())) self->avatarStored();
        },
        [weak] {
            auto self = std::static_pointer_cast<PersonalDataPage>(weak.lock());
            if (!self) return;
            // The profile is already saved at this point. The page stays open with image still
            // set, so pressing save again sends the profile once more and then retries the photo.
            self->stopWaiting();
            personalDataToast("PersonalData_AvatarFailed");
        });
}

void QV_PersonalData_QVViewController::avatarStored() {
    stopWaiting();
    image.reset();
    // The cached avatars are dropped before the notification goes out, so that a screen redrawing
    // in answer to it does not pick up the old picture.
    zpavatar::forgetMyCachedAvatars();
    personalDataToast("ZPAlert_UpdateOK");
    platform::post(zpaccount::kUpdateUserNotification, nullptr);
    actionQuit();
}

// ---- another device changed the profile -------------------------------------------------------

void QV_PersonalData_QVViewController::qv_updateUserInfo() {
    const auto& me = ZPServer::sharedServer().myself;
    if (!me) return;
    // Asks the server again because the change was made elsewhere; the answer goes to
    // userArrived().
    ZPServer::sharedServer().getUser(me->userId,
                                     reply().onOk([this](const nlohmann::json& dict) { userArrived(dict); }));
}

void QV_PersonalData_QVViewController::userArrived(const nlohmann::json& dict) {
    stopWaiting();
    if (!dict.is_object()) {
        ZPLOG_WARN("personal data: the profile reply is no object");
        return;
    }
    // The reply is read into a new object, so one without a user id is dropped and the record on
    // screen stays as it was.
    auto fresh = std::make_shared<QV_ZPUserObject>();
    fresh->QV_getDataFromDict(dict);
    if (fresh->userId.empty()) {
        ZPLOG_WARN("personal data: the profile reply names nobody");
        return;
    }
    // From here on the page edits and saves the new record. The picker is set to its birthday
    // before the rows are rebuilt, so field and picker agree; a picked photo still shows, since
    // rowContent() prefers it.
    user = fresh;
    if (qv_date) qv_date->setQv_date(user->profile().birthday);
    if (qv_cTableView) qv_cTableView->reloadData();
}
