#pragma once

#include "QV_ZPRowCell.h"
#include "ZPHouseStyle.h"

#include <memory>
#include <string>

// The cell of the recent-conversations list: a white rounded card per
// conversation (the style factory's card border), with the avatar, the
// unread badge overhanging the avatar's top-right corner, the name (as wide
// as its text) followed by the mute icon, the rich preview under it, the
// time at the right with the pin marker under it, the quick-reply button
// and an orange name tag after the name. Geometry in points; the card is
// the screen width less the style factory's side inset on each side.
//
// A muted row's badge is grey; a pinned row's card rests in kPinnedCard,
// any other in white, and turns kHighlightedCard while the row is
// highlighted. The rest is QV_ZPRowCell's. Main thread only.
class QV_ZP_QV2Cell : public QV_ZPRowCell {
public:
    // The card: at y kCardTop, kCardHeight high, rounded by kCardCornerRadius.
    static constexpr double kCardTop = 4;
    static constexpr double kCardHeight = 85;
    static constexpr double kCardCornerRadius = 10;
    // The avatar in the card, and in the compact layout.
    static platform::Rect avatarFrame() { return {12, 20, 45, 45}; }
    static platform::Rect smallAvatarFrame() { return {16, 5, 42, 42}; }
    // The badge overhangs the avatar's top-right corner by this much.
    static constexpr double kBadgeOverhang = 3;
    // The name tag: at most kTagMaxTextWidth of text plus kTagPadding, its
    // centre at kTagCenterY.
    static constexpr double kTagMaxTextWidth = 150;
    static constexpr double kTagPadding = 4;
    static constexpr double kTagCenterY = 27;
    static constexpr double kIconSide = 15;

    static platform::Color titleColor() { return ZPHouseStyle::kBodyText; }
    static platform::Color timeColor() { return platform::Color::rgba(186 / 255.0, 195 / 255.0, 213 / 255.0); }
    // The platform's orange, behind the name tag.
    static platform::Color tagColor() { return platform::Color::rgba(1, 0.5, 0); }
    static platform::Color mutedBadgeBorder() { return platform::Color::rgba(131 / 255.0, 145 / 255.0, 176 / 255.0); }
    static platform::Color mutedBadgeColor() { return platform::Color::rgba(169 / 255.0, 179 / 255.0, 203 / 255.0); }
    static platform::Color highlightedCard() { return platform::Color::white(228 / 255.0); }
    static platform::Color pinnedCard() { return platform::Color::white(248 / 255.0); }

    static std::shared_ptr<QV_ZP_QV2Cell> initWithStyle(platform::TableViewCellStyle style,
                                                        const std::string& reuseIdentifier);
    // Use initWithStyle(): the views are built once the cell is owned.
    QV_ZP_QV2Cell(platform::TableViewCellStyle style, std::string reuseIdentifier);
    ~QV_ZP_QV2Cell() override;
    std::string className() const override { return "QV_ZP_QV2Cell"; }

    // The card.
    std::shared_ptr<platform::View> bgView;
    // The pin marker (right-aligned with the time, beside the preview).
    std::shared_ptr<QV_ZPImageView> stickView;
    std::shared_ptr<platform::ImageView> stickImgV;

    bool isStick() const { return isStick_; }
    // Shows the pin marker exactly when pinned, and gives the card its
    // resting colour.
    void setIsStick(bool pinned);
    // Stores the text; a text shows the tag after the name's text (its
    // width in the name's font, 2 points after the label's left), as wide as
    // the tag's text up to kTagMaxTextWidth plus kTagPadding; the empty text
    // hides it.
    void setPositionTitle(const std::string& text) override;
    // Muted: the mute icon and the grey badge; else the factory's badge
    // colour with a white border.
    void setIsNotPush(bool muted) override;
    // On: the compact avatar, the name and the separator under it; off
    // changes nothing but the flag.
    void setIsSmall(bool on) override;
    // The card is kHighlightedCard while highlighted, else at rest.
    void setHighlighted(bool highlighted, bool animated = false) override;

    void layoutSubviews() override;

protected:
    void buildViews() override;
    void placeBadge() override;

private:
    platform::Color restingCardColor() const { return isStick_ ? pinnedCard() : platform::Color::whiteColor(); }
    // The widest the name may be in a card of width `card`, right of the
    // avatar.
    static double titleMaxWidth(double card, const platform::Rect& avatar);

    bool isStick_ = false;
};
