/*
 * Keeps the current colour skin and finds the pictures that go with it. Building the instance
 * makes the skin list and applies the saved index; switchSkinIndex() later applies another skin
 * and saves its index. apply() copies the skin's values into the members that the getters and
 * image methods read. Image lookups pass through imageNamed() to one cache that outlives the
 * instance, and decodeImageNamed() runs when the cache has no entry. The skin names come from
 * localized(), so the texts must be in the wanted language before the list is built.
 */
#include "QV_SkinManage.h"

#include "AppInfo.h"
#include "FileSystem.h"
#include "Log.h"
#include "Photo.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "UserDefaults.h"
#include "ZPHouseStyle.h"

#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

namespace {

using platform::Color;

// Names found missing are looked for again (below, with the image cache).
void forgetMissingImages();

// The slot is separate from the instance so that resetForTesting() can empty it and
// sharedInstance() can fill it again. A reference taken before a reset must not be used after it.
std::unique_ptr<QV_SkinManage>& skinSlot() {
    static std::unique_ptr<QV_SkinManage> slot;
    return slot;
}

Color rgb(int r, int g, int b) { return Color::rgba(r / 255.0, g / 255.0, b / 255.0, 1.0); }

void removeAll(std::string& text, const std::string& part) {
    // The search goes on at the place of the cut, so a match formed across the cut stays: "@@2x2x"
    // becomes "@2x". The part must not be empty, or the loop would not end.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at)) text.erase(at, part.size());
}

bool endsWith(const std::string& text, const std::string& end) {
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

QV_SkinManage& QV_SkinManage::sharedInstance() {
    auto& slot = skinSlot();
    if (!slot) slot.reset(new QV_SkinManage());
    return *slot;
}

void QV_SkinManage::resetForTesting() { skinSlot().reset(); }

QV_SkinManage::QV_SkinManage() { setUp(); }

void QV_SkinManage::setUp() {
    makeThemeList();
    auto& defaults = platform::UserDefaults::standard();
    int64_t saved = 0;
    // The first run stores index 0, so later runs find a saved value; saved is still 0 and the
    // first skin is applied below.
    if (!defaults.contains(kSkinIndexKey)) {
        defaults.set(kSkinIndexKey, uint64_t{0});
        defaults.synchronize();
    } else {
        saved = defaults.integer(kSkinIndexKey);
    }
    // Tested before the cast, which would turn -1 into the largest uint64_t. When no skin is
    // applied the members keep their values: clear colours in a new instance, the former skin
    // after resetInstence().
    if (saved < 0) {
        ZPLOG_WARN("skins: saved skin index {} names no skin", saved);
        return;
    }
    if (const auto skin = searchSkinByIndex(static_cast<uint64_t>(saved)))
        apply(*skin);
    else
        ZPLOG_WARN("skins: saved skin index {} names no skin", saved);
}

void QV_SkinManage::apply(const Skin& skin) {
    forgetMissingImages();
    themeName_ = skin.skinName;
    // An absent value is replaced rather than skipped, so nothing of the former skin remains.
    themeColor_ = skin.skinColor.value_or(Color::clearColor());
    themeStartColor_ = skin.skinStartColor.value_or(Color::clearColor());
    themeEndColor_ = skin.skinEndColor.value_or(Color::clearColor());
    themeIndex_ = skin.skinIndex;
    imageSuffix_ = skin.imageSuffix.value_or(std::string());
}

void QV_SkinManage::makeThemeList() {
    // searchSkinByIndex() goes by position, so each record's index must equal its place in the
    // list. Saved indexes depend on this order too: a skin put in the middle would change what an
    // already saved number means.
    skinList_ = {
        makeASkinThemeColorStartColorEndColorIndexImageSuffix(localized("ZPSkin_DefaultWhite"), ZPHouseStyle::kHouseRed,
                                                               ZPHouseStyle::kHouseRed, ZPHouseStyle::kHouseRed, 0, ""),
        makeASkinThemeColorStartColorEndColorIndexImageSuffix(localized("ZPSkin_LavenderPurple"), rgb(181, 127, 222),
                                                               rgb(181, 127, 222), rgb(215, 178, 242), 1, ""),
        makeASkinThemeColorStartColorEndColorIndexImageSuffix(localized("ZPSkin_Orange"), rgb(255, 173, 105),
                                                               rgb(255, 173, 105), rgb(250, 227, 188), 2, "_2"),
        makeASkinThemeColorStartColorEndColorIndexImageSuffix(localized("ZPSkin_MarsGreen"), rgb(0, 206, 178),
                                                               rgb(0, 206, 178), rgb(131, 255, 238), 3, "_3"),
        makeASkinThemeColorStartColorEndColorIndexImageSuffix(localized("ZPSkin_LightCoffee"), rgb(209, 119, 78),
                                                               rgb(209, 119, 78), rgb(252, 196, 170), 4, "_4"),
    };
    // Cleared because setUp() can run again on the same instance. The names follow the order of
    // skinList_, so a position means the same skin in both.
    skinNameList_.clear();
    for (const Skin& skin : skinList_) skinNameList_.push_back(skin.skinName);
}

QV_SkinManage::Skin QV_SkinManage::makeASkinThemeColorStartColorEndColorIndexImageSuffix(
    const std::string& name, Color themeColor, Color startColor, Color endColor, uint64_t index,
    const std::string& imageSuffix) {
    return Skin{name, themeColor, startColor, endColor, index, imageSuffix};
}

QV_SkinManage::Skin QV_SkinManage::makeASkinColorIndex(const std::string& name, Color color, uint64_t index) {
    Skin skin;
    skin.skinName = name;
    skin.skinColor = color;
    skin.skinIndex = index;
    return skin;
}

std::optional<QV_SkinManage::Skin> QV_SkinManage::searchSkinByIndex(uint64_t index) const {
    if (index >= skinList_.size()) return std::nullopt;
    return skinList_[index];
}

void QV_SkinManage::switchSkinIndex(uint64_t index) {
    const auto skin = searchSkinByIndex(index);
    if (!skin) return;
    apply(*skin);
    // The kept header image carries the old theme colour; without this themeTintImage() would go
    // on returning it.
    navImage_.reset();
    auto& defaults = platform::UserDefaults::standard();
    defaults.set(kSkinIndexKey, index);
    defaults.synchronize();
}

void QV_SkinManage::resetInstence() { setUp(); }

std::string QV_SkinManage::getImageString(const std::string& name) const { return name + imageSuffix_; }

std::string QV_SkinManage::themeImageName(const std::string& name) const {
    std::string variant = name;
    if (variant.find("@2x") != std::string::npos)
        removeAll(variant, "@2x");
    else if (variant.find("@3x") != std::string::npos)
        removeAll(variant, "@3x");
    // With the suffix "_2", both "icon" and "icon@2x" become "icon_2", and imageNamed() then picks
    // the file for the screen.
    return getImageString(variant);
}

platform::ImageRef QV_SkinManage::themeImage(const std::string& name) const {
    if (auto variant = imageNamed(themeImageName(name))) return variant;
    // The fallback uses the name as given, so a scale mark in it counts again here.
    return imageNamed(name);
}

platform::ImageRef QV_SkinManage::themeTintImage(const std::string& name) {
    const bool header = name == kNavBarBackground;
    // An image given to setNavImage() is returned here as it is. A null result leaves nothing
    // kept, so the next call tries again.
    if (header && navImage_) return navImage_;
    auto tinted = Photo::imageWithTintColor(imageNamed(name), themeColor_);
    if (header && !navImage_) navImage_ = tinted;
    return tinted;
}

namespace {
// The decoded images by folder, screen scale and name. A name found
// missing is kept as missing (null) until the skin changes, so that a row
// asking for a picture the resources do not have looks at the folder once.
struct QV_SkinManageImageCache {
    // Guards images; it is held for lookups and changes, not while a picture is decoded.
    std::mutex lock;
    std::map<std::tuple<std::string, int, std::string>, platform::ImageRef> images;

    void forgetMissing() {
        std::lock_guard<std::mutex> hold(lock);
        std::erase_if(images, [](const auto& entry) { return !entry.second; });
    }
};
QV_SkinManageImageCache& skinImageCache() {
    static QV_SkinManageImageCache cache;
    return cache;
}

void forgetMissingImages() { skinImageCache().forgetMissing(); }
} // namespace

platform::ImageRef QV_SkinManage::imageNamed(const std::string& name) {
    if (name.empty()) return nullptr;
    const std::string folder = platform::AppInfo::resourcesFolder() + "/images";
    // The scale is kept in hundredths so that keys compare as whole numbers: 2.0 gives 200 and
    // 2.625 gives 263.
    const auto key = std::make_tuple(folder, static_cast<int>(std::lround(platform::Screen::scale() * 100)), name);
    QV_SkinManageImageCache& cache = skinImageCache();
    {
        std::lock_guard<std::mutex> hold(cache.lock);
        // An entry holding null counts as found: the name is known to be missing.
        if (auto it = cache.images.find(key); it != cache.images.end()) return it->second;
    }
    // Decoding runs without the lock so that it does not hold up other lookups. If two threads
    // decode the same name, emplace() keeps the first entry and the other caller still gets its
    // own image.
    platform::ImageRef image = decodeImageNamed(folder, name);
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.images.emplace(key, image);
    return image;
}

platform::ImageRef QV_SkinManage::decodeImageNamed(const std::string& folder, const std::string& name) {
    std::vector<std::pair<std::string, double>> candidates;
    if (endsWith(name, ".png") || endsWith(name, ".jpg")) {
        candidates.emplace_back(name, 0);
    } else if (endsWith(name, "@2x") || endsWith(name, "@3x")) {
        candidates.emplace_back(name + ".png", 0);
    } else {
        const int screen = static_cast<int>(std::lround(platform::Screen::scale()));
        if (screen == 2 || screen == 3) candidates.emplace_back(name + "@" + std::to_string(screen) + "x.png", screen);
        for (int scale : {2, 3}) {
            if (scale != screen) candidates.emplace_back(name + "@" + std::to_string(scale) + "x.png", scale);
        }
        candidates.emplace_back(name + ".png", 1);
    }
    for (const auto& [file, scale] : candidates) {
        const auto path = platform::FileSystem::resolveInside(folder, file);
        // A name that gives no path ends the whole search, while a file that is absent or does not
        // decode only moves it to the next candidate.
        if (!path) return nullptr;
        if (!platform::FileSystem::fileSize(*path)) continue;
        if (auto image = platform::Image::fromFile(*path, scale)) return image;
    }
    return nullptr;
}
