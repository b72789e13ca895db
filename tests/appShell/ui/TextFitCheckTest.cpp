// Every screen shows its texts whole in every interface language. In each
// language of the constants database, at scale 2, the check draws the
// sign-in screen, each main tab and what each row in sight on a tab opens
// (and what the rows of that screen open), every screen of the development
// switch (zpchat --open-screen), and every text the code hands to a toast
// or an alert by its key, with the view layer's report of texts drawn cut
// switched on (TextFitReport: ellipsized, clipped, shrunk to the smallest
// size). A text cut by design (a name or a preview on one line of a row)
// is marked so where the row is built and is not reported.

#include "ShellTestSupport.h"

#include "Canvas.h"
#include "CollectionViewCell.h"
#include "PresentationList.h"
#include "QV_LoginViewController.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPMain_QVViewController.h"
#include "QV_ZPTabMenuView.h"
#include "QV_ZPUserObject.h"
#include "TableViewCell.h"
#include "TestPaths.h"
#include "TestRun.h"
#include "TextFitReport.h"
#include "UserDefaults.h"
#include "ZPMyTools.h"
#include "ZPOpenScreenSwitch.h"

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <typeinfo>
#include <vector>

// Five languages of some forty screens and 150 toasts each, drawn at
// scale 2: about 50 s on two busy cores.
ZPCHAT_TEST_TIME_LIMIT("TextFitCheckTest", 150);

namespace {

// The interface languages of the constants database, by the code the
// language setting stores.
const std::vector<std::string> kTextFitLanguages = {"zh", "big5", "en", "malay", "th"};

class TextFitCheckTest : public ShellHttpTest {
protected:
    void SetUp() override {
        ShellHttpTest::SetUp();
        answerTheSyncWithEmptyLists();
        storeAConversation();
        platform::TextFitReport::resetForTesting();
    }
    void TearDown() override {
        platform::TextFitReport::resetForTesting();
        platform::UserDefaults::standard().remove("kLocalLanguage");
        QV_ZPConstant::sharedConstant().resetlocalized();
        ShellHttpTest::TearDown();
    }

    static platform::ScreenProfile scaleTwo() {
        platform::ScreenProfile profile = platform::ScreenProfile::phone58();
        profile.scale = 2;
        return profile;
    }

    // A friend with a long name whose last message, long too, came 25
    // minutes ago: the messages tab shows a row of it (the name and the
    // preview cut by design), which opens the chat.
    void storeAConversation() {
        auto row = std::make_shared<QV_ZPUserObject>();
        row->userId = kPeer;
        row->userNickname = "Alexandra Konstantinopoulou-Whitfield";
        row->status = 2;
        ASSERT_TRUE(row->insert());
        auto last = std::make_shared<QV_ZPMessageObject>();
        last->messageId = "text-fit-last";
        last->type = QV_ZPMessageObject::kTypeText;
        last->content = "Could you send me the photos from the trip to the mountains when you have a moment?";
        last->fromUserId = kPeer;
        last->toUserId = kMe;
        last->isSend = 1;
        last->isRead = 1;
        last->timeSend = clock->wallNow() - 25 * 60;
        last->isTimeSendCorrected = true;
        ASSERT_TRUE(last->insert());
        last->updateLastSend(0);
    }

    // The language's texts from now on, and the app started again in it.
    AppDelegate& launchIn(const std::string& language) {
        resetShellObjects();
        platform::Screen::setProfile(scaleTwo());
        platform::UserDefaults::standard().set("kLocalLanguage", language);
        QV_ZPConstant::sharedConstant().resetlocalized();
        return launch();
    }

    // Lets what the screen asked for arrive, lays the window out and draws
    // it, its texts reporting to the collector under the screen's name.
    void draw(const std::string& screen, const std::string& language) {
        platform::TextFitReport::setContext(screen + " [" + language + "]");
        settle(0.05);
        driver->layout();
        AppDelegate::shared().window->snapshot(2);
    }

    // Taps each row of the top screen in sight, one after another: what a
    // row pushes is drawn (and its own rows tapped while `depth` allows),
    // and so is what it raises (an alert, a sheet, a toast); then the stack
    // is put back as it was and what was raised is cleared.
    void visitRows(const std::string& path, const std::string& language, int depth) {
        auto& navigation = *AppDelegate::shared().navigation;
        const std::vector<platform::ViewControllerRef> stack = navigation.subViews();
        const auto top = stack.back();
        std::vector<std::shared_ptr<platform::View>> rows;
        for (const auto& view : driver->findAll([](const platform::View& v) {
                 return dynamic_cast<const platform::TableViewCell*>(&v) ||
                        dynamic_cast<const platform::CollectionViewCell*>(&v);
             })) {
            if (!view->window() || driver->visibleFrame(*view).isEmpty() || !inside(*view, *top->view())) continue;
            rows.push_back(view);
        }
        int index = 0;
        for (const auto& row : rows) {
            ++index;
            if (!row->window() || !driver->tap(row)) continue;
            advance(0.5);
            settle(0.05);
            const auto& now = navigation.subViews();
            std::string step = path + " > row " + std::to_string(index);
            if (now.size() > stack.size()) step = path + " > " + screenName(*now.back());
            const bool raised = !platform::PresentationList::shared().items().empty();
            if (now.size() > stack.size() || raised) {
                draw(step, language);
                if (depth > 1 && now.size() > stack.size() && !raised) visitRows(step, language, depth - 1);
            }
            platform::PresentationList::shared().resetForTesting();
            if (navigation.subViews() != stack) navigation.setSubViews(stack);
            driver->layout();
        }
    }
    // The screen's class, by name.
    static std::string screenName(const platform::ViewController& screen) {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(screen).name(), nullptr, nullptr, &status);
        std::string out = status == 0 && name ? name : typeid(screen).name();
        std::free(name);
        return out;
    }
    static bool inside(const platform::View& view, const platform::View& ancestor) {
        for (auto v = view.superview(); v; v = v->superview())
            if (v.get() == &ancestor) return true;
        return false;
    }

    // The keys of the texts the app's code hands to a toast or an alert
    // as they stand (a key's text, not one put together at run time), and
    // the keys handed to a screen's own toast helper (named ...Toast).
    static const std::vector<std::string>& toastKeys() {
        static const std::vector<std::string> found = findToastKeys();
        return found;
    }
    static std::vector<std::string> findToastKeys() {
        static const std::regex call(R"re((showTipView|\w*[Tt]oast\w*|showAlert\w*|showConfirm|Toast::show|showMessageOverlay)\s*\(\s*)re"
                                     R"re((?:UIFactory::)?localized\(\s*"(\w+)"\s*\))re");
        static const std::regex helper(R"re(\b\w*[Tt]oast\w*\(\s*"(\w+)"\s*[,)])re");
        std::set<std::string> keys;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(zpchat::testing::sourceDir() / "Classes")) {
            if (entry.path().extension() != ".cpp") continue;
            std::ifstream in(entry.path());
            const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            for (std::sregex_iterator it(source.begin(), source.end(), call), end; it != end; ++it)
                keys.insert((*it)[2].str());
            for (std::sregex_iterator it(source.begin(), source.end(), helper), end; it != end; ++it)
                keys.insert((*it)[1].str());
        }
        return {keys.begin(), keys.end()};
    }

    // Shows the text as the app's toast does and draws what came up (the
    // tip, or the alert box that takes a text too long for a tip).
    void drawToast(const std::string& key, const std::string& language) {
        const std::string text = localized(key);
        // (A helper's argument that is no key of the language table.)
        if (text.ends_with(key + "SQL错误")) return;
        platform::TextFitReport::setContext("toast " + key + " [" + language + "]");
        ZPMyTools::showTipView(text);
        const platform::Rect window = AppDelegate::shared().window->bounds();
        for (const auto& item : platform::PresentationList::shared().items()) {
            const auto view = item->presentationView();
            if (!view) continue;
            view->layoutIfNeeded();
            platform::Canvas canvas(window.size, 2);
            view->render(canvas);
        }
        platform::PresentationList::shared().resetForTesting();
    }

    static std::string listed(const std::vector<platform::TextCutFinding>& findings) {
        std::string out;
        for (const auto& f : findings)
            out += "\n  " + f.context + ": " + platform::textCutName(f.cut) + " " + f.role + " (" + f.viewClass +
                   ") \"" + f.text + "\"";
        return out;
    }
};

TEST_F(TextFitCheckTest, EveryScreenShowsItsTextsWholeInEveryLanguage) {
    for (const std::string& language : kTextFitLanguages) {
        SCOPED_TRACE(language);
        AppDelegate& app = launchIn(language);
        platform::TextFitReport::setEnabled(true);
        auto login = std::dynamic_pointer_cast<QV_LoginViewController>(app.navigation->subViews().front());
        ASSERT_TRUE(login);
        ASSERT_TRUE(runUntil([&] {
            driver->layout();
            return !login->lunchImageView && login->nameField();
        }));
        draw("sign-in", language);

        ZPServer::sharedServer().isLogin = true;
        app.showMainUI();
        QV_ZPMain_QVViewController& main = *app.mainVc;
        const size_t tabs = main.tb->arrayBtns.size();
        for (size_t tab = 0; tab < tabs; ++tab) {
            main.doSelected(static_cast<int64_t>(tab));
            draw("tab " + std::to_string(tab), language);
            visitRows("tab " + std::to_string(tab), language, 2);
            main.doSelected(static_cast<int64_t>(tab));
        }
        for (const std::string& key : toastKeys()) drawToast(key, language);
        for (const std::string& name : ZPOpenScreenSwitch::names()) {
            app.navigation->pushViewController(ZPOpenScreenSwitch::factoryFor(name)(), false);
            draw(name, language);
            app.navigation->popToRootViewController(false);
            driver->layout();
        }
        platform::TextFitReport::setEnabled(false);
    }
    EXPECT_TRUE(platform::TextFitReport::findings().empty())
        << platform::TextFitReport::findings().size() << " texts drawn cut:" << listed(platform::TextFitReport::findings());
}

} // namespace
