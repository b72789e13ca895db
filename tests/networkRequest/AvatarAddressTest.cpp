// Avatar addresses, the room hash, the built-in pictures of special
// accounts, the name tile, the removal of cached avatars, the square crop,
// and the text helpers behind them.

#include "AvatarTestSupport.h"
#include "NSStrUtil.h"
#include "QV_ZPUserObject.h"
#include "ZPServer+Avatar.h"

#include <gtest/gtest.h>

using nlohmann::json;

namespace {

// The id is json because the same account can reach the address code as a number or as text, and
// both spellings have to give one address. The two paths are relative; the test puts kBase in
// front of them.
struct UrlCase {
    json id;
    std::string thumbnail;
    std::string full;
};

} // namespace

// The folder is the number at the front of the id modulo 10000, written without leading zeros. So
// 10001234 goes to 1234, 20000000 to 0 and 10000050_ios to 50, while an id that starts with no
// digit goes to 0. The file name keeps the whole id, suffix included, so devices of one account
// share a folder but not a file.
TEST_F(AvatarTest, UserAddressesUseTheFolderOfTheLastFourDigits) {
    const std::vector<UrlCase> cases = {
        {"10001234", "avatar/t/1234/10001234.jpg", "avatar/o/1234/10001234.jpg"},
        {10001234, "avatar/t/1234/10001234.jpg", "avatar/o/1234/10001234.jpg"},
        {"20000000", "avatar/t/0/20000000.jpg", "avatar/o/0/20000000.jpg"},
        {20000000, "avatar/t/0/20000000.jpg", "avatar/o/0/20000000.jpg"},
        {"10005", "avatar/t/5/10005.jpg", "avatar/o/5/10005.jpg"},
        {"10000050_ios", "avatar/t/50/10000050_ios.jpg", "avatar/o/50/10000050_ios.jpg"},
        // A large id keeps its 64-bit value.
        {"98765432101234", "avatar/t/1234/98765432101234.jpg", "avatar/o/1234/98765432101234.jpg"},
        // What cannot be a path segment is encoded.
        {"a/b?c", "avatar/t/0/a%2Fb%3Fc.jpg", "avatar/o/0/a%2Fb%3Fc.jpg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        EXPECT_EQ(server().avatars().headImageSmallUrlWithUserId(c.id), kBase + c.thumbnail);
        EXPECT_EQ(server().avatars().QV_getHeadImageOUrlWithUserId(c.id), kBase + c.full);
    }
}

TEST_F(AvatarTest, RoomHashAndRoomAddress) {
    // The hash runs over the characters as h = h * 31 + unit: 97 * 31 + 98 = 3105, then 3105 * 31
    // + 99 = 96354.
    EXPECT_EQ(ZPServer::Avatars::gethashCode("abc"), 96354);
    // The two folders come from the hash: 96354 modulo 10000 is 6354, and the second folder is
    // that plus 10000, hence 16354. Existing room pictures are found only while both the hash and
    // this split stay as they are.
    EXPECT_EQ(server().avatars().roomHeadImageUrlWithRoomJid("abc"),
              std::string(kBase) + "avatar/o/6354/16354/abc.jpg");
    EXPECT_EQ(ZPServer::Avatars::gethashCode(""), 0);
    // A unit whose low byte is 0 counts 0 (U+0100; the low surrogate DE00).
    EXPECT_EQ(ZPServer::Avatars::gethashCode("a\u0100"), 97 * 31);
    // This character is two UTF-16 units, D83D and DE00. The first counts with its full value, the
    // second adds 0 but still causes the multiplication, so the hash works on UTF-16 units and not
    // on UTF-8 bytes or code points.
    EXPECT_EQ(ZPServer::Avatars::gethashCode("\U0001F600"), 0xD83D * 31);
    // Wrapping in 32 bits, and the folders of a negative hash.
    EXPECT_EQ(ZPServer::Avatars::gethashCode("room2@muc.x"), -2036316100);
    // The sign is dropped before the folders are taken: 2036316100 modulo 10000 is 6100, and 16100
    // follows from it. A plain remainder of the negative hash would put a minus sign into the
    // path.
    EXPECT_EQ(server().avatars().roomHeadImageUrlWithRoomJid("room2@muc.x"),
              std::string(kBase) + "avatar/o/6100/16100/room2@muc.x.jpg");
}

namespace {

// One row describes one of two outcomes, chosen by whether picture is empty. The address is read
// only when a load is expected, so rows with a built-in picture leave it blank.
struct SpecialCase {
    json id;
    // The built-in picture shown, or empty: loaded from this address.
    std::string picture;
    std::string address;
};

// Takes the method under test as a member pointer, so the thumbnail and the full-size tables run
// through the same checks although their rules for special accounts differ.
class SpecialAvatarTest : public AvatarTest {
protected:
    using Show = void (ZPServer::Avatars::*)(const json&, const std::string&,
                                             const ZPServer::Avatars::AvatarView&);

    // Each case on an empty view: the old tile goes, then the built-in
    // picture shows, or the address loads over "avatar_normal".
    void check(Show show, const std::vector<SpecialCase>& cases) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id.dump());
            // The records of the previous case have to go, because the checks below read index 0
            // and expect exactly one entry. With shown set to null the view counts as empty, which
            // is what makes "avatar_normal" the expected placeholder.
            loader->loads.clear();
            loader->setImages.clear();
            loader->shown = nullptr;
            // The removal counter keeps growing over the cases, so each one is measured against
            // its own starting value.
            const int removals = loader->subviewRemovals;
            (server().avatars().*show)(c.id, "", nullptr);
            EXPECT_EQ(loader->subviewRemovals, removals + 1);
            if (c.picture.empty()) {
                ASSERT_EQ(loader->loads.size(), 1u);
                EXPECT_EQ(loader->loads[0].url, kBase + c.address);
                EXPECT_TRUE(loader->loads[0].intoView);
                EXPECT_TRUE(samePicture(loader->loads[0].placeholder, builtIn("avatar_normal")));
            } else {
                // A built-in picture is set directly. A load started as well could later replace
                // it with whatever the server holds for that id.
                EXPECT_TRUE(loader->loads.empty());
                ASSERT_EQ(loader->setImages.size(), 1u);
                EXPECT_TRUE(samePicture(loader->setImages[0], builtIn(c.picture)));
            }
        }
    }
};

} // namespace

// The device suffix counts only together with my own account number, 10000050: the same _android
// ending on 10000060 leads to an ordinary load.
TEST_F(SpecialAvatarTest, Thumbnails) {
    check(&ZPServer::Avatars::QV_getHeadImageSmallWIthUserId,
          {
              {1100, "icon_quvo_transfer", ""},
              {"1100", "icon_quvo_transfer", ""},
              {"10000050_android", "QV_addressbook_phone_contact", ""},
              {"10000050_ios", "QV_addressbook_phone_contact", ""},
              {"10000050_pc", "QV_addressbook_compute", ""},
              {"10000050_mac", "QV_addressbook_compute", ""},
              {"10000050_web", "QV_addressbook_compute", ""},
              // System accounts have no built-in thumbnail.
              {10005, "", "avatar/t/5/10005.jpg"},
              {"10000", "", "avatar/t/0/10000.jpg"},
              // Someone else's devices are loaded like anyone.
              {"10000060_android", "", "avatar/t/60/10000060_android.jpg"},
          });
}

// The rows mark the edges of the system range: 10000 and 10099 show im_10000, while their
// neighbours 9999 and 10100 are loaded. 10005 lies inside that range but has its own picture, so
// it must be matched before the range is.
TEST_F(SpecialAvatarTest, FullSize) {
    check(&ZPServer::Avatars::QV_getHeadImageLargeWithUserId,
          {
              {10000, "im_10000", ""},
              {"10099", "im_10000", ""},
              {10005, "积分机器人", ""},
              {"1100", "icon_quvo_transfer", ""},
              {"10000050_android", "fdy", ""},
              {"10000050_pc", "feb", ""},
              {"10000050_mac", "feb", ""},
              // My own phone and web devices come from the store in this form.
              {"10000050_ios", "", "avatar/o/50/10000050_ios.jpg"},
              {"10000050_web", "", "avatar/o/50/10000050_web.jpg"},
              {10100, "", "avatar/o/100/10100.jpg"},
              {"9999", "", "avatar/o/9999/9999.jpg"},
          });
}

TEST_F(AvatarTest, ThePictureAlreadyShownIsThePlaceholder) {
    const auto shown = solid(0x336699);
    loader->shown = shown;
    server().avatars().QV_getHeadImageSmallWIthUserId("10000060", "", nullptr);
    ASSERT_EQ(loader->loads.size(), 1u);
    // This compares the picture object itself, not its pixels: the view's current picture is
    // handed on as it is, so the view does not fall back to the default while the new one loads.
    EXPECT_EQ(loader->loads[0].placeholder, shown);
    EXPECT_EQ(loader->loads[0].options, ZPImageLoader::None);
}

// Follows a request through to its failed end, where the tile is made. A name passed by the caller
// wins over the stored one: 10000060 is stored as 欧阳娜娜, yet shows Bob when Bob is passed.
TEST_F(AvatarTest, AFailedLoadShowsTheEndOfTheName) {
    // A stored contact, a stored room and a stranger.
    QV_ZPUserObject contact;
    contact.userId = "10000060";
    contact.userNickname = "欧阳娜娜";
    ASSERT_TRUE(contact.insert());
    QV_ZPUserObject room;
    room.userId = "8b1e2f4c6d@muc.im.example";
    room.userNickname = "Weekend hikers";
    room.roomId = "5f0c";
    ASSERT_TRUE(room.insertRoom());

    struct TileCase {
        json id;
        std::string name;
        std::string tile; // empty: no tile, the placeholder stays
    };
    // The tile text is cut by the same rule as in TheEndOfAName below, with length 2: Alice
    // becomes lice. The room row has a name both passed and stored and still expects no tile, so
    // the kind of id decides there, not a lack of text.
    const std::vector<TileCase> cases = {
        {"10000070", "Alice", "lice"},
        {"10000060", "", "娜娜"},
        {"10000060", "Bob", "Bob"},
        {10000050, "", "anne"},           // my own nickname
        {"10000080", "", ""},             // nobody knows a name
        {"8b1e2f4c6d@muc.im.example", "Weekend hikers", ""}, // rooms get no tile
    };
    const auto theme = QV_SkinManage::sharedInstance().themeColor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id.dump());
        // The tiles are not cleared here. The check for exactly one tile therefore also demands
        // that the tile of the previous case has gone by then.
        loader->loads.clear();
        loader->setImages.clear();
        loader->shown = nullptr;
        server().avatars().QV_getHeadImageSmallWIthUserId(c.id, c.name, nullptr);
        ASSERT_EQ(loader->loads.size(), 1u);
        const auto placeholder = loader->loads[0].placeholder;
        // Ends the load with no picture and the error flag set, the outcome that calls for a tile.
        loader->finish(0, nullptr, true);
        if (c.tile.empty()) {
            EXPECT_TRUE(loader->tiles.empty());
        } else {
            ASSERT_EQ(loader->tiles.size(), 1u);
            EXPECT_EQ(loader->tiles[0].text, c.tile);
            EXPECT_EQ(loader->tiles[0].background, theme);
        }
        // The tile lies over the placeholder and does not replace it, so the view's picture must
        // be unchanged in either branch.
        EXPECT_EQ(loader->shown, placeholder);
    }
}

TEST_F(AvatarTest, ASuccessfulLoadNeedsNoTile) {
    server().avatars().QV_getHeadImageLargeWithUserId("10000070", "Alice", nullptr);
    const auto picture = solid(0x00AA00);
    loader->finish(0, picture, false);
    EXPECT_TRUE(loader->tiles.empty());
    EXPECT_EQ(loader->shown, picture);
}

// A changed avatar has to disappear in both sizes. If only the thumbnail were dropped, the
// full-size view would go on showing the old picture from the cache.
TEST_F(AvatarTest, RemovingCachedAvatarsDropsBothAddresses) {
    server().avatars().QV_delHeadImageWithUserId(10001234);
    EXPECT_EQ(loader->removed, (std::vector<std::string>{kBase + std::string("avatar/t/1234/10001234.jpg"),
                                                          kBase + std::string("avatar/o/1234/10001234.jpg")}));
    // Without an avatar store the addresses are no web addresses.
    loader->removed.clear();
    server().config->downloadAvatarUrl = "";
    server().avatars().QV_delHeadImageWithUserId("10001234");
    EXPECT_TRUE(loader->removed.empty());
}

TEST_F(AvatarTest, AnyPictureIsCutToItsCentredSquare) {
    server().avatars().QV_getImageWithUrl("http://pictures.test/wide.png", nullptr);
    ASSERT_EQ(loader->loads.size(), 1u);
    EXPECT_EQ(loader->loads[0].options, ZPImageLoader::RefreshCached);
    EXPECT_TRUE(samePicture(loader->loads[0].placeholder, builtIn("avatar_normal")));

    // 40 x 20: red, green (the middle 20), blue.
    auto wide = platform::Image::fromDrawing({40, 20}, 1.0, [](platform::Canvas& canvas) {
        canvas.fillRect({0, 0, 10, 20}, platform::Color::redColor());
        canvas.fillRect({10, 0, 20, 20}, platform::Color::greenColor());
        canvas.fillRect({30, 0, 10, 20}, platform::Color::blueColor());
    });
    // The square's side is the shorter edge, 20, and it starts at (40 - 20) / 2 = 10, so it covers
    // columns 10 to 29, which are all green. A cut one column too far left would show red at (0,
    // 0), one too far right blue at (19, 19).
    loader->finish(0, wide, false);
    ASSERT_TRUE(loader->shown);
    EXPECT_EQ(loader->shown->pixelWidth(), 20);
    EXPECT_EQ(loader->shown->pixelHeight(), 20);
    EXPECT_EQ(loader->shown->pixel(0, 0), platform::Color::greenColor());
    EXPECT_EQ(loader->shown->pixel(19, 19), platform::Color::greenColor());

    // A square picture stays as it is.
    loader->setImages.clear();
    server().avatars().QV_getImageWithUrl("http://pictures.test/square.png", nullptr);
    // The load has index 1 because the list still holds the wide picture's load at index 0.
    loader->finish(1, solid(0x123456, 30, 30), false);
    EXPECT_TRUE(loader->setImages.empty());
}

TEST_F(AvatarTest, WithoutALoaderNothingHappens) {
    // Only the server lets go of the loader. The fixture still holds it, so a load that reached it
    // anyway would be seen in the last check.
    server().imageLoader.reset();
    server().avatars().QV_getHeadImageSmallWIthUserId("10000060", "Alice", nullptr);
    server().avatars().QV_getRoomHeadImageSmallWithUserId("abc", std::string("5f0c"), nullptr);
    server().avatars().QV_getImageWithUrl("http://pictures.test/a.png", nullptr);
    server().avatars().QV_delHeadImageWithUserId("10000060");
    EXPECT_TRUE(loader->loads.empty());
}

// ---- text helpers ------------------------------------------------------------------

TEST(AvatarTextTest, TheEndOfAName) {
    struct Case {
        std::string text;
        int len;
        std::string end;
    };
    // Latin letters count half as much as Chinese characters: length 2 keeps two characters of 张三丰
    // but four letters of Alice, and length 3 keeps six letters of Christopher. A text that
    // already fits comes back whole, as Bob does. In the mixed name only the space and 娜 remain.
    const std::vector<Case> cases = {
        {"张三丰", 2, "三丰"},
        {"Alice", 2, "lice"},
        {"Bob", 2, "Bob"},
        {"张三", 2, "张三"},
        {"ab", 2, "ab"},
        {"", 2, ""},
        {"Li 娜", 2, " 娜"},
        {"欧阳娜娜", 3, "阳娜娜"},
        {"Christopher", 3, "topher"},
        // Whole characters only: an emoji is never split.
        {"😀😀😀", 2, "😀😀"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ZPServer::Avatars::subTextString(c.text, c.len), c.end);
    }
}

TEST(AvatarTextTest, WebAddresses) {
    struct Case {
        std::string text;
        bool url;
    };
    const std::vector<Case> cases = {
        {"http://example.com", true},
        {"https://a.b-c.example:8080/path/x.jpg?x=1&y=2", true},
        {"http://127.0.0.1:8092/avatar/t/50/10000050.jpg", true},
        {"www.example.com", true},
        {"www.example.com/a/b", true},
        {"http://example.com/a\\b(c)!*~$@", true},
        {"http://example.com/a b", false},
        {"http://example.com/#frag", false},
        {"http://exa_mple.com", false},
        {"ftp://example.com", false},
        {"HTTP://example.com", false},
        {"example.com", false},
        {"http://", false},
        {"see http://example.com", false},
        {"http://example.com:port", false},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NSStrUtil::isUrl(c.text), c.url);
    }
}
