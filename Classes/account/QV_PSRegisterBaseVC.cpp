/*
 * Drives the profile step of a registration: a table form edits a user object and a head picture,
 * and the confirm button sends them to the server. Row taps open other screens that report back
 * through callbacks; these store the result and reload the table, which rebuilds the rows from the
 * screen's state. Confirming refreshes the server settings, registers, logs in with the reply,
 * fetches the user, uploads the picture and announces the end. Several callbacks can reach that
 * end, so a flag lets it happen once. The resume record at the top converts to and from JSON for
 * the separate update path.
 */
#include "QV_PSRegisterBaseVC.h"

#include "ZPEndpoints.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImagePicker.h"
#include "ImageResize.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "OBSHanderTool.h"
#include "QV_PwsSecSettingViewController.h"
#include "QV_RoundCornerCell.h"
#include "QV_SettingHeadImgViewController.h"
#include "QV_SkinManage.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "QV_selectProvince_QVVC.h"
#include "RunLoop.h"
#include "SegmentedControl.h"
#include "TableView.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "UserDefaults.h"
#include "View.h"
#include "ZPAccountNotifications.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPMyTools.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+User.h"
#include "ZPSettingsKeys.h"

#include <nlohmann/json.hpp>

#include <random>

using json = nlohmann::json;

namespace {

// Dividing by 255.0 keeps the arithmetic in floating point; with an integer divisor each channel
// below 255 would become 0.
platform::Color profileRgb(int r, int g, int b) { return platform::Color::rgba(r / 255.0, g / 255.0, b / 255.0); }

// A missing value counts as off, and so does a present value that reads as 0.
bool profileIsOn(const json& value) { return !ZPIsMissing(value) && ZPInteger(value) != 0; }

// Without a loaded config the questions count as closed, so the form then neither shows nor
// demands them.
bool profileQuestionsOpen() {
    const auto& config = ZPServer::sharedServer().config;
    return config && profileIsOn(config->isQestionOpen);
}

// Ids may arrive as text or as numbers: "42" and 42 both give 42 as plain text. A string is taken
// with get, because dump would keep its JSON quotes. Null, booleans, arrays and objects give an
// empty text.
std::string profileText(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
}

// An absent key reads as 0, so callers cannot tell it from a stored 0. The dict must be a JSON
// object.
int32_t profileInt(const json& dict, const char* key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0 : static_cast<int32_t>(ZPInteger(*it));
}

// Keeps "not given" apart from "given but empty": an absent key or a value that is not a string
// gives nullopt, while an empty string comes back as an empty string.
std::optional<std::string> profileOptionalText(const json& dict, const char* key) {
    auto it = dict.find(key);
    if (it == dict.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

// ---- the resume record -------------------------------------------------------------------------

void QV_ResumeBaseData::QV_getDataFromDict(const json& dict) {
    // Anything but an object leaves the record as it was. An object replaces the whole set of
    // fields below, because absent keys turn into 0, false or nullopt and do not preserve the
    // earlier value.
    if (!dict.is_object()) return;
    countryId = profileInt(dict, "countryId");
    provinceId = profileInt(dict, "provinceId");
    cityId = profileInt(dict, "cityId");
    areaId = profileInt(dict, "areaId");
    homeCityId = profileInt(dict, "homeCityId");
    salaryId = profileInt(dict, "salary");
    // The one-letter keys have to stay the same as those written by setDataToDict, or a record
    // would not survive a round trip.
    workexpId = profileInt(dict, "w");
    jobStatus = profileInt(dict, "j");
    diplomaId = profileInt(dict, "d");
    auto b = dict.find("b");
    birthday = b == dict.end() ? 0 : static_cast<double>(ZPInteger(*b));
    sex = profileInt(dict, "s") != 0;
    marital = profileInt(dict, "m") != 0;
    name = profileOptionalText(dict, "name");
    idNumber = profileOptionalText(dict, "idNumber");
    email = profileOptionalText(dict, "email");
    evaluate = profileOptionalText(dict, "evaluate");
    telephone = profileOptionalText(dict, "telephone");
    location = profileOptionalText(dict, "location");
}

// Numbers and flags are written even when they are 0 or false, while an optional text is left out
// when it has no value. Reading such an object back restores the missing texts as nullopt.
json QV_ResumeBaseData::setDataToDict() const {
    json d = json::object();
    d["countryId"] = countryId;
    d["provinceId"] = provinceId;
    d["cityId"] = cityId;
    d["areaId"] = areaId;
    d["homeCityId"] = homeCityId;
    d["salary"] = salaryId;
    d["w"] = workexpId;
    d["j"] = jobStatus;
    d["d"] = diplomaId;
    // The birthday is a double in memory but travels as a whole number, so a fraction is cut off:
    // 86400.7 is sent as 86400.
    d["b"] = static_cast<int64_t>(birthday);
    d["s"] = sex;
    d["m"] = marital;
    if (name) d["name"] = *name;
    if (idNumber) d["idNumber"] = *idNumber;
    if (email) d["email"] = *email;
    if (evaluate) d["evaluate"] = *evaluate;
    if (telephone) d["telephone"] = *telephone;
    if (location) d["location"] = *location;
    return d;
}

// Copies the fields a user and a resume have in common and leaves the rest, such as salaryId,
// diplomaId and email, untouched. An unset birthday becomes 0, and sex becomes true for any value
// other than 0.
void QV_ResumeBaseData::copyFromUser(const QV_ZPUserObject& user) {
    telephone = user.profile().telephone;
    name = user.userNickname;
    birthday = user.profile().birthday.value_or(0);
    sex = ZPInteger(user.profile().sex) != 0;
    countryId = static_cast<int32_t>(ZPInteger(user.profile().countryId));
    provinceId = static_cast<int32_t>(ZPInteger(user.profile().provinceId));
    cityId = static_cast<int32_t>(ZPInteger(user.profile().cityId));
    areaId = static_cast<int32_t>(ZPInteger(user.profile().areaId));
}

// ---- the form ----------------------------------------------------------------------------------

// The table's data source and delegate (the screen owns it).
struct QV_PSRegisterBaseVC::Impl : platform::TableViewDataSource, platform::TableViewDelegate {
    // Section 1: the nickname, the sex, the region.
    static constexpr int kRegionRow = 2;
    // Plain pointer back to the owning screen, set in the screen's constructor. The table methods
    // use it without a null check, so it has to be set before the table asks for rows.
    QV_PSRegisterBaseVC* screen = nullptr;
    // Whether the nickname was typed (an empty text then counts as given).
    bool nicknameEdited = false;
    // This and the next three pointers name the controls of the most recently built rows.
    // cellForRow replaces them whenever it builds the row again, so they are null before the first
    // build and should not be kept elsewhere across a reload.
    std::shared_ptr<platform::Button> confirmButton;
    std::shared_ptr<platform::TextField> nicknameField;
    std::shared_ptr<platform::SegmentedControl> sexControl;
    std::shared_ptr<platform::ImageView> avatarView;
    // The profile fetch's completion is used once.
    bool profileDone = false;

    // The confirm button on or off (grey) as the form stands now.
    void refreshConfirm() {
        // The nickname row can report a change before the confirm row has been built; there is no
        // button to update then.
        if (!confirmButton) return;
        const bool enabled = screen->shouldConfirm();
        confirmButton->setEnabled(enabled);
        confirmButton->setBackgroundColor(enabled ? ZPHouseStyle::kHouseRed : platform::Color::lightGrayColor());
    }

    // The order is picture, details, security questions when shown, confirm. The confirm row is
    // therefore section 3 with the questions and section 2 without them, and the height, tap and
    // cell methods must use the same rule.
    int numberOfSections(platform::TableView&) override { return screen->isQuestionSectionShown() ? 4 : 3; }
    int numberOfRows(platform::TableView&, int section) override { return section == 1 ? 3 : 1; }
    double heightForRow(platform::TableView&, const platform::IndexPath& indexPath) override {
        // The picture row is 75 high, the confirm row 44 like its button, and the rows between
        // them 55. The cell layout repeats these numbers, so a change here needs one there.
        if (indexPath.section == 0) return 75;
        const int last = screen->isQuestionSectionShown() ? 3 : 2;
        return indexPath.section == last ? 44 : 55;
    }
    double heightForHeader(platform::TableView&, int section) override {
        const int last = screen->isQuestionSectionShown() ? 3 : 2;
        // The wider gap of 20 above the confirm button depends on the config alone, not on
        // registType. It can therefore apply in a form of three sections too.
        return section == last && profileQuestionsOpen() ? 20 : 12;
    }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int) override {
        // An empty view turns the header into a plain gap of the height given above.
        return std::make_shared<platform::View>();
    }
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    // The nickname, sex and confirm rows ignore a row tap, since their own controls take the
    // input. Section 2 opens the questions only when they are shown; otherwise that section is the
    // confirm row.
    void didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) override {
        if (indexPath.section == 0) screen->pickImage();
        else if (indexPath.section == 1 && indexPath.row == kRegionRow) screen->selectAddress();
        else if (indexPath.section == 2 && screen->isQuestionSectionShown()) screen->setUpPasswordSecurity();
    }
};

// Builds one row from the screen's current state, creating its controls anew. Because the values
// come from user, selectedHeadImage, cityStr and hasSetPassSec, a change shows up by storing it
// there and reloading the table. Control callbacks reach the screen through a weak reference.
std::shared_ptr<platform::TableViewCell> QV_PSRegisterBaseVC::Impl::cellForRow(platform::TableView&,
                                                                              const platform::IndexPath& indexPath) {
    auto& factory = UIFactory::sharedUIFactory();
    auto table = screen->basicInfoTable;
    auto cell = QV_RoundCornerCell::initWithReuseIdentifier(
        "profile" + std::to_string(indexPath.section) + "_" + std::to_string(indexPath.row), table, indexPath);
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setBackgroundColor(platform::Color::whiteColor());
    const double inset = indexPath.section == 1 ? 10 : 20;
    cell->setSeparatorInset(platform::EdgeInsets{0, inset, 0, inset});
    const double width = table->bounds().width();
    const double edge = factory.globelEdgeInset;
    auto content = cell->contentView();
    std::weak_ptr<platform::ViewController> weak = screen->weak_from_this();
    // Control callbacks may fire after the screen is gone. This gives them the screen or null, and
    // each caller tests the result before using it.
    auto self = [weak]() -> QV_PSRegisterBaseVC* {
        auto strong = weak.lock();
        return strong ? static_cast<QV_PSRegisterBaseVC*>(strong.get()) : nullptr;
    };
    const platform::Color labelColor = ZPHouseStyle::kBodyText;
    const platform::Color grey = profileRgb(150, 150, 150);
    auto arrow = [&](double height) {
        auto image = std::make_shared<platform::ImageView>(
            platform::Rect(width - edge - 12 - 7, (height - 12) / 2, 7, 12));
        image->setImage(QV_SkinManage::imageNamed("emarrow"));
        content->addSubview(image);
    };
    auto titleLabel = [&](const std::string& text, double height) {
        auto label = std::make_shared<platform::Label>(platform::Rect(edge + 20, 0, 120, height));
        // A title longer than its 120 points takes a second line of the row.
        label->setNumberOfLines(2);
        label->setText(text);
        label->setTextColor(labelColor);
        label->setFont(platform::Font::named("PingFangSC-Regular", 15));
        content->addSubview(label);
    };
    // With the value 2 there is no questions row, and section 2 falls through the tests below to
    // the confirm branch.
    const int lastSection = screen->isQuestionSectionShown() ? 3 : 2;

    if (indexPath.section == 0) {
        avatarView = std::make_shared<platform::ImageView>(platform::Rect(edge + 16, 19, 36, 36));
        // Half of the 36-point side, which together with the clipping shows the picture as a
        // circle.
        avatarView->setCornerRadius(18);
        avatarView->setClipsToBounds(true);
        avatarView->setAccessibilityLabel("profile.avatar");
        // A picture held by the screen comes first. Without one the stock picture is set, and for
        // a user who already has an id the avatar service is also handed the view to fill.
        if (screen->selectedHeadImage) {
            avatarView->setImage(screen->selectedHeadImage);
        } else {
            avatarView->setImage(QV_SkinManage::imageNamed("avatar_normal"));
            if (screen->user && !ZPIsMissing(std::optional<std::string>(screen->user->userId)) &&
                !screen->user->userId.empty())
                ZPServer::sharedServer().avatars().QV_getHeadImageSmallWIthUserId(screen->user->userId, screen->user->userNickname,
                                                                       avatarView);
        }
        content->addSubview(avatarView);
        // The 27 points taken off besides the inset are 12 of margin, 7 of arrow and 8 of gap, so
        // the right-aligned text ends 8 points before the arrow. The region row uses the same sum.
        auto label = std::make_shared<platform::Label>(platform::Rect(width - edge - 12 - 7 - 8 - 150, 0, 150, 75));
        label->setText(localized("ZPRegister_SetAvatar"));
        label->setTextAlignment(platform::TextAlignment::Right);
        label->setTextColor(grey);
        label->setFont(platform::Font::named("PingFangSC-Regular", 15));
        content->addSubview(label);
        arrow(75);
    } else if (indexPath.section == 1 && indexPath.row == 0) {
        titleLabel(localized("ZP_NickName"), 55);
        nicknameField = std::make_shared<platform::TextField>(platform::Rect(width - edge - 12 - 150, 0, 150, 55));
        nicknameField->setTextAlignment(platform::TextAlignment::Right);
        nicknameField->setPlaceholder(localized("ZP_NickName"));
        nicknameField->setPlaceholderColor(grey);
        nicknameField->setFont(platform::Font::named("PingFangSC-Regular", 15));
        nicknameField->setBorderStyle(platform::TextBorderStyle::None);
        nicknameField->setReturnKeyType(platform::ReturnKeyType::Done);
        nicknameField->setAccessibilityLabel("profile.nickname");
        // The text comes from the user object, which didChange keeps current, so a reload for
        // another reason does not lose what was typed.
        if (screen->user) nicknameField->setText(screen->user->userNickname);
        nicknameField->delegate().shouldReturn = [](platform::TextField& field) {
            // Giving up the focus ends the editing, which leads on to didEndEditing below.
            field.resignFirstResponder();
            return true;
        };
        // The confirm follows the nickname as it is typed; the table is
        // reloaded only when the editing ends (a reload would end it).
        nicknameField->delegate().didChange = [self](platform::TextField& field) {
            if (auto* s = self(); s && s->user) {
                s->user->userNickname = field.text();
                s->impl_->nicknameEdited = true;
                s->impl_->refreshConfirm();
            }
        };
        nicknameField->delegate().didEndEditing = [self](platform::TextField& field) {
            if (auto* s = self()) {
                // The text is copied now because the posted step runs later, when a reload may
                // already have replaced this field.
                const std::string text = field.text();
                // The table reloads after this callback has returned.
                platform::RunLoop::main().post([weak = s->weak_from_this(), text] {
                    if (auto strong = weak.lock()) static_cast<QV_PSRegisterBaseVC&>(*strong).setNickname(text);
                });
            }
        };
        content->addSubview(nicknameField);
    } else if (indexPath.section == 1 && indexPath.row == kRegionRow) {
        titleLabel(localized("ZP_Address"), 55);
        auto region = std::make_shared<platform::Label>(platform::Rect(width - edge - 12 - 7 - 8 - 150, 0, 150, 55));
        region->setText(screen->cityStr);
        region->setTextAlignment(platform::TextAlignment::Right);
        region->setTextColor(grey);
        region->setFont(platform::Font::named("PingFangSC-Regular", 15));
        region->setAccessibilityLabel("profile.region");
        content->addSubview(region);
        arrow(55);
    } else if (indexPath.section == 1) {
        titleLabel(localized("ZP_Sex"), 55);
        sexControl = std::make_shared<platform::SegmentedControl>(
            std::vector<std::string>{localized("ZP_Man"), localized("ZP_Wuman")},
            platform::Rect(width - edge - 12 - 80, 13, 80, 29));
        platform::Color theme = QV_SkinManage::sharedInstance().themeColor();
        // A fully transparent theme colour would make the tint and border invisible, so the house
        // red takes its place.
        if (theme.alpha <= 0) theme = ZPHouseStyle::kHouseRed;
        sexControl->setTintColor(theme);
        sexControl->setBorderColor(theme);
        sexControl->setBorderWidth(1.5);
        sexControl->setCornerRadius(5);
        // Two 40-point segments: the longer words ("Female", "Wanita")
        // need a smaller face than the default to fit.
        sexControl->setFont(platform::Font::systemFont(9));
        sexControl->setAccessibilityLabel("profile.sex");
        // The value 1 selects the first segment; any other value, or no user, selects the second.
        // segmentClicked stores the reverse mapping, so the two have to change together.
        const bool male = screen->user && ZPInteger(screen->user->profile().sex) == 1;
        sexControl->setSelectedSegmentIndex(male ? 0 : 1);
        sexControl->addTarget(platform::ControlEvent::ValueChanged, [self](platform::Control& control) {
            // The cast holds because this handler is attached to a SegmentedControl and nothing
            // else.
            if (auto* s = self())
                s->segmentClicked(static_cast<platform::SegmentedControl&>(control).selectedSegmentIndex());
        });
        content->addSubview(sexControl);
    } else if (indexPath.section == 2 && lastSection == 3) {
        titleLabel(localized("ZPSecurity_QuestionsRow"), 55);
        auto state = std::make_shared<platform::Label>(platform::Rect(width - edge - 12 - 7 - 8 - 160, 0, 160, 55));
        // The row shows whether questions were set, not their content; the flag is raised by the
        // callback in setUpPasswordSecurity.
        state->setText(localized(screen->hasSetPassSec ? "PassHasSet" : "SetPassSecurity"));
        state->setTextAlignment(platform::TextAlignment::Right);
        state->setTextColor(grey);
        state->setFont(platform::Font::named("PingFangSC-Regular", 15));
        state->setAccessibilityLabel("profile.questions");
        content->addSubview(state);
        arrow(55);
    } else {
        // The clear cell background leaves the button as the only visible part of the last row.
        cell->setBackgroundColor(platform::Color::clearColor());
        confirmButton = std::make_shared<platform::Button>(platform::Rect(edge, 0, width - 2 * edge, 44));
        confirmButton->setTitle(localized("ZP_Confirm"));
        confirmButton->setTitleColor(platform::Color::whiteColor());
        confirmButton->setCornerRadius(factory.cardCornerRadius);
        confirmButton->setClipsToBounds(true);
        confirmButton->setAccessibilityLabel("profile.confirm");
        // A rebuilt button has no state of its own yet, so its enabled flag and colour are worked
        // out here. This is also how a table reload brings the button up to date after a new
        // picture or new questions.
        refreshConfirm();
        UIControl_QV_Custom::setCustom_acceptEventInterval(*confirmButton, 1.5);
        confirmButton->addTarget(platform::ControlEvent::TouchUpInside, [self](platform::Control&) {
            if (auto* s = self()) s->confirmButtonAction();
        });
        content->addSubview(confirmButton);
    }
    return cell;
}

// Only links the helper to the screen. The form itself is built in init, which the creator calls
// after setting inputs such as user, resume and registType.
QV_PSRegisterBaseVC::QV_PSRegisterBaseVC() : TGBaseViewController(kScreenDefaults), impl_(std::make_shared<Impl>()) {
    impl_->screen = this;
}

QV_PSRegisterBaseVC::~QV_PSRegisterBaseVC() = default;

// Evaluated afresh on each call, so a newly received config can change the number of sections at
// the next reload. Both conditions are needed: other values of registType hide the questions even
// when the config opens them.
bool QV_PSRegisterBaseVC::isQuestionSectionShown() const { return registType == 1 && profileQuestionsOpen(); }

void QV_PSRegisterBaseVC::init() {
    // A user supplied beforehand is kept. The object must exist before the lines below, which read
    // and write its profile without a check.
    if (!user) user = std::make_shared<QV_ZPUserObject>();
    if (resume) resume->telephone = user->profile().telephone;
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZP_BaseInfo"));
    createHeadAndFoot();
    // Starts the form on the first segment, replacing a sex that a supplied user may already
    // carry.
    user->profile().sex = 1;
    static constexpr int kStartImages[8] = {3, 4, 5, 10, 11, 12, 14, 16};
    std::random_device random;
    // The mask keeps the low three bits, giving 0 to 7 for the eight entries. A random 13 gives
    // index 5, entry 12 and so "headimage_12". Another table length would need a different way of
    // choosing.
    startImageName = "headimage_" + std::to_string(kStartImages[random() & 7]);
    // The random picture counts as chosen: once it is loaded, the picture checks in shouldConfirm
    // and getInputValue pass without the user picking one.
    selectedHeadImage = QV_SkinManage::imageNamed(startImageName);

    const auto bounds = view()->bounds();
    basicInfoTable = std::make_shared<platform::TableView>(
        platform::Rect(0, qv_heightHeader, bounds.width(), bounds.height() - qv_heightHeader));
    basicInfoTable->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    basicInfoTable->setSeparatorColor(profileRgb(248, 248, 247));
    basicInfoTable->setTableFooterView(std::make_shared<platform::View>());
    basicInfoTable->setDataSource(std::static_pointer_cast<platform::TableViewDataSource>(impl_));
    basicInfoTable->setDelegate(std::static_pointer_cast<platform::TableViewDelegate>(impl_));
    auto endEditing = std::make_shared<platform::TapGestureRecognizer>();
    // Lets a tap reach the row or button under it as well as ending the editing; otherwise the
    // recognizer could swallow it.
    endEditing->cancelsTouchesInView = false;
    endEditing->addTarget([](platform::GestureRecognizer&) { TGBaseViewController::endEditingInKeyWindow(); });
    basicInfoTable->addGestureRecognizer(endEditing);
    view()->addSubview(basicInfoTable);
    basicInfoTable->reloadData();
}

// ---- the form's operations ---------------------------------------------------------------------

void QV_PSRegisterBaseVC::setNickname(const std::string& text) {
    // Runs after the editing has ended, since the reload replaces the text field. The reload also
    // rebuilds the confirm button with its new state.
    if (!user) return;
    user->userNickname = text;
    impl_->nicknameEdited = true;
    if (basicInfoTable) basicInfoTable->reloadData();
}

// The first segment is stored as 1 and the other as 0. No reload is needed because the control
// already shows the choice.
void QV_PSRegisterBaseVC::segmentClicked(int segment) {
    if (user) user->profile().sex = segment == 0 ? 1 : 0;
}

void QV_PSRegisterBaseVC::pickImage() {
    // Ending the editing first settles the nickname field before another screen covers the form;
    // the other row actions do the same.
    TGBaseViewController::endEditingInKeyWindow();
    auto chooser = std::make_shared<QV_SettingHeadImgViewController>();
    chooser->setDefaultImage(selectedHeadImage);
    chooser->setUser(user);
    chooser->setIsNeedRegistFirst(true);
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The chooser may outlive this screen, so the block holds it weakly. The image is stored as it
    // comes: an empty one brings back the stock picture and turns the confirm button off.
    chooser->setChangeHeadImageBlock([weak](const platform::ImageRef& image) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& self = static_cast<QV_PSRegisterBaseVC&>(*strong);
        self.selectedHeadImage = image;
        if (self.basicInfoTable) self.basicInfoTable->reloadData();
    });
    chooser->init();
    ZPNavigation::sharedInstance()->pushViewController(chooser, true);
}

void QV_PSRegisterBaseVC::selectAddress() {
    TGBaseViewController::endEditingInKeyWindow();
    auto picker = std::make_shared<QV_selectProvince_QVVC>();
    picker->showCity = true;
    picker->showArea = false;
    picker->parentId = 1;
    // The picker reports through this pair, an object and a member function to call on it, which
    // lands in QV_onSelCity.
    picker->delegate = std::static_pointer_cast<QV_PSRegisterBaseVC>(shared_from_this());
    picker->didSelect = &QV_PSRegisterBaseVC::QV_onSelCity;
    picker->init();
    ZPNavigation::sharedInstance()->pushViewController(picker, true);
}

// The ids go into the profile that is later registered, while cityStr is the text the region row
// displays. The reload makes the new text visible.
void QV_PSRegisterBaseVC::QV_onSelCity(QV_selectProvince_QVVC& picker) {
    if (user) {
        user->profile().areaId = picker.areaId;
        user->profile().provinceId = picker.provinceId;
        user->profile().cityId = picker.cityId;
    }
    cityStr = picker.selValue;
    if (basicInfoTable) basicInfoTable->reloadData();
}

void QV_PSRegisterBaseVC::setUpPasswordSecurity() {
    TGBaseViewController::endEditingInKeyWindow();
    auto questions = std::make_shared<QV_PwsSecSettingViewController>();
    questions->isRegist = true;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The text is kept for sendRegistration in either case, but only a text that is not missing
    // raises the flag that shouldConfirm asks for and that changes the row's label.
    questions->questionBlock = [weak](const std::string& text) {
        auto strong = weak.lock();
        if (!strong) return;
        auto& self = static_cast<QV_PSRegisterBaseVC&>(*strong);
        self.passSecurityString = text;
        if (!ZPIsMissing(std::optional<std::string>(text))) {
            self.hasSetPassSec = true;
            if (self.basicInfoTable) self.basicInfoTable->reloadData();
        }
    };
    questions->init();
    ZPNavigation::sharedInstance()->pushViewController(questions, true);
}

// Index 0 opens the photo picker and any other index the camera. Both ways end in takePhoto, so
// the scaling and the reload are shared.
void QV_PSRegisterBaseVC::actionSheetClickedButtonAtIndex(int index) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    if (index == 0) {
        platform::ImagePickerOptions options;
        options.allowsEditing = true;
        auto picker = platform::ImagePicker::make(options);
        picker->onPick = [weak](const platform::ImagePickerResult& result) {
            // The cropped picture is preferred; the original is used when no edited one came back.
            if (auto strong = weak.lock())
                static_cast<QV_PSRegisterBaseVC&>(*strong).takePhoto(result.editedImage ? result.editedImage
                                                                                        : result.originalImage);
        };
        if (!picker->present()) ZPLOG_WARN("profile step: no photo picker to show");
        return;
    }
    auto camera = std::make_shared<QV_ZPCamera_QVVC>();
    camera->setCameraDelegate(std::static_pointer_cast<QV_PSRegisterBaseVC>(shared_from_this()));
    camera->setIsPhoto(true);
    camera->init();
    ZPNavigation::sharedInstance()->pushViewController(camera, true);
}

void QV_PSRegisterBaseVC::cameraVC(QV_ZPCamera_QVVC&, const platform::ImageRef& image) { takePhoto(image); }

void QV_PSRegisterBaseVC::takePhoto(const platform::ImageRef& image) {
    // An empty result keeps the earlier picture instead of clearing it.
    if (!image) return;
    selectedHeadImage = ImageResize::imageFillSize(image, platform::Size(640, 640));
    if (basicInfoTable) basicInfoTable->reloadData();
}

// Decides whether the confirm button is on, without showing messages. With registType 0 a password
// is required; with other types the questions must be set if the config opens them. All types need
// a picture and a nickname. A nickname that is empty and untouched fails, while one typed and then
// erased counts as given and is left to the missing test.
bool QV_PSRegisterBaseVC::shouldConfirm() const {
    if (!user) return false;
    if (registType == 0) {
        if (user->profile().password.empty() || ZPIsMissing(std::optional<std::string>(user->profile().password))) return false;
    } else if (profileQuestionsOpen() && !hasSetPassSec) {
        return false;
    }
    if (!selectedHeadImage) return false;
    const bool nicknameGiven = impl_->nicknameEdited || !user->userNickname.empty();
    return nicknameGiven && !ZPIsMissing(std::optional<std::string>(user->userNickname));
}

// Repeats the picture and nickname checks of shouldConfirm, but tells the user what is lacking,
// one message at a time and the picture first. Password and questions are not tested here; they
// act through the disabled button.
bool QV_PSRegisterBaseVC::getInputValue() {
    if (!selectedHeadImage) {
        ZPMyTools::showTipView(localized("ZP_SetHead"));
        return false;
    }
    const bool nicknameGiven = impl_->nicknameEdited || (user && !user->userNickname.empty());
    if (!user || !nicknameGiven || ZPIsMissing(std::optional<std::string>(user->userNickname))) {
        ZPMyTools::showTipView(localized("ZP_InputName"));
        return false;
    }
    return true;
}

void QV_PSRegisterBaseVC::confirmButtonAction() {
    // Ending the editing only posts setNickname for later, yet the check on the next line sees the
    // full text, because didChange has already stored each keystroke in the user object.
    TGBaseViewController::endEditingInKeyWindow();
    if (!getInputValue()) return;
    startWaiting();
    // The settings are fetched first and registration goes out only from the success handler, so
    // it runs with the config just received.
    ZPServer::sharedServer().getSetting(waitingReply().onOk([this](const json& dict) {
        stopWaiting();
        auto& server = ZPServer::sharedServer();
        if (server.config) server.config->didReceive(dict);
        sendRegistration();
    }));
}

void QV_PSRegisterBaseVC::sendRegistration() {
    // The user is dereferenced below without a test; confirmButtonAction has already refused a
    // null user through getInputValue.
    startWaiting();
    // registerUser sends "user/registerSDK" after an external login.
    ZPServer::sharedServer().accounts().registerUser(
        *user, inviteCode, isSmsRegister, registType, passSecurityString, smsCode,
        waitingReply().onOk([this](const ZPReply::Request& request, const json& dict, const json&) {
            // One handler serves both kinds of registration, and the action of the request that
            // was sent tells them apart. Each of the two methods stops the waiting state itself.
            if (request->action == zpendpoints::kUserRegisterSDK)
                registeredExternal(dict);
            else
                registered(dict);
        }));
}

// ---- the end of registration -------------------------------------------------------------------

void QV_PSRegisterBaseVC::uploadAvatar(const std::string& userId, bool endOnlyOnStored) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto end = [weak] {
        if (auto strong = weak.lock()) static_cast<QV_PSRegisterBaseVC&>(*strong).endRegistration();
    };
    sendAvatar(
        userId,
        [end, endOnlyOnStored](int status) {
            // With endOnlyOnStored set, only status 1 ends the registration from this callback,
            // and status 0 does nothing here. Without it any status does. A failure ends it in
            // both cases.
            if (!endOnlyOnStored || status == 1) end();
        },
        end);
}

// Uploads the current picture. The outcome can arrive through the reply handlers built here or
// through the two callbacks, and the handlers end the registration whatever the caller's callbacks
// do. Reaching the end twice is harmless because endRegistration acts once.
void QV_PSRegisterBaseVC::sendAvatar(const std::string& userId, std::function<void(int)> stored,
                                     std::function<void()> failed) {
    auto avatar = waitingReply()
                      .onOk([this] {
                          stopWaiting();
                          selectedHeadImage.reset();
                          endRegistration();
                      })
                      .onFail([this] {
                          stopWaiting();
                          selectedHeadImage.reset();
                          endRegistration();
                          return 1;
                      })
                      .onError([this] {
                          // Unlike the two outcomes above, an error leaves selectedHeadImage in
                          // place.
                          stopWaiting();
                          endRegistration();
                          return 1;
                      });
    OBSHanderTool::QV_handleUploadOBSHeadImage(
        userId, selectedHeadImage, avatar,
        [avatar, stored = std::move(stored)](int status) {
            // Calling an empty std::function throws, so the callback is tested first; the failure
            // callback is treated alike.
            if (stored) stored(status);
        },
        [avatar, failed = std::move(failed)] {
            if (failed) failed();
        });
}

void QV_PSRegisterBaseVC::endRegistration() {
    if (registrationEnded) return;
    // Set before the work is posted, so a second upload callback arriving in between cannot queue
    // the success notice again.
    registrationEnded = true;
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // After the current result callback has returned.
    platform::RunLoop::main().post([weak] {
        if (auto strong = weak.lock()) static_cast<QV_PSRegisterBaseVC&>(*strong).postRegistSuccessNotification();
    });
}

void QV_PSRegisterBaseVC::postRegistSuccessNotification() {
    // Needs the screen to be owned by a shared_ptr. The strong reference also keeps it alive while
    // observers of the two notifications run and the main interface is shown.
    auto self = std::static_pointer_cast<QV_PSRegisterBaseVC>(shared_from_this());
    if (user) ZPServer::sharedServer().avatars().QV_delHeadImageWithUserId(user->userId);
    AppDelegateHooks::shared().showAlert(localized("ZP_RegOK"));
    platform::post(zpaccount::kUpdateUserNotification, self);
    platform::post(zpaccount::kRegistSuccessNotification, self);
    AppDelegateHooks::shared().showMainUI();
}

void QV_PSRegisterBaseVC::profileFetched() {
    // The completion handler sits on the shared user object and may run again for a later fetch; a
    // second run must not upload the picture twice.
    if (impl_->profileDone) return;
    impl_->profileDone = true;
    uploadAvatar(user ? user->userId : std::string(), false);
}

void QV_PSRegisterBaseVC::onUpdate() {
    // Without a resume record nothing is sent and no message appears.
    if (!getInputValue() || !resume) return;
    startWaiting();
    ZPServer::sharedServer().users().updateResume(resumeId, "p", ZPServer::jsonText(resume->setDataToDict()),
                                          waitingReply().onOk([this] { resumeUpdated(); }).onFail([this] {
                                              stopWaiting();
                                              if (selectedHeadImage)
                                                  sendAvatar(user ? user->userId : std::string(), [](int) {}, [] {});
                                              return 1;
                                          }));
}

// ---- results -----------------------------------------------------------------------------------

ZPReplyBuilder QV_PSRegisterBaseVC::waitingReply() {
    // Requests built on this begin the waiting state by themselves when they start, but do not end
    // it. Every result handler added to it has to lead to stopWaiting, as those in this class do.
    return reply().onStart([this] { startWaiting(); });
}

namespace {

// The resume id of a registration's reply ("cv"."resumeId"), when it has one.
void profileReadResumeId(const json& dict, std::string& resumeId) {
    if (!dict.is_object()) return;
    // A reply without a "cv" object leaves the earlier id alone. With one, {"resumeId": 12} gives
    // "12", and a missing resumeId gives an empty text.
    auto cv = dict.find("cv");
    if (cv != dict.end() && cv->is_object()) resumeId = profileText(cv->value("resumeId", json()));
}

std::string profileReplyUserId(const json& dict) {
    // The object test comes first because json::value throws on any other type. A numeric id such
    // as 1005 becomes "1005", and a missing one an empty text.
    return dict.is_object() ? profileText(dict.value("userId", json())) : std::string();
}

} // namespace

// Treats the registration reply as a login, then loads the full profile before the picture goes
// up. The chain continues in profileFetched.
void QV_PSRegisterBaseVC::registered(const json& dict) {
    stopWaiting();
    auto& server = ZPServer::sharedServer();
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(zpdefaults::kThirdLoginAuto, false);
    defaults.set(zpdefaults::kAutoLogin, true);
    if (server.config) server.config->setLastLoginType(registType);
    // This reply is the login: the user id goes with the record.
    user->userId = profileReplyUserId(dict);
    server.doLoginOK(dict, user);
    profileReadResumeId(dict, resumeId);
    startWaiting();
    auto shared = QV_ZPUserObject::sharedUserInstance();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The completion is set before the fetch starts, so a quick answer finds it in place. The
    // shared user object can outlive this screen, hence the weak reference.
    shared->setComplete([weak](auto&&...) {
        if (auto strong = weak.lock()) static_cast<QV_PSRegisterBaseVC&>(*strong).profileFetched();
    });
    shared->getCurrentUser();
}

// The counterpart of registered for an external login: it turns kThirdLoginAuto on instead of off
// and fetches the user by id through the server object, continuing in externalUserFetched.
void QV_PSRegisterBaseVC::registeredExternal(const json& dict) {
    stopWaiting();
    auto& server = ZPServer::sharedServer();
    platform::UserDefaults::standard().set(zpdefaults::kThirdLoginAuto, true);
    if (server.config) server.config->setLastLoginType(registType);
    // Kept in its own variable because user may be swapped for another object before the id is
    // needed again for the fetch.
    const std::string replyUserId = profileReplyUserId(dict);
    user->userId = replyUserId;
    server.doLoginOK(dict, user);
    // After the login the server's own user object, when there is one, takes over, so the later
    // steps work on that shared record and not on the form's copy.
    if (server.myself) user = server.myself;
    profileReadResumeId(dict, resumeId);
    startWaiting();
    server.getUser(replyUserId, waitingReply().onOk([this](const json& dict) { externalUserFetched(dict); }));
}

void QV_PSRegisterBaseVC::externalUserFetched(const json& dict) {
    stopWaiting();
    auto& server = ZPServer::sharedServer();
    if (server.config) server.config->setLastLoginType(registType);
    platform::UserDefaults::standard().set(zpdefaults::kIsThirdPartyLogins, false);
    // doLoginOK keeps the login's token when this reply carries none.
    server.doLoginOK(dict, user);
    // Passing true means an upload answer with a status other than 1 does not end the registration
    // through uploadAvatar's callback.
    uploadAvatar(user ? user->userId : std::string(), true);
}

void QV_PSRegisterBaseVC::resumeUpdated() {
    stopWaiting();
    // With a picture the upload decides how the step ends; without one there is nothing to wait
    // for, so the user is told, observers are notified and the screen quits at once.
    if (selectedHeadImage) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        sendAvatar(
            user ? user->userId : std::string(),
            [weak](int status) {
                auto strong = weak.lock();
                // A status other than 1 is ignored in this callback, and so is a failure in the
                // empty one below; the reply handlers in sendAvatar cover the remaining outcomes
                // they receive.
                if (!strong || status != 1) return;
                auto& self = static_cast<QV_PSRegisterBaseVC&>(*strong);
                if (self.basicInfoTable) self.basicInfoTable->reloadData();
                self.endRegistration();
            },
            [] {});
    } else {
        AppDelegateHooks::shared().showAlert(localized("ZPAlert_UpdateOK"));
        platform::post(zpaccount::kUpdateUserNotification,
                       std::static_pointer_cast<QV_PSRegisterBaseVC>(shared_from_this()));
        actionQuit();
    }
}
