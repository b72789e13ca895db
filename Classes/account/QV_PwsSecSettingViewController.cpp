/*
 * Lets the user pick three security questions and type their answers, then either saves them or
 * hands them back as text. init() lays out three menu and answer pairs and requests the catalogue,
 * which is split so that each menu offers its own share. Menu choices go into resultArray as they
 * are made, while answers stay in their fields until the confirm button has passed every check.
 * isRegist decides the ending: registration closes and passes the text to questionBlock, settings
 * saves it, reloads the profile and closes after a delay.
 */
#include "QV_PwsSecSettingViewController.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "QV_ZPImageView.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "View.h"
#include "Window.h"
#include "ZPHouseStyle.h"
#include "ZPServer+Account.h"

#include <nlohmann/json.hpp>

#include <algorithm>

using json = nlohmann::json;

namespace {

platform::Color questionsRgb(int r, int g, int b) { return platform::Color::rgba(r / 255.0, g / 255.0, b / 255.0); }

// Ids can arrive as text or as numbers, and both become text so that they can be compared: 7 and
// "7" both give "7". Anything else gives an empty text, which the callers treat as no id.
std::string questionsIdText(const json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_number()) return value.dump();
    return {};
}

// A white card that ends editing when touched.
std::shared_ptr<QV_ZPImageView> questionsCard(const platform::Rect& frame) {
    auto& factory = UIFactory::sharedUIFactory();
    auto card = std::make_shared<QV_ZPImageView>(frame);
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setUserInteractionEnabled(true);
    card->setClipsToBounds(true);
    card->setCornerRadius(factory.cardCornerRadius);
    card->setBorderWidth(factory.cardBorderWithd);
    card->setBorderColor(factory.cardBorderColor);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The touch still reaches the views on the card, so a tap on the answer field or its clear
    // button works as usual.
    tap->cancelsTouchesInView = false;
    tap->addTarget([](platform::GestureRecognizer&) { TGBaseViewController::endEditingInKeyWindow(); });
    card->addGestureRecognizer(tap);
    return card;
}

} // namespace

QV_PwsSecSettingViewController::QV_PwsSecSettingViewController() : TGBaseViewController(kScreenDefaults) {
    // Each entry starts as an empty object, not null, so that resultText writes an object for each
    // question even before an id is chosen, and a missing "q" marks that state.
    for (auto& entry : resultArray) entry = json::object();
}

ZPReplyBuilder QV_PwsSecSettingViewController::questionsReply() {
    return reply().onError([this] {
        if (wait) wait->hide();
        return 1;
    });
}

void QV_PwsSecSettingViewController::init() {
    auto& factory = UIFactory::sharedUIFactory();
    setTitle(localized("ZPSecurity_QuestionsRow"));
    createHeadAndFoot();
    const double width = qv_tableBody->bounds().width();
    const double inset = factory.globelEdgeInset;
    // All rows share this width, which leaves the same inset on both sides: a body 375 wide with
    // an inset of 10 gives cards 355 wide.
    const double cardWidth = width - 2 * inset;

    // Under everything: a touch ends editing.
    auto under = std::make_shared<QV_ZPImageView>(qv_tableBody->bounds());
    under->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->cancelsTouchesInView = false;
    // Shared by the handlers below. They are stored in views and observers that the screen itself
    // holds, so they must not own the screen.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    tap->addTarget([weak](platform::GestureRecognizer&) {
        if (auto self = weak.lock()) static_cast<QV_PwsSecSettingViewController&>(*self).hideKeyboard();
    });
    under->addGestureRecognizer(tap);
    qv_tableBody->addSubview(under);

    auto note = std::make_shared<platform::Label>(platform::Rect(inset, 12, cardWidth, 40));
    note->setNumberOfLines(0);
    note->setLineBreakMode(platform::LineBreakMode::WordWrap);
    note->setTextAlignment(platform::TextAlignment::Left);
    note->setFont(platform::Font::named("PingFangSC-Regular", 14));
    note->setTextColor(questionsRgb(150, 150, 150));
    note->setText(localized("ZPRegister_QuestionsNote"));
    // Two lines of this font are a little taller than 40 points here.
    const double noteHeight = std::max(40.0, note->sizeThatFits(platform::Size(cardWidth, 200)).height);
    note->setFrame(platform::Rect(inset, 12, cardWidth, noteHeight));
    qv_tableBody->addSubview(note);

    static const char* const kTitleKeys[3] = {"ZPRegister_QuestionOne", "ZPRegister_QuestionTwo",
                                              "ZPRegister_QuestionThree"};
    // y is the bottom edge of what has been placed so far. Each question adds 40 for its label, 68
    // for its menu and 68 for its answer, 176 in all. With a note 40 high, y runs from 52 to 580,
    // the button starts at 600 and the content is 664 high.
    double y = 12 + noteHeight;
    // shared_from_this needs the screen to be owned by a shared_ptr already, so init() cannot be
    // called from the constructor or on a screen created on the stack.
    auto delegate = std::static_pointer_cast<QV_PwsSecSettingViewController>(shared_from_this());
    for (int i = 0; i < 3; ++i) {
        auto label = std::make_shared<platform::Label>(platform::Rect(inset, y + 20, cardWidth, 20));
        label->setNumberOfLines(0);
        label->setTextAlignment(platform::TextAlignment::Left);
        label->setFont(platform::Font::named("PingFangSC-Medium", 14));
        label->setTextColor(questionsRgb(143, 156, 187));
        label->setText(localized(kTitleKeys[i]));
        qv_tableBody->addSubview(label);
        y += 20 + 20;
        const platform::Rect menuFrame(inset, y + 12, cardWidth, 56);
        // The white card lies at the menu's own frame and acts as its background. The menu is only
        // added after the loop, above all the cards.
        qv_tableBody->addSubview(questionsCard(menuFrame));
        auto menu = DMDropDownMenu::initWithFrame(menuFrame);
        // The tags are 501, 502 and 503. selectIndex subtracts the base and one to find which
        // entry of resultArray a menu belongs to.
        menu->setTag(kMenuTagBase + i + 1);
        menu->delegate = delegate;
        menus[i] = menu;
        y += 12 + 56;
        auto answerCard = questionsCard(platform::Rect(inset, y + 12, cardWidth, 56));
        // 10 points in from both ends of the card, so that the clear button
        // stays inside it.
        auto field = std::make_shared<platform::TextField>(platform::Rect(10, 0, cardWidth - 20, 56));
        field->setBorderStyle(platform::TextBorderStyle::None);
        field->setReturnKeyType(platform::ReturnKeyType::Done);
        field->setEnablesReturnKeyAutomatically(true);
        field->setClearButtonMode(platform::TextFieldViewMode::Always);
        field->setTextAlignment(platform::TextAlignment::Left);
        field->setPlaceholder(localized("ZPRegister_AnswerPlaceholder"));
        field->setFont(platform::Font::systemFont(15));
        field->setAccessibilityLabel("questions.answer" + std::to_string(i + 1));
        field->delegate().shouldReturn = [](platform::TextField& f) {
            f.resignFirstResponder();
            return true;
        };
        // The field is a subview of this card, so a strong reference in the field's own callback
        // would keep both alive for good.
        std::weak_ptr<platform::View> cardRef = answerCard;
        field->delegate().didBeginEditing = [weak, cardRef](platform::TextField&) {
            auto self = weak.lock();
            auto cardView = cardRef.lock();
            if (!self || !cardView) return;
            auto& screen = static_cast<QV_PwsSecSettingViewController&>(*self);
            // The card's bottom edge is converted to the screen view's coordinates, because
            // keyboardDidShow compares it with the height of that view and not with the scrolling
            // content.
            const platform::Rect inView = cardView->convertRectTo(cardView->bounds(), screen.view().get());
            screen.textFieldBottom = inView.y() + inView.height();
        };
        answerCard->addSubview(field);
        answerFields[i] = field;
        qv_tableBody->addSubview(answerCard);
        y += 12 + 56;
    }
    // The menus go on top, so that an open list covers the cards below it.
    for (const auto& menu : menus) qv_tableBody->addSubview(menu);

    doneButton = std::make_shared<platform::Button>(platform::Rect(inset, y + 20, cardWidth, 44));
    doneButton->setTitle(localized("ZP_Confirm"));
    doneButton->setTitleColor(platform::Color::whiteColor());
    doneButton->setBackgroundColor(ZPHouseStyle::kHouseRed);
    doneButton->setCornerRadius(factory.cardCornerRadius);
    doneButton->setClipsToBounds(true);
    doneButton->setAccessibilityLabel("questions.done");
    UIControl_QV_Custom::setCustom_acceptEventInterval(*doneButton, 0.25);
    doneButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) static_cast<QV_PwsSecSettingViewController&>(*self).doneBtnClick();
    });
    qv_tableBody->addSubview(doneButton);
    qv_tableBody->setContentSize(platform::Size(width, y + 20 + 44 + 20));

    // The keyboard's height is read from "frameEnd" of the notification. When that is absent the
    // height stays 0, and the body then moves only if the card reaches within 20 points of the
    // screen's lower edge.
    qv_addObserver(platform::kKeyboardDidShowNotification, [weak](const platform::Notification& n) {
        auto self = weak.lock();
        if (!self) return;
        const json& info = n.userInfo();
        double height = 0;
        if (info.is_object() && info.contains("frameEnd") && info["frameEnd"].is_object())
            height = info["frameEnd"].value("height", 0.0);
        static_cast<QV_PwsSecSettingViewController&>(*self).keyboardDidShow(height);
    });
    qv_addObserver(platform::kKeyboardWillHideNotification, [weak](const platform::Notification&) {
        if (auto self = weak.lock()) static_cast<QV_PwsSecSettingViewController&>(*self).keyboardWillHide();
    });

    ZPServer::sharedServer().accounts().getPasswordSecListData(
        questionsReply().onOk([this](const json&, const json& array) {
            stopWaiting();
            // An empty or malformed catalogue leaves the menus and the "q" entries unfilled, so
            // doneBtnClick later refuses to go on instead of sending answers that have no
            // question.
            if (array.is_array() && !array.empty()) {
                questionArray = array;
                configDropViewData(array);
            }
        }));
}

void QV_PwsSecSettingViewController::hideKeyboard() { TGBaseViewController::endEditingInKeyWindow(); }

void QV_PwsSecSettingViewController::keyboardDidShow(double keyboardHeight) {
    // The gap is the room between the card and the keyboard after a margin of 20. In a view 800
    // high with a keyboard of 300, a card ending at 600 gives 800 - 300 - 600 - 20 = -120, so the
    // body scrolls by 120; a card ending at 400 gives 80, so the offset is 0.
    const double gap = view()->bounds().height() - keyboardHeight - textFieldBottom - 20;
    const double offset = gap <= 0 ? -gap : 0;
    auto body = qv_tableBody;
    // No animation is started when the body is already in place, for example when the keyboard
    // reports itself again for the same field.
    if (body->contentOffset().y == offset) return;
    platform::View::animate(0.3, [body, offset] { body->setContentOffset(platform::Point(0, offset)); });
}

void QV_PwsSecSettingViewController::keyboardWillHide() {
    auto body = qv_tableBody;
    if (body->contentOffset().y == 0) return;
    platform::View::animate(0.3, [body] { body->setContentOffset(platform::Point(0, 0)); });
}

std::array<json, 3> QV_PwsSecSettingViewController::questionArrayForDropView(const json& catalogue) {
    std::array<json, 3> groups = {json::array(), json::array(), json::array()};
    if (!catalogue.is_array() || catalogue.empty()) return groups;
    const size_t n = catalogue.size();
    // Integer division rounds n / 3 up. Seven questions give b = 3 and groups of 3, 3 and 1; four
    // give b = 2 and groups of 2, 2 and 0, so the last group can be empty. The test against n
    // keeps the copy inside the catalogue.
    const size_t b = (n + 2) / 3;
    for (size_t i = 0; i < 3; ++i)
        for (size_t k = i * b; k < (i + 1) * b && k < n; ++k) groups[i].push_back(catalogue[k]);
    return groups;
}

void QV_PwsSecSettingViewController::configDropViewData(const json& catalogue) {
    const auto groups = questionArrayForDropView(catalogue);
    for (size_t i = 0; i < 3; ++i) {
        if (!menus[i]) continue;
        menus[i]->setListArr(groups[i]);
        // The first question of each group counts as chosen from the start, so a user who never
        // opens a menu still has an id for it. An empty group leaves its "q" as it was.
        if (!groups[i].empty() && groups[i][0].is_object())
            resultArray[i]["q"] = questionsIdText(groups[i][0].value("id", json()));
    }
    // Stored questions are preselected only in settings mode and only when the loaded profile has
    // some. This has to follow the loop above, since the search for a stored id runs through the
    // menus' lists.
    const auto& me = ZPServer::sharedServer().myself;
    if (!isRegist && me && me->profile().questions.is_array() && !me->profile().questions.empty()) {
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        platform::RunLoop::main().postAfter(kPreselectDelay, [weak] {
            if (auto self = weak.lock()) static_cast<QV_PwsSecSettingViewController&>(*self).setQuestions();
        });
    }
}

void QV_PwsSecSettingViewController::selectIndex(std::int64_t index, DMDropDownMenu& menu) {
    // Reverses the tag set in init(): 502 - 500 - 1 = 1, the second question. A foreign tag or an
    // index beyond the menu's list is ignored, so resultArray is never read out of range.
    const int i = menu.tag() - kMenuTagBase - 1;
    if (i < 0 || i > 2 || index < 0 || static_cast<size_t>(index) >= menu.listArr.size()) return;
    const json& option = menu.listArr[static_cast<size_t>(index)];
    if (option.is_object()) resultArray[i]["q"] = questionsIdText(option.value("id", json()));
}

void QV_PwsSecSettingViewController::setQuestions() {
    for (int i = 0; i < 3; ++i) setUpDropMenuSelectedWithIndex(i);
}

// The stored question at a position is searched only in the menu at the same position. When it is
// not found there, or the profile holds fewer questions, the choice made by configDropViewData
// stays.
void QV_PwsSecSettingViewController::setUpDropMenuSelectedWithIndex(int index) {
    const auto& me = ZPServer::sharedServer().myself;
    if (index < 0 || index > 2 || !me || !me->profile().questions.is_array()) return;
    if (static_cast<size_t>(index) >= me->profile().questions.size() || !menus[index]) return;
    const json& stored = me->profile().questions[static_cast<size_t>(index)];
    if (!stored.is_object()) return;
    const std::string wanted = questionsIdText(stored.value("q", json()));
    if (wanted.empty()) return;
    const json& options = menus[index]->listArr;
    for (size_t k = 0; k < options.size(); ++k) {
        // Both ids go through questionsIdText, so a profile that stores "12" still matches a
        // catalogue that lists 12.
        if (!options[k].is_object() || questionsIdText(options[k].value("id", json())) != wanted) continue;
        menus[index]->setCurrentIndex(static_cast<std::int64_t>(k));
        // The id is written here directly, so the result does not depend on the menu reporting a
        // selection made by code.
        resultArray[index]["q"] = wanted;
        return;
    }
}

std::string QV_PwsSecSettingViewController::resultText() const {
    json list = json::array();
    for (const auto& entry : resultArray) list.push_back(entry);
    return ZPServer::jsonText(list);
}

// Checks everything first and changes or sends nothing until all of it holds. Missing answers are
// reported before missing questions, and one alert is shown per tap.
void QV_PwsSecSettingViewController::doneBtnClick() {
    hideKeyboard();
    for (const auto& field : answerFields)
        if (!field || field->text().empty()) {
            AppDelegateHooks::shared().showAlert(localized("ZPRegister_QuestionsIncomplete"));
            return;
        }
    // Answers without their questions (the catalogue never came) are
    // useless to the server and to the person: nothing is sent.
    for (const auto& entry : resultArray)
        if (!entry.contains("q") || questionsIdText(entry["q"]).empty()) {
            AppDelegateHooks::shared().showAlert(localized("ZPRegister_QuestionsMissing"));
            return;
        }
    // The answers join the chosen ids only now, so a refused tap leaves no newly typed answer in
    // resultArray.
    for (size_t i = 0; i < 3; ++i) resultArray[i]["a"] = answerFields[i]->text();
    const std::string text = resultText();
    if (isRegist) {
        // The callback is copied because it runs after the screen has closed, and must not depend
        // on the screen's member at that point.
        auto block = questionBlock;
        actionQuit();
        if (block) block(text);
        return;
    }
    startWaiting();
    ZPServer::sharedServer().accounts().setPasswordSecQuesAns(text, questionsReply().onOk([this] {
        stopWaiting();
        AppDelegateHooks::shared().showAlert(localized("ZP_SetUpSuccess"));
        getCurrentUserInfo();
    }));
}

void QV_PwsSecSettingViewController::getCurrentUserInfo() {
    auto shared = QV_ZPUserObject::sharedUserInstance();
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    // The shared user object holds this callback, so it refers to the screen weakly. It is set
    // before getCurrentUser so that it is in place for the reply. A status other than 0 leaves the
    // screen open and does not call questionBlock.
    shared->setComplete([weak](int status, const json&, const ZPConnectionError*) {
        if (status != 0) return;
        platform::RunLoop::main().postAfter(kCloseDelay, [weak] {
            // The weak reference is locked again because the screen may have been closed during
            // the 1.2 seconds. The block is copied to a local and called before the screen quits,
            // the reverse of the order in registration mode.
            auto self = weak.lock();
            if (!self) return;
            auto& screen = static_cast<QV_PwsSecSettingViewController&>(*self);
            auto block = screen.questionBlock;
            if (block) block("questions");
            screen.actionQuit();
        });
    });
    shared->getCurrentUser();
}
