#pragma once

#include "QV_ZPBaseChat_QVCell.h"

#include <memory>
#include <string>
#include <vector>

// A nudge (type 84): a 105-point square without a speech bubble playing a
// short frame animation of a shaking hand, once on its first showing (the
// record's fileName "1" marks it played, in the store too) and again on
// every tap, which also posts kCellSystemShakeNotifaction. Main thread
// only.
class QV_ZPShake_QVCell : public QV_ZPBaseChat_QVCell {
public:
    static constexpr double kSide = 105;
    static constexpr double kOwnInset = 95;
    static constexpr double kAnimationSeconds = 0.5;
    static constexpr int kAnimationRepeats = 2;
    static constexpr int kFrameCount = 6;
    // The played mark in fileName.
    static constexpr const char* kPlayedMark = "1";
    static constexpr double kHeight = 125;
    static constexpr double kReceivedGroupHeight = 145;

    // The frames' names by side, in playing order.
    static std::vector<std::string> frameNames(bool mine);

    explicit QV_ZPShake_QVCell(std::string reuseIdentifier);
    ~QV_ZPShake_QVCell() override;
    std::string className() const override { return "QV_ZPShake_QVCell"; }

    std::shared_ptr<platform::ImageView> shakeImageView;

    void creatUI() override;
    void setCellData() override;
    void didTouch(platform::Button& button) override;
    static double getChatCellHeight(Msg& msg);

private:
    void restartAnimation();
};
