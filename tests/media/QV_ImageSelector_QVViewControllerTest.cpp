// The image selector: its two-column grid and marks, the full-screen look,
// and confirming, which reports the chosen entry and deletes only the
// opener's own other stills (never a foreign path, never a web entry,
// which is only loaded as an address).

#include "MediaBrowserTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "QV_ImageSelector_QVCollectionCell.h"
#include "QV_ImageSelector_QVViewController.h"
#include "QV_SkinManage.h"
#include "QV_ZPCollectionView.h"
#include "QV_ZPImageView.h"
#include "Screen.h"

#include <gtest/gtest.h>

using platform::Color;
using platform::Rect;
using Selector = QV_ImageSelector_QVViewController;
using Cell = QV_ImageSelector_QVCollectionCell;

namespace {

// These tests write small one-colour stills to disk, show them in the selector, and check marks,
// frames and pixels and then which files remain. open() gives the screen its entries and,
// separately, the set of files the opener owns; that set limits what confirming may delete. Each
// confirmation adds one report to the opener's list, an empty optional meaning that there was
// nothing to choose. The opener is shared by the screens of a test, so reports from several of
// them follow each other in order.
class SelectorOpener : public ImageSelectorViewDelegate {
public:
    void imageSelectorDidiSelectImage(const std::optional<std::string>& entry) override { chosen.push_back(entry); }
    std::vector<std::optional<std::string>> chosen;
};

class QV_ImageSelectorTest : public MediaBrowserTest {
protected:
    // A PNG of one colour at `name` in the app's temporary folder.
    static std::string still(const std::string& name, Color color) {
        const std::string folder = platform::AppPaths::home() + "/tmp/stills";
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
        // The path is returned even if writing failed.
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(platform::FileSystem::writeAtomically(path, picture({60, 40}, color)->pngData()));
        return path;
    }
    std::shared_ptr<Selector> open(std::vector<std::string> entries, std::set<std::string> own) {
        auto screen = std::make_shared<Selector>();
        // The entries, the owned files and the delegate are set before the push, so the screen has
        // them by the time it is shown.
        screen->imageFileNameArray = std::move(entries);
        screen->ownFiles = std::move(own);
        screen->setTitle(localized("ImageSelectorVC_SelImage"));
        screen->imgDelegete = opener;
        pushAndSettle(screen);
        driver->layout();
        return screen;
    }
    static std::shared_ptr<Cell> cell(const Selector& screen, int row) {
        // Null if the view gives no cell for the row or gives one of another class.
        return std::dynamic_pointer_cast<Cell>(screen.collectionView->cellForItem(platform::IndexPath{0, row}));
    }
    // Compares with the image that the skin returns for the mark's name, so it relies on that name
    // giving an equal image each time.
    static bool marked(const Cell& c) { return c.qv_selectView->image() == QV_SkinManage::imageNamed(Cell::kSelectedMark); }
    void confirm(const Selector& screen) {
        ASSERT_TRUE(driver->tap(screen.confirmButton));
        advance(0.5);
    }

    std::shared_ptr<SelectorOpener> opener = std::make_shared<SelectorOpener>();
};

TEST_F(QV_ImageSelectorTest, TwoColumnsOfSquaresWithTheFirstEntryMarked) {
    const std::vector<std::string> entries{still("a.png", Color::redColor()), still("b.png", Color::greenColor()),
                                           still("c.png", Color::blueColor()), still("d.png", Color::whiteColor())};
    auto screen = open(entries, {entries.begin(), entries.end()});
    const double side = Selector::itemSide(375);
    // Two columns with gaps of 10 at the left, in the middle and at the right: (375 - 30) / 2 =
    // 172.5. The second column then starts at 10 + 172.5 + 10 = 192.5.
    EXPECT_DOUBLE_EQ(side, 172.5);
    const Rect frames[] = {{10, 10, side, side}, {192.5, 10, side, side}, {10, 192.5, side, side}};
    for (int row = 0; row < 3; ++row) {
        auto c = cell(*screen, row);
        ASSERT_TRUE(c) << row;
        EXPECT_EQ(c->frame(), frames[row]);
        // The mark is 33 wide and starts at 172.5 - 38 = 134.5, so it ends at 167.5, leaving 5 to
        // the right edge as at the top.
        EXPECT_EQ(c->qv_selectView->frame(), Rect(side - 38, 5, 33, 33));
        EXPECT_EQ(marked(*c), row == 0) << row;
        // The tag carries the row, which ties a picture to its entry.
        EXPECT_EQ(c->qv_imageView->tag(), row);
    }
    // Centred, with x at 122.5. The button ends at 746 + 38 = 784, which leaves 28 below it.
    EXPECT_EQ(screen->confirmButton->frame(), Rect((375 - 130) / 2.0, 812 - 66, 130, 38));
    // On screen: the first square's yellow border, its red picture.
    const Rect first = cell(*screen, 0)->qv_imageView->frameInWindow();
    // One point in from the left edge at half height, so the sample hits the border and not the
    // picture.
    EXPECT_TRUE(PixelProbe::near(pixelAt({first.x() + 1, first.midY()}), Color{1, 1, 0, 1}));
    EXPECT_TRUE(PixelProbe::near(pixelAt(first.center()), Color::redColor()));
    const Rect second = cell(*screen, 1)->qv_imageView->frameInWindow();
    EXPECT_FALSE(PixelProbe::near(pixelAt({second.x() + 1, second.midY()}), Color{1, 1, 0, 1}));
    EXPECT_FALSE(driver->writeSnapshot("selector").empty());

    // Choosing entry 3, then entry 1, leaves only entry 1 marked.
    ASSERT_TRUE(driver->tap(cell(*screen, 3)->qv_selectView));
    advance(1.1);
    ASSERT_TRUE(driver->tap(cell(*screen, 1)->qv_selectView));
    advance(1.1);
    EXPECT_EQ(screen->selectIndex, 1);
    // Checks every row, since both the mark set on opening and the one on entry 3 must have gone.
    for (int row = 0; row < 4; ++row) EXPECT_EQ(marked(*cell(*screen, row)), row == 1) << row;
}

TEST_F(QV_ImageSelectorTest, ConfirmingReportsTheChoiceAndDeletesOnlyTheOpenersOtherStills) {
    http.reply("GET", "/page/pic.png", imageReply(picture({60, 40}, Color::blueColor())->pngData()));
    const std::string mine1 = still("mine1.png", Color::redColor()), mine2 = still("mine2.png", Color::greenColor()),
                      mine3 = still("mine3.png", Color::blueColor());
    // A path a web page names: a file of the app's, not the opener's.
    const std::string foreign = still("foreign.png", Color::whiteColor());
    const std::string web = http.url("/page/pic.png");
    // Rows 0, 2 and 4 are the opener's, row 1 is a local file missing from the owned set, and row
    // 3 is a web address.
    auto screen = open({mine1, foreign, mine2, web, mine3}, {mine1, mine2, mine3});
    // The foreign path is never read as a file: its square keeps the placeholder.
    ASSERT_TRUE(waitFor([&] { return http.requests().size() == 1 && cell(*screen, 3)->qv_imageView->image(); }));
    EXPECT_EQ(cell(*screen, 1)->qv_imageView->image(), QV_SkinManage::imageNamed(Cell::kPlaceholderImage));
    // By now the owned still has replaced its placeholder, so the one on row 1 is not just a
    // picture yet to load.
    EXPECT_NE(cell(*screen, 0)->qv_imageView->image(), QV_SkinManage::imageNamed(Cell::kPlaceholderImage));

    ASSERT_TRUE(driver->tap(cell(*screen, 2)->qv_selectView));
    advance(1.1);
    confirm(*screen);
    EXPECT_EQ(opener->chosen, std::vector<std::optional<std::string>>{mine2});
    // What goes is the owned set less the chosen entry: mine1 and mine3. The foreign file was
    // listed on the screen too, but being listed is not enough to be deleted.
    EXPECT_FALSE(platform::FileSystem::exists(mine1));
    EXPECT_TRUE(platform::FileSystem::exists(mine2));
    EXPECT_FALSE(platform::FileSystem::exists(mine3));
    EXPECT_TRUE(platform::FileSystem::exists(foreign));
    // Still the single request that filled the square; confirming fetches nothing more.
    EXPECT_EQ(http.requests().size(), 1u);
    advance(platform::ViewController::kTransitionDuration);
    EXPECT_EQ(top(), home);
}

TEST_F(QV_ImageSelectorTest, AWebListReportsTheFirstEntryUntouchedAndAnEmptyListNothing) {
    const std::string web = http.url("/a.png");
    auto screen = open({web, http.url("/b.png")}, {});
    // Confirmed without a tap on any mark, so the entry marked on opening is the one reported.
    confirm(*screen);
    EXPECT_EQ(opener->chosen, std::vector<std::optional<std::string>>{web});

    auto empty = open({}, {});
    EXPECT_TRUE(empty->collectionView->visibleCells().empty());
    confirm(*empty);
    // ASSERT, because the next line reads the second element. An empty list still gives a report,
    // but one without a value.
    ASSERT_EQ(opener->chosen.size(), 2u);
    EXPECT_FALSE(opener->chosen[1]);
}

TEST_F(QV_ImageSelectorTest, APictureShowsFullScreenUntilTappedAndLeavingReportsNothing) {
    const std::string mine = still("mine.png", Color::redColor()), other = still("other.png", Color::greenColor());
    auto screen = open({mine, other}, {mine, other});
    // From here on this local hides the picture() helper, so the stills have to be made before it.
    auto picture = cell(*screen, 1)->qv_imageView;
    // Taken before the tap, as the place the full-screen picture must shrink back to.
    const Rect from = picture->frameInWindow();
    ASSERT_TRUE(driver->tap(picture));
    advance(Selector::kFullScreenDuration + 0.05);
    ASSERT_TRUE(screen->fullScreenImageView);
    EXPECT_EQ(screen->fullScreenImageView->frame(), platform::Screen::bounds());
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 406}), Color::greenColor()));
    // The 60 x 40 still is 250 high at full width and spans y 281 to 531, so y 100 shows the
    // background.
    EXPECT_TRUE(PixelProbe::near(pixelAt({187.5, 100}), Color::blackColor()));
    // Holds on to the view, so its last frame and its removal can be checked after it has closed.
    auto shown = screen->fullScreenImageView;
    ASSERT_TRUE(driver->tap(shown));
    advance(Selector::kFullScreenDuration + 0.05);
    EXPECT_EQ(shown->frame(), from);
    EXPECT_FALSE(shown->superview());

    // The back button: nothing reported, nothing deleted.
    ASSERT_TRUE(driver->tap(screen->qv_gotoBackBtn));
    advance(platform::ViewController::kTransitionDuration + 0.1);
    // Both stills are in the owned set, so they survive because nothing was confirmed.
    EXPECT_TRUE(opener->chosen.empty());
    EXPECT_TRUE(platform::FileSystem::exists(mine));
    EXPECT_TRUE(platform::FileSystem::exists(other));
}

} // namespace
