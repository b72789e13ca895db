#pragma once

#include "DMDropDownMenu.h"
#include "TGBaseViewController.h"

#include <nlohmann/json.hpp>

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace platform {
class Button;
class TextField;
class View;
} // namespace platform

// The security questions: three questions chosen from the server's
// catalogue ("question/list"), each with an answer. In settings mode it
// saves them ("question/set"), refreshes the profile and reports "questions"
// through questionBlock; in registration mode it saves nothing and hands the
// JSON text [{"q": id, "a": answer}, x3] to questionBlock after closing.
// Answers are never logged or kept anywhere but in the fields and that text.
//
// Create it with std::make_shared, set isRegist and questionBlock, call
// init(), then push it.
class QV_PwsSecSettingViewController : public TGBaseViewController, public DMDropDownMenuDelegate {
public:
    static constexpr int kMenuTagBase = 500; // + 1, 2, 3
    // The close after a refreshed profile, and the preselection delay.
    static constexpr double kCloseDelay = 1.2;
    static constexpr double kPreselectDelay = 0.3;

    QV_PwsSecSettingViewController();

    bool isRegist = false;
    std::function<void(const std::string&)> questionBlock;

    // Builds the screen and requests the catalogue.
    void init();

    // Splits the catalogue into three groups of ceil(n / 3), in order.
    static std::array<nlohmann::json, 3> questionArrayForDropView(const nlohmann::json& catalogue);
    void configDropViewData(const nlohmann::json& catalogue);
    void selectIndex(std::int64_t index, DMDropDownMenu& menu) override;
    void setQuestions();
    void setUpDropMenuSelectedWithIndex(int index);
    void doneBtnClick();
    void getCurrentUserInfo();
    void hideKeyboard();
    // The JSON text of resultArray: [{"a": answer, "q": id}, x3].
    std::string resultText() const;
    // Keeps the edited field's card above the keyboard.
    void keyboardDidShow(double keyboardHeight);
    void keyboardWillHide();
    double textFieldBottom = 0;

    std::array<std::shared_ptr<DMDropDownMenu>, 3> menus;
    std::array<std::shared_ptr<platform::TextField>, 3> answerFields;
    std::shared_ptr<platform::Button> doneButton;
    nlohmann::json questionArray = nlohmann::json::array();
    // One entry per question: "q" the chosen id (absent until chosen).
    std::array<nlohmann::json, 3> resultArray;

private:
    // A reply whose transport error hides the wait indicator.
    ZPReplyBuilder questionsReply();
};
