// A video bubble's tap in the chat opens the video player over the screen:
// my own file when it is here, else the message's address; the chat going
// away closes it.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppPaths.h"
#include "Button.h"
#include "ImageView.h"
#include "PixelProbe.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_ZPVideoPlayer_QVVC.h"
#include "QV_ZPVideo_QVCell.h"
#include "VideoClips.h"

#include <gtest/gtest.h>

namespace {

// Runs the whole path from a stored video message to the player on screen: a row in the chat list,
// the chat opened from it, the cell of each message, and the player that its button opens. Two
// messages cover the two sources of a video, and the last player opened is then followed to its
// first picture and to the end of the chat.
class ChatVideoBubbleTest : public ChatScreenTest {};

TEST_F(ChatVideoBubbleTest, ATapOnTheBubblePlaysTheVideoOverTheChat) {
    const std::string clipPath = platform::AppPaths::documents() + "/bubble.mp4";
    mediatest::VideoClip clip;
    clip.frames = 10;
    // One flat green for every pixel of every frame, so that a single point in the middle of the
    // screen can tell later whether a picture was drawn.
    clip.color = [](int, int, int) { return platform::Color::greenColor(); };
    ASSERT_TRUE(mediatest::writeVideoClip(clipPath, clip));
    auto row = friendRow();
    storeText("v1", http.url("/v/mine.mp4"), true, 90, kFriend, Msg::kTypeVideo,
              [&](Msg& m) { m.setFileName(clipPath); });
    storeText("v2", http.url("/v/theirs.mp4"), false, 80, kFriend, Msg::kTypeVideo);
    auto chat = openChat(row);
    ASSERT_EQ(chat->array.size(), 2u);

    // My own video comes last on purpose: its player is the one left open after the loop, and its
    // file is the clip written above, which the checks on opening and drawing need.
    for (const auto& [index, file] : std::vector<std::pair<int, std::string>>{{1, http.url("/v/theirs.mp4")},
                                                                             {0, clipPath}}) {
        SCOPED_TRACE(file);
        auto cell = std::dynamic_pointer_cast<QV_ZPVideo_QVCell>(cellAt(*chat, index));
        ASSERT_TRUE(cell);
        ASSERT_TRUE(driver->tap(cell->pauseBtn));
        settle();
        ASSERT_TRUE(chat->player);
        EXPECT_EQ(chat->player->videoFile(), file);
        ASSERT_TRUE(chat->player->parent());
        EXPECT_EQ(chat->player->parent()->superview(), chat->view());
        EXPECT_EQ(chat->player->type, 0);
        EXPECT_TRUE(chat->player->isShowHide);
        ASSERT_TRUE(chat->player->player) << "started after the tap";
        // The player covers the chat until it is closed.
        if (index == 1) chat->player->exitVideoPlayer();
    }
    // Kept apart from the chat, because the last check asks the player for its parent after the
    // chat has quit.
    auto player = chat->player;
    ASSERT_TRUE(platform::RunLoop::main().runUntil([&] { return player->player->isOpened(); }, 10));
    // An opened file does not mean a picture yet, so the layer's image is waited for as well
    // before the screen is captured.
    ASSERT_TRUE(platform::RunLoop::main().runUntil(
        [&] { return player->player->qv_playerLayerView->image() != nullptr; }, 10));
    driver->layout();
    const platform::Color middle =
        PixelProbe(window->snapshot()).at({platform::Screen::width() / 2, platform::Screen::height() / 2});
    EXPECT_TRUE(PixelProbe::near(middle, platform::Color::greenColor())) << PixelProbe::describe(middle);

    chat->actionQuit();
    settle();
    EXPECT_FALSE(player->parent()) << "the chat's leaving closes the player";
}

} // namespace
