// The gift records and the gift chooser on the headless window: records
// from the reply's dictionary shapes, the paged grid filled column by
// column, the tap lock on the manual clock, the balance observed through
// the app delegate's setter, the recharge link, and a page of pictures
// served over loopback through the image cache, checked on pixels.

#include "ZIDadaTestSupport.h"

#include "AppDelegateHooks.h"
#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PageControl.h"
#include "PixelProbe.h"
#include "SwipeGestureRecognizer.h"
#include "QV_ChooseGiftView.h"
#include "QV_ZPLiveGift_QVObject.h"

#include <nlohmann/json.hpp>

namespace {

using platform::Color;
using platform::IndexPath;
using platform::Rect;

// These bytes are U+FFFC in UTF-8, one character but three bytes. Expected label texts are built
// as the digits followed by this constant.
constexpr const char* kCoinText = "\xEF\xBF\xBC"; // the attachment's stand-in character

// Records what the chooser hands over, in call order. Both lists grow in the same call, so entry i
// of one belongs to entry i of the other.
class RecordingGiftDelegate : public QV_ChooseGiftViewDelegate {
public:
    explicit RecordingGiftDelegate(bool recharge) : recharge_(recharge) {}
    void QV_ChooseGiftViewDelegateGift(const QV_ZPLiveGiftRef& gift, unsigned count) override {
        // A gift without an id is recorded as an empty text, which keeps the two lists the same
        // length.
        given.push_back(gift->qv_giftId.value_or(""));
        counts.push_back(count);
    }
    bool hasRechargeButtonAction() const override { return recharge_; }
    // Counts even when the flag is false, so a call made in spite of hasRechargeButtonAction()
    // would show up in the number.
    void rechargeButtonAction() override { ++recharges; }

    std::vector<std::string> given;
    std::vector<unsigned> counts;
    int recharges = 0;

private:
    bool recharge_;
};

// Holds one chooser and its delegate at a time. open() replaces both pointers but does not take
// the earlier panel out of the window, so a test that opens several removes each one itself. The
// balance lives in a shared object that outlasts a test, hence the reset on both sides.
class GiftChooserTest : public ZIDadaLoaderTest {
protected:
    void SetUp() override {
        ZIDadaLoaderTest::SetUp();
        // Puts the balance back to zero; the setter test relies on this when it expects 0 as the
        // first old value.
        AppDelegateHooks::resetForTesting();
    }
    void TearDown() override {
        // A test that never opens a panel leaves the pointer null. The panel goes before the hooks
        // are reset and before the base takes its fixture down, while what it was built on is
        // still there.
        if (chooser) chooser->removeFromSuperview();
        chooser.reset();
        AppDelegateHooks::resetForTesting();
        ZIDadaLoaderTest::TearDown();
    }

    // Builds n records whose ids count from 0 and whose names and prices count from 1: i = 0 gives
    // "g0", "gift 1" and price 1. Without a photo function the photo is an empty text, not a
    // missing key.
    static std::vector<QV_ZPLiveGiftRef> gifts(size_t n, const std::function<std::string(size_t)>& photo = {}) {
        std::vector<QV_ZPLiveGiftRef> list;
        for (size_t i = 0; i < n; ++i)
            list.push_back(QV_ZPLiveGift_QVObject::liveGiftObjectWith(
                {{"giftId", "g" + std::to_string(i)}, {"name", "gift " + std::to_string(i + 1)}, {"price", i + 1},
                 {"photo", photo ? photo(i) : std::string()}}));
        return list;
    }
    // The viewer's panel: the bottom 230 pt of the window.
    std::shared_ptr<QV_ChooseGiftView> open(std::vector<QV_ZPLiveGiftRef> list,
                                            std::shared_ptr<RecordingGiftDelegate> d = nullptr) {
        // Without a delegate of its own, a test gets one that lacks the recharge operation. The
        // fixture keeps the pointer so that the test can read the records afterwards.
        delegate = d ? std::move(d) : std::make_shared<RecordingGiftDelegate>(false);
        const Rect screen = window->bounds();
        chooser = QV_ChooseGiftView::initWithGiftData(std::move(list), delegate,
                                                      Rect(0, screen.height() - 230, screen.width(), 230));
        add(chooser);
        // Laid out here, so that cells and frames can be read as soon as open() returns.
        driver->layout();
        return chooser;
    }
    // The section is the page and the row is the place within it, counted down the columns. The
    // result can be null while the grid has no such cell, which the picture test checks for; the
    // cast itself verifies nothing.
    std::shared_ptr<QV_ZPLiveGift_QVCell> cell(int section, int row) const {
        return std::static_pointer_cast<QV_ZPLiveGift_QVCell>(chooser->giftCollectView->cellForItem({section, row}));
    }
    static std::string shown(const platform::Label& label) { return label.attributedText().string(); }

    std::shared_ptr<RecordingGiftDelegate> delegate;
    std::shared_ptr<QV_ChooseGiftView> chooser;
};

} // namespace

// Numbers become text (7 gives "7", 0.5 gives "0.5"), while a null, a list or a missing key leaves
// the field without a value. Input that is no dictionary still yields a record, with its fields
// unset.
TEST_F(GiftChooserTest, ARecordTakesEveryKeyAsTextAndLeavesMissingOnesEmpty) {
    using Opt = std::optional<std::string>;
    struct Case {
        const char* name;
        nlohmann::json dict;
        Opt giftId, giftName, photo, price, type;
    };
    const Case cases[] = {
        {"texts", {{"giftId", "7"}, {"name", "Rose"}, {"photo", "http://p/r.png"}, {"price", "10"}, {"type", "1"}},
         "7", "Rose", "http://p/r.png", "10", "1"},
        {"numbers", {{"giftId", 7}, {"name", "Car"}, {"price", 10}, {"type", 2}}, "7", "Car", std::nullopt, "10", "2"},
        {"a price with a fraction", {{"giftId", "8"}, {"price", 0.5}}, "8", std::nullopt, std::nullopt, "0.5",
         std::nullopt},
        {"nulls", {{"giftId", nullptr}, {"name", nullptr}, {"price", nullptr}}, std::nullopt, std::nullopt,
         std::nullopt, std::nullopt, std::nullopt},
        {"a list", {{"giftId", "9"}, {"photo", nlohmann::json::array({1})}}, "9", std::nullopt, std::nullopt,
         std::nullopt, std::nullopt},
        {"no dictionary", nlohmann::json::array({"giftId"}), std::nullopt, std::nullopt, std::nullopt, std::nullopt,
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto gift = QV_ZPLiveGift_QVObject::liveGiftObjectWith(c.dict);
        // The fields are optionals, so a missing value differs from an empty text and the
        // comparison tells the two apart.
        EXPECT_EQ(gift->qv_giftId, c.giftId);
        EXPECT_EQ(gift->qv_name, c.giftName);
        EXPECT_EQ(gift->qv_photo, c.photo);
        EXPECT_EQ(gift->price, c.price);
        EXPECT_EQ(gift->type, c.type);
    }
}

TEST_F(GiftChooserTest, PagesHoldEightGiftsFilledColumnByColumn) {
    struct Case {
        size_t gifts;
        // Its size is the expected number of pages, so no gifts means an empty list and no page at
        // all.
        std::vector<int> itemsPerPage;
    };
    const Case cases[] = {{0, {}}, {8, {8}}, {9, {8, 1}}, {17, {8, 8, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.gifts);
        open(gifts(c.gifts));
        auto& grid = *chooser->giftCollectView;
        // Asserted rather than expected, because the loop below asks for the item count of these
        // pages by index.
        ASSERT_EQ(grid.numberOfSections(), static_cast<int>(c.itemsPerPage.size()));
        for (size_t p = 0; p < c.itemsPerPage.size(); ++p)
            EXPECT_EQ(grid.numberOfItems(static_cast<int>(p)), c.itemsPerPage[p]);
        EXPECT_EQ(chooser->pageControl->numberOfPages(), static_cast<int>(c.itemsPerPage.size()));
        EXPECT_EQ(chooser->pageControl->currentPage(), 0);
        if (c.gifts == 0) {
            EXPECT_TRUE(grid.visibleCells().empty());
        }
        // The next case opens its panel in the same place, so this one has to leave the window
        // first.
        chooser->removeFromSuperview();
    }

    // 9 gifts on a 375-pt panel: cells of 81.25 x 75, two to a column, the
    // ninth alone in the first column of the second page.
    open(gifts(9));
    auto& grid = *chooser->giftCollectView;
    // Four columns and five gaps of 10 pt explain the 50 taken off: (375 - 50) / 4 = 81.25. The
    // second gift starts at 10 + 75 + 10 = 95 down, the third at 10 + 81.25 + 10 = 101.25 across,
    // and the ninth one panel width further right, at 385.
    const double w = chooser->bounds().width();
    const auto first = grid.frameForItem({0, 0});
    const auto second = grid.frameForItem({0, 1});
    const auto third = grid.frameForItem({0, 2});
    const auto ninth = grid.frameForItem({1, 0});
    // The frames are dereferenced below, so a missing one must end the test here.
    ASSERT_TRUE(first && second && third && ninth);
    EXPECT_EQ(*first, Rect(10, 10, (w - 50) / 4, 75));
    EXPECT_EQ(second->origin, platform::Point(10, 95));
    EXPECT_EQ(third->origin, platform::Point(10 + (w - 50) / 4 + 10, 10));
    EXPECT_EQ(ninth->origin, platform::Point(w + 10, 10));
}

TEST_F(GiftChooserTest, ASwipeTurnsThePageAndHidingKeepsIt) {
    open(gifts(9));
    auto& grid = *chooser->giftCollectView;
    const double w = chooser->bounds().width();
    ASSERT_TRUE(driver->swipe(chooser->giftCollectView, platform::kSwipeLeft));
    // Lets the page turn finish before the offset is read; the offset must then be exactly one
    // panel width.
    driver->wait(1);
    EXPECT_DOUBLE_EQ(grid.contentOffset().x, w);
    EXPECT_EQ(chooser->pageControl->currentPage(), 1);
    // The ninth gift, alone on its page, is the one a tap hands over.
    ASSERT_TRUE(driver->tap(cell(1, 0)));
    EXPECT_EQ(delegate->given, std::vector<std::string>{"g8"});

    // Hiding and showing again must not rewind to the first page. The layout pass follows because
    // it too could move the offset.
    chooser->setHidden(true);
    chooser->setHidden(false);
    driver->layout();
    EXPECT_EQ(chooser->pageControl->currentPage(), 1);
    EXPECT_DOUBLE_EQ(grid.contentOffset().x, w);

    ASSERT_TRUE(driver->swipe(chooser->giftCollectView, platform::kSwipeRight));
    driver->wait(1);
    EXPECT_EQ(chooser->pageControl->currentPage(), 0);
}

TEST_F(GiftChooserTest, ATapHandsOverOneGiftAndLocksTapsForTwoSeconds) {
    open(gifts(9));
    ASSERT_TRUE(driver->tap(cell(0, 1)));
    // The manual clock stands at 1.9 s after the first tap, just inside the lock.
    advance(1.9);
    // This tap lands on the cell, yet its gift g2 must not reach the delegate.
    ASSERT_TRUE(driver->tap(cell(0, 2)));
    EXPECT_EQ(delegate->given, std::vector<std::string>{"g1"});
    advance(0.1); // 2 s after the first tap
    // Exactly 2 s after the first tap the lock is open again. The swallowed tap at 1.9 s must not
    // have prolonged it, or g3 would be missing.
    ASSERT_TRUE(driver->tap(cell(0, 3)));
    EXPECT_EQ(delegate->given, (std::vector<std::string>{"g1", "g3"}));
    EXPECT_EQ(delegate->counts, (std::vector<unsigned>{1, 1}));
}

TEST_F(GiftChooserTest, TheBalanceFollowsTheSetterWhileThePanelLives) {
    // Set before the panel exists, so the first text shows that the panel reads the present
    // balance when it opens and does not wait for a change.
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(1240));
    open(gifts(1));
    // The label shows whole units rounded to the nearest: 1240 fen is 12.40 and reads "12", while
    // 9960 fen further down is 99.60 and reads "100".
    EXPECT_EQ(shown(*chooser->moneyLabel), std::string("12") + kCoinText);
    // Positions 0 and 1 hold the digits "12", so the coin's attachment sits at 2.
    const auto coin = chooser->moneyLabel->attributedText().attributesAt(2).attachment;
    ASSERT_TRUE(coin);
    EXPECT_TRUE(coin->image);
    EXPECT_EQ(coin->bounds.size, platform::Size(16, 16));

    AppDelegateHooks::shared().setMyMoney({});
    EXPECT_EQ(shown(*chooser->moneyLabel), std::string("0") + kCoinText);
    // A hidden panel keeps observing, so its text is already right when it is shown again.
    chooser->setHidden(true);
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(9960));
    EXPECT_EQ(shown(*chooser->moneyLabel), std::string("100") + kCoinText);
    AppDelegateHooks::shared().setMyMoney({});
    EXPECT_EQ(shown(*chooser->moneyLabel), std::string("0") + kCoinText);

    // Gone: nothing observes the balance any more.
    std::weak_ptr<QV_ChooseGiftView> weak = chooser;
    chooser->removeFromSuperview();
    // With the view out of the window, this was the last strong pointer. The weak one expires only
    // if neither the observation nor a pending block still holds the panel.
    chooser.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(platform::NotificationCenter::defaultCenter().observerCount(zpappshell::kMyMoneyChangedNotification), 0u);
    // A change after the panel is gone must pass without reaching it.
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(500));
}

TEST_F(GiftChooserTest, TheSetterPostsTheOldAndTheNewValueOnEveryCall) {
    // Pairs of old and new value in fen. The second call sets the same 1240 again and still posts,
    // as {1240, 1240}, so observers cannot take a post as proof of a change.
    std::vector<std::pair<int64_t, int64_t>> heard;
    auto token = platform::observe(zpappshell::kMyMoneyChangedNotification,
                                   [&](const MyMoneyChange& c) { heard.emplace_back(c.oldValue.fen(), c.newValue.fen()); });
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(1240));
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(1240));
    AppDelegateHooks::shared().setMyMoney({});
    EXPECT_EQ(heard, (std::vector<std::pair<int64_t, int64_t>>{{0, 1240}, {1240, 1240}, {1240, 0}}));
    EXPECT_EQ(AppDelegateHooks::shared().myMoney().fen(), 0);
}

TEST_F(GiftChooserTest, TheRechargeLinkReachesOnlyADelegateThatHasTheOperation) {
    for (const bool has : {true, false}) {
        SCOPED_TRACE(has);
        open(gifts(1), std::make_shared<RecordingGiftDelegate>(has));
        EXPECT_EQ(driver->textOf(chooser->rechargeButton), localized("ZPLiveVC_Recharge") + " >>");
        // The tap lands in both rounds. With false the delegate does implement the method, but the
        // chooser must ask hasRechargeButtonAction() first and leave it alone.
        ASSERT_TRUE(driver->tap(chooser->rechargeButton));
        EXPECT_EQ(delegate->recharges, has ? 1 : 0);
        EXPECT_TRUE(delegate->given.empty());
        chooser->removeFromSuperview();
    }
}

TEST_F(GiftChooserTest, APageShowsTheServedPicturesInColumnOrderWithPricesAndTheCoin) {
    // Eight different colours, so a picture in the wrong cell shows up at its centre pixel.
    const Color colors[] = {Color::redColor(),           Color::greenColor(),          Color::blueColor(),
                            Color::rgba(1, 1, 0),        Color::rgba(0, 1, 1),         Color::rgba(1, 0, 1),
                            Color::rgba(1, 0.5, 0.5),    Color::rgba(0.5, 0.5, 1)};
    std::vector<std::string> urls;
    for (size_t i = 0; i < 8; ++i)
        urls.push_back(servePng("/gift" + std::to_string(i) + ".png", solid(colors[i], 75, 65)));
    AppDelegateHooks::shared().setMyMoney(ZPMoneyAmount::fromFen(1240));
    open(gifts(8, [&](size_t i) { return urls[i]; }));
    // The pictures arrive one by one over loopback, and a cell may not exist yet, so both the cell
    // and its image are checked on each round.
    ASSERT_TRUE(waitFor([&] {
        for (int i = 0; i < 8; ++i)
            if (!cell(0, i) || !cell(0, i)->qv_giftImgView->image()) return false;
        return true;
    }));
    // The snapshot must show the finished screen; the pixel checks below read this one picture
    // only.
    driver->settle();
    driver->writeSnapshot("chooser_page");
    const PixelProbe probe(window->snapshot());
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        const auto c = cell(0, i);
        const Rect picture = c->qv_giftImgView->frameInWindow();
        // Column by column: even gifts on top, odd ones under them.
        EXPECT_EQ(picture.origin.y > chooser->frameInWindow().origin.y + 100, i % 2 == 1);
        const Color at = probe.at(picture.center());
        EXPECT_TRUE(PixelProbe::near(at, colors[i])) << PixelProbe::describe(at);
        EXPECT_EQ(shown(*c->qv_priceLabel), std::to_string(i + 1) + kCoinText);
        // Its name is written in white under the picture, the price under it.
        EXPECT_EQ(c->qv_nameLabel->text(), "gift " + std::to_string(i + 1));
        const Rect name = c->qv_nameLabel->frameInWindow();
        EXPECT_GE(name.minY(), picture.maxY());
        EXPECT_GE(c->qv_priceLabel->frameInWindow().minY(), name.maxY());
        // White is taken as above 0.9 in all three channels. The text frames lie below the
        // picture, so its colours cannot add to the count.
        EXPECT_GT(probe.count(name, [](Color p) { return p.red > 0.9 && p.green > 0.9 && p.blue > 0.9; }), 5);
        EXPECT_GT(probe.count(c->qv_priceLabel->frameInWindow(),
                              [](Color p) { return p.red > 0.9 && p.green > 0.9 && p.blue > 0.9; }),
                  5);
    }
    // The coin after the balance: gold ink right of the digits "12".
    const Rect money = chooser->moneyLabel->frameInWindow();
    // The low blue limit shuts out the white digits, which leaves the coin's own ink.
    const Rect gold = probe.inkBounds(money, [](Color p) { return p.red > 0.9 && p.green > 0.6 && p.blue < 0.4; });
    EXPECT_GT(gold.width(), 8);
    // The coin's box is 16 pt wide; the extra half point leaves room for a soft edge.
    EXPECT_LE(gold.width(), 16.5);
    // The ink must start more than 10 pt into the label, which leaves the digits their place
    // before it.
    EXPECT_GT(gold.origin.x, money.origin.x + 10);
}

TEST_F(GiftChooserTest, APictureThatFailsToLoadLeavesItsCellEmptyAndTheOthersLoad) {
    const std::string good = servePng("/good.png", solid(Color::redColor(), 75, 65));
    const std::string missing = http.url("/missing.png"); // answered 404
    open(gifts(2, [&](size_t i) { return i == 0 ? missing : good; }));
    ASSERT_TRUE(waitFor([&] { return cell(0, 1)->qv_giftImgView->image() != nullptr; }));
    // The good picture may come before the other one was even asked for. Without this wait the
    // empty cell would prove nothing.
    ASSERT_TRUE(waitFor([&] { return !http.requestsTo("/missing.png").empty(); }));
    // Gives the 404 time to be handled before the cell is checked for staying empty.
    idleBriefly();
    EXPECT_FALSE(cell(0, 0)->qv_giftImgView->image());
    // The failed picture must not keep the rest of the cell from being filled.
    EXPECT_EQ(shown(*cell(0, 0)->qv_priceLabel), std::string("1") + kCoinText);
}
