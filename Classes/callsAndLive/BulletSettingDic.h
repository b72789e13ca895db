#pragma once

// The style all bullets of one bullet area share (QV_BulletGroupView), with
// the text of the bullet being built. The settings live in one string-keyed
// dictionary; numbers are kept as their "%f" text and read back as floats.

#include "Color.h"
#include "Font.h"

#include <map>
#include <optional>
#include <string>
#include <variant>

class BulletSettingDic {
public:
    using Value = std::variant<std::string, platform::Color, platform::Font>;

    void setbulletText(const std::string& text);
    // None until a text is set: a bullet is sized only when there is one.
    std::optional<std::string> bulletText() const;
    void setBulletTextColor(platform::Color color);
    std::optional<platform::Color> bulletTextColor() const;
    void setBulletBackgroundColor(platform::Color color);
    std::optional<platform::Color> bulletBackgroundColor() const;
    void setBulletTextFont(const platform::Font& font);
    std::optional<platform::Font> bulletTextFont() const;
    void setBulletHeight(double height);
    // 0 when missing (the bullet then uses its own height).
    float bulletHeight() const;
    void setBulletAnimationDuration(float seconds);
    // 5 when missing or 0.
    float bulletAnimationDuration() const;
    void setBulletAnimationSpeedRate(float rate);
    // 1 when missing or 0.
    float bulletAnimationSpeedRate() const;

    const std::map<std::string, Value>& settingDic() const { return settingDic_; }

private:
    template <class T>
    std::optional<T> get(const char* key) const;
    void setNumber(const char* key, double value);
    float number(const char* key) const;

    std::map<std::string, Value> settingDic_;
};
