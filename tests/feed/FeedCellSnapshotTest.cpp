// Snapshots of the post row for each kind of post (text, pictures, voice,
// video, file, link), each with likes and comments, on the development
// server's sample media over loopback HTTP; pixel checks at known places.

#include "FeedCellTestSupport.h"

#include "PixelProbe.h"
#include "QV_HBShowImageControl.h"
#include "SampleMedia.h"

#include <gtest/gtest.h>

namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

// Builds a server-style JSON object for each kind of post, parses it into a record, shows it in a
// row and probes a snapshot of the window. SetUp starts the server first, because the sample media
// get addresses on it, and postObject later reads those addresses from the shared `media`. The
// test's loop runs the common checks for each kind, then branches on the type for the area that
// only this kind fills. Frames are taken in window coordinates, so they apply directly to the
// snapshot's pixels.
class FeedCellSnapshotTest : public FeedCellTest {
protected:
    void SetUp() override {
        FeedCellTest::SetUp();
        startCircleServer(0);
        std::string error;
        ASSERT_TRUE(devserver::makeSampleMedia(platform::AppPaths::home() + "/devserver/uploads", dev->baseUrl(),
                                               &media, &error))
            << error;
        loader = std::make_unique<ScopedDesktopImageLoader>();
        // Avatars (and so the covers of voice posts) at web addresses.
        server().config->downloadAvatarUrl = dev->baseUrl();
    }
    // The base teardown runs while the loader is still in place. Resetting an empty pointer does
    // nothing, so this also works when SetUp stopped at its assertion before making the loader.
    void TearDown() override {
        FeedCellTest::TearDown();
        loader.reset();
    }

    // A post object of the kind as the server sends it, with two likes and
    // three comments of Bob's.
    nlohmann::json postObject(int type, const std::string& text) const {
        const nlohmann::json picture = {{"tUrl", media.picture.url}, {"oUrl", media.picture.url}};
        const nlohmann::json map = {{"tUrl", media.map.url}, {"oUrl", media.map.url}};
        // All four lists exist and are empty from the start, so a case fills only what its kind
        // needs and a text post goes out with the lists empty.
        nlohmann::json body = {{"type", type}, {"text", text}, {"images", nlohmann::json::array()},
                               {"audios", nlohmann::json::array()}, {"videos", nlohmann::json::array()},
                               {"files", nlohmann::json::array()}};
        switch (type) {
        case WeiboData::kTypeImages: body["images"] = nlohmann::json::array({picture, map}); break;
        case WeiboData::kTypeVoice:
            // json::array fixes the outer level as a list, while the inner pairs, each starting
            // with a string key, become one object: a list of one clip.
            body["audios"] = nlohmann::json::array({{{"oUrl", media.voice.url}, {"length", media.voice.seconds}}});
            break;
        case WeiboData::kTypeVideo:
            // A video post carries its cover as an ordinary entry in `images`, beside the clip in
            // `videos`.
            body["images"] = nlohmann::json::array({picture});
            body["videos"] = nlohmann::json::array({{{"oUrl", media.video.url}, {"length", media.video.seconds}}});
            break;
        case WeiboData::kTypeFile:
            body["files"] =
                nlohmann::json::array({{{"oUrl", media.document.url}, {"oFileName", media.document.fileName}}});
            break;
        case WeiboData::kTypeLink:
            // The link's fields are plain strings in the body, not a list. The address is joined
            // without a slash, so it relies on baseUrl() ending in one.
            body["sdkUrl"] = dev->baseUrl() + "config";
            body["sdkIcon"] = media.picture.url;
            body["sdkTitle"] = "The stack's configuration";
            break;
        default: break;
        }
        nlohmann::json comments = nlohmann::json::array();
        // Counts down so that the newest comes first: ids 103, 102, 101 with falling times.
        // "Comment 1" is therefore the bottom row.
        for (int i = 3; i >= 1; --i)
            comments.push_back({{"commentId", std::to_string(100 + i)}, {"userId", 10060}, {"nickname", "Bob"},
                                {"body", "Comment " + std::to_string(i)}, {"time", 1700000000 + i}});
        // The id is 500 plus the type, so each kind is a post of its own. The counts must agree
        // with the lists: two likes, three comments.
        return {{"msgId", std::to_string(500 + type)}, {"userId", 10060}, {"nickname", "Bob"}, {"time", 1700000000},
                {"visible", 1}, {"body", body},
                {"count", {{"praise", 2}, {"comment", 3}}},
                {"praises", {{{"praiseId", "p1"}, {"userId", 10050}, {"nickname", "Me"}},
                             {{"praiseId", "p2"}, {"userId", 10070}, {"nickname", "Cy"}}}},
                {"comments", comments}};
    }
    // The record as the feed screen prepares it, the grid's height too.
    Post prepared(int type, const std::string& text) const {
        auto p = postFromObject(postObject(type, text));
        // Has to be set before the row is shown, because the row's height includes imageHeight.
        p->imageHeight = QV_HBShowImageControl::QV_heightForFileStr(p->smalls);
        return p;
    }

    devserver::SampleMediaFiles media;
    std::unique_ptr<ScopedDesktopImageLoader> loader;
};

// Whether some pixel of the area is within `tolerance` of the colour.
bool feedCellSnapshotHas(const PixelProbe& probe, const Rect& area, Color colour, double tolerance = 0.08) {
    // One matching pixel is enough, so this proves that the colour occurs in the area, not that
    // the shape drawn there is right.
    return probe.count(area, [&](Color c) { return PixelProbe::near(c, colour, tolerance); }) > 0;
}

TEST_F(FeedCellSnapshotTest, ARowOfEachKindWithLikesAndComments) {
    struct Case {
        const char* name;
        int type;
        const char* text;
    };
    const Case cases[] = {
        {"text", WeiboData::kTypeText, "A plain day, see http://example.com or call 0755-1234567"},
        {"pictures", WeiboData::kTypeImages, "Two pictures"},
        {"voice", WeiboData::kTypeVoice, "A voice note"},
        {"video", WeiboData::kTypeVideo, "A short video"},
        {"file", WeiboData::kTypeFile, "A document"},
        {"link", WeiboData::kTypeLink, "A page worth reading"},
    };
    const Color white = Color::whiteColor();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = prepared(c.type, c.text);
        auto cell = show(p);
        if (c.type == WeiboData::kTypeImages) {
            ASSERT_TRUE(cell->imageControl);
            // A loaded tile takes taps.
            EXPECT_TRUE(runUntil([&] {
                for (const auto& tile : cell->imageControl->tiles())
                    if (tile->gestureRecognizers().empty()) return false;
                // An empty list passes the loop above without a check, so it must count as not
                // ready; otherwise the wait would end before the grid has any tiles.
                return !cell->imageControl->tiles().empty();
            }));
        }
        if (c.type == WeiboData::kTypeVideo) {
            // The cover, then the first frame and the play button on it.
            EXPECT_TRUE(runUntil([&] { return cell->qv_imagePlayer && !cell->qv_imagePlayer->subviews().empty(); }));
            // First the workers finish, then the loop runs so that what they posted to it can
            // reach the row. The other order could take the snapshot too early.
            platform::WorkerPool::shared().waitIdle();
            settle(0.2);
        }
        if (c.type == WeiboData::kTypeLink)
            settle(1);
        driver->layout();
        const std::string path = driver->writeSnapshot(c.name);
        std::printf("post row snapshot: %s\n", path.c_str());
        // The probe holds a still picture while the frames below are read live, so nothing from
        // here to the end of the checks may run the loop or lay out the row again.
        const PixelProbe probe(window->snapshot());
        auto inWindow = [](const std::shared_ptr<platform::View>& v) { return v->frameInWindow(); };

        // The author's name in the name colour, the text in ink.
        EXPECT_TRUE(feedCellSnapshotHas(probe, inWindow(cell->title), weibocell::kNameColor, 0.12));
        EXPECT_FALSE(probe.inkBounds(inWindow(cell->content), white).isEmpty());
        // The likes line's heart and the comments' line at the left.
        ASSERT_TRUE(cell->qv_tableReply->tableHeaderView());
        const Rect header = cell->qv_tableReply->tableHeaderView()->frameInWindow();
        EXPECT_TRUE(feedCellSnapshotHas(probe, Rect(header.x() + 10, header.y() + 7, 15, 15), weibocell::kNameColor, 0.15));
        const Rect line = inWindow(cell->suSeparateLine);
        EXPECT_TRUE(PixelProbe::near(probe.at({line.x() + 1, line.midY()}), weibocell::kSeparateLineColor))
            << PixelProbe::describe(probe.at({line.x() + 1, line.midY()}));
        // The third comment's row.
        const Rect rows = inWindow(cell->qv_tableReply);
        // Three comments do not fill a page of 20, so no footer follows them and the table's last
        // 20 points belong to the last comment.
        EXPECT_FALSE(probe.inkBounds(Rect(rows.x(), rows.maxY() - 20, rows.width(), 20), white).isEmpty());

        // From here to the end of the loop body this rectangle hides the fixture's `media`, the
        // sample files.
        const Rect media = inWindow(cell->qv_imageContent);
        switch (c.type) {
        case WeiboData::kTypeImages:
        case WeiboData::kTypeVideo:
            // Asks for ink more than 40 points wide rather than just some ink, so a small mark in
            // an otherwise empty area does not pass.
            EXPECT_GT(probe.inkBounds(media, white).width(), 40);
            break;
        case WeiboData::kTypeVoice: {
            const Rect bar = cell->qv_audioPlayer->qv_tapView->frameInWindow();
            EXPECT_TRUE(PixelProbe::near(probe.at({bar.midX(), bar.y() + 3}), weibocell::kFileCardColor))
                << PixelProbe::describe(probe.at({bar.midX(), bar.y() + 3}));
            break;
        }
        case WeiboData::kTypeFile: {
            const Rect card = inWindow(cell->fileView);
            EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 5, card.y() + 5}), weibocell::kFileCardColor));
            // The background given here is the card's colour, not white. Against white the card
            // itself would count as ink, and the check would pass without any title.
            EXPECT_FALSE(probe.inkBounds(inWindow(cell->qv_fileTitleLabel), weibocell::kFileCardColor).isEmpty());
            EXPECT_FALSE(probe.inkBounds(inWindow(cell->typeView), weibocell::kFileCardColor).isEmpty());
            break;
        }
        case WeiboData::kTypeLink: {
            const Rect card = inWindow(cell->shareView);
            EXPECT_TRUE(PixelProbe::near(probe.at({card.maxX() - 5, card.y() + 5}), weibocell::kShareCardColor));
            // As with the file card, ink is measured against the card's own colour, so an icon or
            // title that is not drawn leaves the bounds empty.
            EXPECT_FALSE(probe.inkBounds(inWindow(cell->shareIcon), weibocell::kShareCardColor).isEmpty());
            EXPECT_FALSE(probe.inkBounds(inWindow(cell->shareTitle), weibocell::kShareCardColor).isEmpty());
            break;
        }
        default: break;
        }
    }
}

} // namespace
