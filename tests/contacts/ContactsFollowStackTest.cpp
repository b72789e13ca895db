// The contacts tab's friend list follows a friend's new name and picture
// against the whole local server stack: the server tells no friend when
// someone renames himself or uploads a new avatar; the app learns both
// when his profile is read again (the profile page asks for it and drops
// his cached pictures), and the open list shows them then, without a
// pull-down; a pull-down reads the list again and shows both too.

#include "ContactsTestSupport.h"

#include "ContactsStackSupport.h"
#include "Md5.h"
#include "RefreshControl.h"
#include "ImageView.h"
#include "LocalStack.h"
#include "QV_ZPUserInfo_QVVC.h"
#include "QV_ZP_QVCell.h"
#include "StackClient.h"
#include "StackPeople.h"
#include "TestRun.h"
#include "ZPFriendListStore.h"
#include "ZPImageLoader.h"
#include "ZPServer+Friend.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <cmath>

ZPCHAT_TEST_TIME_LIMIT("ContactsFollowStackTest", 120);

namespace {

constexpr const char* kContactsFollowStackKey = "contacts-follow-key";

class ContactsFollowStackTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        ASSERT_TRUE(stacked.start(kContactsFollowStackKey, clock));
        stack = stacked.stack.get();
        client = stacked.client.get();
        server().imageLoader = makeDesktopImageLoader(platform::AppPaths::caches() + "/ContactsFollowImages");
    }
    void TearDown() override {
        server().imageLoader.reset();
        stacked.stop();
        ContactsTest::TearDown();
    }

    // A picture of one colour uploaded as that user's avatar, as his own
    // device does.
    bool uploadAvatar(int64_t userId, platform::Color colour) {
        const auto image = platform::Image::solidColor(colour, {64, 64});
        // Signed as the app signs a request of no signed-in user: the key
        // and the time.
        const std::string time = std::to_string(static_cast<int64_t>(platform::wallNow() * 1000));
        httplib::MultipartFormDataItems parts = {
            {"userId", std::to_string(userId), "", ""},
            {"time", time, "", ""},
            {"secret", platform::md5Hex(std::string(kContactsFollowStackKey) + time), "", ""},
            {"file", image->jpegData(0.9), std::to_string(userId) + ".jpg", "image/jpeg"}};
        httplib::Client http("127.0.0.1", stack->api().port());
        const auto reply = http.Post("/upload/UploadAvatarServlet", parts);
        const auto answer = reply ? nlohmann::json::parse(reply->body, nullptr, false) : nlohmann::json();
        EXPECT_TRUE(answer.is_object()) << (reply ? reply->body : std::string("no reply"));
        EXPECT_EQ(answer.value("resultCode", 0), 1) << answer.dump();
        return answer.is_object() && answer.value("resultCode", 0) == 1;
    }
    // The friend's row on the list, laid out.
    std::shared_ptr<QV_ZP_QVCell> rowOf(Friends& friends, const std::string& id) {
        for (size_t s = 0; s < friends.letterResultArr.size(); ++s)
            for (size_t r = 0; r < friends.letterResultArr[s].size(); ++r)
                if (friends.letterResultArr[s][r]->userId == id) {
                    window->layoutIfNeeded();
                    return std::dynamic_pointer_cast<QV_ZP_QVCell>(friends.tableView->cellForRowAtIndexPath(
                        {static_cast<int>(s), static_cast<int>(r)}));
                }
        return nullptr;
    }
    // Whether the row shows that name and a picture of about that colour.
    bool shows(Friends& friends, const std::string& id, const std::string& name, platform::Color colour) {
        auto cell = rowOf(friends, id);
        if (!cell || !cell->lbTitle || cell->lbTitle->text() != name) return false;
        const auto image = cell->headImageView ? cell->headImageView->image() : nullptr;
        if (!image || image->pixelWidth() == 0) return false;
        const auto seen = image->pixel(image->pixelWidth() / 2, image->pixelHeight() / 2);
        return std::abs(seen.red - colour.red) < 0.1 && std::abs(seen.green - colour.green) < 0.1 &&
               std::abs(seen.blue - colour.blue) < 0.1;
    }

    // The person's profile page opened, as a chat, a group or a search
    // opens it, read from the server and left again.
    void lookAtProfileOf(const std::string& id) {
        auto profile = std::make_shared<QV_ZPUserInfo_QVVC>();
        profile->qv_userId = id;
        profile->init();
        navigation->pushViewController(profile, false);
        ASSERT_TRUE(
            client->runUntil([&] { return !ZPServer::sharedServer().hasRequestsOf(profile->weak_from_this()); }));
        navigation->popViewController(false);
        settle();
    }

    // Ann signed in with her friend Bob on the open list in his first
    // picture; then, on his own device, Bob takes another name and picture.
    void showBobThenRenameHim(const std::string& annPhone, const std::string& bobPhone, platform::Color first,
                              platform::Color second, StackPerson& bob, std::shared_ptr<Friends>& friends) {
        const auto ann = stack->signedInUser(annPhone, "Ann");
        bob = makeStackFriend(*stack, bobPhone, "Bob", ann.userId);
        ASSERT_TRUE(uploadAvatar(std::stoll(bob.id), first));
        ASSERT_TRUE(client->signIn(annPhone, ann.password).ok());
        // Bob among Ann's stored friends, as the friend sync leaves him.
        const auto list = client->request([](ZPServer& s, const auto& to) {
            s.friends().QV_listAttentionWithPage(0, StackClient::myUserId(), to);
        });
        ASSERT_TRUE(list.ok() && list.array.is_array()) << list.dict.dump();
        auto store = ZPFriendListStore::start(list.array, true, nullptr, nullptr);
        ASSERT_TRUE(store && client->runUntil([&] { return store->isFinished(); }));
        friends = openTab()->friendVC();
        ASSERT_TRUE(client->runUntil([&] { return shows(*friends, bob.id, "Bob", first); })) << "Bob is not shown";
        const auto bobsDevice = stack->logIn(bob.phone, bob.password);
        const auto renamed = stack->requestAs(bobsDevice, "user/update", {{"nickname", "Bobby"}});
        ASSERT_EQ(renamed.value("resultCode", 0), 1) << renamed.dump();
        ASSERT_TRUE(uploadAvatar(std::stoll(bob.id), second));
    }

    ContactsStack stacked;
    LocalStack* stack = nullptr;
    StackClient* client = nullptr;
};

TEST_F(ContactsFollowStackTest, AFriendsNewNameAndPictureShowOnceHisProfileIsReadAgain) {
    const platform::Color red = platform::Color::fromRgb(0xE02020);
    const platform::Color blue = platform::Color::fromRgb(0x2040E0);
    const platform::Color green = platform::Color::fromRgb(0x20C040);
    StackPerson bob;
    std::shared_ptr<Friends> friends;
    ASSERT_NO_FATAL_FAILURE(showBobThenRenameHim("13900000471", "13900000472", red, blue, bob, friends));
    settle();
    EXPECT_TRUE(shows(*friends, bob.id, "Bob", red)) << "nothing told the app yet";

    // Ann looks at his profile (from a chat, a group, a search): the app
    // reads it again, and the list beneath follows.
    ASSERT_NO_FATAL_FAILURE(lookAtProfileOf(bob.id));
    EXPECT_TRUE(client->runUntil([&] { return shows(*friends, bob.id, "Bobby", blue); }))
        << "the list keeps Bob's old name or picture";

    // A new picture alone shows too.
    ASSERT_TRUE(uploadAvatar(std::stoll(bob.id), green));
    ASSERT_NO_FATAL_FAILURE(lookAtProfileOf(bob.id));
    EXPECT_TRUE(client->runUntil([&] { return shows(*friends, bob.id, "Bobby", green); }))
        << "the list keeps Bob's old picture";
}

TEST_F(ContactsFollowStackTest, APullDownShowsAFriendsNewNameAndPicture) {
    const platform::Color red = platform::Color::fromRgb(0xE02020);
    const platform::Color blue = platform::Color::fromRgb(0x2040E0);
    StackPerson bob;
    std::shared_ptr<Friends> friends;
    ASSERT_NO_FATAL_FAILURE(showBobThenRenameHim("13900000473", "13900000474", red, blue, bob, friends));
    // Ann pulls the list down: it is read from the server again.
    ASSERT_TRUE(friends->header);
    friends->header->beginRefreshing();
    EXPECT_TRUE(client->runUntil([&] { return shows(*friends, bob.id, "Bobby", blue); }))
        << "the list keeps Bob's old name or picture";
    settle();
    EXPECT_FALSE(driver->writeSnapshot("pulled-down").empty());
}

} // namespace
