#pragma once

#include "View.h"

#include <memory>

namespace platform {
class ImageView;
class Label;
} // namespace platform
class QV_ZPImageView;

// The overlay shown while a voice message is recorded: a dark rounded
// panel with the recorder picture, whose level well fills with the input's
// loudness, and the hint that lifting the finger elsewhere cancels. The
// caller gives the frame (160 x 150). Main thread only.
class QV_VolumeView : public platform::View {
public:
    static constexpr double kWidth = 160;
    static constexpr double kHeight = 150;
    static constexpr double kCornerRadius = 6;
    static constexpr double kBackdropAlpha = 0.6;
    static constexpr double kRecorderWidth = 53;
    static constexpr double kRecorderHeight = 96;
    // The well inside the recorder picture, and the level image inside it.
    static constexpr double kWellX = 9;
    static constexpr double kWellY = 1;
    static constexpr double kWellWidth = 34;
    static constexpr double kWellHeight = 66;
    static constexpr double kWellCornerRadius = 17;
    static constexpr double kLevelX = -0.2;
    static constexpr double kLevelWidth = 34;
    static constexpr double kLevelHeight = 70;
    static constexpr double kHintHeight = 30;
    static constexpr double kHintFontSize = 11;
    static constexpr const char* kRecorderImage = "pub_recorder";
    static constexpr const char* kWellImage = "pub_microphone_volumeBg";
    static constexpr const char* kLevelImage = "pub_microphone_volume";

    // Builds the elements (initWithFrame).
    explicit QV_VolumeView(platform::Rect frame);
    ~QV_VolumeView() override;
    std::string className() const override { return "QV_VolumeView"; }

    // The level, 0 (silence: the level image below the well) to 1 (full).
    double qv_volume() const { return volume_; }
    void setQv_volume(double volume);
    // The level image's top for a level: (1 - v) x 70 - 5, in single
    // precision.
    static double levelY(double volume);

    // Onto the application's key window (nothing without one).
    void qv_show();
    void qv_hide();

    std::shared_ptr<platform::View> backdrop;
    std::shared_ptr<QV_ZPImageView> volume;
    std::shared_ptr<platform::ImageView> well;
    std::shared_ptr<QV_ZPImageView> input;
    std::shared_ptr<platform::Label> hint;

private:
    double volume_ = 0;
};
