/*
 * Stores bullet settings in one map from string keys to a variant of text, colour or font. Setters
 * replace the value under their key, and getters read through get(), which gives none for a
 * missing key or a value of another type. Height, duration and speed rate pass through text:
 * setNumber() formats them and number() parses them, with 0 for a missing one. The duration and
 * speed getters then turn 0 into a default.
 */
#include "BulletSettingDic.h"

#include <cstdio>
#include <cstdlib>

namespace {
// settingDic() shows the map under these strings, so changing one changes what its readers find,
// even though the setters and getters here would still agree.
constexpr const char* kBulletTextKey = "commentstring";
constexpr const char* kBulletTextColorKey = "commentcolor";
constexpr const char* kBulletBackgroundKey = "commentbackgroundcolor";
constexpr const char* kBulletFontKey = "commentfont";
constexpr const char* kBulletHeightKey = "commentheight";
constexpr const char* kBulletMoveDurationKey = "moveduration";
constexpr const char* kBulletSpeedRateKey = "movespeedrate";
constexpr float kBulletDefaultMoveDuration = 5;
constexpr float kBulletDefaultSpeedRate = 1;
} // namespace

template <class T>
std::optional<T> BulletSettingDic::get(const char* key) const {
    const auto it = settingDic_.find(key);
    if (it == settingDic_.end()) {
        return std::nullopt;
    }
    // get_if gives null when the variant holds another type, so a mismatch reads as missing and
    // throws nothing.
    if (const T* value = std::get_if<T>(&it->second)) {
        return *value;
    }
    return std::nullopt;
}

void BulletSettingDic::setNumber(const char* key, double value) {
    char text[64];
    // Six decimals are kept: 0.25 becomes "0.250000", while 0.0000001 becomes "0.000000" and reads
    // back as 0.
    std::snprintf(text, sizeof text, "%f", value);
    settingDic_[key] = std::string(text);
}

float BulletSettingDic::number(const char* key) const {
    const auto text = get<std::string>(key);
    // strtof expects the decimal sign of the current C locale, the same one snprintf wrote, so the
    // text reads back while the locale stays unchanged.
    return text ? std::strtof(text->c_str(), nullptr) : 0.0f;
}

void BulletSettingDic::setbulletText(const std::string& text) { settingDic_[kBulletTextKey] = text; }
std::optional<std::string> BulletSettingDic::bulletText() const { return get<std::string>(kBulletTextKey); }
void BulletSettingDic::setBulletTextColor(platform::Color color) { settingDic_[kBulletTextColorKey] = color; }
std::optional<platform::Color> BulletSettingDic::bulletTextColor() const {
    return get<platform::Color>(kBulletTextColorKey);
}
void BulletSettingDic::setBulletBackgroundColor(platform::Color color) { settingDic_[kBulletBackgroundKey] = color; }
std::optional<platform::Color> BulletSettingDic::bulletBackgroundColor() const {
    return get<platform::Color>(kBulletBackgroundKey);
}
void BulletSettingDic::setBulletTextFont(const platform::Font& font) { settingDic_[kBulletFontKey] = font; }
std::optional<platform::Font> BulletSettingDic::bulletTextFont() const { return get<platform::Font>(kBulletFontKey); }
void BulletSettingDic::setBulletHeight(double height) { setNumber(kBulletHeightKey, height); }
float BulletSettingDic::bulletHeight() const { return number(kBulletHeightKey); }
void BulletSettingDic::setBulletAnimationDuration(float seconds) { setNumber(kBulletMoveDurationKey, seconds); }
float BulletSettingDic::bulletAnimationDuration() const {
    const float value = number(kBulletMoveDurationKey);
    // An explicit 0 cannot be told from a missing value, so setting 0 also gives 5. Negative
    // values pass through.
    return value == 0 ? kBulletDefaultMoveDuration : value;
}
void BulletSettingDic::setBulletAnimationSpeedRate(float rate) { setNumber(kBulletSpeedRateKey, rate); }
float BulletSettingDic::bulletAnimationSpeedRate() const {
    const float value = number(kBulletSpeedRateKey);
    // A rate that rounds to zero in the stored text, such as 0.0000001, also comes back as 1.
    return value == 0 ? kBulletDefaultSpeedRate : value;
}
