// The withdrawal accounts list and its add forms on the real window against
// the development server's ways and accounts over loopback HTTP: the add
// rows by the offered ways, an account of each way bound through its form
// (the six-field way shows and sends five), picking, deleting (the row goes
// once the server confirmed; a refusal keeps it; the deleted selection is
// told as an empty dictionary), the forms' checks in order and the refused
// binding that keeps the form.

#include "WalletScreensTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "PixelProbe.h"
#include "QV_AddWithdrawAccount_QVCell.h"
#include "QV_AddWithdrawalAccount_QVVC.h"
#include "QV_SelectWithdrawList_QVCell.h"
#include "QV_WithdrawThreeAccountViewController.h"
#include "QV_WithdrawalList_QVViewController.h"
#include "SwipeGestureRecognizer.h"
#include "TextField.h"
#include "ZPServer+Wallet.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using json = nlohmann::json;
using List = QV_WithdrawalList_QVViewController;

// Fixture for the withdrawal account screens. It replaces two process-wide hooks so that what a
// screen shows as a toast or a timed message is recorded in order, and openList gives the list a
// callback that records the accounts handed to its opener. A test then compares whole vectors,
// which also proves that nothing extra was shown or told. The ASSERT checks inside the void
// helpers end the helper, not the test, so a test carries on after a helper has failed.
class WithdrawalAccountsTest : public WalletScreensTest {
protected:
    void SetUp() override {
        WalletScreensTest::SetUp();
        // Both hooks capture this and live in a shared object, so TearDown has to take them out
        // again before the fixture goes.
        AppDelegateHooks::shared().toast = [this](const std::string& text) { toasts.push_back(text); };
        AppDelegateHooks::shared().showMessageOverlay = [this](const std::string& text, double seconds) {
            messages.emplace_back(text, seconds);
        };
    }
    void TearDown() override {
        // Cleared ahead of the base class's teardown, while the vectors the hooks write to still
        // exist.
        AppDelegateHooks::shared().toast = nullptr;
        AppDelegateHooks::shared().showMessageOverlay = nullptr;
        WalletScreensTest::TearDown();
    }

    // The stack again with these ways (the same data: the login stays).
    void offerWays(std::vector<devserver::WithdrawWay> ways) {
        // Starts from the fixture's usual options and changes the request log and the ways, so
        // that the rest of the stack behaves as in the other tests.
        auto options = serverOptions();
        options.logRequests = true;
        options.withdrawWays = std::move(ways);
        startServer(options);
    }

    // The title, the selection and the callback are set before the push, so the screen has them
    // when its view loads and marks the selected row. An empty selection, the default, marks no
    // account.
    std::shared_ptr<List> openList(json selection = json::object()) {
        auto list = std::make_shared<List>();
        list->titleName = "Pick an account";
        list->selectedAccountDic = std::move(selection);
        list->selectAccountBlock = [this](const json& account) { told.push_back(account); };
        pushAndSettle(list);
        loaded(*list);
        return list;
    }
    // Waits until the list's ways and accounts are in.
    void loaded(List& list) {
        // The requests are looked up by their owner, the list itself, so requests of other screens
        // do not hold up the wait. weak_from_this needs the list to be held by a shared pointer,
        // as openList does.
        ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(list.weak_from_this()); }));
        settle(0.2);
        driver->layout();
    }
    // The layout comes first so that the table has its cells in place for the current rows. The
    // result is null when the table gives no cell or one of another class, so callers check it
    // before use.
    std::shared_ptr<QV_SelectWithdrawList_QVCell> row(List& list, int index) {
        driver->layout();
        return std::dynamic_pointer_cast<QV_SelectWithdrawList_QVCell>(list.tableView->cellForRowAtIndexPath({0, index}));
    }
    // A row without a cell still adds an entry, which keeps the indexes in step with the rows and
    // lets the comparison fail with a readable text instead of a null access.
    std::vector<std::string> rowTexts(List& list) {
        std::vector<std::string> texts;
        for (int i = 0; i < list.numberOfRows(*list.tableView, 0); ++i) {
            auto cell = row(list, i);
            texts.push_back(cell ? driver->textOf(cell->qv_accountLabel) : "(no cell)");
        }
        return texts;
    }
    // Replaces the field's content by way of the keyboard. typeText names no field, so the tap has
    // to give this one the focus first.
    void typeInto(const std::shared_ptr<platform::TextField>& field, const std::string& text) {
        ASSERT_TRUE(field);
        ASSERT_TRUE(driver->tap(field));
        // Clears what an earlier entry left, since typing would add to it. With an empty text the
        // field simply stays cleared.
        field->setText("");
        if (!text.empty()) {
            ASSERT_TRUE(driver->typeText(text));
        }
    }
    // Gives null when the screen on top is of another class, so a test that asserts the result
    // also proves which form a button opened.
    template <class Screen>
    std::shared_ptr<Screen> topScreen() {
        settle();
        return std::dynamic_pointer_cast<Screen>(top<TGBaseViewController>());
    }
    // Taps the screen's bind button and waits for the server's answer.
    template <class Screen>
    void bind(Screen& screen) {
        // A form whose own checks fail sends nothing; the wait below then has nothing to wait for
        // and ends at once. That is why the same helper serves the accepted, the refused and the
        // unsent bindings.
        driver->layout();
        ASSERT_TRUE(screen.bindButton);
        ASSERT_TRUE(driver->tap(screen.bindButton));
        ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(screen.weak_from_this()); }));
        settle();
    }
    // The accounts as the stack lists them to the signed-in user.
    json stored() { return as(account, "user/withdrawMethodGet", {}).dict; }
    // Puts an account on the server without going through a form, for tests that need rows in the
    // list from the start. A reply code other than 1 fails with the record printed.
    void addOnStack(const json& record) {
        auto caller = makeCaller();
        server().wallet().QV_addWithdrawalAccountWithParam(record, caller);
        ASSERT_EQ(codeOf(waitFor(caller)), 1) << record.dump();
    }

    // The way's first member is its sort number as text, so way("B", 5) begins with "5". Ways are
    // offered and have no fields unless a test says otherwise.
    static devserver::WithdrawWay way(std::string name, int64_t sort, bool offered = true,
                                      std::vector<devserver::WithdrawWay::Field> fields = {}) {
        return {std::to_string(sort), std::move(name), sort, offered, std::move(fields)};
    }

    // Toast texts in the order shown. Tests that reuse the fixture for several cases clear this
    // before the step they check.
    std::vector<std::string> toasts;
    // Overlay messages, each with the number of seconds it was asked to stay.
    std::vector<std::pair<std::string, double>> messages;
    // What the list handed to its opener: the picked account, or an empty dictionary once the
    // selected account was deleted.
    std::vector<json> told;
};

TEST_F(WithdrawalAccountsTest, TheOfferedWaysGiveTheAddRowsBySortNumberInReplyOrder) {
    struct Case {
        const char* what;
        std::vector<devserver::WithdrawWay> ways;
        std::vector<int> tags;
        std::vector<std::string> titles;
    };
    // In the second case A has the lowest sort number but is not offered, so it gets neither a
    // button nor a gap, and the tags run 5, 12. A tag carries the way's sort number, not the row's
    // position.
    const std::vector<Case> cases = {
        {"the stack's three ways",
         devserver::defaultWithdrawWays(),
         {1, 5, 7},
         {"添加新的支付宝", "添加新的银行卡", "添加新的数字钱包"}},
        {"a way not offered, the reply's order", {way("B", 5), way("A", 1, false), way("C", 12)}, {5, 12},
         {"添加新的B", "添加新的C"}},
        {"none offered", {way("A", 1, false)}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts the stack anew with its own ways, so the list opened next asks for them
        // afresh.
        offerWays(c.ways);
        auto list = openList();
        EXPECT_EQ(titleOf(*list), "Pick an account");
        std::vector<int> tags;
        std::vector<std::string> titles;
        for (const auto& button : list->addButtons) {
            tags.push_back(button->tag());
            titles.push_back(driver->textOf(button));
        }
        EXPECT_EQ(tags, c.tags);
        EXPECT_EQ(titles, c.titles);
        ASSERT_TRUE(list->tableView->tableHeaderView());
        // The header is 12 points plus 67 for each add row: 213 with three ways, 79 + 67 = 146
        // with two, and 12 with none, where the header is still there.
        EXPECT_DOUBLE_EQ(list->tableView->tableHeaderView()->frame().height(), 12 + 67.0 * c.tags.size());
        // The buttons start below the 12 points and follow at steps of 67, giving 12, 79 and 146
        // for three ways.
        for (size_t i = 0; i < list->addButtons.size(); ++i)
            EXPECT_DOUBLE_EQ(list->addButtons[i]->frame().y(), 12 + 67.0 * i);
        EXPECT_EQ(list->numberOfRows(*list->tableView, 0), 0) << "no accounts yet";
        // Every case must end on the home screen, because the next one pushes a new list from
        // there.
        ASSERT_TRUE(backToHome(*list));
    }
    EXPECT_TRUE(told.empty()) << "going back tells the opener nothing";
}

// The account format the withdrawal for review shares: a row's icon and
// text, the id key, and which account a selection names.
TEST(WithdrawalAccountRulesTest, RowsIdKeysAndTheSelectionFollowTheType) {
    struct Row {
        json account;
        std::string icon, text, idKey;
    };
    // The type comes as a text or as a number and both must give the same result. A type such as
    // 12, neither 1 nor 5, takes the two-node format, where "(null)" counts as empty and a missing
    // second node still leaves the space behind the first. The literals are split after an escape
    // because a hex escape would otherwise swallow the digits that follow it.
    const Row rows[] = {
        {{{"type", "1"}, {"alipayNumber", "a@x.com"}, {"alipayName", "Ann"}}, "QV_ALiPay", "a@x.com", "alipayId"},
        {{{"type", 5}, {"bankName", "Bank"}, {"bankCardNo", "6222"}},
         "NV_MyWallet_UnionPayPayment",
         "Bank\xEF\xBC\x88" "6222\xEF\xBC\x89",
         "bankId"},
        // A whole card number shows only its last four digits.
        {{{"type", 5}, {"bankName", "ICBC"}, {"bankCardNo", "6222020000000001"}},
         "NV_MyWallet_UnionPayPayment",
         "ICBC\xEF\xBC\x88" "**** 0001\xEF\xBC\x89",
         "bankId"},
        {{{"type", 5}, {"bankName", "ICBC"}, {"bankCardNo", "6222 0200 <b>"}},
         "NV_MyWallet_UnionPayPayment",
         "ICBC\xEF\xBC\x88" "****\xEF\xBC\x89",
         "bankId"},
        {{{"type", "7"}, {"otherNode1", "Ann"}, {"otherNode2", "T9"}}, "threeWithdraw_icon", "Ann T9", "otherId"},
        {{{"type", "7"}, {"otherNode1", "Ann"}}, "threeWithdraw_icon", "Ann ", "otherId"},
        {{{"type", "12"}, {"otherNode1", "(null)"}, {"otherNode2", "T9"}}, "threeWithdraw_icon", " T9", "otherId"},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.account.dump());
        EXPECT_EQ(List::accountIconName(r.account), r.icon);
        EXPECT_EQ(List::accountText(r.account), r.text);
        EXPECT_EQ(List::accountIdKey(r.account), r.idKey);
    }

    struct Selection {
        json account, selection;
        bool selected;
    };
    // An account is selected when both dictionaries hold the same text under the same id key. The
    // id 4 under bankId does not match 4 under alipayId, extra keys such as type do not matter,
    // and an id that is empty, "(null)" or a number selects nothing even when both sides are
    // equal.
    const Selection selections[] = {
        {{{"alipayId", "3"}}, {{"alipayId", "3"}}, true},
        {{{"alipayId", ""}}, {{"alipayId", ""}}, false},
        {{{"bankId", "4"}}, {{"bankId", "4"}, {"type", "5"}}, true},
        {{{"bankId", "4"}}, {{"alipayId", "4"}}, false},
        {{{"otherId", "9"}}, {{"otherId", "9"}}, true},
        {{{"otherId", "(null)"}}, {{"otherId", "(null)"}}, false},
        {{{"otherId", 9}}, {{"otherId", 9}}, false},
        {{{"alipayId", "3"}}, json::object(), false},
    };
    for (const auto& s : selections)
        EXPECT_EQ(List::isSelectedAccountDic(s.account, s.selection), s.selected)
            << s.account.dump() << " " << s.selection.dump();
}

TEST_F(WithdrawalAccountsTest, AnAccountOfEachWayIsBoundThroughItsFormAndListed) {
    auto list = openList();
    // Fatal, because the buttons are used by index below: Alipay, bank card and the six-field way.
    ASSERT_EQ(list->addButtons.size(), 3u);

    // Alipay.
    ASSERT_TRUE(driver->tap(list->addButtons[0]));
    auto alipay = topScreen<QV_AddWithdrawalAccount_QVVC>();
    ASSERT_TRUE(alipay);
    EXPECT_EQ(titleOf(*alipay), "添加支付宝账号");
    EXPECT_EQ(alipay->withdrawAccountType, 0);
    ASSERT_EQ(alipay->formCell->qv_textFieldArray.size(), 2u);
    // The star marks a required field. The same mark tells the optional fields of the way's form
    // further down.
    EXPECT_EQ(alipay->formCell->qv_titleArray, (std::vector<std::string>{"*支付宝姓名", "*支付宝账号"}));
    typeInto(alipay->formCell->qv_textFieldArray[0], "Ann Lee");
    typeInto(alipay->formCell->qv_textFieldArray[1], "ann@example.com");
    bind(*alipay);
    EXPECT_EQ(top<TGBaseViewController>(), list) << "bound, the form closes";
    // The list sends its requests again when it comes back on top, so the rows can be compared
    // only after those replies are in.
    loaded(*list);
    EXPECT_EQ(rowTexts(*list), std::vector<std::string>{"ann@example.com"}) << "the list asked again on its return";

    // The bank card with only its required fields.
    ASSERT_TRUE(driver->tap(list->addButtons[1]));
    auto card = topScreen<QV_AddWithdrawalAccount_QVVC>();
    ASSERT_TRUE(card);
    EXPECT_EQ(titleOf(*card), "添加银行卡账号");
    ASSERT_EQ(card->formCell->qv_textFieldArray.size(), 5u);
    // Three of the five fields are filled. The other two, branch and remarks, are left alone and
    // must arrive as empty texts, which is checked on the stored record at the end.
    typeInto(card->formCell->qv_textFieldArray[0], "Ann Lee");
    typeInto(card->formCell->qv_textFieldArray[1], "6222000011112222");
    typeInto(card->formCell->qv_textFieldArray[2], "Test Bank");
    // writeSnapshot gives the path of the picture, and an empty path means that none was written.
    EXPECT_FALSE(driver->writeSnapshot("withdrawal_accounts_bank_form").empty());
    bind(*card);
    EXPECT_EQ(top<TGBaseViewController>(), list);

    // The six-field way: five rows, the sixth (required on the stack's
    // list) neither shown nor asked for.
    ASSERT_TRUE(driver->tap(list->addButtons[2]));
    auto other = topScreen<QV_WithdrawThreeAccountViewController>();
    ASSERT_TRUE(other);
    EXPECT_EQ(titleOf(*other), "添加数字钱包账号");
    EXPECT_EQ(other->withdrawSort, "7");
    // The form keeps all six details it was given but builds rows for the first five, so this
    // count and the number of text fields differ on purpose.
    EXPECT_EQ(other->keyDetails.size(), 6u);
    EXPECT_EQ(other->qv_titleArray, (std::vector<std::string>{"*姓名", "*钱包地址", "网络", "*手机号", "邮箱"}));
    driver->layout();
    ASSERT_EQ(other->qv_textFieldArray.size(), 5u);
    typeInto(other->qv_textFieldArray[0], "Ann Lee");
    typeInto(other->qv_textFieldArray[1], "T9abc");
    // The index skips 2, the optional network field. Field i is stored as otherNode(i + 1), so
    // this number is expected in otherNode4 and an empty text in otherNode3.
    typeInto(other->qv_textFieldArray[3], "13700000090");
    EXPECT_FALSE(driver->writeSnapshot("withdrawal_accounts_way_form").empty());
    bind(*other);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(toasts.empty()) << toasts.front();
    EXPECT_EQ(top<TGBaseViewController>(), list);
    loaded(*list);

    // The rows come grouped by kind: Alipay, bank card, then the other ways. The card number typed
    // above, 6222000011112222, is shown by its last four digits.
    EXPECT_EQ(rowTexts(*list),
              (std::vector<std::string>{"ann@example.com", "Test Bank\xEF\xBC\x88" "**** 2222\xEF\xBC\x89",
                                        "Ann Lee T9abc"}));
    const json accounts = stored();
    ASSERT_EQ(accounts["bankCardMethod"].size(), 1u);
    EXPECT_EQ(accounts["bankCardMethod"][0]["subBankName"], "");
    EXPECT_EQ(accounts["bankCardMethod"][0]["remarks"], "");
    ASSERT_EQ(accounts["otherMethod"].size(), 1u);
    EXPECT_EQ(accounts["otherMethod"][0]["otherNode4"], "13700000090");
    EXPECT_EQ(accounts["otherMethod"][0]["otherNode3"], "");

    // What the rows draw: white cards on the page, each with its icon.
    const auto path = driver->writeSnapshot("withdrawal_accounts_list");
    ASSERT_FALSE(path.empty());
    PixelProbe probe(window->snapshot());
    // Expected icon colours by row. The first two rows share one blue, so the row texts above, not
    // these colours, tell those two apart.
    const std::vector<platform::Color> icons = {platform::Color::rgba(22 / 255.0, 119 / 255.0, 1),
                                                platform::Color::rgba(22 / 255.0, 119 / 255.0, 1),
                                                platform::Color::rgba(1, 152 / 255.0, 0)};
    const platform::Color page = list->tableView->backgroundColor().value_or(platform::Color::clearColor());
    for (int i = 0; i < 3; ++i) {
        auto cell = row(*list, i);
        ASSERT_TRUE(cell);
        // The probe points are in window coordinates, the same as the snapshot, so the frames are
        // converted before use. The point for the card lies 30 points in from its right edge and 6
        // below its top.
        const auto card = cell->cardView->frameInWindow();
        EXPECT_TRUE(PixelProbe::near(probe.at({card.x() + card.width() - 30, card.y() + 6}), platform::Color::whiteColor(), 0.01))
            << i << " " << PixelProbe::describe(probe.at({card.x() + card.width() - 30, card.y() + 6}));
        const auto icon = cell->qv_iconImageView->frameInWindow();
        // The bank card's middle band, the other icons' fill.
        const platform::Point inIcon{icon.x() + (i == 1 ? 12 : 4), icon.y() + 12.5};
        EXPECT_TRUE(PixelProbe::near(probe.at(inIcon), icons[static_cast<size_t>(i)], 0.1))
            << i << " " << PixelProbe::describe(probe.at(inIcon));
    }
    EXPECT_TRUE(PixelProbe::near(probe.at({5, row(*list, 0)->frameInWindow().y() + 40}), page, 0.01))
        << "the page shows beside the cards";
    // Without a page colour that differs from white, the checks of the cards and of the space
    // beside them could not tell one from the other.
    EXPECT_FALSE(PixelProbe::near(page, platform::Color::whiteColor(), 0.01));
}

TEST_F(WithdrawalAccountsTest, PickingTellsTheAccountAndDeletingWaitsForTheServer) {
    addOnStack({{"type", "1"}, {"alipayName", "Ann"}, {"alipayNumber", "a@example.com"}});
    addOnStack({{"type", "5"}, {"bankUserName", "Ann"}, {"bankCardNo", "6222"}, {"bankName", "Bank"}});
    addOnStack({{"type", "7"}, {"otherNode1", "Ann"}, {"otherNode2", "T9"}, {"otherNode4", "137"}});
    const json accounts = stored();
    // The selection is the record as the server returned it, so it carries the bank id by which
    // the list recognises its row.
    const json selected = accounts["bankCardMethod"][0];

    auto list = openList(selected);
    ASSERT_EQ(list->accountArray.size(), 3u);
    // The selected account's row shows the mark, the others none.
    for (int i = 0; i < 3; ++i) {
        auto cell = row(*list, i);
        ASSERT_TRUE(cell);
        // The accounts come as Alipay, bank card and other, which puts the selected card at index
        // 1.
        EXPECT_EQ(static_cast<bool>(cell->qv_selectedImageView->image()), i == 1) << i;
    }

    // Another account's deletion: the row stays until the server said so,
    // and the selection is left alone.
    ASSERT_EQ(list->tableView->actionsForRow({0, 2}).size(), 1u);
    EXPECT_EQ(list->tableView->actionsForRow({0, 2})[0].title, "删除");
    ASSERT_TRUE(driver->swipe(row(*list, 2), platform::kSwipeLeft));
    settle();
    ASSERT_EQ(list->tableView->indexPathForSwipedRow(), std::optional<platform::IndexPath>(platform::IndexPath{0, 2}));
    // Holds the cell through the following steps, since its action buttons are read and tapped
    // after further layouts.
    auto swiped = row(*list, 2);
    ASSERT_EQ(swiped->actionButtons().size(), 1u);
    EXPECT_TRUE(swiped->actionButtons()[0]->image()) << "the delete picture";
    EXPECT_FALSE(driver->writeSnapshot("withdrawal_accounts_swiped").empty());
    {
        // The bin in white on the button's red, inside the window.
        driver->layout();
        const PixelProbe probe(window->snapshot());
        const auto bin = swiped->actionButtons()[0]->imageView()->frameInWindow();
        EXPECT_LE(bin.maxX(), window->bounds().width());
        // More than ten nearly white pixels inside the picture's frame prove that the bin is
        // drawn. The next check looks 3 points to its left, where the button's red must show.
        EXPECT_GT(probe.count(bin, [](platform::Color c) { return PixelProbe::near(c, platform::Color::whiteColor(), 0.1); }), 10);
        EXPECT_TRUE(PixelProbe::near(probe.at({bin.x() - 3, bin.y()}), platform::Color::rgba(1, 0.23, 0.19), 0.05));
    }
    ASSERT_TRUE(driver->tap(swiped->actionButtons()[0]));
    // Checked straight after the tap and before the run loop goes on, so the reply cannot have
    // been handled yet. A list that removed the row on the tap would fail here.
    EXPECT_EQ(list->accountArray.size(), 3u) << "not before the server's answer";
    ASSERT_TRUE(runUntil([&] { return list->accountArray.size() == 2; }));
    // The deleted account was not the selected one, so the opener hears nothing and the selection
    // keeps its value.
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(list->selectedAccountDic, selected);
    EXPECT_TRUE(stored()["otherMethod"].empty());

    // A refused deletion (gone on the server meanwhile) keeps its row and
    // shows the server's message.
    const std::string alipayId = list->accountArray[0]["alipayId"];
    // Deletes the account on the server past the list, which still shows the row. The list's own
    // request for the same id is then the second one and gets refused.
    ASSERT_EQ(codeOf(as(account, "user/withdrawMethodDelete", {{"id", alipayId}, {"type", "1"}})), 1);
    // Runs the action by its title, without the swipe, which was covered above.
    ASSERT_TRUE(list->tableView->performRowAction({0, 0}, "删除"));
    ASSERT_TRUE(runUntil([&] { return !server().hasRequestsOf(list->weak_from_this()); }));
    settle();
    EXPECT_EQ(list->accountArray.size(), 2u);
    EXPECT_EQ(rowTexts(*list), (std::vector<std::string>{"a@example.com", "Bank\xEF\xBC\x88" "6222\xEF\xBC\x89"}));
    EXPECT_EQ(toasts, std::vector<std::string>{"No such withdrawal account among yours"});

    // The selected account's deletion tells the opener an empty dictionary,
    // once the server confirmed.
    ASSERT_TRUE(list->tableView->performRowAction({0, 1}, "删除"));
    // The opener must not hear of the deletion before the reply, since a refusal would leave the
    // account in place.
    EXPECT_TRUE(told.empty());
    ASSERT_TRUE(runUntil([&] { return list->accountArray.size() == 1; }));
    EXPECT_EQ(told, std::vector<json>{json::object()});
    EXPECT_EQ(list->selectedAccountDic, json::object());

    // Picking the row left: the opener hears it and the list closes.
    told.clear();
    // The row left is the Alipay account whose deletion was refused. Picking it hands over the
    // list's own copy of the record.
    ASSERT_TRUE(driver->tap(row(*list, 0)));
    settle();
    EXPECT_EQ(told, std::vector<json>{list->accountArray[0]});
    EXPECT_EQ(top<TGBaseViewController>(), home);
}

TEST_F(WithdrawalAccountsTest, TheAddFormsCheckTheirRequiredFieldsInOrder) {
    struct Case {
        int64_t type;
        std::vector<std::string> typed;
        std::string toast; // empty: bound
    };
    // The first missing field in form order names the toast: with nothing typed it is the name,
    // not the account. Emptiness alone counts as missing, so three spaces pass as a name. For the
    // bank card the name, the number and the bank are required, while the branch and the note may
    // stay empty.
    const std::vector<Case> cases = {
        {0, {"", ""}, "请输入姓名"},
        {0, {"", "a@example.com"}, "请输入姓名"},
        {0, {"Ann", ""}, "请输入账号"},
        {0, {"Ann", "a@example.com"}, ""},
        {0, {"   ", "b@example.com"}, ""},
        {2, {"", "", "", "", ""}, "请输入姓名"},
        {2, {"Ann", "", "Bank", "", ""}, "请输入银行卡号"},
        {2, {"Ann", "6222", "", "", ""}, "请输入银行名称"},
        {2, {"Ann", "6222", "Bank", "Branch", "note"}, ""},
    };
    size_t bound = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed[0] + "|" + c.typed[1]);
        auto form = std::make_shared<QV_AddWithdrawalAccount_QVVC>();
        form->titleName = "Add";
        // Type 0 builds the form with two fields and type 2 the bank form with five. The field
        // count asserted below has to match before the texts are typed by index.
        form->withdrawAccountType = c.type;
        pushAndSettle(form);
        ASSERT_EQ(form->formCell->qv_textFieldArray.size(), c.typed.size());
        for (size_t i = 0; i < c.typed.size(); ++i) typeInto(form->formCell->qv_textFieldArray[i], c.typed[i]);
        toasts.clear();
        // Taken before the tap, so that an unchanged count afterwards proves the form's check
        // stopped the request.
        const size_t served = servedCount("user/withdrawMethodSet");
        bind(*form);
        if (c.toast.empty()) {
            EXPECT_TRUE(toasts.empty());
            EXPECT_EQ(top<TGBaseViewController>(), home);
            ++bound;
        } else {
            EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
            EXPECT_EQ(servedCount("user/withdrawMethodSet"), served) << "nothing sent";
            // A form that was not sent stays open, so the test has to close it. A bound form has
            // closed by itself.
            ASSERT_TRUE(backToHome(*form));
        }
    }
    // Sent as typed, with the way's sort number whatever the screen's type.
    const json accounts = stored();
    // Two of the Alipay cases were bound, in the order typed, so index 1 is the one whose name is
    // three spaces.
    ASSERT_EQ(accounts["alipayMethod"].size(), 2u);
    EXPECT_EQ(accounts["alipayMethod"][1]["alipayName"], "   ");
    ASSERT_EQ(accounts["bankCardMethod"].size(), 1u);
    // The screen's type for the bank card is 2, but what is stored is 5, the way's sort number.
    EXPECT_EQ(accounts["bankCardMethod"][0]["type"], "5");
    EXPECT_EQ(accounts["bankCardMethod"][0]["subBankName"], "Branch");
    EXPECT_EQ(bound, 3u);
}

TEST_F(WithdrawalAccountsTest, AWaysFormChecksItsFirstFiveFieldsInOrder) {
    // The required mark may come as the number 1 or as the text "1", as for D. F is required as
    // well but is sixth, so the form gives it no row and must not ask for it.
    const json six = json::array({{{"withdrawName", "A"}, {"withdrawStatus", 1}},
                                  {{"withdrawName", "B"}, {"withdrawStatus", 0}},
                                  {{"withdrawName", "C"}, {"withdrawStatus", 1}},
                                  {{"withdrawName", "D"}, {"withdrawStatus", "1"}},
                                  {{"withdrawName", "E"}, {"withdrawStatus", 0}},
                                  {{"withdrawName", "F"}, {"withdrawStatus", 1}}});
    struct Case {
        const char* what;
        json details;
        std::vector<std::string> typed;
        std::string toast;
    };
    // With A filled, the check passes over the optional B and stops at C. Typing "(null)" into D
    // counts as leaving it empty. A way without any fields cannot be bound and gets a toast of its
    // own.
    const std::vector<Case> cases = {
        {"no fields", json::array(), {}, "请填写信息"},
        {"the first missing in order", six, {"", "", "", "", ""}, "请输入A"},
        {"a later one", six, {"a", "", "", "d", ""}, "请输入C"},
        {"a nil text is missing", six, {"a", "", "c", "(null)", ""}, "请输入D"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto form = std::make_shared<QV_WithdrawThreeAccountViewController>();
        form->withdrawSort = "7";
        form->withdrawName = "X";
        form->keyDetails = c.details;
        pushAndSettle(form);
        driver->layout();
        // The empty details give no fields and the six give five, which is also the number of
        // texts in each case.
        ASSERT_EQ(form->qv_textFieldArray.size(), c.typed.size());
        for (size_t i = 0; i < c.typed.size(); ++i) typeInto(form->qv_textFieldArray[i], c.typed[i]);
        toasts.clear();
        const size_t served = servedCount("user/withdrawMethodSet");
        bind(*form);
        EXPECT_EQ(toasts, std::vector<std::string>{c.toast});
        EXPECT_EQ(servedCount("user/withdrawMethodSet"), served);
        ASSERT_TRUE(backToHome(*form));
    }

    // An all-optional way sends what was typed, empty texts included.
    offerWays({way("Free", 8, true, {{"P", false}, {"Q", false}})});
    auto form = std::make_shared<QV_WithdrawThreeAccountViewController>();
    form->withdrawSort = "8";
    form->keyDetails = json::array({{{"withdrawName", "P"}, {"withdrawStatus", 0}},
                                    {{"withdrawName", "Q"}, {"withdrawStatus", 0}}});
    pushAndSettle(form);
    driver->layout();
    ASSERT_EQ(form->qv_textFieldArray.size(), 2u);
    // The first field is left untouched. It must still be sent as an empty text, so that Q is
    // stored as the second node and does not move up into the first.
    typeInto(form->qv_textFieldArray[1], "q");
    bind(*form);
    EXPECT_EQ(top<TGBaseViewController>(), home);
    const json others = stored()["otherMethod"];
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0]["otherNode1"], "");
    EXPECT_EQ(others[0]["otherNode2"], "q");
}

TEST_F(WithdrawalAccountsTest, ARefusedBindingSaysSoForASecondAndKeepsTheForm) {
    // The stack offers neither Alipay nor the way the form was opened for.
    offerWays({way("Card", 5)});
    auto alipay = std::make_shared<QV_AddWithdrawalAccount_QVVC>();
    alipay->titleName = "Add";
    pushAndSettle(alipay);
    typeInto(alipay->formCell->qv_textFieldArray[0], "Ann");
    typeInto(alipay->formCell->qv_textFieldArray[1], "a@example.com");
    bind(*alipay);
    // The pair holds the text and its one second on screen. The whole vector is compared, so a
    // second message would fail the test.
    EXPECT_EQ(messages, (std::vector<std::pair<std::string, double>>{{"绑定失败", 1.0}}));
    EXPECT_EQ(top<TGBaseViewController>(), alipay);
    EXPECT_EQ(alipay->formCell->qv_textFieldArray[0]->text(), "Ann");
    EXPECT_EQ(alipay->formCell->qv_textFieldArray[1]->text(), "a@example.com");
    // Sent again, the same refusal: the form still as typed.
    bind(*alipay);
    EXPECT_EQ(messages.size(), 2u);
    // Both attempts reached the server. The refusal must leave the form able to send again, not
    // only keep its texts.
    EXPECT_EQ(servedCount("user/withdrawMethodSet"), 2u);
    ASSERT_TRUE(backToHome(*alipay));

    // The two refusals above were counted. Clearing them lets the exact comparison below stand for
    // this form alone.
    messages.clear();
    auto other = std::make_shared<QV_WithdrawThreeAccountViewController>();
    other->withdrawSort = "7";
    other->keyDetails = json::array({{{"withdrawName", "A"}, {"withdrawStatus", 1}}});
    pushAndSettle(other);
    driver->layout();
    typeInto(other->qv_textFieldArray[0], "a");
    // (No wait indicator here:) a second tap while the first binding waits
    // sends nothing more.
    driver->layout();
    // This tap sends the binding, and bind taps the button again before the reply has been
    // handled. The served count may therefore grow only from 2 to 3, with a single message for
    // both taps.
    ASSERT_TRUE(driver->tap(other->bindButton));
    bind(*other);
    EXPECT_EQ(servedCount("user/withdrawMethodSet"), 3u);
    EXPECT_EQ(messages, (std::vector<std::pair<std::string, double>>{{"绑定失败", 1.0}}));
    EXPECT_EQ(top<TGBaseViewController>(), other);
    EXPECT_EQ(other->qv_textFieldArray[0]->text(), "a");
    EXPECT_TRUE(stored()["alipayMethod"].empty());
}

} // namespace
