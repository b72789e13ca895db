#pragma once

#include "Color.h"
#include "Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class View;
}

// The colour skin: five fixed skins, the current one saved under
// "skinIndex" in the standard user defaults. A skin gives the theme colour
// (buttons, highlights, tinted icons, and header bars unless it is skin 0),
// the start and end colours of gradients, and the suffix of skin-specific
// image variants. Views take the values when they are built; nothing
// repaints views that exist.
//
// Images are the app's images: PNG files in the "images" folder of the
// resources (platform::AppInfo::resourcesFolder()), looked up by name as
// "<name>@<screen scale>x.png", "<name>@2x.png", "<name>@3x.png", then
// "<name>.png" (a name that ends in "@2x" or "@3x" is the file's own).
// Each image is decoded once per resources folder and screen scale and
// then shared (images do not change), as the emoji keys and labels need
// the same 1,849 faces again and again.
//
// One instance (sharedInstance()); main thread only. The gradient on a view
// is defined in QV_SkinManage+UI.cpp, built into the app library.
class QV_SkinManage {
public:
    // One skin. Records made by makeASkinColorIndex() have no start or end
    // colour and no suffix.
    struct Skin {
        std::string skinName;
        std::optional<platform::Color> skinColor;
        std::optional<platform::Color> skinStartColor;
        std::optional<platform::Color> skinEndColor;
        uint64_t skinIndex = 0;
        std::optional<std::string> imageSuffix;
        bool operator==(const Skin&) const = default;
    };

    static QV_SkinManage& sharedInstance();
    // A fresh instance on next use (the saved index is read again).
    static void resetForTesting();

    // Makes that skin current and saves its index; an index that names no
    // skin changes nothing.
    void switchSkinIndex(uint64_t index);
    // The skin's variant of the image, else the plain image; null when
    // neither is there.
    platform::ImageRef themeImage(const std::string& name) const;
    // The name without "@2x" (or else without "@3x"), with the suffix.
    std::string themeImageName(const std::string& name) const;
    // The name followed by the suffix.
    std::string getImageString(const std::string& name) const;
    // The image tinted with the theme colour; "navBarBackground" is tinted
    // once per skin and kept.
    platform::ImageRef themeTintImage(const std::string& name);
    // Adds a gradient from the start to the end colour under the view's
    // content (its lowest subview, the view's size): direction 0 top to
    // bottom, 1 bottom to top, 2 left to right, 3 right to left; any other
    // value top to bottom. Every call adds one more.
    void setViewGradientWithView(const std::shared_ptr<platform::View>& view, int gradientDirection) const;
    // Builds the list again and applies the saved skin (the kept header
    // image stays).
    void resetInstence();
    // The skin at that position of the list.
    std::optional<Skin> searchSkinByIndex(uint64_t index) const;
    // Builds skinList() and skinNameList().
    void makeThemeList();
    static Skin makeASkinThemeColorStartColorEndColorIndexImageSuffix(const std::string& name,
                                                                       platform::Color themeColor,
                                                                       platform::Color startColor,
                                                                       platform::Color endColor, uint64_t index,
                                                                       const std::string& imageSuffix);
    static Skin makeASkinColorIndex(const std::string& name, platform::Color color, uint64_t index);

    // ---- the current skin (clear colours and empty texts when the saved
    // index names no skin) ------------------------------------------------------
    platform::Color themeColor() const { return themeColor_; }
    platform::Color themeStartColor() const { return themeStartColor_; }
    platform::Color themeEndColor() const { return themeEndColor_; }
    const std::string& themeName() const { return themeName_; }
    uint64_t themeIndex() const { return themeIndex_; }
    const std::string& imageSuffix() const { return imageSuffix_; }
    const std::vector<Skin>& skinList() const { return skinList_; }
    const std::vector<std::string>& skinNameList() const { return skinNameList_; }
    // The tinted header image, kept until the skin changes.
    platform::ImageRef navImage() const { return navImage_; }
    void setNavImage(platform::ImageRef image) { navImage_ = std::move(image); }

    // The app's image of that name (see above), or null.
    static platform::ImageRef imageNamed(const std::string& name);

    static constexpr const char* kSkinIndexKey = "skinIndex";
    static constexpr const char* kNavBarBackground = "navBarBackground";

    QV_SkinManage(const QV_SkinManage&) = delete;
    QV_SkinManage& operator=(const QV_SkinManage&) = delete;

private:
    static platform::ImageRef decodeImageNamed(const std::string& folder, const std::string& name);
    QV_SkinManage();
    void setUp();
    void apply(const Skin& skin);

    platform::Color themeColor_ = platform::Color::clearColor();
    platform::Color themeStartColor_ = platform::Color::clearColor();
    platform::Color themeEndColor_ = platform::Color::clearColor();
    std::string themeName_;
    uint64_t themeIndex_ = 0;
    std::string imageSuffix_;
    std::vector<Skin> skinList_;
    std::vector<std::string> skinNameList_;
    platform::ImageRef navImage_;
};
