// The short videos' list ("b/circle/msg/pureVideo"): the video posts the
// reader may see, newest first, in pages by index, one category or all.

#include "DevServerTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DevServerPureVideoTest : public DevServerTest {
protected:
    void SetUp() override {
        DevServerTest::SetUp();
        cy = signedInAccount("13700000413", "Cy");
        bob = signedInAccount("13700000412", "Bob");
        ann = signedInAccount("13700000411", "Ann");
    }

    // A post of `who`: a video one unless `video` is false; its id.
    std::string post(const Account& who, const std::string& text, const std::string& lable, int visible = 1,
                     const Form& more = {}, bool video = true) {
        Form fields = {{"type", video ? 4 : 1}, {"flag", 3}, {"visible", visible}, {"text", text}};
        if (video) fields.emplace_back("videos", R"([{"oUrl":"http://x/)" + text + R"(.mp4","size":10,"length":1000}])");
        if (!lable.empty()) fields.emplace_back("lable", lable);
        fields.insert(fields.end(), more.begin(), more.end());
        const auto r = as(who, "b/circle/msg/add", fields);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        return r.dict.value("msgId", std::string());
    }

    // The texts of the list `who` is given, in its order.
    std::vector<std::string> videos(const Account& who, int pageIndex, const std::string& lable = "",
                                    int pageSize = 20) {
        Form fields = {{"pageIndex", pageIndex}, {"pageSize", pageSize}};
        if (!lable.empty()) fields.emplace_back("lable", lable);
        const auto r = as(who, "b/circle/msg/pureVideo", fields);
        EXPECT_EQ(r.kind, "success") << r.dict.dump();
        std::vector<std::string> texts;
        for (const auto& p : r.array) texts.push_back(p["body"].value("text", std::string()));
        return texts;
    }

    Account ann, bob, cy;
};

TEST_F(DevServerPureVideoTest, VideosTheReaderMaySeeNewestFirstByCategoryAndPage) {
    using Texts = std::vector<std::string>;
    post(ann, "walk", "1");
    post(ann, "words", "", 1, {}, false);
    post(bob, "swim", "3");
    post(ann, "secret", "3", 2);
    post(ann, "for-bob", "", 3, {{"userLook", std::to_string(bob.userId)}});
    post(cy, "run", "");

    // Visibility: the author sees his own, a listed reader the post for
    // him, nobody else either; a text post is no video.
    EXPECT_EQ(videos(ann, 0), (Texts{"run", "for-bob", "secret", "swim", "walk"}));
    EXPECT_EQ(videos(bob, 0), (Texts{"run", "for-bob", "swim", "walk"}));
    EXPECT_EQ(videos(cy, 0), (Texts{"run", "swim", "walk"}));

    // One category, or all for none and 0.
    EXPECT_EQ(videos(cy, 0, "3"), (Texts{"swim"}));
    EXPECT_EQ(videos(ann, 0, "3"), (Texts{"secret", "swim"}));
    EXPECT_EQ(videos(cy, 0, "7"), Texts{});
    EXPECT_EQ(videos(cy, 0, "0"), videos(cy, 0));

    // Pages by index; past the end an empty list.
    EXPECT_EQ(videos(ann, 0, "", 2), (Texts{"run", "for-bob"}));
    EXPECT_EQ(videos(ann, 1, "", 2), (Texts{"secret", "swim"}));
    EXPECT_EQ(videos(ann, 2, "", 2), (Texts{"walk"}));
    EXPECT_EQ(videos(ann, 3, "", 2), Texts{});
}

} // namespace
