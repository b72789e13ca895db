// The skin object: the five skins, the saved choice, themed image variants
// from the resource files and tinting checked by pixels.

#include "QV_SkinManage.h"

#include "QV_ZPConstant.h"
#include "UserDefaults.h"
#include "WidgetsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

using platform::Color;

namespace {

// Scales channels from 0..255 to 0..1, so rgb(239, 60, 52) is roughly (0.937, 0.235, 0.204).
Color rgb(int r, int g, int b) { return Color::rgba(r / 255.0, g / 255.0, b / 255.0); }

class QV_SkinManageTest : public widgetstest::HomeTest {
protected:
    static QV_SkinManage& skins() { return QV_SkinManage::sharedInstance(); }
    static platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

    // A resources folder of the test's own whose images are solid squares
    // of the given colours, by file name.
    void useImages(const std::vector<std::pair<std::string, Color>>& files) {
        // Each call adds to the same folder, so files from an earlier call stay. An ASSERT that
        // fails in here ends only this helper, not the test that called it.
        const std::string images = home() + "/resources/images";
        ASSERT_TRUE(platform::FileSystem::createDirectories(images));
        for (const auto& [file, color] : files)
            ASSERT_TRUE(platform::FileSystem::writeAtomically(images + "/" + file,
                                                              platform::Image::solidColor(color, {4, 4})->pngData()));
        ::setenv("ZPCHAT_RESOURCES", (home() + "/resources").c_str(), 1);
    }
};

TEST_F(QV_SkinManageTest, FirstStartSavesSkin0) {
    // This has to be checked before skins() is first called, because creating the skin object is
    // what writes the index.
    ASSERT_FALSE(defaults().contains("skinIndex"));
    QV_SkinManage& s = skins();
    EXPECT_EQ(defaults().object("skinIndex"), 0);
    EXPECT_EQ(s.themeIndex(), 0u);
    EXPECT_EQ(s.themeName(), localized("ZPSkin_DefaultWhite"));
    EXPECT_EQ(s.themeColor(), rgb(239, 60, 52));
    EXPECT_EQ(s.imageSuffix(), "");
    // It is on disk for the next start.
    reopenApp();
    EXPECT_EQ(platform::UserDefaults::standard().integer("skinIndex"), 0);
}

TEST_F(QV_SkinManageTest, TheFiveSkinsInOrder) {
    struct Row {
        std::string name;
        Color color, end;
        std::string suffix;
    };
    const std::vector<Row> rows = {
        {localized("ZPSkin_DefaultWhite"), rgb(239, 60, 52), rgb(239, 60, 52), ""},
        {localized("ZPSkin_LavenderPurple"), rgb(181, 127, 222), rgb(215, 178, 242), ""},
        {localized("ZPSkin_Orange"), rgb(255, 173, 105), rgb(250, 227, 188), "_2"},
        {localized("ZPSkin_MarsGreen"), rgb(0, 206, 178), rgb(131, 255, 238), "_3"},
        {localized("ZPSkin_LightCoffee"), rgb(209, 119, 78), rgb(252, 196, 170), "_4"},
    };
    // Stops on a wrong count, because the loop below uses each row's position as the index of a
    // skin.
    ASSERT_EQ(skins().skinList().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto skin = skins().searchSkinByIndex(i);
        ASSERT_TRUE(skin);
        // The row's main colour stands twice: the start colour of each listed skin equals its main
        // colour, and only the end colour may differ.
        EXPECT_EQ(*skin, (QV_SkinManage::Skin{rows[i].name, rows[i].color, rows[i].color, rows[i].end, i,
                                              rows[i].suffix}));
        EXPECT_EQ(skins().skinNameList()[i], rows[i].name);

        skins().switchSkinIndex(i);
        EXPECT_EQ(skins().themeIndex(), i);
        EXPECT_EQ(skins().themeName(), rows[i].name);
        EXPECT_EQ(skins().themeColor(), rows[i].color);
        EXPECT_EQ(skins().themeStartColor(), rows[i].color);
        EXPECT_EQ(skins().themeEndColor(), rows[i].end);
        EXPECT_EQ(skins().imageSuffix(), rows[i].suffix);
        // Switching stores the choice at once, without a separate save call.
        EXPECT_EQ(defaults().integer("skinIndex"), static_cast<int64_t>(i));
    }
    // The valid indexes are 0 to 4, so 5 is the first one past the end and gives an empty
    // optional.
    EXPECT_FALSE(skins().searchSkinByIndex(5));

    // A skin made from name, colour and index alone has no start colour, end colour or suffix. The
    // absent suffix is nullopt, which is not equal to the empty string that skin 0 carries.
    const auto bare = QV_SkinManage::makeASkinColorIndex("x", Color::blueColor(), 7);
    EXPECT_EQ(bare, (QV_SkinManage::Skin{"x", Color::blueColor(), std::nullopt, std::nullopt, 7, std::nullopt}));
}

// The names the skin chooser shows are the interface's texts: Chinese in
// Chinese, English in English (a language switch makes the skins anew).
TEST_F(QV_SkinManageTest, TheSkinNamesAreInTheInterfacesLanguage) {
    struct Case {
        const char* language;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"zh", {"默认白", "薰衣草紫", "橘黄色", "马尔斯绿", "浅咖色"}},
        {"en", {"Default white", "Lavender purple", "Orange", "Mars green", "Light coffee"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        defaults().set("kLocalLanguage", std::string(c.language));
        // The stored language takes effect only with this reload, so it must follow the line that
        // stores it.
        QV_ZPConstant::sharedConstant().resetlocalized();
        EXPECT_EQ(skins().skinNameList(), c.names);
    }
    // Takes the language choice back and reloads, so the shared constants no longer hold the
    // English texts of the last case.
    defaults().remove("kLocalLanguage");
    QV_ZPConstant::sharedConstant().resetlocalized();
}

TEST_F(QV_SkinManageTest, TheSavedSkinAppliesAtCreationAndOnReset) {
    skins().switchSkinIndex(3);
    // Drops the object but not the stored index, so the next skins() call builds a new one that
    // starts from the saved 3.
    QV_SkinManage::resetForTesting();
    EXPECT_EQ(skins().themeName(), localized("ZPSkin_MarsGreen"));

    // An index naming no skin changes nothing and stores nothing.
    skins().switchSkinIndex(5);
    EXPECT_EQ(skins().themeIndex(), 3u);
    EXPECT_EQ(defaults().integer("skinIndex"), 3);

    // Saved elsewhere (the settings), applied by resetInstence.
    defaults().set("skinIndex", 4);
    // Writing the defaults alone does not reach the living object; this call makes it read the
    // index again.
    skins().resetInstence();
    EXPECT_EQ(skins().themeName(), localized("ZPSkin_LightCoffee"));

    // A saved index naming no skin leaves the fields empty.
    defaults().set("skinIndex", 9);
    QV_SkinManage::resetForTesting();
    EXPECT_EQ(skins().themeName(), "");
    // Index 0 here does not mean that skin 0 is chosen: the name is empty and the colour clear.
    // Only the name or colour tells the two states apart.
    EXPECT_EQ(skins().themeIndex(), 0u);
    EXPECT_EQ(skins().themeColor(), Color::clearColor());
    EXPECT_EQ(skins().imageSuffix(), "");
    EXPECT_EQ(skins().skinList().size(), 5u);
}

TEST_F(QV_SkinManageTest, VariantNames) {
    struct Case {
        uint64_t skin;
        std::string name, variant;
    };
    // Every "@2x" is removed first, and "@3x" only when the name held no "@2x"; then the suffix is
    // appended. So "a@2x@3x" keeps its "@3x" and becomes "a@3x_2", while "x@2xy@2x" loses both
    // marks, leaving "xy", and becomes "xy_4" under skin 4. Skins 0 and 1 have an empty suffix.
    for (const auto& c : {Case{2, "icon@2x", "icon_2"}, Case{2, "icon@3x", "icon_2"}, Case{2, "a@2x@3x", "a@3x_2"},
                          Case{2, "plain", "plain_2"}, Case{4, "x@2xy@2x", "xy_4"}, Case{0, "icon@2x", "icon"},
                          Case{1, "icon", "icon"}}) {
        skins().switchSkinIndex(c.skin);
        EXPECT_EQ(skins().themeImageName(c.name), c.variant) << c.skin << " " << c.name;
    }
    // Runs under skin 1, the last one the loop chose, so this shows the result for an empty
    // suffix.
    EXPECT_EQ(skins().getImageString("tab"), "tab");
}

TEST_F(QV_SkinManageTest, ThemedImageFindsTheSkinsVariantAmongTheResources) {
    // Each file has its own colour, so a single pixel tells which file was loaded.
    useImages({{"icon@2x.png", Color::blueColor()},
               {"icon_2@2x.png", Color::redColor()},
               {"only@2x.png", Color::greenColor()}});
    skins().switchSkinIndex(2);
    auto variant = skins().themeImage("icon@2x");
    ASSERT_TRUE(variant);
    EXPECT_EQ(variant->scale(), 2);
    EXPECT_EQ(variant->pixel(0, 0), Color::redColor());
    // No "_2" variant: the plain image.
    auto plain = skins().themeImage("only@2x");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->pixel(0, 0), Color::greenColor());
    // Skin 0 has no suffix: "icon" is the plain image.
    skins().switchSkinIndex(0);
    EXPECT_EQ(skins().themeImage("icon@2x")->pixel(0, 0), Color::blueColor());
    EXPECT_FALSE(skins().themeImage("missing"));
    EXPECT_FALSE(QV_SkinManage::imageNamed("../icon@2x"));
}

TEST_F(QV_SkinManageTest, AnImageAddedAfterItWasMissingIsFoundOnceTheSkinChanges) {
    useImages({{"icon@2x.png", Color::blueColor()}});
    // This lookup fails before the file exists, so a remembered miss would show in the lookup
    // after the switch.
    EXPECT_FALSE(QV_SkinManage::imageNamed("late"));
    useImages({{"late@2x.png", Color::greenColor()}});
    // The switch must stand between writing the file and looking it up again; the test says
    // nothing about a lookup without it.
    skins().switchSkinIndex(1);
    auto late = QV_SkinManage::imageNamed("late");
    ASSERT_TRUE(late);
    EXPECT_EQ(late->pixel(0, 0), Color::greenColor());
}

TEST_F(QV_SkinManageTest, HeaderImageIsTintedOncePerSkin) {
    // The shipped template: a white rounded rectangle on transparency.
    auto first = skins().themeTintImage("navBarBackground");
    ASSERT_TRUE(first);
    // Sizes in pixels are needed for pixel(), whereas size() below is in points.
    const int w = first->pixelWidth(), h = first->pixelHeight();
    EXPECT_EQ(first->size(), (platform::Size{30, 30}));
    EXPECT_EQ(first->pixel(0, 0).alpha, 0);          // a rounded corner stays clear
    EXPECT_EQ(first->pixel(w - 1, h - 1).alpha, 0);
    const Color middle = first->pixel(w / 2, h / 2);
    EXPECT_EQ(middle.alpha, 1);
    // The tolerance leaves room for rounding when the tint is written into the pixels.
    EXPECT_NEAR(middle.red, 239 / 255.0, 0.01);
    EXPECT_NEAR(middle.green, 60 / 255.0, 0.01);
    EXPECT_NEAR(middle.blue, 52 / 255.0, 0.01);
    // Asking again gives the image made the first time, and navImage() hands out the same one.
    EXPECT_EQ(skins().themeTintImage("navBarBackground"), first);
    EXPECT_EQ(skins().navImage(), first);

    skins().switchSkinIndex(3);
    // Switching drops the kept image, and navImage() does not make a new one; that takes another
    // themeTintImage() call.
    EXPECT_FALSE(skins().navImage());
    auto second = skins().themeTintImage("navBarBackground");
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    // Green is the telling channel: 206 for this skin against 60 for the first. The width and
    // height of the first image still serve, since both come from the same template.
    EXPECT_NEAR(second->pixel(w / 2, h / 2).green, 206 / 255.0, 0.01);
    // The kept image survives a reset of the list.
    skins().resetInstence();
    EXPECT_EQ(skins().navImage(), second);
    EXPECT_FALSE(skins().themeTintImage("missing"));
}

} // namespace
