#pragma once

// Fixture of the picture, sticker and video bubbles' tests: the cells'
// test host with picture and video messages stored in the friend's table,
// pictures of known colours served over loopback, the image library's
// shared objects fresh for each test, and a stand-in video player.

#include "ChatCellHostTestSupport.h"

#include "AppInfo.h"
#include "AppPaths.h"
#include "Canvas.h"
#include "FileSystem.h"
#include "HttpTestServer.h"
#include "QV_ZPGif_QVCell.h"
#include "QV_ZPImage_QVCell.h"
#include "QV_ZPVideo_QVCell.h"
#include "UIImageView+ZIDadaCache.h"
#include "VideoClips.h"
#include "ZIDadaImageDownloader.h"
#include "ZIDadaRequest.h"
#include "ZIDadaRequestCache.h"
#include "ZPServerNotifications.h"

#include <memory>
#include <string>
#include <vector>

// The chat screen's part for the play button: the rows it was asked to play.
class MediaCellTestPlayer : public QV_ZPVideo_QVCellDelegate {
public:
    std::vector<int64_t> rows;
    void QV_showVideoPlayerWithTag(int64_t row) override { rows.push_back(row); }
};

class MediaCellTest : public ChatCellHostTest {
protected:
    void SetUp() override {
        ChatCellHostTest::SetUp();
        resetImageLibrary();
    }
    void TearDown() override {
        resetImageLibrary();
        ChatCellHostTest::TearDown();
    }
    static void resetImageLibrary() {
        UIImageView_ZIDadaCache::resetForTesting();
        ZIDadaImageDownloader::resetForTesting();
        ZIDadaRequest::resetForTesting();
        ZIDadaRequestCache::resetForTesting();
    }

    // A picture or video message in the friend's table: mine or received,
    // sent and (when received) read.
    MsgRef storeMedia(const std::string& id, int type, bool mine, const std::string& content,
                      const std::string& fileName = {}, double width = 0, double height = 0) {
        auto m = std::make_shared<Msg>();
        m->messageId = id;
        m->type = type;
        m->content = content;
        if (!fileName.empty()) m->setFileName(fileName);
        m->location_x = width;
        m->location_y = height;
        m->fromUserId = mine ? kMe : kFriend;
        m->fromUserName = mine ? "Me" : kFriendName;
        m->toUserId = mine ? kFriend : kMe;
        m->isSend = 1;
        m->isRead = mine ? 0 : 1;
        m->timeSend = clock->wallNow() - 60;
        m->isTimeSendCorrected = true;
        EXPECT_TRUE(m->insert()) << id;
        return m;
    }
    void writeColumn(const std::string& id, const std::string& name, const platform::SqlValue& value) {
        db()->executeUpdate("UPDATE " + Msg::quotedMsgTableName(kFriend) + " SET " +
                                platform::Database::quoteIdentifier(name) + "=? WHERE messageId=?",
                            {value, id});
    }

    // PNG bytes of a picture of that size in pixels: the left half `left`,
    // the right half `right`.
    static std::string pictureBytes(platform::Size size, platform::Color left, platform::Color right) {
        auto image = platform::Image::fromDrawing(size, 1.0, [&](platform::Canvas& c) {
            c.fillRect(platform::Rect(0, 0, size.width / 2, size.height), left);
            c.fillRect(platform::Rect(size.width / 2, 0, size.width - size.width / 2, size.height), right);
        });
        return image->pngData();
    }
    // The bytes of one of the app's own animated stickers (120 x 120, 8
    // frames).
    static std::string stickerBytes(const std::string& name = "gif_01.gif") {
        return platform::FileSystem::readFile(
                   platform::AppInfo::resourcePath(std::string(QV_ZPGif_QVCell::kStickerBundle) + "/" + name))
            .value_or("");
    }
    // Serves the bytes at the path; the address.
    std::string serve(const std::string& path, const std::string& bytes, const std::string& type = "image/png") {
        TestReply reply;
        reply.body = bytes;
        reply.contentType = type;
        media.reply("GET", path, reply);
        return media.url(path);
    }
    // A video file of that size in pixels in the app home, every pixel
    // `color`.
    std::string writeVideo(const std::string& name, int width, int height, platform::Color color) {
        mediatest::VideoClip clip;
        clip.width = width;
        clip.height = height;
        clip.color = [color](int, int, int) { return color; };
        const std::string folder = platform::AppPaths::home() + "/videos";
        EXPECT_TRUE(platform::FileSystem::createDirectories(folder));
        const std::string path = folder + "/" + name;
        EXPECT_TRUE(mediatest::writeVideoClip(path, clip)) << path;
        return path;
    }

    template <class Cell>
    std::shared_ptr<Cell> cellOf(int row) {
        return std::dynamic_pointer_cast<Cell>(host->cellAt(row));
    }
    // The upload report the API client posts for a message's upload.
    static void postUploadProgress(const std::string& messageId, double fraction) {
        nlohmann::json object = {{"uploadProgress", {{"fractionCompleted", fraction}}}, {"file", messageId}};
        platform::post(zpserver::kUploadFileProgressNotification, object);
    }

    HttpTestServer media;
};
