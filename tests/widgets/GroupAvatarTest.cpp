// The group picture drawn with Cairo: pixels at the corners of each cell of
// the layout, the background in the gaps, the first nine of many, the
// drawing stopped by an item that is no picture; and the composition of
// loaded pictures through a picture loader that the test completes.

#include "UIImage+QV_Addtions.h"

#include "RunLoop.h"
#include "WidgetsTestSupport.h"
#include "ZPImageLoader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using platform::Color;
using platform::ImageRef;
using platform::Rect;
using GroupAvatarItem = UIImage_QV_Addtions::GroupIconItem;

namespace {

// The group background the rooms use.
const Color kRoomGrey = Color::fromRgb(0xDDDEE0);

// Distinct opaque colours, one a picture.
const std::vector<Color>& paletteOfTwelve() {
    // Built on the first call and kept, so the reference handed out stays valid for the rest of
    // the run. Item i of a test takes entry i, which lets a colour found in the finished icon tell
    // which picture it came from.
    static const std::vector<Color> colours = {
        Color::fromRgb(0xFF0000), Color::fromRgb(0x00FF00), Color::fromRgb(0x0000FF), Color::fromRgb(0xFFFF00),
        Color::fromRgb(0xFF00FF), Color::fromRgb(0x00FFFF), Color::fromRgb(0x800000), Color::fromRgb(0x008000),
        Color::fromRgb(0x000080), Color::fromRgb(0x808000), Color::fromRgb(0x800080), Color::fromRgb(0x008080)};
    return colours;
}

// Pictures of other shapes than their cells, so that stretching shows.
std::vector<GroupAvatarItem> colouredItems(size_t count) {
    // The palette is indexed without a check, so count may be at most 12. Zero gives an empty
    // list.
    std::vector<GroupAvatarItem> items;
    for (size_t i = 0; i < count; ++i) items.emplace_back(widgetstest::solid(30, 12, paletteOfTwelve()[i]));
    return items;
}

// The expected cells, written out from the layout's table.
constexpr double kGroupCellThird = 160.0 / 3;
// Three cells of 53.33 and four gaps of 10 fill the 200 points: 10, then 10 + 53.33 + 10 = 73.33,
// then 136.67, whose cell ends at 190. The same numbers serve as rows, since the layout is square.
constexpr double kGroupCol1 = 10, kGroupCol2 = 20 + kGroupCellThird, kGroupCol3 = 30 + 2 * kGroupCellThird; // 10, 73.33, 136.67
// Two small cells and the gap between them take 116.67, so centring them leaves (200 - 116.67) / 2
// = 41.67 on either side. The second cell then starts at 41.67 + 63.33 = 105, the plain number
// used in the table.
constexpr double kGroupShifted = kGroupCol2 - (kGroupCellThird + 10) / 2;                     // 41.67
// Keyed by the number of pictures, with the corners in the order the pictures are placed: row by
// row from the top, a short row first. Five is two above three; seven is one above two rows of
// three. Two pictures stand at x = 20 and 110, centred at y = (200 - 70) / 2 = 65. There is no
// entry for 0, 1 or more than 9, and at() throws for those.
const std::map<size_t, std::vector<platform::Point>> kGroupCellCorners = {
    {2, {{20, 65}, {110, 65}}},
    {3, {{65, 20}, {20, 110}, {110, 110}}},
    {4, {{20, 20}, {110, 20}, {20, 110}, {110, 110}}},
    {5, {{kGroupShifted, kGroupShifted}, {105, kGroupShifted}, {kGroupCol1, 105}, {kGroupCol2, 105}, {kGroupCol3, 105}}},
    {6, {{kGroupCol1, kGroupShifted}, {kGroupCol2, kGroupShifted}, {kGroupCol3, kGroupShifted}, {kGroupCol1, 105}, {kGroupCol2, 105}, {kGroupCol3, 105}}},
    {7, {{kGroupCol2, kGroupCol1}, {kGroupCol1, kGroupCol2}, {kGroupCol2, kGroupCol2}, {kGroupCol3, kGroupCol2}, {kGroupCol1, kGroupCol3}, {kGroupCol2, kGroupCol3},
         {kGroupCol3, kGroupCol3}}},
    {8, {{kGroupShifted, kGroupCol1}, {105, kGroupCol1}, {kGroupCol1, kGroupCol2}, {kGroupCol2, kGroupCol2}, {kGroupCol3, kGroupCol2}, {kGroupCol1, kGroupCol3},
         {kGroupCol2, kGroupCol3}, {kGroupCol3, kGroupCol3}}},
    {9, {{kGroupCol1, kGroupCol1}, {kGroupCol2, kGroupCol1}, {kGroupCol3, kGroupCol1}, {kGroupCol1, kGroupCol2}, {kGroupCol2, kGroupCol2}, {kGroupCol3, kGroupCol2},
         {kGroupCol1, kGroupCol3}, {kGroupCol2, kGroupCol3}, {kGroupCol3, kGroupCol3}}},
};
// The larger side comes from two cells and three gaps of 20: 20 + 70 + 20 + 70 + 20 = 200.
double groupCellSide(size_t count) { return count <= 4 ? 70 : kGroupCellThird; }

// The cell's four corner pixels that it covers whole, and the pixels just
// outside its top-left corner (to the left and above).
struct GroupCellPixels {
    // The outside list also holds two pixels past the bottom-right corner, one to its right and
    // one below, so a cell drawn too large is noticed on all four sides.
    std::vector<std::pair<int, int>> inside, outside;
};
// Edges that fall inside a pixel are blended with the background, so those pixels belong to
// neither list. A cell from 73.33 to 126.67 gives left = 74 and right = 125 inside, 72 and 127
// outside; the partly covered 73 and 126 are skipped. If rounding puts an edge such as 190 a hair
// off, the sample moves by one pixel and still lies in the cell or in the gap.
GroupCellPixels groupCellPixels(const Rect& cell) {
    const int left = static_cast<int>(std::ceil(cell.minX())), top = static_cast<int>(std::ceil(cell.minY()));
    const int right = static_cast<int>(std::floor(cell.maxX())) - 1;
    const int bottom = static_cast<int>(std::floor(cell.maxY())) - 1;
    const int beforeX = static_cast<int>(std::floor(cell.minX())) - 1;
    const int beforeY = static_cast<int>(std::floor(cell.minY())) - 1;
    const int afterX = static_cast<int>(std::ceil(cell.maxX()));
    const int afterY = static_cast<int>(std::ceil(cell.maxY()));
    return {{{left, top}, {right, top}, {left, bottom}, {right, bottom}},
            {{beforeX, top}, {left, beforeY}, {afterX, bottom}, {right, afterY}}};
}

// Compares exact colours, so a blended edge pixel does not count. That is enough to find a drawn
// picture, because a cell more than 53 pixels wide has plenty of pixels it covers whole.
bool paintedAnywhere(const ImageRef& image, const Color& colour) {
    for (int y = 0; y < image->pixelHeight(); ++y)
        for (int x = 0; x < image->pixelWidth(); ++x)
            if (image->pixel(x, y) == colour) return true;
    return false;
}

class GroupAvatarTest : public widgetstest::HomeTest {};

} // namespace

TEST_F(GroupAvatarTest, TheCellsOfEachCount) {
    for (const auto& [count, corners] : kGroupCellCorners) {
        SCOPED_TRACE(count);
        const auto cells = UIImage_QV_Addtions::eachRectInGroupWithCount2(count);
        // The sizes must agree before the loop, which indexes both lists with the same i.
        ASSERT_EQ(cells.size(), corners.size());
        for (size_t i = 0; i < cells.size(); ++i) {
            // The tolerance is for the thirds, which have no exact binary value and may be rounded
            // differently in the table and in the layout.
            EXPECT_NEAR(cells[i].x(), corners[i].x, 1e-9) << i;
            EXPECT_NEAR(cells[i].y(), corners[i].y, 1e-9) << i;
            EXPECT_NEAR(cells[i].width(), groupCellSide(count), 1e-9) << i;
            EXPECT_NEAR(cells[i].height(), groupCellSide(count), 1e-9) << i;
        }
    }
    // More than nine pictures get the layout of nine, while none or one gets no cells at all; the
    // drawing tests below rely on both.
    EXPECT_EQ(UIImage_QV_Addtions::eachRectInGroupWithCount2(12), UIImage_QV_Addtions::eachRectInGroupWithCount2(9));
    EXPECT_TRUE(UIImage_QV_Addtions::eachRectInGroupWithCount2(0).empty());
    EXPECT_TRUE(UIImage_QV_Addtions::eachRectInGroupWithCount2(1).empty());

    // The square grid appends to what the list holds.
    std::vector<Rect> grid{Rect(1, 2, 3, 4)};
    // With a gap of 5 and a side of 10 the step is 15, so added cell i sits at (5 + 15 * (i % 2),
    // 5 + 15 * (i / 2)). The last, i = 5, is grid[6] at (20, 35); the indices are one higher
    // because grid[0] was there before.
    UIImage_QV_Addtions::getRects(grid, 5, 10, 6); // two to a row
    ASSERT_EQ(grid.size(), 7u);
    EXPECT_EQ(grid[1], Rect(5, 5, 10, 10));
    EXPECT_EQ(grid[2], Rect(20, 5, 10, 10));
    EXPECT_EQ(grid[3], Rect(5, 20, 10, 10));
    EXPECT_EQ(grid[6], Rect(20, 35, 10, 10));
    // A count of zero or less must add nothing, so the size stays at the one old cell plus six.
    UIImage_QV_Addtions::getRects(grid, 5, 10, 0);
    UIImage_QV_Addtions::getRects(grid, 5, 10, -3);
    EXPECT_EQ(grid.size(), 7u);

    // The older fixed cells.
    EXPECT_EQ(UIImage_QV_Addtions::eachRectInGroupWithCount(3),
              (std::vector<Rect>{Rect(62, 16, 76, 76), Rect(16, 108, 76, 76), Rect(108, 108, 76, 76)}));
    // Here the cells are 76 wide with gaps of 16, again 200 in all: 16 + 76 + 16 + 76 + 16. The
    // single cell on top of three is centred at (200 - 76) / 2 = 62.
    EXPECT_EQ(UIImage_QV_Addtions::eachRectInGroupWithCount(4),
              (std::vector<Rect>{Rect(16, 16, 76, 76), Rect(108, 16, 76, 76), Rect(16, 108, 76, 76),
                                 Rect(108, 108, 76, 76)}));
    // Unlike the newer layout, this one has no cells for two, five or nine pictures.
    for (const size_t count : {0, 2, 5, 9}) EXPECT_TRUE(UIImage_QV_Addtions::eachRectInGroupWithCount(count).empty());
}

TEST_F(GroupAvatarTest, PicturesFillTheirCellsOnTheBackground) {
    for (const size_t count : {2, 3, 5, 8, 9, 12}) {
        SCOPED_TRACE(count);
        const auto icon = UIImage_QV_Addtions::groupIconWith(colouredItems(count), kRoomGrey);
        ASSERT_TRUE(icon);
        ASSERT_EQ(icon->pixelWidth(), 200);
        ASSERT_EQ(icon->pixelHeight(), 200);
        // At scale 1 a point is a pixel, so the corners of the table can be used directly as pixel
        // positions.
        EXPECT_EQ(icon->scale(), 1.0);
        for (const auto& [x, y] : std::vector<std::pair<int, int>>{{0, 0}, {199, 0}, {0, 199}, {199, 199}})
            EXPECT_EQ(icon->pixel(x, y), kRoomGrey);

        // The table ends at nine, so the twelve-picture case is looked up there; without the limit
        // at() would throw.
        const auto& corners = kGroupCellCorners.at(std::min<size_t>(count, 9));
        for (size_t i = 0; i < corners.size(); ++i) {
            SCOPED_TRACE(i);
            // The pictures are 30 x 12. Fitted into a 70 x 70 cell with their shape kept they
            // would be 28 high and leave the cell's corners grey, so colour in all four corners
            // shows that they are stretched.
            const auto pixels = groupCellPixels(Rect(corners[i], {groupCellSide(count), groupCellSide(count)}));
            for (const auto& [x, y] : pixels.inside)
                EXPECT_EQ(icon->pixel(x, y), paletteOfTwelve()[i]) << x << "," << y;
            for (const auto& [x, y] : pixels.outside) EXPECT_EQ(icon->pixel(x, y), kRoomGrey) << x << "," << y;
        }
        // Of twelve only the first nine are drawn.
        for (size_t i = 9; i < count; ++i) EXPECT_FALSE(paintedAnywhere(icon, paletteOfTwelve()[i])) << i;
    }
}

TEST_F(GroupAvatarTest, OnePictureOrNoneIsTheBareBackground) {
    // A single picture is not drawn either, because its layout has no cells; the caller still gets
    // a full icon and not null.
    for (const size_t count : {0, 1}) {
        const auto icon = UIImage_QV_Addtions::groupIconWith(colouredItems(count), kRoomGrey);
        ASSERT_TRUE(icon);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) ASSERT_EQ(icon->pixel(x, y), kRoomGrey) << count << ": " << x << "," << y;
    }
    // Without a colour the background stays transparent.
    const auto clear = UIImage_QV_Addtions::groupIconWith(colouredItems(2), std::nullopt);
    ASSERT_TRUE(clear);
    // The point (100, 100) lies in the gap between the cells, which end at x = 90 and begin again
    // at 110. The point (30, 70) is inside the first cell, so the picture itself is drawn even
    // without a background.
    EXPECT_EQ(clear->pixel(100, 100).alpha, 0);
    EXPECT_EQ(clear->pixel(0, 0).alpha, 0);
    EXPECT_EQ(clear->pixel(30, 70), paletteOfTwelve()[0]);
}

TEST_F(GroupAvatarTest, AnItemThatIsNoPictureStopsTheDrawing) {
    auto items = colouredItems(5);
    // The monostate is the item variant's state for "neither a name nor a picture". It ends the
    // drawing, whereas a null picture or an unknown name, tested next, costs just its own cell.
    items[2] = std::monostate{};
    const auto icon = UIImage_QV_Addtions::groupIconWith(items, kRoomGrey);
    ASSERT_TRUE(icon);
    // The five-picture layout; the two before the stop are drawn, the rest
    // of the cells stay background.
    const auto& corners = kGroupCellCorners.at(5);
    // The cells follow the length of the list, five, and not the number of pictures drawn. Were
    // they laid out for two, the first picture would be in a 70 x 70 cell at (20, 65).
    for (size_t i = 0; i < corners.size(); ++i) {
        const auto pixels = groupCellPixels(Rect(corners[i], {kGroupCellThird, kGroupCellThird}));
        const Color expected = i < 2 ? paletteOfTwelve()[i] : kRoomGrey;
        for (const auto& [x, y] : pixels.inside) EXPECT_EQ(icon->pixel(x, y), expected) << i;
    }
    // Colour 3 belongs to a good picture after the stop, so this shows that the drawing ended
    // there and did not skip one item and go on.
    EXPECT_FALSE(paintedAnywhere(icon, paletteOfTwelve()[3]));
}

TEST_F(GroupAvatarTest, NamesAreTheAppsPicturesAndUnknownOnesLeaveTheCellEmpty) {
    const ImageRef standIn = QV_SkinManage::imageNamed("userhead");
    ASSERT_TRUE(standIn);
    // The good picture comes last on purpose: its red in the fourth cell shows that the two empty
    // items before it did not end the drawing.
    const auto icon = UIImage_QV_Addtions::groupIconWith(
        {std::string("userhead"), std::string("no such picture"), ImageRef(),
         widgetstest::solid(4, 4, Color::redColor())},
        kRoomGrey);
    ASSERT_TRUE(icon);
    // Four cells of 70 x 70: the named picture stretched into the first,
    // as it looks stretched to 70 x 70 on its own over the background.
    const ImageRef stretched = platform::Image::fromDrawing({70, 70}, 1.0, [&](platform::Canvas& c) {
        // The background goes down first, so that any see-through parts of the picture blend with
        // the same grey as in the icon.
        c.fillRect(Rect(0, 0, 70, 70), kRoomGrey);
        c.drawImage(*standIn, Rect(0, 0, 70, 70));
    });
    // The first cell starts at (20, 20), so point (at, at) of the lone picture is (20 + at, 20 +
    // at) of the icon. The three points run down the diagonal from near one corner to near the
    // other.
    for (const int at : {5, 35, 64}) EXPECT_EQ(icon->pixel(20 + at, 20 + at), stretched->pixel(at, at)) << at;
    EXPECT_EQ(icon->pixel(145, 55), kRoomGrey); // unknown name
    EXPECT_EQ(icon->pixel(55, 145), kRoomGrey); // null picture
    EXPECT_EQ(icon->pixel(145, 145), Color::redColor());
}

// ---- pictures from addresses --------------------------------------------------------

namespace {

// A loader whose loads end when the test says so (or at once for the
// addresses it holds in memory). No views in these tests.
class ScriptedPictureLoader : public ZPImageLoader {
public:
    // One request as it arrived. Its completion is kept after use, so a test can end the same load
    // twice.
    struct Load {
        std::string url;
        unsigned options = 0;
        Completion done;
    };
    std::vector<Load> loads;
    std::map<std::string, ImageRef> memory;

    void loadImageWithUrl(const std::string& url, unsigned options, Completion done) override {
        // The request is recorded before it is completed, because end() finds it by its index. For
        // an address in memory the completion runs inside this call, before the caller has asked
        // for its next picture.
        loads.push_back({url, options, done});
        if (auto hit = memory.find(url); hit != memory.end()) end(loads.size() - 1, hit->second, false);
    }
    void end(size_t index, const ImageRef& image, bool failed) { loads.at(index).done(image, failed); }

    void setImageWithUrl(const std::shared_ptr<platform::ImageView>&, const std::string&, const ImageRef&, unsigned,
                         Completion) override {
        ADD_FAILURE() << "no view is loaded into";
    }
    void removeImageForUrl(const std::string&, std::function<void()>) override {}
    bool isImageCached(const std::string& url) override { return memory.count(url) > 0; }
    // Gives nothing even for an address that isImageCached() reports, so a picture in memory
    // reaches the composition through loadImageWithUrl() alone.
    ImageRef cachedImage(const std::string&) override { return nullptr; }
    ImageRef imageOfView(const std::shared_ptr<platform::ImageView>&) override { return nullptr; }
    void setImageOfView(const std::shared_ptr<platform::ImageView>&, const ImageRef&) override {}
    void removeSubviewsOfView(const std::shared_ptr<platform::ImageView>&) override {}
    void addNameTile(const std::shared_ptr<platform::ImageView>&, const std::string&, Color) override {}
};

class GroupAvatarFromUrlsTest : public widgetstest::HomeTest {
protected:
    void SetUp() override {
        HomeTest::SetUp();
        loader = std::make_shared<ScriptedPictureLoader>();
        // The server object is shared by the whole process, so the loader put in here has to be
        // taken out again in TearDown().
        ZPServer::sharedServer().imageLoader = loader;
    }
    void TearDown() override {
        ZPServer::sharedServer().imageLoader.reset();
        HomeTest::TearDown();
    }
    // Starts a composition that records what it is called with.
    void compose(const std::vector<std::string>& urls, const std::optional<Color>& background) {
        // The callback holds a bare pointer to the fixture, so a test should run the main loop for
        // its compositions before it ends.
        UIImage_QV_Addtions::groupIconWithURLArray(urls, background,
                                                   [this](ImageRef icon) { results.push_back(icon); });
    }
    static void runPosted() { platform::RunLoop::main().runOnce(0); }

    // A second owner besides the server: a test can drop the server's loader and still inspect the
    // recorded loads.
    std::shared_ptr<ScriptedPictureLoader> loader;
    std::vector<ImageRef> results;
};

} // namespace

TEST_F(GroupAvatarFromUrlsTest, ThePicturesKeepTheOrderOfTheAddressesAndFailuresDropOut) {
    const Color background = Color::fromRgb(0x102030);
    compose({"http://pics.test/a.png", "http://pics.test/b.png", "http://pics.test/c.png"}, background);
    // All three loads are started at once, before any has ended.
    ASSERT_EQ(loader->loads.size(), 3u);
    EXPECT_EQ(loader->loads[1].url, "http://pics.test/b.png");
    EXPECT_EQ(loader->loads[0].options, ZPImageLoader::RetryFailed);

    // The loads end in the order c, a, b. The later check for b on the left and c on the right
    // therefore tells address order from order of arrival.
    loader->end(2, widgetstest::solid(8, 8, Color::blueColor()), false);
    loader->end(0, nullptr, true); // failed
    runPosted();
    EXPECT_TRUE(results.empty()); // one load is still running
    loader->end(1, widgetstest::solid(8, 8, Color::greenColor()), false);
    EXPECT_TRUE(results.empty()); // delivered from the main loop
    runPosted();
    ASSERT_EQ(results.size(), 1u);
    const ImageRef icon = results[0];
    ASSERT_TRUE(icon);
    // Two pictures, side by side: b then c, on the colour given.
    EXPECT_EQ(icon->pixel(55, 100), Color::greenColor());
    EXPECT_EQ(icon->pixel(145, 100), Color::blueColor());
    // Both cells reach from y = 65 to 135 with a gap from x = 90 to 110, so (100, 100) is in the
    // gap and (100, 30) above the cells.
    EXPECT_EQ(icon->pixel(100, 100), background);
    EXPECT_EQ(icon->pixel(100, 30), background);

    // A load that reports again changes nothing.
    loader->end(1, widgetstest::solid(8, 8, Color::redColor()), false);
    runPosted();
    EXPECT_EQ(results.size(), 1u);
}

TEST_F(GroupAvatarFromUrlsTest, PicturesInMemoryStillCompleteFromTheMainLoop) {
    loader->memory["http://pics.test/a.png"] = widgetstest::solid(8, 8, Color::redColor());
    loader->memory["http://pics.test/b.png"] = widgetstest::solid(8, 8, Color::blueColor());
    compose({"http://pics.test/a.png", "http://pics.test/b.png"}, kRoomGrey);
    // Both loads have already completed inside compose(), yet nothing is delivered. The callback
    // does not run before compose() returns, whether or not the pictures were in memory.
    EXPECT_TRUE(results.empty());
    runPosted();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0]->pixel(55, 100), Color::redColor());
    EXPECT_EQ(results[0]->pixel(145, 100), Color::blueColor());
}

TEST_F(GroupAvatarFromUrlsTest, NoLoaderOrNoAddressesGiveTheBackgroundAlone) {
    // With no address there is no completion to wait for, so the result has to be posted without
    // one.
    compose({}, kRoomGrey);
    ZPServer::sharedServer().imageLoader.reset();
    compose({"http://pics.test/a.png", "http://pics.test/b.png"}, kRoomGrey);
    EXPECT_TRUE(loader->loads.empty());
    EXPECT_TRUE(results.empty());
    runPosted();
    // Both compositions answer, so a caller waiting for an icon is not left hanging when there is
    // no loader.
    ASSERT_EQ(results.size(), 2u);
    for (const auto& icon : results) {
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->pixel(55, 100), kRoomGrey);
        EXPECT_EQ(icon->pixel(145, 100), kRoomGrey);
    }
}
