#pragma once

// Fixture pieces of the emoticon panel's tests: a host that records what
// the panel reports, a resources folder whose constants database keeps
// only the first rows of the emoji table, and readers of the emoji page
// group's keys.

#include "emojiViewController.h"

#include "AppInfo.h"
#include "Database.h"
#include "FileSystem.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The chat screen's part: what the panel reported, in order.
class EmoticonPanelTestHost : public emojiViewControllerDelegate {
public:
    struct Call {
        std::string operation;
        std::string imageName;
        std::string shortName;
        int64_t zuIndex = -1;
        int64_t index = -1;
        nlohmann::json record;
    };
    std::vector<Call> calls;

    void selectImageNameString(const std::string& imageName, const std::string& shortName, bool) override {
        calls.push_back({"select", imageName, shortName, -1, -1, nullptr});
    }
    void faceViewDeleteAction() override { calls.push_back({"delete", {}, {}, -1, -1, nullptr}); }
    void emojiFaceViewDidClickAddEmoticonButton(emojiViewController&, const std::shared_ptr<platform::Button>&) override {
        calls.push_back({"add", {}, {}, -1, -1, nullptr});
    }
    void selectFavoritWithString(const std::string&) override { calls.push_back({"selectFavorit", {}, {}, -1, -1, {}}); }
    void deleteFavoritWithString(const std::string&) override { calls.push_back({"deleteFavorit", {}, {}, -1, -1, {}}); }
    void emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(emojiViewController&, int64_t zuIndex, int64_t index,
                                                               const nlohmann::json& record) override {
        calls.push_back({"sticker", {}, {}, zuIndex, index, record});
    }
};

// A resources folder of the test's own (ZPCHAT_RESOURCES): the built
// constants database with only the first `rows` emoji (by sort order), and
// the built pictures. The variable goes back when the folder goes.
class EmoticonPanelResources {
public:
    explicit EmoticonPanelResources(int rows) : folder_("emoticon-resources") {
        namespace fs = std::filesystem;
        const std::string built = platform::AppInfo::resourcesFolder();
        const std::string db = folder_.pathOf("constant.db");
        fs::copy_file(built + "/constant.db", db);
        fs::create_directory_symlink(built + "/images", folder_.pathOf("images"));
        auto opened = platform::Database::open(db, platform::OpenMode::ReadWrite);
        EXPECT_TRUE(opened.database);
        if (opened.database) {
            EXPECT_TRUE(opened.database->executeUpdate(
                "DELETE FROM emoji WHERE rowid NOT IN (SELECT rowid FROM emoji ORDER BY sort LIMIT ?)", {rows}));
        }
        ::setenv("ZPCHAT_RESOURCES", folder_.path().c_str(), 1);
    }
    ~EmoticonPanelResources() { ::unsetenv("ZPCHAT_RESOURCES"); }

private:
    zpchat::testing::ScratchFolder folder_;
};

// The keys of the emoji page group, in the order they were added.
struct EmoticonPanelKeys {
    std::vector<std::shared_ptr<platform::Button>> emoji;
    std::vector<std::shared_ptr<platform::Button>> deletes;
};

inline EmoticonPanelKeys emoticonPanelKeys(const emojiViewController& panel) {
    EmoticonPanelKeys keys;
    for (const auto& view : panel.ScrollViewArray.at(0)->subviews()) {
        auto button = std::dynamic_pointer_cast<platform::Button>(view);
        if (!button) continue;
        if (button->tag() >= emojiViewController::kEmojiKeyTag) keys.emoji.push_back(button);
        else if (button->accessibilityLabel() == "icon_emoji_deleteBtn") keys.deletes.push_back(button);
    }
    return keys;
}

// The sticker view of a tab's group that holds the record at `index`.
inline std::shared_ptr<platform::View> emoticonPanelStickerView(const emojiViewController& panel, size_t tab,
                                                                size_t index) {
    for (const auto& page : panel.ScrollViewArray.at(tab)->subviews())
        if (auto view = page->viewWithTag(emojiViewController::kStickerTag + static_cast<int>(index))) return view;
    return nullptr;
}
