#pragma once

#include "Button.h"
#include "ConferenceClient.h"
#include "Label.h"
#include "View.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One participant's tile: the latest picture filling it, or, while the
// participant's video is muted (or before a picture came), the avatar in a
// circle (fetched from its address; a drawn initial when there is none or it
// does not load) over a dark page; the display name on a strip at the
// bottom either way.
class ConferenceTileView : public View {
public:
    explicit ConferenceTileView(Rect frame = {});
    std::string className() const override { return "ConferenceTileView"; }

    void show(const ConferenceParticipant& participant, ImageRef avatar);
    const std::string& participantId() const { return participantId_; }
    bool showsPicture() const { return picture_ != nullptr; }
    // The circle the avatar (or the initial) is drawn in, in own coordinates.
    Rect avatarFrame() const;
    const std::shared_ptr<Label>& nameLabel() const { return name_; }
    const std::shared_ptr<Label>& initialLabel() const { return initial_; }

    void layoutSubviews() override;
    void draw(Canvas& canvas, const Rect& bounds) override;
    void didMoveToSuperview() override;

private:
    void attachLabels();

    std::string participantId_;
    ImageRef picture_;
    ImageRef avatar_;
    std::shared_ptr<Label> name_;
    std::shared_ptr<Label> initial_;
};

// A round control drawn with shapes: hang-up (red, a handset), microphone
// and camera (struck through while muted, shown by isSelected()).
class ConferenceControlButton : public Button {
public:
    enum class Kind { HangUp, Microphone, Camera };
    ConferenceControlButton(Kind kind, Rect frame = {});
    std::string className() const override { return "ConferenceControlButton"; }
    Kind kind() const { return kind_; }
    void draw(Canvas& canvas, const Rect& bounds) override;

private:
    Kind kind_;
};

// The conference as a screen: fills its frame with one tile per participant
// (the user's own first) above a bar of controls: hang-up (leaves; the
// client then reports terminated), the microphone and the camera toggles
// (mute). The client's delegate is the caller's. Main thread only.
class ConferenceView : public View {
public:
    static constexpr double kControlSide = 60;
    static constexpr double kControlBarHeight = 100;
    static constexpr double kTileGap = 2;

    explicit ConferenceView(Rect frame = {}, std::shared_ptr<ConferenceClient> client = ConferenceClient::create());
    ~ConferenceView() override;
    std::string className() const override { return "ConferenceView"; }

    const std::shared_ptr<ConferenceClient>& client() const { return client_; }
    void join(ConferenceJoinOptions options) { client_->join(std::move(options)); }
    // The name a tile shows for its participant: what this answers when
    // it answers some text, else the display name the participant joined
    // with.
    using NameOf = std::function<std::string(const ConferenceParticipant&)>;
    void setNameOf(NameOf nameOf);
    std::string nameOf(const ConferenceParticipant& participant) const;
    void leave() { client_->leave(); }

    const std::vector<std::shared_ptr<ConferenceTileView>>& tiles() const { return tiles_; }
    std::shared_ptr<ConferenceTileView> tileOf(const std::string& participantId) const;
    const std::shared_ptr<ConferenceControlButton>& hangUpButton() const { return hangUp_; }
    const std::shared_ptr<ConferenceControlButton>& microphoneButton() const { return microphone_; }
    const std::shared_ptr<ConferenceControlButton>& cameraButton() const { return camera_; }

    void layoutSubviews() override;
    void didMoveToSuperview() override;

private:
    void update();
    ImageRef avatarFor(const std::string& url);

    std::shared_ptr<ConferenceClient> client_;
    std::shared_ptr<void> observation_;
    std::vector<std::shared_ptr<ConferenceTileView>> tiles_;
    std::shared_ptr<ConferenceControlButton> hangUp_;
    std::shared_ptr<ConferenceControlButton> microphone_;
    std::shared_ptr<ConferenceControlButton> camera_;
    NameOf nameOf_;
    // Avatars by address: null while loading or when none loads.
    std::map<std::string, ImageRef> avatars_;
};

} // namespace platform
