#pragma once

// Fixture of the input's emoji and mention tests: the chat screen's fixture
// with the app's emoji panel in place, over resources of the test's own
// whose emoji table keeps its first rows and adds the code "[smile]" (the
// slightly smiling face's picture), so that the panel is quick to build.
// Readers of the input's pictures, and a group with loaded members.

#include "QV_ZPChat_QVViewControllerTestSupport.h"

#include "AppInfo.h"
#include "Database.h"
#include "QV_EmojiTextAttachment.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPEmoji.h"
#include "TestPaths.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "emojiViewController.h"
#include "memberData.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class ChatInputTest : public ChatScreenTest {
protected:
    static constexpr int kEmojiRows = 20;
    static constexpr const char* kSmileImage = "emoji_1f642";

    void SetUp() override {
        namespace fs = std::filesystem;
        const std::string built = platform::AppInfo::resourcesFolder();
        const std::string db = resources_.pathOf("constant.db");
        fs::copy_file(built + "/constant.db", db);
        // Everything else as built.
        for (const auto& entry : fs::directory_iterator(built))
            if (entry.path().filename() != "constant.db")
                fs::create_symlink(entry.path(), resources_.pathOf(entry.path().filename().string()));
        {
            auto opened = platform::Database::open(db, platform::OpenMode::ReadWrite);
            ASSERT_TRUE(opened.database);
            ASSERT_TRUE(opened.database->executeUpdate("DELETE FROM emoji WHERE filename = ?", {std::string(kSmileImage)}));
            ASSERT_TRUE(opened.database->executeUpdate(
                "DELETE FROM emoji WHERE rowid NOT IN (SELECT rowid FROM emoji ORDER BY sort LIMIT ?)", {kEmojiRows}));
            ASSERT_TRUE(opened.database->executeUpdate(
                "INSERT INTO emoji (filename, english, chinese, sort) VALUES (?, 'smile', '微微笑', ?)",
                {std::string(kSmileImage), kEmojiRows + 1}));
        }
        ::setenv("ZPCHAT_RESOURCES", resources_.path().c_str(), 1);
        QV_ZPConstant::resetForTesting();
        ChatScreenTest::SetUp();
        QV_ZPEmoji::resetCodeListsForTesting();
        AppDelegate::shared().faceView = emojiViewController::initWithFrame(emojiViewController::standardFrame());
    }
    void TearDown() override {
        AppDelegate::shared().faceView.reset();
        ChatScreenTest::TearDown();
        QV_ZPEmoji::resetCodeListsForTesting();
        ::unsetenv("ZPCHAT_RESOURCES");
        QV_ZPConstant::resetForTesting();
    }

    static emojiViewController& panel() { return *AppDelegate::shared().faceView; }
    static platform::TextView& input(Chat& chat) { return *chat.composer().messageText; }

    // The codes of the pictures in the input, in order.
    static std::vector<std::string> pictures(Chat& chat) {
        std::vector<std::string> codes;
        for (const auto& run : input(chat).attributedText().runs()) {
            const auto* emoji = dynamic_cast<const QV_EmojiTextAttachment*>(run.attributes.attachment.get());
            for (size_t i = 0; emoji && i < run.range.length; ++i) codes.push_back(emoji->emojiTag);
        }
        return codes;
    }
    // What the input would send.
    static std::string plain(Chat& chat) { return getPlainString(input(chat).attributedText()); }

public:
    struct Member {
        int64_t userId;
        std::string nickname;
        int role;
    };

protected:
    // A stored room row and its group chat with these members loaded
    // ({userId, nickname, role}); the signed-in user is a member with
    // `myRole`.
    std::shared_ptr<Chat> openGroupWith(const std::vector<Member>& members, int myRole = 3, int64_t talkTime = 0) {
        auto row = teamRow(talkTime);
        // Stored by the first call of a test; later calls reuse the row.
        (void)row->insertRoom();
        auto chat = openGroupChat(row);
        std::vector<std::shared_ptr<memberData>> list;
        auto add = [&](int64_t id, const std::string& name, int role) {
            auto m = std::make_shared<memberData>();
            m->roomId = kRoomId;
            m->userId = id;
            m->userNickName = name;
            m->role = role;
            list.push_back(m);
        };
        add(std::stoll(kMe), "Me", myRole);
        for (const auto& m : members) add(m.userId, m.nickname, m.role);
        chat->room->setMembers(list);
        return chat;
    }

    std::vector<int64_t> mentioned(const Chat& chat) const {
        std::vector<int64_t> ids;
        for (const auto& m : chat.atMemberArray) ids.push_back(m ? m->userId : -1);
        return ids;
    }

private:
    zpchat::testing::ScratchFolder resources_{"chat-input-resources"};
};
