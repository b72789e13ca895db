// The conversation-list entry and the removal of raw recordings.

#include "StoreTestSupport.h"

#include "FileSystem.h"
#include "QV_ZPMsgAndUserObject.h"

#include <unistd.h>

class MsgAndUserTest : public StoreTest {};

// The comparisons are on pointers, so the entry must hold the very records it was given; a copy
// with equal content would fail.
TEST_F(MsgAndUserTest, AnEntryHoldsBothRecordsAndAlsoJustTheUser) {
    auto message = std::make_shared<QV_ZPMessageObject>();
    message->content = "hello";
    auto user = std::make_shared<QV_ZPUserObject>();
    user->userId = "20001";

    const auto both = QV_ZPMsgAndUserObject::unionWithMessage(message, user);
    EXPECT_EQ(both->message, message);
    EXPECT_EQ(both->user, user);

    // A null message is valid input: the entry is still made and keeps its user. The ASSERT_NE
    // guards the dereference of the user after it.
    const auto onlyUser = QV_ZPMsgAndUserObject::unionWithMessage(nullptr, user);
    EXPECT_EQ(onlyUser->message, nullptr);
    ASSERT_NE(onlyUser->user, nullptr);
    EXPECT_EQ(onlyUser->user->userId, "20001");

    // The entry keeps its records alive.
    std::weak_ptr<QV_ZPMessageObject> watched = message;
    // After this reset, "both" is the last owner of the message, so the weak pointer stays alive
    // only if the entry shares ownership.
    message.reset();
    EXPECT_FALSE(watched.expired());
}

TEST_F(MsgAndUserTest, RemovingARecording) {
    auto& util = ChatCacheFileUtil::sharedInstance();
    EXPECT_EQ(&util, &ChatCacheFileUtil::sharedInstance());

    const std::string recording = home() + "/take.wav";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(recording, "RIFF"));
    const std::string target = home() + "/kept.wav";
    ASSERT_TRUE(platform::FileSystem::writeAtomically(target, "RIFF"));
    const std::string link = home() + "/link.wav";
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    const std::string folder = home() + "/folder";
    ASSERT_TRUE(platform::FileSystem::createDirectories(folder));

    struct Case {
        const char* name;
        std::string path;
        bool answer;
        bool goneAfter;
    };
    // The order of the rows matters: the second row needs the first to have removed the recording.
    // A path with nothing behind it answers true, so a repeated removal counts as a success.
    const Case cases[] = {
        {"a recording", recording, true, true},
        {"the same path again", recording, true, true},
        {"a missing file", home() + "/never.wav", true, true},
        {"an empty path", "", true, true},
        {"a link, not its target", link, true, true},
        {"a folder", folder, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(util.deleteWithContentPath(c.path), c.answer) << c.name;
        // An empty path names no file, so only the answer is checked for it.
        if (!c.path.empty()) {
            EXPECT_EQ(!platform::FileSystem::exists(c.path), c.goneAfter) << c.name;
        }
    }
    // This must be checked apart from the loop: if exists follows links, the link would also look
    // gone once its target was deleted.
    EXPECT_TRUE(platform::FileSystem::exists(target));
}
