// The reset by a security question: step 1 (the user name and the user's
// questions), step 2 (the answer and its check), then the new-password
// screen.

#include "QV_ForgetPwdForUserViewController.h"

#include "AttributedString.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_InputPwdViewController.h"
#include "QV_LoginTextField.h"
#include "QV_SkinManage.h"
#include "QV_ZPConnection.h"
#include "QV_ZPConstant.h"
#include "TextField.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Account.h"

namespace {

using platform::Color;
using platform::Font;
using platform::Rect;

const Color kForgetStepButtonColor = ZPHouseStyle::kHouseRed;
const Color kForgetStepLabelColor = Color::fromRgb(0x8F9CBB);
const Color kForgetStepMenuTextColor = ZPHouseStyle::kBodyText;
const Color kForgetStepPlaceholderColor = Color::fromRgb(0xBAC3D5);

void forgetStepToast(const std::string& text) { AppDelegateHooks::shared().showAlert(text); }

// A value that is there: not missing, and not the empty text.
bool forgetStepHasText(const std::optional<std::string>& value) { return !ZPIsAbsentText(value); }

} // namespace

QV_ForgetPwdForUserViewController::QV_ForgetPwdForUserViewController() : TGBaseViewController(kScreenDefaults) {}

// Clipping goes with the corner radius: without it the square background of the view, or a child
// drawn in its corner, would show outside the rounded border. It changes nothing but the look, so
// any view can be passed, before or after it is added to a parent.
void QV_ForgetPwdForUserViewController::customLayerCornerStyleWithGlobalParams(platform::View& view) {
    const auto& style = UIFactory::sharedUIFactory();
    view.setCornerRadius(style.cardCornerRadius);
    view.setBorderColor(style.cardBorderColor);
    view.setBorderWidth(style.cardBorderWithd);
    view.setClipsToBounds(true);
}

// The button comes back without a handler and without a parent. The caller adds both, and keeps
// the pointer if it needs the button later.
std::shared_ptr<platform::Button> QV_ForgetPwdForUserViewController::makeStepButton(const Rect& frame,
                                                                                   const std::string& title) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(Color::whiteColor());
    button->titleLabel()->setFont(Font::named("PingFangSC-Medium", 16));
    button->setBackgroundColor(kForgetStepButtonColor);
    customLayerCornerStyleWithGlobalParams(*button);
    return button;
}

// Call it once the object is held by a shared_ptr, so not from the constructor: the builders use
// shared_from_this(). The step is read here to choose the views, so forgetStep, userName and
// questions must be set before. Any step other than 2 gets the user-name form, the same split that
// nextStep makes.
void QV_ForgetPwdForUserViewController::init() {
    // Set ahead of createHeadAndFoot. The rows of both steps are added straight to view(), not to
    // qv_tableBody.
    qv_isNotCreateqv_tableBody = true;
    setTitle(localized("ZP_ForgetPassWord"));
    createHeadAndFoot();
    view()->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    const double width = view()->bounds().width();
    if (forgetStep == 2) {
        // The views come first, because initQuestionData hands the list to the menu only if the
        // menu exists.
        buildQuestionStep(qv_heightHeader, width);
        initQuestionData();
    } else {
        buildUserNameStep(qv_heightHeader, width);
    }
}

// Stacks field and button below the header. With top 64 the field runs from 77 to 127 and the
// button from 147 to 191.
void QV_ForgetPwdForUserViewController::buildUserNameStep(double top, double width) {
    const double inset = UIFactory::sharedUIFactory().globelEdgeInset;
    // The screen owns the field and the button, and they store these handlers. A strong pointer in
    // a handler would close a cycle and keep the screen alive after it is popped.
    std::weak_ptr<QV_ForgetPwdForUserViewController> weak =
        std::static_pointer_cast<QV_ForgetPwdForUserViewController>(shared_from_this());
    userField = QV_LoginTextField::initWithFrame(Rect(inset, top + 13, width - 2 * inset, 50));
    userField->setFieldType(QV_LoginTextField::kFieldAccount);
    userField->setTag(kUserFieldTag);
    customLayerCornerStyleWithGlobalParams(*userField);
    // This is the one place where step 1 stores the name, so text still being typed is not in
    // userName until editing ends. A field left blank stores an empty text, which nextStep treats
    // like a missing one.
    userField->delegate().didEndEditing = [weak](platform::TextField& field) {
        if (auto s = weak.lock(); s && field.tag() == kUserFieldTag) s->userName = field.text();
    };
    userField->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    view()->addSubview(userField);

    nextButton = makeStepButton(Rect(inset, userField->frame().maxY() + 20, width - 2 * inset, kButtonHeight),
                                localized("ZP_NextStep"));
    nextButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->nextStep();
    });
    view()->addSubview(nextButton);
}

// Rows are placed from the top down, each from the one above. With top 0: label 25 to 45, menu 57
// to 113, answer field 125 to 181, button 201 to 245. Changing one height moves the rows that
// follow it.
void QV_ForgetPwdForUserViewController::buildQuestionStep(double top, double width) {
    const double inset = UIFactory::sharedUIFactory().globelEdgeInset;
    const double rowWidth = width - 2 * inset;
    auto self = std::static_pointer_cast<QV_ForgetPwdForUserViewController>(shared_from_this());
    std::weak_ptr<QV_ForgetPwdForUserViewController> weak = self;

    auto label = std::make_shared<platform::Label>(Rect(inset, top + 25, rowWidth, 20));
    label->setText(localized("ZPPassword_ChooseQuestion"));
    label->setFont(Font::named("PingFangSC-Medium", 14));
    label->setTextColor(kForgetStepLabelColor);
    view()->addSubview(label);

    // The menu unfolds over what lies below it: the answer field goes in
    // first.
    const Rect menuFrame(inset, label->frame().maxY() + 12, rowWidth, 56);
    answerField = std::make_shared<platform::TextField>(Rect(inset, menuFrame.maxY() + 12, rowWidth, 56));
    answerField->setTag(kAnswerFieldTag);
    answerField->setBackgroundColor(Color::whiteColor());
    answerField->setReturnKeyType(platform::ReturnKeyType::Done);
    answerField->setEnablesReturnKeyAutomatically(true);
    answerField->setClearButtonMode(platform::TextFieldViewMode::Always);
    answerField->setFont(Font::systemFont(16));
    // A blank view 16 wide serves as the left margin, so that the answer does not start right at
    // the border.
    auto margin = std::make_shared<platform::View>(Rect(0, 0, 16, 56));
    margin->setBackgroundColor(Color::whiteColor());
    answerField->setLeftView(margin);
    answerField->setLeftViewMode(platform::TextFieldViewMode::Always);
    customLayerCornerStyleWithGlobalParams(*answerField);
    platform::TextAttributes placeholder;
    placeholder.font = Font::named("PingFangSC-Regular", 15);
    placeholder.foregroundColor = kForgetStepPlaceholderColor;
    answerField->setAttributedPlaceholder(platform::AttributedString(localized("ZPPassword_EnterAnswer"), placeholder));
    answerField->delegate().didEndEditing = [weak](platform::TextField&) {
        if (auto s = weak.lock()) s->answer = s->answerField->text();
    };
    answerField->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return true;
    };
    view()->addSubview(answerField);

    nextButton = makeStepButton(Rect(inset, answerField->frame().maxY() + 20, rowWidth, kButtonHeight),
                                localized("ZP_Confirm"));
    nextButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto s = weak.lock()) s->nextStep();
    });
    view()->addSubview(nextButton);

    questionMenu = DMDropDownMenu::initWithFrame(menuFrame);
    // Choices in the menu come back through selectIndex. The delegate is in place before
    // initQuestionData supplies the list.
    questionMenu->delegate = self;
    questionMenu->setBackgroundColor(Color::whiteColor());
    customLayerCornerStyleWithGlobalParams(*questionMenu);
    questionMenu->curText->setFont(Font::named("PingFangSC-Regular", 15));
    questionMenu->curText->setTextColor(kForgetStepMenuTextColor);
    questionMenu->arrowImageName = kMenuArrowImage;
    questionMenu->arrowImg->setImage(QV_SkinManage::imageNamed(kMenuArrowImage));
    view()->addSubview(questionMenu);
}

// Choosing the first question here lets the user answer without opening the menu. With no usable
// list questionDic stays an empty object, and nextStep then stops at the missing id.
void QV_ForgetPwdForUserViewController::initQuestionData() {
    if (!questions.is_array() || questions.empty()) return;
    questionDic = questions.front();
    if (questionMenu) questionMenu->setListArr(questions);
}

void QV_ForgetPwdForUserViewController::selectIndex(std::int64_t index, DMDropDownMenu& menu) {
    // The negative test must come before the cast, which would turn -1 into a huge unsigned
    // number. A list of three accepts 0 to 2; other indexes leave the choice as it was.
    if (index < 0 || static_cast<size_t>(index) >= menu.listArr.size()) return;
    const auto& option = menu.listArr[static_cast<size_t>(index)];
    // An entry that is not an object has no id to send, so the earlier choice stays.
    if (option.is_object()) questionDic = option;
}

void QV_ForgetPwdForUserViewController::nextStep() {
    // Must precede the checks: ending the edit runs didEndEditing, which stores userName or
    // answer. Without it a tap on the button with the cursor still in the field would test the old
    // value.
    endEditingInKeyWindow();
    auto& server = ZPServer::sharedServer();
    if (forgetStep != 2) {
        if (!forgetStepHasText(userName)) {
            forgetStepToast(localized("ZPPassword_EnterUserName"));
            return;
        }
        // The wait started here is ended in each outcome: questionsListed on success, the handlers
        // of stepReply on a refusal or a transport error.
        startWaiting();
        server.accounts().getPasswordSecListWithUserName(
            *userName, stepReply("question/list").onOk([this](const nlohmann::json&, const nlohmann::json& array) {
                questionsListed(array);
            }));
        return;
    }
    if (!forgetStepHasText(answer)) {
        forgetStepToast(localized("ZPPassword_EnterAnswer"));
        return;
    }
    // The id is tested through its text form but sent as the JSON value from the list. A question
    // without an id, or with an empty one, is reported before a request is made.
    const nlohmann::json* id = ZPEntry(questionDic, "id");
    if (!id || !forgetStepHasText(ZPText(id))) {
        forgetStepToast(localized("ZPPassword_NoQuestionSet"));
        return;
    }
    startWaiting();
    server.accounts().checkPwdSecAnswer({{"userName", userName.value_or(std::string())}, {"qid", *id}, {"answer", *answer}},
                             stepReply("question/check").onOk([this](const nlohmann::json& dict) { answerChecked(dict); }));
}

// Supplies the two failure handlers; the caller adds onOk for its own request. Both return 0
// because the handling is finished here, message included.
ZPReplyBuilder QV_ForgetPwdForUserViewController::stepReply(const char* path) {
    return reply()
        .onFail([this](const nlohmann::json& dict) {
            stopWaiting();
            // A refusal without a text ends the wait and shows nothing.
            const std::string message = ZPTextOrEmpty(ZPEntry(dict, "resultMsg"));
            if (!message.empty()) forgetStepToast(message);
            return 0;
        })
        .onError([this, path](const ZPConnectionError& error) {
            stopWaiting();
            ZPLOG_INFO("password by questions: {} did not connect: {}", path, error.localizedDescription);
            return 0;
        });
}

void QV_ForgetPwdForUserViewController::questionsListed(const nlohmann::json& array) {
    stopWaiting();
    // An empty list is a normal reply and not a refusal, so it is handled here: the user gets a
    // message and stays on step 1.
    if (!array.is_array() || array.empty()) {
        forgetStepToast(localized("ZPPassword_NoQuestions"));
        return;
    }
    // The second step is another object of this class. Its fields are filled before init(), which
    // reads forgetStep to pick the form and questions to fill the menu. The name is copied along
    // because step 2 has no field for it and sends it with the answer.
    auto next = std::make_shared<QV_ForgetPwdForUserViewController>();
    next->questions = array;
    next->forgetStep = 2;
    next->userName = userName;
    next->init();
    ZPNavigation::push(next);
}

void QV_ForgetPwdForUserViewController::answerChecked(const nlohmann::json& dict) {
    stopWaiting();
    // Both parts must hold. A reply with resultCode 1 and data false means the request worked but
    // the answer did not pass, and shows the failure text.
    const bool passed = ZPInteger(ZPValueIn(dict, "resultCode")) == 1 && ZPStrictTruth(ZPValueIn(dict, "data"));
    if (!passed) {
        forgetStepToast(localized("ZPPassword_CheckFailed"));
        return;
    }
    auto next = std::make_shared<QV_InputPwdViewController>();
    next->resetPass = true;
    next->registTYpe = 1;
    // The account name travels in telephone, since this path has no phone number. As in step 2,
    // the values are set before init().
    next->telephone = userName.value_or(std::string());
    next->init();
    ZPNavigation::push(next);
}
