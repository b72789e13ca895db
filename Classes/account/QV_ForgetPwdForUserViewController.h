#pragma once

#include "DMDropDownMenu.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Button;
class TextField;
} // namespace platform
class QV_LoginTextField;

// Resetting the password of an account-name login by a security question,
// in two screens of this class. Step 1 (forgetStep 1) asks for the user
// name and fetches that user's questions ("question/list"); step 2 offers
// them in a menu, asks the answer and has the server check it
// ("question/check"); a passed check opens the new-password screen
// (QV_InputPwdViewController in reset mode), whose reset the server ties
// to this check. An empty user name or answer is refused before any
// request. Set forgetStep (and, for step 2, userName and questions),
// init(), push.
class QV_ForgetPwdForUserViewController : public TGBaseViewController, public DMDropDownMenuDelegate {
public:
    static constexpr int kUserFieldTag = 1;
    static constexpr int kAnswerFieldTag = 2;
    static constexpr double kButtonHeight = 44;
    static constexpr const char* kMenuArrowImage = "newicon_arrowup";

    QV_ForgetPwdForUserViewController();

    // 1 the user-name step, 2 the question step.
    int64_t forgetStep = 1;
    // The account name: step 1 takes it from its field, step 2 is given it.
    std::optional<std::string> userName;
    // The user's questions as "question/list" returned them (step 2).
    nlohmann::json questions = nlohmann::json::array();
    // The chosen question: "id" and "question".
    nlohmann::json questionDic = nlohmann::json::object();

    // ---- views (built by init for the step)
    std::shared_ptr<QV_LoginTextField> userField;
    std::shared_ptr<DMDropDownMenu> questionMenu;
    std::shared_ptr<platform::TextField> answerField;
    std::shared_ptr<platform::Button> nextButton;
    // The answer, taken when its field ends editing.
    std::optional<std::string> answer;

    // Builds the screen of its step.
    void init();
    // The first question is the chosen one; the menu offers them all.
    void initQuestionData();
    void selectIndex(std::int64_t index, DMDropDownMenu& menu) override;
    // The button: the user's questions (step 1), the check (step 2).
    void nextStep();

    // The card look: corner, border, clipped.
    static void customLayerCornerStyleWithGlobalParams(platform::View& view);
    // The red button of these screens (also the new-password screen's).
    static std::shared_ptr<platform::Button> makeStepButton(const platform::Rect& frame, const std::string& title);

private:
    // A reply for both requests: a refusal stops the wait and shows its
    // message itself, a transport error is only logged.
    ZPReplyBuilder stepReply(const char* path);
    // "question/list" answered: step 2 with the user's questions.
    void questionsListed(const nlohmann::json& array);
    // "question/check" answered: the new-password screen when it passed.
    void answerChecked(const nlohmann::json& dict);
    void buildUserNameStep(double top, double width);
    void buildQuestionStep(double top, double width);
};
