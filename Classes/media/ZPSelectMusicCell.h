#pragma once

#include "QV_AudioPlayerTool.h"
#include "TableView.h"
#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

class QV_ZPSelectMusicModel;
class ZPSelectMusicCell;

// Told that the person wants the row's track.
class ZPSelectMusicCellDelegate {
public:
    virtual ~ZPSelectMusicCellDelegate() = default;
    virtual void selectMusicCell(ZPSelectMusicCell& cell, const std::shared_ptr<QV_ZPSelectMusicModel>& music) = 0;
};

// One row of the music chooser, 70 points high: the cover with the preview
// button over it, the track's name and, under it, its nikeName, and the use
// button at the right, hidden until the row's preview has begun playing.
// The cell owns the row's preview player (a QV_AudioPlayerTool on the
// track's web address, fetched into the player's cache on first play) and
// is its delegate. Create with initWithStyle. Main thread only.
class ZPSelectMusicCell : public platform::TableViewCell, public QV_AudioPlayerToolDelegate {
public:
    static constexpr const char* kReuseIdentifier = "ZPSelectMusicCell";
    static constexpr double kRowHeight = 70;
    static constexpr const char* kPlayImage = "ic_music_state0";
    static constexpr const char* kPlayingImage = "ic_music_state2";
    static constexpr uint32_t kUseButtonColor = 0x4FC557;

    static std::shared_ptr<ZPSelectMusicCell> initWithStyle(platform::TableViewCellStyle style,
                                                            const std::string& reuseIdentifier);
    ZPSelectMusicCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier);
    ~ZPSelectMusicCell() override;
    std::string className() const override { return "ZPSelectMusicCell"; }

    std::shared_ptr<platform::ImageView> icon;
    std::shared_ptr<platform::Label> name;
    std::shared_ptr<platform::Label> nickName;
    std::shared_ptr<platform::Button> qv_playBtn;
    std::shared_ptr<platform::Button> qv_selectBtn;
    platform::IndexPath qv_indexPath;
    std::shared_ptr<QV_AudioPlayerTool> qv_audioPlayer;
    std::weak_ptr<ZPSelectMusicCellDelegate> delegate;

    const std::shared_ptr<QV_ZPSelectMusicModel>& qv_model() const { return model_; }
    // The cover, the two texts and the player's file (the track's address).
    void setQv_model(std::shared_ptr<QV_ZPSelectMusicModel> model);

    // The use button: the delegate hears of the track.
    void QV_select_QVBtnAction();

    // The preview's events: begun shows the use button (which stays), ended
    // takes the play button back to its play picture.
    void didAudioOpen() override {}
    void didAudioPlayBegin() override;
    void didAudioPlayEnd() override;

private:
    void build();

    std::shared_ptr<QV_ZPSelectMusicModel> model_;
};
