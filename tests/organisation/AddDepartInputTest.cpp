// The directory's name input: its six forms, the confirm of each (the
// empty-name toasts, the rename and position forms passing any text, no
// delegate just closing), the 12-character cut counting characters on
// Latin, Chinese and emoji input, and the company search layout.

#include "CompanyScreensTestSupport.h"

#include "AlertController.h"
#include "Button.h"
#include "Label.h"
#include "PresentationList.h"
#include "QV_ZPAddDepart_QVViewController.h"
#include "TextField.h"
#include "TextsShownCut.h"
#include "ZPLabel.h"
#include "ZPTableView.h"

#include <vector>

namespace {

using NameInput = QV_ZPAddDepart_QVViewController;

// Stands for the opener: what it is told.
struct AddDepartInputOpener : AddDepartDelegate {
    // Kept in the order received, so a test can check the form's type and text together and also
    // that nothing was reported twice.
    std::vector<std::pair<int32_t, std::string>> reports;
    void inputDelegateType(int32_t type, const std::string& text) override { reports.emplace_back(type, text); }
};

// Opens the real controller on the navigation stack with a recording delegate. A test sets the
// field's text, confirms, and then looks at three things: the toasts the shell collected, what the
// opener was told, and whether the form is still on the stack.
class AddDepartInputTest : public CompanyScreensTest {
protected:
    // The delegate, type and old name are set before init() and the push, so they are in place
    // when the form is built. Without a delegate the form is opened the same way, only with nobody
    // to report to.
    std::shared_ptr<NameInput> open(int32_t type, const std::string& oldName = {}, bool withDelegate = true) {
        auto input = std::make_shared<NameInput>();
        if (withDelegate) input->delegate = opener;
        input->type = type;
        input->oldName = oldName;
        input->init();
        navigation->pushViewController(input, false);
        settleUi();
        return input;
    }
    // The field's text replaced as a paste does.
    static void paste(NameInput& input, const std::string& text) {
        auto& field = *input.nameField();
        field.becomeFirstResponder();
        // The size counts bytes, and four times that is more than the text can have in characters,
        // so the selection covers everything and the insert replaces it. On an empty field the
        // range is empty and the text is simply inserted.
        field.setSelectedRange({0, field.text().size() * 4});
        field.insertText(text);
    }
    // The confirm button tapped and the queued report delivered.
    void confirm(NameInput& input) {
        // The report is queued, not sent from within the tap, so the main loop has to turn once
        // before a test can look at the opener.
        ASSERT_TRUE(driver->tap(input.confirmButton()));
        platform::RunLoop::main().runOnce(0);
        settleUi();
    }
    std::shared_ptr<AddDepartInputOpener> opener = std::make_shared<AddDepartInputOpener>();
};

TEST_F(AddDepartInputTest, EachFormShowsItsTextsAndStartText) {
    struct Case {
        int32_t type;
        std::string title, label, text, placeholder, button;
    };
    const std::string old = "Design";
    // The two forms that create something start empty with a placeholder. The three that change
    // something show the old name both as title and as start text and need no placeholder. Type 4
    // is the search layout and has its own test.
    const std::vector<Case> cases = {
        {1, localized("ZPAddDepartVC_AddCompany"), localized("ZPAddDepartVC_CompName"), "",
         localized("ZPAddDepartVC_CompPlacehold"), localized("ZPAddDepartVC_AddCompany")},
        {2, localized("ZPAddDepartVC_AddDepart"), localized("ZPAddDepartVC_DepartName"), "",
         localized("ZPAddDepartVC_DepartPlacehold"), localized("ZPAddDepartVC_AddDepart")},
        {3, old, localized("ZPAddDepartVC_UpdateDepart"), old, "", localized("ZPAddDepartVC_UpdateDepart")},
        {5, old, localized("ZPAddDepartVC_UpdateCompany"), old, "", localized("ZPAddDepartVC_UpdateCompany")},
        {6, old, localized("OrgaVC_ModifyEmployeePosition"), old, "", localized("OrgaVC_ModifyEmployeePosition")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto input = open(c.type, old);
        EXPECT_EQ(input->qv_headerTitle->text(), c.title);
        EXPECT_TRUE(driver->findByText(c.label));
        ASSERT_TRUE(input->nameField());
        EXPECT_EQ(input->nameField()->text(), c.text);
        EXPECT_EQ(input->nameField()->placeholder(), c.placeholder);
        EXPECT_EQ(input->confirmButton()->title(), c.button);
        // The field takes the row from past the caption to 15 points before
        // the edge, so its placeholder stands whole; the button below it.
        using Form = QV_ZPAddDepart_QVViewController;
        // The right edge is fixed at 15 points from the screen's, so the width follows the screen.
        // The row ends at 10 + 30 = 40, which leaves 20 points above the button at 60.
        EXPECT_EQ(input->nameField()->frame(),
                  platform::Rect(Form::kFieldLeft, 10, platform::Screen::width() - Form::kFieldLeft - 15, 30));
        EXPECT_EQ(input->confirmButton()->frame().minY(), 60);
        EXPECT_EQ(textsShownCut(*driver), "") << "a longer caption takes its second line";
        if (c.type == 5) driver->writeSnapshot("rename-company");
        // Each form is closed before the next opens; otherwise findByText could find a caption of
        // the form below.
        input->actionQuit();
        settleUi();
    }
    // A form no one knows builds only the frame.
    for (int32_t unknown : {0, 7}) {
        // 0 and 7 lie just outside the known types on either side. Nothing may be built for them,
        // but the screen must still open and close.
        auto input = open(unknown);
        EXPECT_FALSE(input->nameField());
        EXPECT_FALSE(input->confirmButton());
        EXPECT_FALSE(input->searchField());
        input->actionQuit();
        settleUi();
    }
}

TEST_F(AddDepartInputTest, ConfirmRefusesAnEmptyNewNameAndPassesEverythingElse) {
    struct Case {
        int32_t type;
        std::string text;
        // Holds the key of the text, not the text itself; the test localizes it when it compares.
        const char* toast; // null: reported and closed
    };
    // Only a truly empty name is refused, and only by the two creating forms, each with its own
    // message. Three spaces pass for type 1, because the text is not trimmed, and the rename forms
    // let even an empty text through.
    const std::vector<Case> cases = {
        {1, "", "ZPAddDepartVC_CompPlacehold"},
        {2, "", "ZP_InputRoomName"},
        {1, "   ", nullptr},
        {2, "Sales", nullptr},
        {3, "", nullptr},
        {5, "", nullptr},
        {6, "Lead", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " '" + c.text + "'");
        // Both records are cleared for each case, so the exact counts below belong to this confirm
        // alone.
        opener->reports.clear();
        shell.toasts.clear();
        auto input = open(c.type, "old");
        // Replaces the start text, which for the rename forms is the old name; the empty cases
        // really send an empty text.
        input->nameField()->setText(c.text);
        confirm(*input);
        if (c.toast) {
            EXPECT_EQ(shell.toasts, std::vector<std::string>{localized(c.toast)});
            // A refused form stays open for another try, so the test has to close it itself; an
            // accepted one has already left the stack.
            EXPECT_TRUE(onStack(input));
            EXPECT_TRUE(opener->reports.empty());
            input->actionQuit();
        settleUi();
        } else {
            EXPECT_FALSE(onStack(input));
            ASSERT_EQ(opener->reports.size(), 1u);
            // The text arrives exactly as typed, the three spaces included.
            EXPECT_EQ(opener->reports[0], std::make_pair(c.type, c.text));
        }
    }
    // Without a delegate the confirm just closes.
    opener->reports.clear();
    // The form closes as usual, and the fixture's opener, which was never attached, hears nothing.
    auto lone = open(6, "Lead", false);
    confirm(*lone);
    EXPECT_FALSE(onStack(lone));
    EXPECT_TRUE(opener->reports.empty());
}

TEST_F(AddDepartInputTest, TheCutKeepsTwelveCharactersNeverSplittingOne) {
    // Three emoji held together by two joiners: five code points and 18 bytes, but one character
    // to the reader.
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"; // ZWJ
    // Two regional indicators, 8 bytes, that form a flag only as a pair; cutting between them
    // would leave half of one.
    const std::string flag = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";
    const std::string eAcute = "e\xCC\x81"; // e and a combining accent
    const std::string zhong = "\xE4\xB8\xAD";
    const auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        const char* what;
        std::string pasted, kept;
    };
    // The limit counts what a reader sees as characters, not bytes or code points. Eleven letters
    // and the family make 12 characters in 29 bytes and stay whole, while after twelve letters the
    // family is the 13th and goes completely. A cut by bytes would already break Chinese text,
    // where 12 characters take 36 bytes.
    const std::vector<Case> cases = {
        {"20 Latin letters", "abcdefghijklmnopqrst", "abcdefghijkl"},
        {"exactly 12 are left whole", "abcdefghijkl", "abcdefghijkl"},
        {"15 Chinese characters", times(zhong, 15), times(zhong, 12)},
        {"an emoji sequence as the 12th stays whole", times("a", 11) + family + "b", times("a", 11) + family},
        {"an emoji past the 12th goes whole", times("a", 12) + family, times("a", 12)},
        {"flags count one each", times(flag, 13), times(flag, 12)},
        {"a letter with its mark is one", times(eAcute, 14), times(eAcute, 12)},
    };
    // One form serves all cases, as each paste replaces the whole field.
    auto input = open(1);
    // A cut says the limit; a text within it says nothing.
    const std::string limit = localized("ZPAddDepartVC_NameLimit");
    // Fails if the lookup just gives back its key, which would let the toast comparisons below
    // pass without a real text.
    EXPECT_NE(limit, "ZPAddDepartVC_NameLimit");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        shell.toasts.clear();
        paste(*input, c.pasted);
        EXPECT_EQ(input->nameField()->text(), c.kept);
        const bool cut = c.kept != c.pasted;
        // Exactly one toast for a cut paste and none for a text that fits, including the one of
        // exactly 12 characters.
        EXPECT_EQ(shell.toasts, cut ? std::vector<std::string>{limit} : std::vector<std::string>{});
    }
    // Typing one character at a time stops at 12 as well, and says why.
    input->nameField()->setText("");
    input->nameField()->becomeFirstResponder();
    shell.toasts.clear();
    // Of the 14 characters typed, the 13th and 14th go past the limit. Each may bring its own
    // toast, so only the last one is compared, not their number.
    ASSERT_TRUE(driver->typeText(times(zhong, 14)));
    EXPECT_EQ(input->nameField()->text(), times(zhong, 12));
    EXPECT_FALSE(shell.toasts.empty());
    EXPECT_EQ(shell.toasts.back(), limit);
}

TEST_F(AddDepartInputTest, SearchListsTheFoundCompaniesAndCreateTurnsIntoTheNewCompanyForm) {
    auto input = open(NameInput::kSearchCompany);
    EXPECT_EQ(input->qv_headerTitle->text(), localized("ZPAddDepart_search"));
    ASSERT_TRUE(input->searchField());
    EXPECT_FALSE(input->nameField());
    // The result table stays hidden until a search has brought companies.
    EXPECT_TRUE(input->searchTableView->isHidden());

    // An empty keyword: an alert, no request.
    input->searchAction();
    // The alert is taken from the presentation list and answered there; it has to be closed before
    // the search can go on.
    auto alert =
        std::dynamic_pointer_cast<platform::AlertController>(platform::PresentationList::shared().topAnswerableItem());
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), localized("ZP_ContentEmpty"));
    ASSERT_EQ(alert->actions().size(), 1u);
    EXPECT_EQ(alert->actions()[0].title, localized("OK"));
    alert->answer(0);
    EXPECT_EQ(sentTo("/org/company/search"), 0u);

    // Two searches: the second's companies replace the first's.
    const std::string path = "/org/company/search";
    const auto named = [](const char* name) { return nlohmann::json::object({{"companyName", name}}); };
    serve(path, companyOk(nlohmann::json::array({named("Acme"), named("Apex")})));
    input->searchField()->setText("A");
    input->searchAction();
    ASSERT_TRUE(runUntil([&] { return !input->searchTableView->isHidden(); }));
    // The request field is named "keyworld" and is checked in exactly that spelling, since the
    // server reads it by name.
    EXPECT_EQ(fieldOf(*http.lastRequest(), "keyworld"), "A");
    EXPECT_EQ(input->numberOfRows(*input->searchTableView, 0), 2);
    serve(path, companyOk(nlohmann::json::array({named("Zed")})));
    input->searchField()->setText("Z");
    input->searchAction();
    // Waits for the second request first, then for the list to shrink: results added to the old
    // ones would give three companies, not one.
    ASSERT_TRUE(waitForRequests(path, 2));
    ASSERT_TRUE(runUntil([&] { return input->companyArr.size() == 1; }));
    // The row's cell is built during layout, so the pass has to come before the cell is asked for.
    window->layoutIfNeeded();
    auto cell = input->searchTableView->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->textLabel()->text(), "Zed");

    // A reply without a list: the not-found toast.
    serve(path, companyOk(nlohmann::json::object()));
    input->searchField()->setText("none");
    input->searchAction();
    ASSERT_TRUE(runUntil([&] { return toasted("ZPAddDepart_notFind"); }));

    // Create: the new-company form in place of the search, reporting type 4.
    ASSERT_TRUE(driver->tap(input->creatBut));
    // The same controller changes its layout in place: all parts of the search are hidden and the
    // name field, absent until now, appears.
    EXPECT_TRUE(input->searchBox()->isHidden());
    EXPECT_TRUE(input->creatBut->isHidden());
    EXPECT_TRUE(input->searchTableView->isHidden());
    ASSERT_TRUE(input->nameField());
    window->layoutIfNeeded();
    EXPECT_TRUE(driver->findByText(localized("ZPAddDepartVC_CompName")));
    input->nameField()->setText("");
    confirm(*input);
    // The form reached this way refuses an empty name with the same message as type 1.
    EXPECT_TRUE(toasted("ZPAddDepartVC_CompPlacehold"));
    input->nameField()->setText("Nova");
    confirm(*input);
    ASSERT_EQ(opener->reports.size(), 1u);
    // The report carries the search type the form was opened with, not 1, so the opener can tell
    // this way of creating a company from the direct one. The single entry also shows that the
    // refused empty name was not reported.
    EXPECT_EQ(opener->reports[0], std::make_pair(NameInput::kSearchCompany, std::string("Nova")));
}

} // namespace
