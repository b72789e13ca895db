// Snapshots of voice bubbles, mine and received, short and long: the
// bubble's fill reaches as far as its length makes it, and the wave icon
// and the length show inside.

#include "QV_ZPAudio_QVCellTestSupport.h"

namespace {

// How far the run of `fill` pixels goes right from `from` along y (points).
double audioSnapshotRun(const PixelProbe& probe, platform::Point from, platform::Color fill) {
    double x = from.x;
    while (x < 1000 && PixelProbe::near(probe.at({x + 0.5, from.y}), fill, 0.03)) x += 1;
    return x - from.x;
}

} // namespace

TEST_F(AudioCellTest, SnapshotTheBubbleGrowsWithTheLengthOnBothSides) {
    auto ownShort = storeVoice("n1", true, 1, "");
    auto ownLong = storeVoice("n2", true, 17, "");
    auto theirShort = storeVoice("n3", false, 1, http.url("/n3.amr"));
    auto theirLong = storeVoice("n4", false, 17, http.url("/n4.amr"));
    show({ownShort, ownLong, theirShort, theirLong});
    const std::string path = driver->writeSnapshot("voice-bubbles");
    EXPECT_FALSE(path.empty());
    const auto image = window->snapshot();
    ASSERT_NE(image, nullptr);
    const PixelProbe probe(image);

    const platform::Color blue = platform::Color::fromRgb(0xD4E6FC);
    const platform::Color white = platform::Color::fromRgb(0xFFFFFF);
    // Along a line near the bottom of each bubble, clear of the icon, the
    // label and the rounded corners: the fill spans the bubble's width.
    const auto fillWidth = [&](int row, platform::Color fill) {
        auto cell = voiceCell(row);
        const platform::Rect bubble = cell->bubbleBg->frameInWindow();
        const platform::Point start{bubble.x() + (cell->msg->getIsMySend() ? 3 : 9), bubble.maxY() - 4};
        return audioSnapshotRun(probe, start, fill) + (start.x - bubble.x());
    };
    const double own1 = fillWidth(0, blue), own17 = fillWidth(1, blue);
    const double their1 = fillWidth(2, white), their17 = fillWidth(3, white);
    // 78 and 200 points wide, the tail and a rounded corner's pixel aside.
    EXPECT_NEAR(own1, 78 - 6, 3);
    EXPECT_NEAR(own17, 200 - 6, 3);
    EXPECT_NEAR(their1, 78, 3);
    EXPECT_NEAR(their17, 200, 3);
    EXPECT_GT(own17 - own1, 115);
    EXPECT_GT(their17 - their1, 115);

    // The wave icon in its side's colour: mine blue at the right, the
    // received one dark grey at the left.
    const auto darkestIn = [&](platform::Rect r) {
        double best = 3;
        platform::Color found = white;
        for (double y = r.y(); y < r.maxY(); y += 0.5)
            for (double x = r.x(); x < r.maxX(); x += 0.5) {
                const platform::Color c = probe.at({x, y});
                const double sum = c.red + c.green + c.blue;
                if (sum < best) best = sum, found = c;
            }
        return found;
    };
    const auto ownIcon = darkestIn(voiceCell(1)->audioPlayer->qv_waveView->frameInWindow());
    const auto theirIcon = darkestIn(voiceCell(3)->audioPlayer->qv_waveView->frameInWindow());
    EXPECT_TRUE(PixelProbe::near(ownIcon, QV_ZPAudio_QVCell::ownTextColor(), 0.1)) << PixelProbe::describe(ownIcon);
    EXPECT_TRUE(PixelProbe::near(theirIcon, QV_ZPAudio_QVCell::receivedTextColor(), 0.1))
        << PixelProbe::describe(theirIcon);
    // The unread dot beside a received voice.
    const platform::Rect dot = voiceCell(2)->readImage->frameInWindow();
    const auto dotColour = probe.at({dot.midX(), dot.midY()});
    EXPECT_GT(dotColour.red, 0.8) << PixelProbe::describe(dotColour);
    EXPECT_LT(dotColour.green, 0.4) << PixelProbe::describe(dotColour);
}
