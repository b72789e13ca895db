// The invitation and pick screens over the phone contacts that are not
// registered: the invitation in the text-message composer with the app's
// name, the configured download address and "+" numbers, one by its
// button or several in batch mode, a device that cannot send, the
// desktop's composer screen answered by the person, and the pick screen
// that hands its picks to its delegate in picking order.

#include "PhoneContactsTestSupport.h"

#include "AppInfo.h"
#include "Button.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPImageView.h"
#include "QV_ZPInviteAddressBook_QVVC.h"
#include "QV_ZPSelectAddressBook_QVVC.h"
#include "ZPDesktopMessageComposer.h"

namespace {

using Invite = QV_ZPInviteAddressBook_QVVC;
using Select = QV_ZPSelectAddressBook_QVVC;
using Result = platform::MessageComposer::Result;

class InviteContactsTest : public PhoneContactsTest {
protected:
    // Each line of the book is a number and one or two name parts, split by tabs. Of its five
    // lines three people are left to invite, Zed, Yu and Xi: one line repeats Zed's number and
    // Quinn's number belongs to the registered contact stored last.
    void SetUp() override {
        PhoneContactsTest::SetUp();
        server().config->website = "https://get.example.test/app";
        // Zed twice under one number (the later name wins); Quinn is a
        // registered contact.
        writeBook("13900000081\tZed\n(0755)-8888-1234\tYu\n+86 139 0000 0082\tXi\n13900000081\tZed\tTwo\n"
                  "13900000083\tQuinn\n");
        storeContact("200083", "13900000083", "quinn", true);
    }
    // The form in which a recipient is expected: key() strips the punctuation and brings in the
    // country code, so "(0755)-8888-1234" becomes "+86075588881234".
    static std::string plus(const std::string& number) { return "+" + key(number); }
};

TEST_F(InviteContactsTest, TheComposerGetsTheInvitationWithTheWebsiteAndPlusNumbers) {
    auto screen = open<Invite>();
    EXPECT_EQ(screen->indexArray, (std::vector<std::string>{"X", "Y", "Z"}));
    // A section of -1 means that no row has this number.
    EXPECT_EQ(pathOf(*screen, key("13900000083")).section, -1) << "a registered number is not offered";
    ASSERT_EQ(screen->array.size(), 3u);
    auto zed = cellOf(*screen, key("13900000081"));
    ASSERT_TRUE(zed);
    EXPECT_EQ(zed->nickName->text(), "Zed Two");
    EXPECT_EQ(zed->name->text(), key("13900000081"));
    EXPECT_EQ(zed->addBtn->title(), localized("ZP_TheInvitation"));
    // No avatar: the lines start 12 points in.
    EXPECT_EQ(zed->headImage->frame().width(), 0);
    EXPECT_EQ(zed->nickName->frame().x(), 12);

    // Outside batch mode a row tap does nothing; the button invites.
    ASSERT_TRUE(driver->tap(zed));
    settle(1.2);
    EXPECT_TRUE(composers.empty());
    EXPECT_TRUE(screen->selectABs.empty());
    auto yu = cellOf(*screen, key("(0755)-8888-1234"));
    ASSERT_TRUE(yu && driver->tap(yu->addBtn));
    ASSERT_EQ(composers.size(), 1u);
    // Kept to compare with the batch invitation later, which must carry the same text.
    const std::string body = composers[0]->body;
    EXPECT_NE(body.find("https://get.example.test/app"), std::string::npos) << body;
    EXPECT_NE(body.find(platform::AppInfo::displayName()), std::string::npos) << body;
    EXPECT_EQ(body, Invite::invitationText());
    EXPECT_EQ(composers[0]->recipients, std::vector<std::string>{plus("(0755)-8888-1234")});
    // Spelled out once, because the line above builds its expected value with the same key()
    // helper and could not show a wrong form by itself.
    EXPECT_EQ(composers[0]->recipients[0], "+86075588881234");
    composers[0]->send();
    // Once the composer is answered the screen lets go of it.
    EXPECT_FALSE(screen->composer);

    // Batch mode: none picked, then Zed and Xi in that order.
    ASSERT_TRUE(driver->tap(screen->selectBtn));
    settle();
    EXPECT_EQ(screen->selectBtn->title(), localized("ZP_Cencal"));
    EXPECT_FALSE(screen->doneBtn->isHidden());
    // With nothing picked the button only shows a toast; the composer count stays at 1.
    ASSERT_TRUE(driver->tap(screen->doneButton));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_PleaseSelectContacts")});
    EXPECT_EQ(composers.size(), 1u);
    ASSERT_TRUE(driver->tap(cellOf(*screen, key("13900000081"))));
    settle(1.2);
    auto xi = cellOf(*screen, key("+86 139 0000 0082"));
    // Xi is picked by the check box and Zed was picked by the row: both ways must add to the same
    // picks.
    ASSERT_TRUE(xi && driver->tap(xi->checkBox));
    ASSERT_TRUE(driver->tap(screen->doneButton));
    ASSERT_EQ(composers.size(), 2u);
    // Recipients follow the order of picking, Zed before Xi, although the list shows X above Z.
    EXPECT_EQ(composers[1]->recipients, (std::vector<std::string>{plus("13900000081"), plus("+86 139 0000 0082")}));
    EXPECT_EQ(composers[1]->body, body);
    // Cancelled: the picks and batch mode stay.
    composers[1]->cancel();
    EXPECT_TRUE(screen->isShowSelect);
    EXPECT_EQ(screen->selectABs.size(), 2u);
    // Batch mode off drops them.
    ASSERT_TRUE(driver->tap(screen->selectBtn));
    EXPECT_TRUE(screen->selectABs.empty());
    EXPECT_TRUE(screen->doneBtn->isHidden());
    EXPECT_EQ(screen->selectBtn->title(), localized("ZP_BatchInvite"));
}

TEST_F(InviteContactsTest, ADeviceThatCannotSendTextShowsItsAlertAndNoComposer) {
    // Set before the tap, since the ability to send decides between the composer and the alert.
    platform::MessageComposer::setCanSendText(false);
    auto screen = open<Invite>();
    auto zed = cellOf(*screen, key("13900000081"));
    ASSERT_TRUE(zed && driver->tap(zed->addBtn));
    settle();
    EXPECT_TRUE(composers.empty());
    ASSERT_EQ(shell.alerts.size(), 1u);
    EXPECT_EQ(shell.alerts[0]->message, localized("ZP_CannotSendSms"));
    EXPECT_EQ(shell.alerts[0]->buttons.size(), 1u);
    EXPECT_FALSE(screen->composer);
}

TEST_F(InviteContactsTest, TheDesktopComposerIsAnsweredByThePersonAndCloses) {
    // Composers now appear as a screen on the navigation stack, so the test looks at the top view
    // controller and not at the recorded composers.
    ZPDesktopMessageComposer::install();
    auto screen = open<Invite>();
    std::vector<Result> results;
    auto yu = cellOf(*screen, key("(0755)-8888-1234"));
    ASSERT_TRUE(yu && driver->tap(yu->addBtn));
    settle();
    auto shown = std::dynamic_pointer_cast<ZPDesktopMessageComposer>(navigation->topViewController());
    ASSERT_TRUE(shown);
    EXPECT_NE(shown->recipientsLabel->text().find("+86075588881234"), std::string::npos);
    EXPECT_EQ(shown->bodyLabel->text(), Invite::invitationText());
    ASSERT_TRUE(screen->composer);
    // A reference of the test's own, so the composer can still be asked whether it finished after
    // the screen has let go of it.
    auto composer = screen->composer;
    ASSERT_TRUE(driver->tap(shown->sendButton));
    settle();
    EXPECT_TRUE(composer->isFinished());
    EXPECT_EQ(navigation->topViewController(), screen);

    // The back button cancels.
    ASSERT_TRUE(driver->tap(yu->addBtn));
    settle();
    shown = std::dynamic_pointer_cast<ZPDesktopMessageComposer>(navigation->topViewController());
    ASSERT_TRUE(shown);
    composer = screen->composer;
    // Assigned after the composer is shown and before it is answered, so it takes the place of any
    // handler set until then and the result lands in this test's list.
    composer->onFinish = [&](platform::MessageComposer&, Result r) { results.push_back(r); };
    shown->actionQuit();
    settle();
    EXPECT_EQ(results, std::vector<Result>{Result::Cancelled});
    EXPECT_EQ(navigation->topViewController(), screen);
}

TEST_F(InviteContactsTest, AComposerIsShownAndAnsweredOnce) {
    std::vector<Result> results;
    auto composer = std::make_shared<platform::MessageComposer>();
    composer->onFinish = [&](platform::MessageComposer&, Result r) { results.push_back(r); };
    // An answer counts only between present() and the first answer; this one comes too early and
    // reports nothing.
    composer->send(); // not shown yet
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(composer->present());
    // A composer can be presented once; the second call is refused and leaves the first showing.
    EXPECT_FALSE(composer->present());
    composer->fail();
    // The failure above was the answer, so this send is ignored and the results hold Failed alone.
    composer->send();
    EXPECT_EQ(results, std::vector<Result>{Result::Failed});
    // Nothing to show it, or a device that cannot send: not shown.
    platform::MessageComposer::setPresenter(nullptr);
    EXPECT_FALSE(std::make_shared<platform::MessageComposer>()->present());
    // A presenter is set again so that the refusal below can come only from the device being
    // unable to send.
    platform::MessageComposer::setPresenter([](const std::shared_ptr<platform::MessageComposer>&) {});
    platform::MessageComposer::setCanSendText(false);
    EXPECT_FALSE(std::make_shared<platform::MessageComposer>()->present());
}

// Keeps each call's picks as an entry of its own, so a test can check how often the delegate was
// called as well as the order within one call.
class SelectListener : public QV_ZPSelectAddressBook_QVVCDelegate {
public:
    void selectAddressBookVC(QV_ZPSelectAddressBook_QVVC&, const std::vector<std::shared_ptr<ZPAddressBook>>& c) override {
        picks.push_back(c);
    }
    std::vector<std::vector<std::shared_ptr<ZPAddressBook>>> picks;
};

TEST_F(InviteContactsTest, ThePickScreenHandsThePicksOverInPickingOrder) {
    // Takes the place of the book from SetUp(): Zed, Yu and Xi are gone from the index. Quinn is
    // still a registered contact and so is left out here too.
    writeBook("13900000091\tAmy\n13900000092\tBo\n13900000093\tCat\n13900000083\tQuinn\n");
    auto listener = std::make_shared<SelectListener>();
    auto screen = open<Select>([&](Select& s) { s.delegate = listener; });
    EXPECT_EQ(screen->indexArray, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(screen->sectionIndexTitles(*screen->tableView), screen->indexArray);
    EXPECT_EQ(screen->titleForHeader(*screen->tableView, 2), "C");
    EXPECT_EQ(pathOf(*screen, key("13900000083")).section, -1);

    // On this screen the button hands the picks over at once. With none picked it shows a toast
    // and must not call the delegate.
    ASSERT_TRUE(driver->tap(screen->selectBtn));
    EXPECT_EQ(shell.toasts, std::vector<std::string>{localized("ZP_PleaseSelectContactPerson")});
    EXPECT_TRUE(listener->picks.empty());

    // C by its row, A by its box, B by its row.
    auto cat = cellOf(*screen, key("13900000093"));
    ASSERT_TRUE(cat);
    // Picking needs no batch mode here: the check box is there from the start and the invite
    // button is hidden.
    EXPECT_FALSE(cat->checkBox->isHidden());
    EXPECT_TRUE(cat->addBtn->isHidden());
    EXPECT_TRUE(cat->topLine->isHidden());
    ASSERT_TRUE(driver->tap(cat));
    settle(1.2);
    auto amy = cellOf(*screen, key("13900000091"));
    ASSERT_TRUE(amy && driver->tap(amy->checkBox));
    ASSERT_TRUE(driver->tap(cellOf(*screen, key("13900000092"))));
    settle(1.2);
    ASSERT_TRUE(driver->tap(screen->selectBtn));
    settle();
    ASSERT_EQ(listener->picks.size(), 1u);
    std::vector<std::string> names;
    for (const auto& pick : listener->picks[0]) names.push_back(pick->addressBookName);
    // The names end in a space because these book lines have no second name part. The order is
    // that of the taps, not that of the sections.
    EXPECT_EQ(names, (std::vector<std::string>{"Cat ", "Amy ", "Bo "}));
    EXPECT_EQ(listener->picks[0][0]->toTelephone, key("13900000093"));
    EXPECT_EQ(navigation->topViewController(), home);
}

// With the chat server running, for the chat screen.
class InviteIntoChatTest : public InviteContactsTest {
protected:
    bool startServerInSetUp() const override { return true; }
};

TEST_F(InviteIntoChatTest, TheChatScreenSendsThePicksCAndAAndBInThatOrder) {
    ASSERT_TRUE(loginAndWait());
    writeBook("13900000091\tAmy\n13900000092\tBo\n13900000093\tCat\n");
    auto chat = openChat(friendRow());
    chat->onAddressBook();
    settle();
    auto picker = std::dynamic_pointer_cast<Select>(navigation->topViewController());
    ASSERT_TRUE(picker);
    // The chat opened this picker, not open<Select>(), so the test itself waits for the grouping
    // before it looks for cells.
    waitGrouped(*picker);
    // Neither the order of the book nor of the alphabet, so a picker or chat that sorted the picks
    // would fail the comparison below.
    for (const char* number : {"13900000093", "13900000091", "13900000092"}) {
        auto cell = cellOf(*picker, key(number));
        ASSERT_TRUE(cell && driver->tap(cell->checkBox)) << number;
    }
    ASSERT_TRUE(driver->tap(picker->selectBtn));
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
    std::vector<std::string> sent;
    // A message without content counts as an empty string and fails the comparison instead of
    // throwing.
    for (const auto& m : chat->array) sent.push_back(m->content.value_or(""));
    // One message per pick, the name and the number on separate lines. The whole array is
    // compared, so an extra or doubled message fails as well.
    EXPECT_EQ(sent, (std::vector<std::string>{"Cat \n" + key("13900000093"), "Amy \n" + key("13900000091"),
                                              "Bo \n" + key("13900000092")}));
}

} // namespace
