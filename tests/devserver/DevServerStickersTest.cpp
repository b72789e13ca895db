// Collected stickers and sticker packs through the client's own operations,
// and the stack's animated stickers served back over HTTP.

#include "DevServerTestSupport.h"
#include "HttpClient.h"
#include "Image.h"
#include "RunLoop.h"
#include "ZPServer+Emoticon.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Turns the client's callback-style emoticon calls into plain return values, so a test reads from
// top to bottom: ask makes a result object, starts the operation and waits for its reply. Requests
// count as those of whoever the client is signed in as, so signedInAccount and actAs decide whose
// stickers or packs the next call touches. SetUp leaves Alice signed in, and tests that check
// ownership bring in Bob and switch back. A second fixture further down builds on this one to read
// the general collection, which leaves stickers out.
class DevServerStickersTest : public DevServerTest {
protected:
    // The base SetUp has to come first: it starts the server that Alice's registration and login
    // go to.
    void SetUp() override {
        DevServerTest::SetUp();
        alice = signedInAccount("13700000070", "Alice");
    }

    // One operation of the client with a fresh result object; its result.
    template <typename Operation>
    RecordingCaller::Event ask(Operation operation) {
        // A new caller for each call, because waitFor returns the first result a caller recorded;
        // a reused one would hand back the earlier reply.
        auto caller = makeCaller();
        operation(caller);
        return waitFor(caller);
    }
    RecordingCaller::Event collect(const std::string& url) {
        // Capturing by reference holds up here because ask runs the operation and waits for its
        // reply before it returns, while the url still lives.
        return ask([&](const auto& c) {
            server().emoticons().QV_addFavoriteWithEmoji(
                {{{"msg", url}, {"type", "6"}, {"collectType", 0}, {"url", url}}}, c);
        });
    }
    // Asks for page 0 only. The test with 101 stickers expects to find all of them on it.
    RecordingCaller::Event collected() {
        return ask([&](const auto& c) { server().emoticons().QV_userEmojiListWithPageIndex(0, c); });
    }
    // The ids go out as one comma-separated text, exactly as given, so a test can also send empty
    // pieces or malformed ids.
    RecordingCaller::Event deleteCollected(const std::string& ids) {
        return ask([&](const auto& c) { server().emoticons().QV_userEmojiDeleteWithId(ids, c); });
    }
    RecordingCaller::Event store() {
        return ask([&](const auto& c) { server().emoticons().getEmjioStoreListWithPageIndex(0, c); });
    }
    // The reply's array holds a single object, and the user's packs are the list under its
    // "imEmojiStore"; an empty list there means no packs.
    RecordingCaller::Event myPacks() {
        return ask([&](const auto& c) { server().emoticons().getMyEmjioListWithPageIndex(0, c); });
    }
    RecordingCaller::Event addPack(const std::string& id) {
        return ask([&](const auto& c) { server().emoticons().AddEmjioListToMineWithCustomEmoId(id, c); });
    }
    RecordingCaller::Event removePack(const std::string& id) {
        return ask([&](const auto& c) { server().emoticons().deleteMyEmjioListWithCustomEmoId(id, c); });
    }

    std::vector<std::string> collectedUrls() {
        auto r = collected();
        // EXPECT and not ASSERT, since ASSERT can only leave a function that returns void. After a
        // failure the loop still runs over whatever the reply carried.
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        std::vector<std::string> urls;
        for (const auto& e : r.array) urls.push_back(e.value("url", std::string()));
        return urls;
    }

    // Gives the body of a 200 reply, and nullopt for any other status or when nothing comes within
    // 30 seconds. contentType is written only on success, so a failed download leaves the caller's
    // text as it was.
    std::optional<std::string> download(const std::string& url, std::string* contentType = nullptr) {
        std::optional<platform::HttpResponse> reply;
        platform::HttpClient::shared().start(platform::HttpRequest::get(url),
                                             [&](const platform::HttpResponse& r) { reply = r; });
        if (!platform::RunLoop::main().runUntil([&] { return reply.has_value(); }, 30.0)) return std::nullopt;
        if (reply->status != 200) return std::nullopt;
        if (contentType) *contentType = reply->contentType();
        return reply->body;
    }

    // Kept so that actAs can switch back to her after signedInAccount has left the client signed
    // in as somebody else.
    Account alice;
};

TEST_F(DevServerStickersTest, CollectListAndDeleteOwnStickers) {
    auto first = collect("http://example.test/a.gif");
    ASSERT_EQ(first.kind, "success") << first.dict.dump();
    EXPECT_EQ(first.dict.value("type", 0), 6);
    EXPECT_EQ(first.dict.value("url", std::string()), "http://example.test/a.gif");
    const int64_t firstId = first.dict.value("emojiId", int64_t{0});
    // Rules out 0, the default for a missing field; otherwise the next comparison would pass as 0
    // == 0 when neither reply names an id.
    ASSERT_GT(firstId, 0);
    // The same address again keeps one record.
    EXPECT_EQ(collect("http://example.test/a.gif").dict.value("emojiId", int64_t{0}), firstId);
    const int64_t secondId = collect("http://example.test/b.gif").dict.value("emojiId", int64_t{0});
    // Three collects, two entries: the repeated a.gif is listed once, and the later b.gif stands
    // before it.
    EXPECT_EQ(collectedUrls(), (std::vector<std::string>{"http://example.test/b.gif", "http://example.test/a.gif"}));

    // Another user sees none of them and may delete none of them.
    auto bob = signedInAccount("13700000071", "Bob");
    // Registering Bob also signed him in, so this listing and the deletion after it are his
    // requests, although firstId is Alice's.
    EXPECT_TRUE(collectedUrls().empty());
    auto r = deleteCollected(std::to_string(firstId));
    EXPECT_EQ(r.kind, "failed");
    EXPECT_EQ(resultCode(r.dict), resultCodes::kNotFound);
    // Only swaps the token and user id the client holds; nothing is sent, and the token from
    // Alice's login is used again.
    actAs(alice);
    EXPECT_EQ(collectedUrls().size(), 2u);

    // Empty ids are skipped; a list naming one foreign id deletes nothing.
    actAs(bob);
    // Bob collects a sticker of his own so that the list below names an id that exists but belongs
    // to another user.
    const int64_t bobsId = collect("http://example.test/c.gif").dict.value("emojiId", int64_t{0});
    actAs(alice);
    // Alice's own id comes first in the list. If ids were deleted one by one until a bad one
    // turned up, hers would be gone and the count below would be 1.
    EXPECT_EQ(deleteCollected(std::to_string(firstId) + "," + std::to_string(bobsId)).kind, "failed");
    EXPECT_EQ(collectedUrls().size(), 2u);
    // With ids 1 and 2 this sends ",1,,2,": five pieces, three of them empty, and just the two
    // real ones count.
    r = deleteCollected("," + std::to_string(firstId) + ",," + std::to_string(secondId) + ",");
    EXPECT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_TRUE(collectedUrls().empty());
    EXPECT_EQ(deleteCollected("").kind, "success");
    actAs(bob);
    // Bob's sticker was named in Alice's refused deletion and is still there.
    EXPECT_EQ(collectedUrls(), std::vector<std::string>{"http://example.test/c.gif"});
}

TEST_F(DevServerStickersTest, DeletesAtMostOneHundredIdsAtOnce) {
    // Filled in collecting order, so ids[100] belongs to s100.gif, the one sticker left at the
    // end.
    std::vector<int64_t> ids;
    for (int i = 0; i < 101; ++i)
        ids.push_back(collect("http://example.test/s" + std::to_string(i) + ".gif").dict.value("emojiId", int64_t{0}));
    // The first count ids with a comma before each but the first: joined(3) is "id0,id1,id2". The
    // count must not exceed the 101 ids collected.
    const auto joined = [&](std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(ids[i]);
        return text;
    };
    // One id over the limit refuses the whole request; it isn't cut down to the first hundred, as
    // the 101 stickers still listed show.
    auto refused = deleteCollected(joined(101));
    EXPECT_EQ(refused.kind, "failed");
    EXPECT_EQ(resultCode(refused.dict), resultCodes::kBadParameter);
    EXPECT_EQ(collectedUrls().size(), 101u);
    // 100 pieces, one of them empty, count as 100.
    EXPECT_EQ(resultCode(deleteCollected(joined(99) + ",,").dict), resultCodes::kBadParameter);
    // Exactly 100 ids are accepted. They are ids[0] to ids[99], so s100.gif alone remains.
    auto r = deleteCollected(joined(100));
    EXPECT_EQ(r.kind, "success") << r.dict.dump();
    EXPECT_EQ(collectedUrls(), std::vector<std::string>{"http://example.test/s100.gif"});
}

TEST_F(DevServerStickersTest, RefusesMalformedStickersAndIds) {
    const struct {
        const char* what;
        nlohmann::json entry;
    } entries[] = {
        {"no address", {{"type", "6"}, {"collectType", 0}}},
        {"not a web address", {{"type", "6"}, {"url", "file:///etc/passwd"}}},
        {"unknown type", {{"type", "7"}, {"url", "http://example.test/x.gif"}}},
        {"address too long", {{"type", "6"}, {"url", "http://example.test/" + std::string(3000, 'a')}}},
    };
    // Each entry is sent in a request of its own, so one refusal can't hide that another entry was
    // accepted; its text in the table names it on failure.
    for (const auto& c : entries) {
        auto r =
            ask([&](const auto& caller) { server().emoticons().QV_addFavoriteWithEmoji({c.entry}, caller); });
        EXPECT_EQ(resultCode(r.dict), resultCodes::kBadParameter) << c.what;
    }
    // The client's operation takes JSON entries and so can't carry broken JSON. The raw request
    // does, and because send adds no token, the token is put among the fields by hand.
    EXPECT_EQ(resultCode(send("user/emoji/add", {{"emoji", "not json"}, {"access_token", tokenField()}}).dict),
              resultCodes::kBadParameter);
    // A wrong separator, a sign, a leading zero and letters. The answer is a bad parameter and not
    // kNotFound, which is what a well-formed id the user doesn't own gets.
    for (const char* ids : {"1;2", "-3", "01", "abc"})
        EXPECT_EQ(resultCode(deleteCollected(ids).dict), resultCodes::kBadParameter) << ids;
    // Someone else's list is not given out.
    auto other = send("user/emoji/list", {{"userId", alice.userId + 1}, {"access_token", tokenField()}});
    // This test registered nobody but Alice, yet the reply is a refusal of permission and not an
    // empty list.
    EXPECT_EQ(resultCode(other.dict), resultCodes::kNotPermitted);
    // Confirms that the refused entries above left nothing behind in Alice's list.
    EXPECT_TRUE(collectedUrls().empty());
}

TEST_F(DevServerStickersTest, PacksAreAddedAndRemovedPerUser) {
    auto r = store();
    ASSERT_EQ(r.kind, "success") << r.dict.dump();
    // A fatal check, because elements 1 and 2 are indexed below.
    ASSERT_EQ(r.array.size(), 3u);
    for (const auto& pack : r.array) {
        // The default of -1 makes a missing field fail; with 0 it would look like a pack not yet
        // added.
        EXPECT_EQ(pack.value("emoDownStatus", -1), 0);
        EXPECT_FALSE(pack.value("emoPackName", std::string()).empty());
        EXPECT_EQ(pack["imEmojiStoreListInfo"].size(), 4u);
        for (const auto& item : pack["imEmojiStoreListInfo"]) {
            EXPECT_FALSE(item.value("emoMean", std::string()).empty());
            // rfind with position 0 tries the prefix at the start only, so 0 means the address
            // begins with it and anything else fails.
            EXPECT_EQ(item.value("fileUrl", std::string()).rfind(dev->baseUrl() + "files/stickers/", 0), 0u);
        }
    }
    // The store gives the ids as numbers while adding and removing take them as text, hence the
    // conversion.
    const std::string second = std::to_string(r.array[1].value("emoPackId", int64_t{0}));
    const std::string third = std::to_string(r.array[2].value("emoPackId", int64_t{0}));

    auto mine = myPacks();
    ASSERT_EQ(mine.kind, "success");
    ASSERT_EQ(mine.array.size(), 1u);
    // Indexing a missing key yields null, and null counts as empty too, so is_array is the part
    // that proves the list was sent.
    EXPECT_TRUE(mine.array[0]["imEmojiStore"].is_array() && mine.array[0]["imEmojiStore"].empty());

    // Added against the store's order on purpose: finding the third pack at index 0 below shows
    // that a user's list follows the order of adding.
    EXPECT_EQ(addPack(third).kind, "success");
    EXPECT_EQ(addPack(second).kind, "success");
    EXPECT_EQ(addPack(second).kind, "success") << "adding twice changes nothing";
    mine = myPacks();
    ASSERT_EQ(mine.array[0]["imEmojiStore"].size(), 2u);
    EXPECT_EQ(std::to_string(mine.array[0]["imEmojiStore"][0].value("emoPackId", int64_t{0})), third);
    EXPECT_EQ(mine.array[0]["imEmojiStore"][0].value("emoDownStatus", -1), 1);
    EXPECT_FALSE(mine.array[0]["imEmojiStore"][1].value("emoPackThumbnailUrl", std::string()).empty());
    // The store's listing is made for the user who asks: the pack never added stays at 0, the
    // added one now shows 1.
    r = store();
    EXPECT_EQ(r.array[0].value("emoDownStatus", -1), 0);
    EXPECT_EQ(r.array[1].value("emoDownStatus", -1), 1);

    // Another user's packs are their own.
    auto bob = signedInAccount("13700000072", "Bob");
    EXPECT_TRUE(myPacks().array[0]["imEmojiStore"].empty());
    // The pack exists and Alice has it, but Bob doesn't, so for him it's not found. An unknown
    // number gets the same code, while text that is no number is a bad parameter.
    EXPECT_EQ(resultCode(removePack(third).dict), resultCodes::kNotFound);
    EXPECT_EQ(resultCode(addPack("999").dict), resultCodes::kNotFound);
    EXPECT_EQ(resultCode(addPack("x").dict), resultCodes::kBadParameter);

    actAs(alice);
    // Success here also shows that Bob's attempt took nothing from Alice, since removing a pack
    // one doesn't have is answered with kNotFound.
    EXPECT_EQ(removePack(third).kind, "success");
    EXPECT_EQ(removePack(second).kind, "success");
    EXPECT_TRUE(myPacks().array[0]["imEmojiStore"].empty());
}

TEST_F(DevServerStickersTest, StickersAreServedAsAnimatedGifs) {
    auto r = store();
    ASSERT_EQ(r.kind, "success");
    ASSERT_FALSE(r.array.empty());
    std::string type;
    const auto cover = download(r.array[0].value("emoPackFileUrl", std::string()), &type);
    ASSERT_TRUE(cover);
    EXPECT_EQ(type, "image/gif");
    auto still = platform::Image::decode(*cover);
    ASSERT_TRUE(still);
    EXPECT_EQ(still->pixelWidth(), 120);
    // Holds whole files, so two stickers with the same bytes would collapse into one entry and
    // lower the final count.
    std::set<std::string> seen;
    for (const auto& pack : r.array)
        for (const auto& item : pack["imEmojiStoreListInfo"]) {
            const auto bytes = download(item.value("fileUrl", std::string()));
            ASSERT_TRUE(bytes) << item.dump();
            EXPECT_EQ(bytes->substr(0, 6), "GIF89a");
            auto image = platform::Image::decode(*bytes);
            ASSERT_TRUE(image) << item.dump();
            EXPECT_EQ(image->frames().size(), 8u) << item.dump();
            seen.insert(*bytes);
        }
    // Three packs of four stickers give 12 downloads, and all 12 must differ.
    EXPECT_EQ(seen.size(), 12u) << "every sticker is a picture of its own";
    // A restart on the same data keeps the packs and their ids.
    startServer();
    // Alice's earlier token is set again without a new login, because the restarted server works
    // on the same data folder.
    actAs(alice);
    EXPECT_EQ(store().array.size(), 3u);
}

} // namespace

namespace {

// Inherits the signed-in Alice and ask, and adds the one call that reads the collection of every
// kind but stickers.
class DevServerCollectionListTest : public DevServerStickersTest {
protected:
    // Type 0 asks for all the kinds this list has; another number, such as 3 below, narrows it to
    // that kind.
    RecordingCaller::Event collection(int type = 0) {
        return ask([&](const auto& c) { server().emoticons().QV_userCollectionListWithType(type, 0, c); });
    }
};

} // namespace

TEST_F(DevServerCollectionListTest, ListsTheFiveKindsNewestFirstWithTheirDetailsAndOnlyOwnOnes) {
    // As the chat's favourite action sends them (no details), a sticker,
    // and as the feed's collect sends a voice clip (the address in "msg").
    auto added = ask([&](const auto& c) {
        // One request with six entries in mixed forms: the type as text or as a number, a size as
        // a number or as text, a length of 7.0, and a voice clip and a text with no "url" at all.
        server().emoticons().QV_addFavoriteWithEmoji(
            {{{"msg", "http://f.test/a.jpg"}, {"type", "1"}, {"url", "http://f.test/a.jpg"}},
             {{"msg", "http://f.test/v.mp4"}, {"type", "2"}, {"url", "http://f.test/v.mp4"}},
             {{"msg", "http://f.test/x.pdf"}, {"type", "3"}, {"url", "http://f.test/x.pdf"}, {"fileName", "x.pdf"},
              {"fileSize", 2048}},
             {{"msg", "http://f.test/s.gif"}, {"type", "6"}, {"url", "http://f.test/s.gif"}},
             {{"msg", "http://f.test/m.amr"}, {"type", 4}, {"fileLength", 7.0}, {"fileSize", "99"},
              {"collectContent", "a memo"}},
             {{"msg", "hello"}, {"type", "5"}}},
            c);
    });
    ASSERT_EQ(added.kind, "success") << added.dict.dump();

    auto all = collection();
    ASSERT_EQ(all.kind, "success") << all.dict.dump();
    std::vector<int> types;
    for (const auto& e : all.array) types.push_back(e.value("type", 0));
    // The entries went out as 1, 2, 3, 6, 4, 5. Reversed that is 5, 4, 6, 3, 2, 1, and without the
    // sticker (6) it is 5, 4, 3, 2, 1. The indexes used below rest on this order.
    EXPECT_EQ(types, (std::vector<int>{5, 4, 3, 2, 1})) << "newest first, no sticker";
    const auto& voice = all.array[1];
    // The clip was sent without a "url"; the address comes from its "msg".
    EXPECT_EQ(voice.value("url", std::string()), "http://f.test/m.amr");
    EXPECT_EQ(voice.value("fileLength", 0), 7);
    EXPECT_EQ(voice.value("fileSize", std::string()), "99");
    EXPECT_EQ(voice.value("collectContent", std::string()), "a memo");
    const auto& file = all.array[2];
    EXPECT_EQ(file.value("fileName", std::string()), "x.pdf");
    // Sent as the number 2048 and returned as text, like the clip's size; reading a number as a
    // string would throw here.
    EXPECT_EQ(file.value("fileSize", std::string()), "2048");
    // Index 3 is the entry of type 2. Details that weren't sent are left out of the reply, not
    // returned empty.
    EXPECT_FALSE(all.array[3].contains("fileName")) << "the chat's entries give no details";
    EXPECT_FALSE(all.array[3].contains("collectContent"));
    EXPECT_EQ(all.array[0].value("msg", std::string()), "hello");
    EXPECT_GT(all.array[0].value("emojiId", int64_t{0}), 0);

    auto files = collection(3);
    ASSERT_EQ(files.array.size(), 1u);
    EXPECT_EQ(files.array[0].value("type", 0), 3);

    // Another user's list is refused; that user's own is empty.
    auto other = send("user/collection/list", {{"access_token", tokenField()}, {"userId", "999999"}});
    EXPECT_EQ(other.kind, "failed");
    // Called only for its effect of signing the client in as Bob, so the listing that follows is
    // his.
    signedInAccount("13700000072", "Bob");
    auto bobs = collection();
    EXPECT_EQ(bobs.kind, "success");
    EXPECT_TRUE(bobs.array.empty());
}
