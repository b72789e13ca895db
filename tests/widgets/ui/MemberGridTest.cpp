// The member-avatar grid: its shape for each member count, the members
// beyond sixteen, the animation of a change on the manual clock, and the
// large avatars loaded over loopback from the test server, with taps on
// them reaching the delegate.

#include "AppHome.h"
#include "HttpClient.h"
#include "HttpTestServer.h"
#include "PixelProbe.h"
#include "QV_VersionManageTool.h"
#include "QV_ZPAutoSizeImageView.h"
#include "QV_ZPImageView.h"
#include "TestPatience.h"
#include "UiTest.h"
#include "WidgetsTestSupport.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+User.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using platform::Color;
using platform::Rect;

namespace {

constexpr int kGridMembersServed = 18;

std::string memberGridId(int i) { return std::to_string(20000000 + i); }

// Each member's avatar has a colour of its own.
Color memberGridColour(int i) { return Color::rgba((i * 37 % 256) / 255.0, (i * 91 % 256) / 255.0, 0.5); }

class MemberGridTapRecorder : public QV_ZPAutoSizeImageViewDelegate {
public:
    void clickUser(QV_ZPImageView& sender) override { taps.push_back(&sender); }
    std::vector<QV_ZPImageView*> taps;
};

class MemberGridTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        appHome_.emplace();
        widgetstest::resetSharedObjects();
        platform::HttpClient::shared().resetForTesting();
        ZPServer& server = ZPServer::sharedServer();
        server.config->downloadAvatarUrl = http.url("/");
        server.imageLoader = makeDesktopImageLoader(appHome_->path() + "/cache");
        for (int i = 1; i <= kGridMembersServed; ++i) {
            TestReply reply;
            reply.body = platform::Image::solidColor(memberGridColour(i), {40, 40}, 1.0)->jpegData(1.0);
            reply.contentType = "image/jpeg";
            const std::string url = server.avatars().QV_getHeadImageOUrlWithUserId(memberGridId(i));
            http.reply("GET", url.substr(http.baseUrl().size()), reply);
        }
        grid = add(QV_ZPAutoSizeImageView::initWithFrame(Rect(0, 0, 322, 250)));
    }
    void TearDown() override {
        grid.reset();
        ZPServer::sharedServer().imageLoader.reset();
        platform::HttpClient::shared().resetForTesting();
        platform::WorkerPool::shared().waitIdle();
        loop().runOnce(0);
        widgetstest::resetSharedObjects();
        appHome_.reset();
        UiTest::TearDown();
    }

    void addMembers(int from, int to) {
        for (int i = from; i <= to; ++i) grid->add(memberGridId(i));
    }
    std::vector<Rect> frames() const {
        std::vector<Rect> out;
        for (auto& imageView : grid->images()) out.push_back(imageView->frame());
        return out;
    }
    // Whether the image view shows the member's served avatar.
    static bool showsAvatarOf(const QV_ZPImageView& imageView, int member) {
        const auto image = imageView.image();
        return image && image->pixelWidth() == 40 && PixelProbe::near(image->pixel(20, 20), memberGridColour(member));
    }

    HttpTestServer http;
    std::optional<TemporaryAppHome> appHome_;
    std::shared_ptr<QV_ZPAutoSizeImageView> grid;
};

} // namespace

TEST_F(MemberGridTest, TheGridFollowsTheMemberCount) {
    // 322 x 250: quarters 80 x 62, thirds 107 x 83, halves 161 x 125, all
    // cut to whole points.
    struct Case {
        int count;
        double width, height;
        int perRow;
        // The shapes of one to three members, given outright.
        std::vector<Rect> outright;
    };
    const std::vector<Case> cases{
        {1, 0, 0, 0, {Rect(80, 0, 161, 250)}},
        {2, 0, 0, 0, {Rect(0, 0, 161, 250), Rect(161, 0, 161, 250)}},
        {3, 0, 0, 0, {Rect(0, 0, 161, 125), Rect(161, 0, 161, 125), Rect(80, 125, 161, 125)}},
        {4, 161, 125, 2, {}},   {5, 107, 125, 3, {}},  {6, 107, 125, 3, {}},  {7, 107, 83, 3, {}},
        {8, 107, 83, 3, {}},    {9, 107, 83, 3, {}},   {10, 80, 83, 4, {}},   {11, 80, 83, 4, {}},
        {12, 80, 83, 4, {}},    {13, 80, 62, 4, {}},   {14, 80, 62, 4, {}},   {15, 80, 62, 4, {}},
        {16, 80, 62, 4, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        grid->clear();
        addMembers(1, c.count);
        ASSERT_EQ(grid->images().size(), static_cast<size_t>(c.count));
        EXPECT_EQ(grid->subviews().size(), static_cast<size_t>(c.count));
        std::vector<Rect> expected = c.outright;
        for (int i = 0; expected.size() < static_cast<size_t>(c.count); ++i)
            expected.push_back(Rect((i % c.perRow) * c.width, (i / c.perRow) * c.height, c.width, c.height));
        EXPECT_EQ(frames(), expected);
    }
    // The image views: a thin yellow border, touchable.
    const auto& first = grid->images().front();
    EXPECT_EQ(first->borderWidth(), 0.5);
    EXPECT_EQ(first->borderColor(), Color::rgba(1, 1, 0));
    EXPECT_TRUE(first->isUserInteractionEnabled());

    grid->clear();
    EXPECT_TRUE(grid->users().empty());
    EXPECT_TRUE(grid->images().empty());
    EXPECT_TRUE(grid->subviews().empty());
}

TEST_F(MemberGridTest, MembersBeyondSixteenWaitForAPlace) {
    addMembers(1, 17);
    // The same id again changes nothing.
    grid->add(memberGridId(3));
    ASSERT_EQ(grid->users().size(), 17u);
    EXPECT_TRUE(grid->isMember(memberGridId(17)));
    EXPECT_FALSE(grid->isMember(memberGridId(18)));
    EXPECT_EQ(grid->images().size(), 16u);
    EXPECT_EQ(grid->subviews().size(), 16u);

    // Not a member: nothing.
    grid->deleteUser(memberGridId(18));
    EXPECT_EQ(grid->users().size(), 17u);

    // One with a view leaves: the seventeenth takes the last place, so the
    // grid still shows sixteen.
    const auto leaving = grid->images()[4];
    grid->deleteUser(memberGridId(5));
    EXPECT_FALSE(grid->isMember(memberGridId(5)));
    EXPECT_EQ(leaving->superview(), nullptr);
    ASSERT_EQ(grid->users().size(), 16u);
    ASSERT_EQ(grid->images().size(), 16u);
    EXPECT_EQ(grid->subviews().size(), 16u);
    EXPECT_EQ(grid->users().back(), memberGridId(17));
    EXPECT_EQ(grid->images().back()->frame(), Rect(240, 186, 80, 62));
    EXPECT_EQ(grid->images()[4]->frame(), Rect(0, 62, 80, 62));

    // One without a view leaves: the views stay as they are.
    grid->add(memberGridId(18));
    EXPECT_EQ(grid->images().size(), 16u);
    const auto before = grid->images();
    grid->deleteUser(memberGridId(18));
    EXPECT_EQ(grid->users().size(), 16u);
    EXPECT_EQ(grid->images(), before);

    // The late member's avatar is the one loaded into its view.
    ASSERT_TRUE(loop().runUntil([&] { return showsAvatarOf(*grid->images().back(), 17); }, kPatienceSeconds));
}

TEST_F(MemberGridTest, FourToFiveMembersMovesOverOneSecond) {
    addMembers(1, 4);
    advance(QV_ZPAutoSizeImageView::kShowSeconds);
    const std::vector<Rect> four = frames();
    ASSERT_EQ(four[1], Rect(161, 0, 161, 125));

    grid->add(memberGridId(5));
    // The model frames are the new grid at once; what is drawn follows the
    // ease-in-out curve, half way at half time.
    const std::vector<Rect> five{Rect(0, 0, 107, 125), Rect(107, 0, 107, 125), Rect(214, 0, 107, 125),
                                 Rect(0, 125, 107, 125), Rect(107, 125, 107, 125)};
    EXPECT_EQ(frames(), five);
    auto expectNear = [](const Rect& actual, const Rect& expected) {
        EXPECT_NEAR(actual.minX(), expected.minX(), 0.05);
        EXPECT_NEAR(actual.minY(), expected.minY(), 0.05);
        EXPECT_NEAR(actual.width(), expected.width(), 0.05);
        EXPECT_NEAR(actual.height(), expected.height(), 0.05);
    };
    const auto& images = grid->images();
    // A quarter of the time in, the curve has covered 12.9 % of the way.
    advance(0.25);
    expectNear(images[1]->presentationFrame(), Rect(161 - 0.12916 * 54, 0, 161 - 0.12916 * 54, 125));
    advance(0.25);
    expectNear(images[0]->presentationFrame(), Rect(0, 0, 134, 125));
    expectNear(images[1]->presentationFrame(), Rect(134, 0, 134, 125));
    expectNear(images[3]->presentationFrame(), Rect(80.5, 125, 134, 125));
    // The new member grows out of the top left corner.
    expectNear(images[4]->presentationFrame(), Rect(53.5, 62.5, 53.5, 62.5));
    EXPECT_TRUE(images[0]->hasAnimations());

    advance(0.5);
    for (size_t i = 0; i < five.size(); ++i) {
        EXPECT_EQ(images[i]->presentationFrame(), five[i]) << i;
        EXPECT_FALSE(images[i]->hasAnimations()) << i;
    }
}

TEST_F(MemberGridTest, AvatarsLoadFromTheServerAndTapsReachTheDelegate) {
    auto recorder = std::make_shared<MemberGridTapRecorder>();
    grid->delegate = recorder;
    addMembers(1, 2);
    ASSERT_TRUE(loop().runUntil(
        [&] { return showsAvatarOf(*grid->images()[0], 1) && showsAvatarOf(*grid->images()[1], 2); },
        kPatienceSeconds));
    advance(QV_ZPAutoSizeImageView::kShowSeconds);
    // Drawn in their cells: the left and the right half.
    PixelProbe probe(window->snapshot());
    EXPECT_TRUE(PixelProbe::near(probe.at({80, 125}), memberGridColour(1))) << PixelProbe::describe(probe.at({80, 125}));
    EXPECT_TRUE(PixelProbe::near(probe.at({241, 125}), memberGridColour(2)));

    ASSERT_TRUE(driver->tap(*grid->images()[1]));
    loop().runOnce(0);
    ASSERT_EQ(recorder->taps.size(), 1u);
    EXPECT_EQ(recorder->taps[0], grid->images()[1].get());
}
