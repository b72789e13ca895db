#pragma once

#include <string>
#include <string_view>

namespace platform {

enum class FontWeight { Light, Regular, Medium, Semibold, Bold };

// A font by family, point size and weight. The default family is the
// CJK-capable one named in FontConfig.h; emoji fall back to the colour
// emoji font. Metrics come from Pango.
class Font {
public:
    Font() = default;
    Font(std::string family, double pointSize, FontWeight weight = FontWeight::Regular, bool italic = false);

    static Font systemFont(double size);
    static Font boldSystemFont(double size);
    static Font mediumSystemFont(double size);
    static Font systemFont(double size, FontWeight weight);
    // A named font as screens ask for it ("PingFangSC-Regular",
    // "PingFangSC-Medium", "Helvetica-Bold", "Arial"...): the name's weight
    // and style suffix are kept, and a family that is not installed maps to
    // the default family.
    static Font named(std::string_view name, double size);

    const std::string& family() const { return family_; }
    double pointSize() const { return size_; }
    FontWeight weight() const { return weight_; }
    bool italic() const { return italic_; }
    Font withSize(double size) const;

    // Metrics in points, measured through Pango for this font.
    double ascender() const;
    double descender() const; // positive: distance below the baseline
    double lineHeight() const;

    // A Pango font description text ("Noto Sans CJK SC Bold 15px" style);
    // the size is in points treated as pixels at scale 1.
    std::string pangoDescription() const;

    bool operator==(const Font&) const = default;

private:
    std::string family_;
    double size_ = 17;
    FontWeight weight_ = FontWeight::Regular;
    bool italic_ = false;
};

} // namespace platform
