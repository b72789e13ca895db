// A conversation list of twenty cards in a table, filled the way the
// conversation list fills them, with avatars served on loopback through the
// API client's avatar loader: checked at known pixels and written as a PNG
// to look at (the path is printed).

#include "AppPaths.h"
#include "Clock.h"
#include "HttpTestServer.h"
#include "PixelProbe.h"
#include "QV_VersionManageTool.h"
#include "RowCellTestSupport.h"
#include "Screen.h"
#include "TableView.h"
#include "TestPatience.h"
#include "TextsShownCut.h"
#include "UserDefaults.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "ZPServer+Avatar.h"
#include "ZPXMPP.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

using platform::Color;
using platform::Point;
using platform::Rect;

namespace {

// Fills a table with twenty hand-built rows, waits on the event loop until the avatars have come
// from the loopback server, then renders the table once and checks that picture together with the
// state of the cells. The fixture points the shared ZPServer at the test server; person()
// registers an avatar reply and notes its colour, and addRow() appends the row. The colours and
// the rows are matched by index alone, so each row must add one entry to both, in the same order.
// Replies are registered before the table loads its data.
constexpr const char* kSnapshotMe = "10000050";
constexpr const char* kSnapshotRoomJid = "5e2a9c0b@muc.im.example";
// The card checks build on this height: row 2 starts at 186, its card runs from 190 to 275, and
// row 3 starts at 279.
constexpr double kSnapshotRowHeight = 93;

// The HTTP server is a member, so it is destroyed only after TearDown() has dropped the image
// loader and let the worker pool go idle.
class ConversationListSnapshotTest : public RowCellTest {
protected:
    void SetUp() override {
        RowCellTest::SetUp();
        ZPXMPP::resetForTesting();
        // The own id goes into both the stored defaults and the server object, so the two agree
        // whichever is read.
        platform::UserDefaults::standard().set("myUserId", std::string(kSnapshotMe));
        ZPServer& server = ZPServer::sharedServer();
        server.myself->userId = kSnapshotMe;
        // Avatar URLs must start with the loopback server's base, because pathOf() cuts that many
        // characters off them.
        server.config->downloadAvatarUrl = http.url("/");
        server.imageLoader = makeDesktopImageLoader(platform::AppPaths::caches() + "/ZPImageCache");
    }
    void TearDown() override {
        // The order matters: the loader goes first, then the workers finish, then the loop gets
        // one turn without waiting, all before the state they may use is reset.
        ZPServer::sharedServer().imageLoader.reset();
        platform::WorkerPool::shared().waitIdle();
        loop().runOnce(0);
        ZPXMPP::resetForTesting();
        RowCellTest::TearDown();
    }

    // A person's row; its avatar is served in `rgb`.
    std::shared_ptr<QV_ZPUserObject> person(const std::string& id, const std::string& name, int unread, uint32_t rgb) {
        auto user = std::make_shared<QV_ZPUserObject>();
        user->userId = id;
        user->userNickname = name;
        user->msgsNew = unread;
        TestReply reply;
        reply.body = solidJpeg(rgb);
        reply.contentType = "image/jpeg";
        // The path comes from the same URL builder the app uses, so the test does not repeat the
        // URL's format.
        http.reply("GET", pathOf(ZPServer::sharedServer().avatars().headImageSmallUrlWithUserId(id)), reply);
        // Recorded on each call, so the returned user has to become the very next row; otherwise
        // the later colours shift against their rows.
        avatarColours.push_back(rgb);
        return user;
    }
    // Cuts by length without comparing, so it is meant only for URLs built on the test server's
    // base.
    std::string pathOf(const std::string& url) const { return url.substr(http.baseUrl().size()); }

    HttpTestServer http;
    // By row.
    std::vector<uint32_t> avatarColours;
};

} // namespace

TEST_F(ConversationListSnapshotTest, TwentyConversationsWithServedAvatars) {
    const auto emoji = emojiNames(4);
    // Indexes 0 to 3 are used below, so a shorter list has to stop the test here.
    ASSERT_EQ(emoji.size(), 4u);
    auto rows = std::make_shared<ConversationListRows>();
    auto addRow = [&](std::shared_ptr<QV_ZPUserObject> user, std::string summary, int type = 1) {
        // The size is read before the push, so row 0 gets 60, row 1 gets 120 and row 19 gets 1200.
        const int64_t age = 60 * static_cast<int64_t>(rows->rows.size() + 1);
        rows->rows.push_back({std::move(user), std::move(summary), type, age});
    };

    // 0: pinned, with a remark name and a count of 3.
    auto pinned = person("10000101", "Alice", 3, 0x2E86DE);
    pinned->remarkName = "爱丽丝";
    pinned->topTime = platform::wallNow();
    addRow(pinned, "明天上午十点开会" + emojiCode(emoji[0]));
    // 1: muted, 42 unread.
    auto muted = person("10000102", "Bob", 42, 0x27AE60);
    muted->offlineNoPushMsg = 1;
    addRow(muted, "好的，收到");
    // 2: a draft.
    auto drafted = person("10000103", "Carol", 0, 0xE67E22);
    drafted->lastInput = "我晚点回你";
    addRow(drafted, "last message");
    // 3: a group with a mention and 150 unread.
    auto group = std::make_shared<QV_ZPUserObject>();
    // Built by hand instead of through person(), because a room's avatar has its own URL, made
    // from the room JID.
    group->userId = kSnapshotRoomJid;
    group->userNickname = "项目讨论组";
    group->roomId = "6a1f";
    group->msgsNew = 150;
    group->isAtMe = 1;
    {
        TestReply reply;
        reply.body = solidJpeg(0x8E44AD);
        reply.contentType = "image/jpeg";
        http.reply("GET",
                   pathOf(ZPServer::sharedServer().avatars().roomHeadImageUrlWithRoomJid(kSnapshotRoomJid)),
                   reply);
        // Keeps index 3 of the colours in step with the group's row.
        avatarColours.push_back(0x8E44AD);
    }
    addRow(group, "周五前提交" + emojiCode(emoji[1]) + emojiCode(emoji[2]));
    // 4: emoji only, pinned and muted.
    auto both = person("10000105", "Dave", 7, 0xC0392B);
    both->topTime = platform::wallNow() - 100;
    both->offlineNoPushMsg = 1;
    addRow(both, emojiCode(emoji[3]) + emojiCode(emoji[0]) + emojiCode(emoji[1]));
    // 5: the new friends row: the badge without its number.
    addRow(person("10001", "新的朋友", 2, 0xF1C40F), "有人请求加你为好友");
    // 6: a picture message: plain preview text.
    addRow(person("10000107", "Erin", 0, 0x16A085), "[图片]", 2);
    // 7 to 19: ordinary rows with counts 0, 3, 42 and 150 in turn.
    const uint32_t palette[] = {0x34495E, 0x1ABC9C, 0x9B59B6, 0xD35400, 0x2980B9, 0x7F8C8D, 0x2ECC71};
    const int counts[] = {0, 3, 42, 150};
    // For i = 7 the id is 10000217, the count is counts[3] = 150 and the colour palette[0]; for i
    // = 8 the count is 0 and the colour palette[1]. Rows 9, 12, 15 and 18 take the long preview.
    for (int i = 7; i < 20; ++i) {
        const std::string id = "100002" + std::to_string(10 + i);
        addRow(person(id, "用户" + std::to_string(i), counts[i % 4], palette[i % 7]),
            i % 3 == 0 ? "这是一条比较长的消息预览，它会在预览的末尾被截断显示" : "你好");
    }
    ASSERT_EQ(rows->rows.size(), 20u);

    const double width = platform::Screen::width();
    // At 20 * 93 = 1860 points the table is as high as its content, so each row lies within its
    // bounds and in the picture.
    auto table = std::make_shared<platform::TableView>(Rect(0, 0, width, 20 * kSnapshotRowHeight));
    window->addSubview(table);
    table->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    table->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    table->setRowHeight(kSnapshotRowHeight);
    table->setDataSource(rows);
    table->reloadData();
    driver->layout();

    auto cellAt = [&](int row) {
        return std::dynamic_pointer_cast<QV_ZP_QV2Cell>(table->cellForRowAtIndexPath({0, row}));
    };
    // Every avatar in its served colour.
    auto avatarCentre = [&](int row) {
        // Until an image is set this gives the clear colour, which matches none of the opaque
        // served colours, so the wait goes on.
        const auto image = cellAt(row)->headImageView->image();
        return image ? image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2) : Color::clearColor();
    };
    // The predicate needs all twenty avatars at once; the tolerance of 0.05 leaves room for JPEG
    // loss.
    const bool arrived = loop().runUntil(
        [&] {
            for (int row = 0; row < 20; ++row)
                if (!PixelProbe::near(avatarCentre(row), Color::fromRgb(avatarColours[static_cast<size_t>(row)]), 0.05))
                    return false;
            return true;
        },
        kPatienceSeconds);
    ASSERT_TRUE(arrived) << "requests served: " << http.requestCount();
    EXPECT_EQ(textsShownCut(*driver), "") << "a long preview keeps to its line by design";

    // Laid out again, since images have arrived since the first pass.
    driver->layout();
    const auto image = table->renderToImage(2);
    ASSERT_TRUE(image);
    const std::string path = UiTestDriver::snapshotPath("conversation-list");
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    {
        const std::string png = image->pngData();
        // Binary mode keeps the PNG bytes unchanged on platforms that translate line ends, and
        // truncation replaces an earlier snapshot.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        ASSERT_TRUE(out.good()) << path;
    }
    std::printf("conversation list snapshot: %s\n", path.c_str());
    const PixelProbe probe(image);

    // Points of a row's card, in the table's coordinates.
    auto card = [&](int row) { return cellAt(row)->bgView->convertRectTo(cellAt(row)->bgView->bounds(), table.get()); };
    const auto& factory = UIFactory::sharedUIFactory();
    for (int row = 0; row < 20; ++row) {
        const auto cell = cellAt(row);
        ASSERT_TRUE(cell) << row;
        const Rect avatar = cell->headImageView->convertRectTo(cell->headImageView->bounds(), table.get());
        // Samples the rendered table, where avatarCentre() looked at the image itself, so this
        // also shows that the avatar is drawn in its own row.
        const Color inAvatar = probe.at({avatar.x() + 10, avatar.maxY() - 10});
        EXPECT_TRUE(PixelProbe::near(inAvatar, Color::fromRgb(avatarColours[static_cast<size_t>(row)]), 0.06))
            << "row " << row << ": " << PixelProbe::describe(inAvatar);
        const Rect c = card(row);
        EXPECT_EQ(c, Rect(factory.globelEdgeInset, row * kSnapshotRowHeight + 4, width - 20, 85)) << row;
        // The card's edge in the border colour, the gap between cards in the page's.
        const Color edge = probe.at({c.x() + 0.1, c.midY()});
        EXPECT_TRUE(PixelProbe::near(edge, factory.cardBorderColor, 0.08)) << row << ": " << PixelProbe::describe(edge);
        // The card starts 4 points below the top of its row, so 2 points above the card is the
        // middle of that strip: y = 2 for row 0, y = 95 for row 1.
        const Color gap = probe.at({c.midX(), c.y() - 2});
        EXPECT_TRUE(PixelProbe::near(gap, factory.globalBgColor, 0.01)) << row << ": " << PixelProbe::describe(gap);
        // The card's face: pinned rows grey, the others white.
        const bool pinned = row == 0 || row == 4;
        const Color face = probe.at({c.maxX() - 60, c.y() + 10});
        EXPECT_TRUE(PixelProbe::near(face, pinned ? QV_ZP_QV2Cell::pinnedCard() : Color::whiteColor(), 0.01))
            << row << ": " << PixelProbe::describe(face);
        EXPECT_EQ(!cell->stickView->isHidden(), pinned) << row;
        // Badges: red, grey when muted, none for no count.
        const int unread = static_cast<int>(ZPInteger(rows->rows[static_cast<size_t>(row)].user->msgsNew));
        // These are the rows given offlineNoPushMsg above; changing the set-up means changing this
        // list and the pinned one too.
        const bool muted = row == 1 || row == 4;
        const Rect badge = cell->bageNumber->convertRectTo(cell->bageNumber->bounds(), table.get());
        EXPECT_EQ(!cell->bageNumber->isHidden(), unread > 0) << row;
        if (unread > 0) {
            const Color fill = probe.at({badge.x() + 2.5, badge.midY()});
            EXPECT_TRUE(PixelProbe::near(fill, muted ? QV_ZP_QV2Cell::mutedBadgeColor() : factory.badgeBgColor, 0.04))
                << row << ": " << PixelProbe::describe(fill);
        }
    }
    // The new-friends row shows a badge without its number.
    EXPECT_TRUE(cellAt(5)->bageNumber->qv_lb->isHidden());
    // The group's count of 150 is shown capped.
    EXPECT_EQ(cellAt(3)->bageNumber->qv_lb->text(), "99+");
    // The draft and the mention are red.
    auto redInPreview = [&](int row) {
        const auto cell = cellAt(row);
        return probe.count(cell->lbSubTitle->convertRectTo(cell->lbSubTitle->bounds(), table.get()),
                           [](Color c) { return c.red > 0.8 && c.green < 0.35 && c.blue < 0.35; });
    };
    EXPECT_GT(redInPreview(2), 10);
    EXPECT_GT(redInPreview(3), 10);
    // Row 1 has neither a draft nor a mention, so it is the control showing that an ordinary
    // preview holds no red at all.
    EXPECT_EQ(redInPreview(1), 0);
}
