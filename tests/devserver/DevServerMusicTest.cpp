// The stack's background music list ("music/list") through the client's
// own request: pages, the keyword over names and artists, and the tracks and
// covers it names served back over HTTP.

#include "AudioDecoder.h"
#include "DevServerTestSupport.h"
#include "FileSystem.h"
#include "HttpClient.h"
#include "RunLoop.h"
#include "ZPServer+User.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Asks for the music list as the signed-in Alice and follows what it names. list() sends the
// client's request and waits for its reply, names() reduces a reply to its track names in the
// order given, and get() fetches an address over HTTP. The tests use these to check paging,
// keyword matching and the files behind a track.
class DevServerMusicTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        signedInAccount("13700000074", "Alice");
    }

    RecordingCaller::Event list(int pageIndex, const std::optional<std::string>& keyword = std::nullopt) {
        auto caller = makeCaller();
        server().users().QV_musicListPageIndex(pageIndex, keyword, caller);
        return waitFor(caller);
    }
    // A failed reply is recorded as a test failure but does not stop the caller, which then
    // compares an empty or partial list.
    std::vector<std::string> names(const RecordingCaller::Event& r) {
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        std::vector<std::string> out;
        for (const auto& t : r.array) out.push_back(t.value("name", std::string()));
        return out;
    }
    std::optional<platform::HttpResponse> get(const std::string& url) {
        std::optional<platform::HttpResponse> reply;
        platform::HttpClient::shared().start(platform::HttpRequest::get(url),
                                             [&](const platform::HttpResponse& r) { reply = r; });
        // Running the main loop lets the callback fill `reply`; a plain wait would hold that loop
        // up. No answer within 30 seconds gives nullopt.
        if (!platform::RunLoop::main().runUntil([&] { return reply.has_value(); }, 30.0)) return std::nullopt;
        return reply;
    }
};

TEST_F(DevServerMusicTest, PagesOfTwentyHoldEveryTrackOnce) {
    auto first = list(0);
    auto second = list(1);
    ASSERT_EQ(first.array.size(), 20u);
    ASSERT_EQ(second.array.size(), 20u);
    // Two full pages of 20 and an empty third put the whole list at 40 tracks.
    EXPECT_TRUE(list(2).array.empty());
    // A set drops duplicates, so 40 ids from 40 rows mean that no track is repeated within a page
    // or across both.
    std::set<std::string> ids;
    for (const auto* page : {&first, &second})
        for (const auto& t : page->array) {
            ids.insert(t.value("id", std::string()));
            EXPECT_FALSE(t.value("name", std::string()).empty());
            EXPECT_FALSE(t.value("nikeName", std::string()).empty());
            EXPECT_TRUE(t.value("path", std::string()).starts_with("files/music/")) << t.dump();
            // A missing length reads as 0.0 and fails here as well.
            EXPECT_GE(t.value("length", 0.0), 20.0);
        }
    EXPECT_EQ(ids.size(), 40u);
    const auto all = names(first);
    EXPECT_NE(std::find(all.begin(), all.end(), "晨光序曲"), all.end());
    EXPECT_NE(std::find(all.begin(), all.end(), "Morning Rain"), all.end());
}

TEST_F(DevServerMusicTest, KeywordMatchesNameOrArtistWithoutRegardToCase) {
    struct Case {
        const char* keyword;
        std::vector<std::string> names;
    };
    // Matching is by substring, not by word: "rain" is found inside "Train". The name "雪花" does
    // not hold its keyword either, so something other than the name matches it. The vectors are
    // compared in order, so these rows also fix the order of the results.
    const Case cases[] = {
        // "Slow Waltz" by Lorraine Park matches through its artist.
        {"rain", {"Morning Rain", "Midnight Train", "Rain Dance", "Neon Rain", "Slow Waltz"}},
        {"RAIN", {"Morning Rain", "Midnight Train", "Rain Dance", "Neon Rain", "Slow Waltz"}},
        {"雨", {"雨后彩虹", "红色的雨", "雪花"}},
        {"no such track", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(names(list(0, c.keyword)), c.names) << c.keyword;

    // The keyword's matches page like the whole list.
    auto page = send("music/list", {{"access_token", tokenField()}, {"keyword", "rain"}, {"pageIndex", 1},
                                    {"pageSize", 2}});
    // Page 1 with a size of 2 skips matches 0 and 1 and returns 2 and 3 of the five listed above.
    EXPECT_EQ(names(page), (std::vector<std::string>{"Rain Dance", "Neon Rain"}));
}

TEST_F(DevServerMusicTest, TracksAndCoversAreServedUnderTheDownloadAddress) {
    auto r = list(0, "Morning Rain");
    ASSERT_EQ(r.array.size(), 1u);
    const auto track = r.array[0];
    // The track's path is relative and needs the base address in front, whereas the cover further
    // down is a full address and is fetched as it stands.
    auto audio = get(dev->baseUrl() + track.value("path", std::string()));
    ASSERT_TRUE(audio);
    ASSERT_EQ(audio->status, 200);
    EXPECT_EQ(audio->contentType(), "audio/mpeg");
    // The decoder reads from a file, so the downloaded bytes are written out first. Decoding them
    // shows that they are real audio of at least the length the list promises.
    const std::string file = dataFolder + "/downloaded-track.mp3";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(file, audio->body));
    const auto pcm = platform::decodeAudioFile(file);
    ASSERT_TRUE(pcm);
    EXPECT_GE(pcm->duration(), 20.0);

    auto cover = get(track.value("cover", std::string()));
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->status, 200);
    EXPECT_EQ(cover->contentType(), "image/png");
}

} // namespace
