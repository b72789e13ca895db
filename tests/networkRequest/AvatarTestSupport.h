#pragma once

// Fixture of the avatar and media tests of the core: the API client's
// fixture with a signed-in user, an avatar store address and a recording
// picture loader that completes loads when the test says so.

#include "ApiTestSupport.h"
#include "Canvas.h"
#include "Photo.h"
#include "QV_SkinManage.h"
#include "UserDefaults.h"
#include "WorkerPool.h"
#include "ZPImageLoader.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

// Records what the client asks of the loader. There are no views in the
// core's tests: every view argument is null and the loader plays one view.
class RecordingImageLoader : public ZPImageLoader {
public:
    struct Load {
        std::string url;
        unsigned options = 0;
        bool intoView = false;
        platform::ImageRef placeholder;
        Completion done;
    };
    struct Tile {
        std::string text;
        platform::Color background;
    };

    std::vector<Load> loads;
    std::vector<std::string> removed;
    // Addresses whose loads complete at once with this picture.
    std::map<std::string, platform::ImageRef> memory;
    // The one view: what it shows, what was set on it, its tiles.
    platform::ImageRef shown;
    std::vector<platform::ImageRef> setImages;
    std::vector<Tile> tiles;
    int subviewRemovals = 0;

    void setImageWithUrl(const std::shared_ptr<platform::ImageView>&, const std::string& url,
                         const platform::ImageRef& placeholder, unsigned options, Completion done) override {
        shown = placeholder;
        loads.push_back({url, options, true, placeholder, done});
        if (auto hit = memory.find(url); hit != memory.end()) finish(loads.size() - 1, hit->second, false);
    }
    void loadImageWithUrl(const std::string& url, unsigned options, Completion done) override {
        loads.push_back({url, options, false, nullptr, done});
        if (auto hit = memory.find(url); hit != memory.end()) finish(loads.size() - 1, hit->second, false);
    }
    void removeImageForUrl(const std::string& url, std::function<void()> done) override {
        removed.push_back(url);
        if (done) done();
    }
    bool isImageCached(const std::string& url) override { return memory.count(url) > 0; }
    platform::ImageRef cachedImage(const std::string& url) override {
        auto hit = memory.find(url);
        return hit == memory.end() ? nullptr : hit->second;
    }
    platform::ImageRef imageOfView(const std::shared_ptr<platform::ImageView>&) override { return shown; }
    void setImageOfView(const std::shared_ptr<platform::ImageView>&, const platform::ImageRef& image) override {
        shown = image;
        setImages.push_back(image);
    }
    void removeSubviewsOfView(const std::shared_ptr<platform::ImageView>&) override {
        ++subviewRemovals;
        tiles.clear();
    }
    void addNameTile(const std::shared_ptr<platform::ImageView>&, const std::string& text,
                     platform::Color background) override {
        tiles.push_back({text, background});
    }

    // Ends load `index` as a loader would: a picture shows on the view.
    void finish(size_t index, const platform::ImageRef& image, bool failed) {
        auto done = loads.at(index).done;
        if (loads[index].intoView && image) shown = image;
        if (done) done(image, failed);
    }
};

class AvatarTest : public ApiTest {
protected:
    static constexpr const char* kMe = "10000050";
    static constexpr const char* kBase = "http://avatars.test/";

    void SetUp() override {
        ApiTest::SetUp();
        platform::UserDefaults::standard().set("myUserId", std::string(kMe));
        server().myself->userId = kMe;
        server().myself->userNickname = "Marianne";
        server().config->downloadAvatarUrl = kBase;
        loader = std::make_shared<RecordingImageLoader>();
        server().imageLoader = loader;
        QV_SkinManage::resetForTesting();
    }
    void TearDown() override {
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
        QV_SkinManage::resetForTesting();
        ApiTest::TearDown();
    }

    // Lets the worker pool's jobs end and their main-loop halves run.
    static void settle() {
        platform::WorkerPool::shared().waitIdle();
        platform::RunLoop::main().runOnce(0);
    }

    static bool samePicture(const platform::ImageRef& a, const platform::ImageRef& b) {
        return a && b && Photo::isEaqualToImage(a, b);
    }
    static platform::ImageRef builtIn(const std::string& name) { return QV_SkinManage::imageNamed(name); }

    // A picture of one colour (scale 1).
    static platform::ImageRef solid(uint32_t rgb, double w = 40, double h = 40) {
        return platform::Image::solidColor(platform::Color::fromRgb(rgb), {w, h}, 1.0);
    }

    // Stores the members of a room, in this order.
    static void storeMembers(const std::string& roomId, const std::vector<int64_t>& ids) {
        memberData::MemberList list;
        double created = 1700000000;
        for (const int64_t id : ids) {
            auto m = std::make_shared<memberData>();
            m->roomId = roomId;
            m->userId = id;
            m->userNickName = "member " + std::to_string(id);
            m->role = 3;
            m->createTime = created++;
            list.push_back(m);
        }
        ASSERT_TRUE(memberData::storeRoomMembers(roomId, list));
    }

    std::shared_ptr<RecordingImageLoader> loader;
};
