/*
 * Shows a conference as a grid of participant tiles above a bar of three round buttons. A change
 * reported by the client runs update(), which matches the number of tiles to the participants,
 * hands each tile its participant and avatar, and copies the user's own mute state onto the
 * buttons; layoutSubviews() then places tiles and buttons. A tap only calls the client, so what
 * the buttons show comes from the client's state and not from the tap. Avatars are kept in a map
 * by address, and a finished download runs update() again.
 */
#include "ConferenceView.h"

#include "Canvas.h"
#include "Font.h"
#include "Graphemes.h"
#include "HttpClient.h"
#include "Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace platform {

namespace {

const Color kPageColor = Color::fromRgb(0x1c1c1e);
const Color kTileColor = Color::fromRgb(0x2c2c2e);
const Color kInitialColor = Color::fromRgb(0x3a7bd5);
const Color kHangUpColor = Color::fromRgb(0xe53935);
const Color kControlColor = Color::white(1, 0.25);
const Color kNameStripColor = Color::white(0, 0.45);

// The first character of the name, upper-cased when it is a letter a-z.
std::string initialOf(const std::string& name) {
    // bounds[1] is used as the byte offset where the first grapheme ends, so an accented letter or
    // an emoji of several bytes stays whole. An empty name gives an empty initial.
    const auto bounds = graphemeBoundaries(name);
    std::string first = bounds.size() > 1 ? name.substr(0, bounds[1]) : name.substr(0, bounds.empty() ? 0 : 1);
    if (first.size() == 1 && first[0] >= 'a' && first[0] <= 'z') first[0] = static_cast<char>(first[0] - 'a' + 'A');
    return first;
}

// Columns and rows for n tiles in a w x h area: the layout whose tiles come
// closest to 4:3.
std::pair<int, int> gridFor(size_t n, double w, double h) {
    // Tries every column count from 1 to n. Four tiles in 400 x 300 score 1.39 in one column (400
    // x 75 each) and 0 in two (200 x 150, exactly 4:3), so the answer is 2 x 2. With n = 0 the
    // loop does not run and the row count is 0, so a caller that divides by rows must rule that
    // out first.
    int bestColumns = 1;
    double bestScore = 1e9;
    for (int columns = 1; columns <= static_cast<int>(n); ++columns) {
        // Rounds up so that a part-filled last row counts: 5 tiles in 2 columns need 3 rows.
        const int rows = static_cast<int>((n + size_t(columns) - 1) / size_t(columns));
        const double aspect = (w / columns) / (h / rows);
        // The logarithm makes tiles twice too wide and twice too narrow equally bad: aspects 8/3
        // and 2/3 both score about 0.69. A zero width or height gives an infinite or NaN score,
        // which never beats the starting one, so a single column remains.
        const double score = std::abs(std::log(aspect / (4.0 / 3.0)));
        // The small margin lets rounding noise change nothing: on a tie the layout with fewer
        // columns stays.
        if (score < bestScore - 1e-9) {
            bestScore = score;
            bestColumns = columns;
        }
    }
    return {bestColumns, static_cast<int>((n + size_t(bestColumns) - 1) / size_t(bestColumns))};
}

} // namespace

// ---- tiles

ConferenceTileView::ConferenceTileView(Rect frame) : View(frame) {
    setBackgroundColor(kTileColor);
    setClipsToBounds(true);
    initial_ = std::make_shared<Label>();
    initial_->setTextColor(Color::whiteColor());
    initial_->setTextAlignment(TextAlignment::Center);
    name_ = std::make_shared<Label>();
    name_->setTextColor(Color::whiteColor());
    name_->setFont(Font::systemFont(14));
    name_->setTextAlignment(TextAlignment::Center);
    name_->setBackgroundColor(kNameStripColor);
}

// Both labels are added together, so the name's superview tells whether this has run; a tile that
// changes parents does not add them twice.
void ConferenceTileView::attachLabels() {
    // Subviews need the tile to be owned by a shared pointer already.
    if (weak_from_this().expired() || name_->superview()) return;
    addSubview(initial_);
    addSubview(name_);
}

void ConferenceTileView::didMoveToSuperview() { attachLabels(); }

void ConferenceTileView::show(const ConferenceParticipant& participant, ImageRef avatar) {
    participantId_ = participant.id;
    // Dropping the picture while video is muted keeps the last frame from staying up; draw() then
    // falls back to the avatar or the initial's circle.
    picture_ = participant.videoMuted ? nullptr : participant.picture;
    avatar_ = std::move(avatar);
    name_->setText(participant.displayName);
    // The name stays over a picture too: whose tile it is shows either way.
    name_->setHidden(participant.displayName.empty());
    initial_->setText(initialOf(participant.displayName));
    initial_->setHidden(picture_ != nullptr || avatar_ != nullptr);
    setNeedsDisplay();
    setNeedsLayout();
}

Rect ConferenceTileView::avatarFrame() const {
    const Rect b = bounds();
    // The circle takes 40% of the shorter side and sits 10 points above the centre, away from the
    // name strip. A 200 x 150 tile gets a 60-point circle at (70, 35).
    const double side = std::max(0.0, std::min(b.size.width, b.size.height) * 0.4);
    return Rect{{b.origin.x + (b.size.width - side) / 2, b.origin.y + (b.size.height - side) / 2 - 10}, {side, side}};
}

void ConferenceTileView::layoutSubviews() {
    const Rect circle = avatarFrame();
    // The font follows the circle, 30 points in a 60-point one, and does not go below 8 even when
    // the tile has no size yet.
    initial_->setFont(Font::boldSystemFont(std::max(8.0, circle.size.height * 0.5)));
    initial_->setFrame(circle);
    const Rect b = bounds();
    name_->setFrame(Rect{{0, b.size.height - 26}, {b.size.width, 26}});
}

void ConferenceTileView::draw(Canvas& canvas, const Rect& bounds) {
    if (picture_) {
        canvas.drawImage(*picture_, bounds, ImageContentMode::AspectFill);
        return;
    }
    const Rect circle = avatarFrame();
    if (avatar_) {
        // The round clip applies only between save() and restore(); without the pair it would also
        // cut whatever is drawn on this canvas afterwards.
        canvas.save();
        canvas.beginPath();
        canvas.addEllipse(circle);
        canvas.clipToPath();
        canvas.drawImage(*avatar_, circle, ImageContentMode::AspectFill);
        canvas.restore();
    } else {
        canvas.fillEllipse(circle, kInitialColor);
    }
}

// ---- controls

ConferenceControlButton::ConferenceControlButton(Kind kind, Rect frame) : Button(frame), kind_(kind) {
    setAccessibilityLabel(kind == Kind::HangUp ? "hangUp" : kind == Kind::Microphone ? "microphone" : "camera");
}

void ConferenceControlButton::draw(Canvas& canvas, const Rect& bounds) {
    const double side = std::min(bounds.size.width, bounds.size.height);
    const Rect circle{{bounds.origin.x + (bounds.size.width - side) / 2, bounds.origin.y + (bounds.size.height - side) / 2},
                      {side, side}};
    const bool muted = isSelected();
    // Selected means muted. A muted microphone or camera swaps its colours to a white face with a
    // dark glyph, while hang-up stays red whatever its selection.
    const Color face = kind_ == Kind::HangUp ? kHangUpColor : muted ? Color::whiteColor() : kControlColor;
    const Color glyph = kind_ != Kind::HangUp && muted ? kPageColor : Color::whiteColor();
    canvas.fillEllipse(circle, isHighlighted() ? Color::white(0.5) : face);
    const double cx = circle.origin.x + side / 2;
    const double cy = circle.origin.y + side / 2;
    // Every glyph measure is multiplied by u, so shapes shrink with the button: at 45 points u is
    // 0.75 and the 36-unit handset bar is 27 points wide.
    const double u = side / 60; // drawn on a 60-point design
    canvas.setFillColor(glyph);
    canvas.setStrokeColor(glyph);
    switch (kind_) {
    case Kind::HangUp:
        // A handset lying down: a bar with two ear pieces below it.
        canvas.fillRoundedRect(Rect{{cx - 18 * u, cy - 5 * u}, {36 * u, 8 * u}}, 4 * u, glyph);
        canvas.fillRoundedRect(Rect{{cx - 18 * u, cy - 1 * u}, {9 * u, 9 * u}}, 3 * u, glyph);
        canvas.fillRoundedRect(Rect{{cx + 9 * u, cy - 1 * u}, {9 * u, 9 * u}}, 3 * u, glyph);
        break;
    case Kind::Microphone:
        canvas.fillRoundedRect(Rect{{cx - 5 * u, cy - 15 * u}, {10 * u, 20 * u}}, 5 * u, glyph);
        canvas.setLineWidth(2.5 * u);
        canvas.beginPath();
        canvas.arc(Point{cx, cy}, 9 * u, 0, std::numbers::pi, true);
        canvas.strokePath();
        canvas.fillRect(Rect{{cx - 1.25 * u, cy + 9 * u}, {2.5 * u, 6 * u}}, glyph);
        break;
    case Kind::Camera:
        canvas.fillRoundedRect(Rect{{cx - 16 * u, cy - 9 * u}, {22 * u, 18 * u}}, 3 * u, glyph);
        canvas.beginPath();
        // The body ends 6 units right of the centre and this shape starts at 8, which leaves a gap
        // of 2 units between them.
        canvas.moveTo(Point{cx + 8 * u, cy - 3 * u});
        canvas.lineTo(Point{cx + 16 * u, cy - 8 * u});
        canvas.lineTo(Point{cx + 16 * u, cy + 8 * u});
        canvas.lineTo(Point{cx + 8 * u, cy + 3 * u});
        canvas.closePath();
        canvas.fillPath();
        break;
    }
    // Comes after the glyph so that the stroke crosses over it.
    if (muted && kind_ != Kind::HangUp) {
        canvas.setLineWidth(3 * u);
        canvas.beginPath();
        canvas.moveTo(Point{cx - 17 * u, cy - 17 * u});
        canvas.lineTo(Point{cx + 17 * u, cy + 17 * u});
        canvas.strokePath();
    }
}

// ---- the view

ConferenceView::ConferenceView(Rect frame, std::shared_ptr<ConferenceClient> client)
    : View(frame), client_(std::move(client)) {
    setBackgroundColor(kPageColor);
    setClipsToBounds(true);
    hangUp_ = std::make_shared<ConferenceControlButton>(ConferenceControlButton::Kind::HangUp);
    microphone_ = std::make_shared<ConferenceControlButton>(ConferenceControlButton::Kind::Microphone);
    camera_ = std::make_shared<ConferenceControlButton>(ConferenceControlButton::Kind::Camera);
    // The handlers hold the client weakly, so a button someone keeps after the view is gone does
    // not keep the client alive; its taps then do nothing.
    const std::weak_ptr<ConferenceClient> weak = client_;
    hangUp_->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto c = weak.lock()) c->leave();
    });
    microphone_->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
        // Toggles from the client's state at the moment of the tap, not from isSelected(), which
        // is only set in update().
        if (auto c = weak.lock()) c->setAudioMuted(!c->localParticipant().audioMuted);
    });
    camera_->addTarget(ControlEvent::TouchUpInside, [weak](Control&) {
        if (auto c = weak.lock()) c->setVideoMuted(!c->localParticipant().videoMuted);
    });
    // The callback captures a bare pointer to the view, so the observation is kept as a member and
    // ends with it. It is declared after client_ and is therefore released before the view's hold
    // on the client.
    observation_ = client_->observeChanges([this] { update(); });
}

// Catches up with client changes that came before the view had a shared owner, when update()
// returned early.
void ConferenceView::didMoveToSuperview() { update(); }

// Download callbacks capture this view, and avatarFor() marks their requests with it as owner, so
// they are cancelled here before the members they use are destroyed.
ConferenceView::~ConferenceView() { HttpClient::shared().cancelAll(this); }

// Gives null when no tile shows that participant. Tiles are reused by position, so a tile kept
// from an earlier call may show someone else after the next update().
std::shared_ptr<ConferenceTileView> ConferenceView::tileOf(const std::string& participantId) const {
    const auto it = std::find_if(tiles_.begin(), tiles_.end(),
                                 [&](const auto& tile) { return tile->participantId() == participantId; });
    return it == tiles_.end() ? nullptr : *it;
}

ImageRef ConferenceView::avatarFor(const std::string& url) {
    if (url.empty()) return nullptr;
    if (const auto it = avatars_.find(url); it != avatars_.end()) return it->second;
    // The null entry goes in before the request starts, so further update() calls during the
    // download find it and send no second request. It also stays after a failure, so this view
    // does not ask for that address again.
    avatars_[url] = nullptr;
    HttpRequest request = HttpRequest::get(url);
    request.owner = this;
    HttpClient::shared().start(std::move(request), [this, url](const HttpResponse& r) {
        auto image = r.isSuccess() ? Image::decode(r.body) : nullptr;
        if (!image) {
            ZPLOG_INFO("conference: no avatar at {} (HTTP {}); the initial stands for it", url, r.status);
            return;
        }
        avatars_[url] = std::move(image);
        // Passes over all tiles again, and this time avatarFor() finds the image in the map.
        update();
    });
    return nullptr;
}

void ConferenceView::update() {
    // Subviews need the view to be owned by a shared pointer already: they
    // come when it is first put on screen.
    if (weak_from_this().expired()) return;
    // The three buttons are added together, so one of them answers for all.
    if (!hangUp_->superview())
        for (const auto& button : {microphone_, hangUp_, camera_}) addSubview(button);
    const auto& participants = client_->participants();
    // Tiles match participants by index, so only the count matters here: going from 4 to 3 drops
    // the last tile, whoever left, and the loop below refills the others.
    if (tiles_.size() != participants.size()) {
        while (tiles_.size() > participants.size()) {
            tiles_.back()->removeFromSuperview();
            tiles_.pop_back();
        }
        while (tiles_.size() < participants.size()) {
            auto tile = std::make_shared<ConferenceTileView>();
            // Index 0 puts new tiles beneath the buttons, which were added earlier.
            insertSubview(tile, 0);
            tiles_.push_back(std::move(tile));
        }
        setNeedsLayout();
    }
    for (size_t i = 0; i < participants.size(); ++i) {
        // Works on a copy, because the name shown may differ from the one the client holds.
        ConferenceParticipant named = participants[i];
        named.displayName = nameOf(participants[i]);
        tiles_[i]->show(named, avatarFor(participants[i].avatarUrl));
    }
    const ConferenceParticipant& own = client_->localParticipant();
    microphone_->setSelected(own.audioMuted);
    camera_->setSelected(own.videoMuted);
    microphone_->setNeedsDisplay();
    camera_->setNeedsDisplay();
}

void ConferenceView::setNameOf(NameOf nameOf) {
    // An empty function takes the override away; update() renames the existing tiles at once.
    nameOf_ = std::move(nameOf);
    update();
}

std::string ConferenceView::nameOf(const ConferenceParticipant& participant) const {
    if (nameOf_) {
        std::string name = nameOf_(participant);
        if (!name.empty()) return name;
    }
    return participant.displayName;
}

void ConferenceView::layoutSubviews() {
    const Rect b = bounds();
    const double tilesHeight = std::max(0.0, b.size.height - kControlBarHeight);
    if (!tiles_.empty()) {
        const auto [columns, rows] = gridFor(tiles_.size(), b.size.width, tilesHeight);
        // The gaps lie only between tiles, not at the edges. In a 402 x 402 view four tiles share
        // 402 x 302 as 2 x 2, each (402 - 2) / 2 = 200 wide and 150 high, and the second column
        // starts at x = 202.
        const double w = (b.size.width - kTileGap * (columns - 1)) / columns;
        const double h = (tilesHeight - kTileGap * (rows - 1)) / rows;
        for (size_t i = 0; i < tiles_.size(); ++i) {
            const auto column = static_cast<double>(static_cast<int>(i) % columns);
            const auto row = static_cast<double>(static_cast<int>(i) / columns);
            tiles_[i]->setFrame(Rect{{column * (w + kTileGap), row * (h + kTileGap)}, {w, h}});
        }
    }
    // Three controls 1.6 sides apart, smaller where the view is too narrow
    // for them (4.2 sides from edge to edge, and a margin).
    const double side = std::max(0.0, std::min(kControlSide, b.size.width / 4.6));
    const double y = tilesHeight + (kControlBarHeight - side) / 2;
    const double spacing = side * 1.6;
    const double cx = b.size.width / 2;
    // With a width of 230 the side is 50 and the spacing 80, so the microphone starts at 115 - 80
    // - 25 = 10 and the camera ends at 220. From a width of 276 the side stays at 60.
    microphone_->setFrame(Rect{{cx - spacing - side / 2, y}, {side, side}});
    hangUp_->setFrame(Rect{{cx - side / 2, y}, {side, side}});
    camera_->setFrame(Rect{{cx + spacing - side / 2, y}, {side, side}});
}

} // namespace platform
