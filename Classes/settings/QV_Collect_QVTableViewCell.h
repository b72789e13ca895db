#pragma once

#include "QV_HBShowImageControl.h"
#include "TableViewCell.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class View;
} // namespace platform
class QV_AudioPlayerTool;
class QV_Collect_QVTableViewCell;
class QV_HBCoreLabel;
class QV_ZPImageView;
class WeiboData;

// What a favourite's card hands to the list that shows it.
class QV_Collect_QVTableViewCellDelegate {
public:
    virtual ~QV_Collect_QVTableViewCellDelegate() = default;
    // The play button of a video cover; `index` is the card's place in the list.
    virtual void QV_WeiboCellClickVideoWithIndex(QV_Collect_QVTableViewCell& cell, int index) = 0;
    // The delete button.
    virtual void collectDelect(const std::shared_ptr<WeiboData>& data) = 0;
    // A tap on the file row.
    virtual void fileAction(const std::shared_ptr<WeiboData>& data) = 0;
};

// The card of one favourite (a post record made from it): a text, a picture
// grid, a voice player, a video cover with its play button or a file row by
// the record's kind, then the owner's name with the time, and the delete
// button. Taps go to the delegate. The list gives the card its index
// (`index`) and its record (setQv_weibo). Main thread only.
class QV_Collect_QVTableViewCell : public platform::TableViewCell, public QV_HBShowImageControlDelegate {
public:
    static constexpr const char* kReuseIdentifier = "collectionCell";
    static constexpr const char* kVideoPlayImage = "icon_collectionVideoPlay";
    static constexpr const char* kCoverPlaceholderImage = "avatar_normal";
    // The media area's place and side, and the voice player's size.
    static constexpr double kInset = 20;
    static constexpr double kTop = 12;
    static constexpr double kMediaSide = 68;
    static constexpr double kVoiceWidth = 200;
    static constexpr double kVoiceHeight = 45;
    static constexpr double kFileRowHeight = 100;
    // The name-and-time line and the delete button sit this far below the
    // part above them (the file row's: this far above its bottom).
    static constexpr double kLineGap = 8;
    static constexpr double kFileLineRise = 12;
    static constexpr double kDeleteSide = 40;

    explicit QV_Collect_QVTableViewCell(std::string reuseIdentifier = kReuseIdentifier);
    ~QV_Collect_QVTableViewCell() override;
    std::string className() const override { return "QV_Collect_QVTableViewCell"; }
    // Builds the subviews once; call after making the card.
    void init();

    const std::shared_ptr<WeiboData>& qv_weibo() const { return qv_weibo_; }
    // Lays the card out for the record.
    void setQv_weibo(const std::shared_ptr<WeiboData>& data);

    // The file-type number of a file name's extension, compared in any case.
    static int fileTypeForName(const std::string& name);

    // ---- taps (also what the views call)
    void delBtnAction();
    void fileTapped();
    void playTapped();
    void voiceTapped();

    void QV_showImageControlFinishLoad(QV_HBShowImageControl& control) override;

    std::weak_ptr<QV_Collect_QVTableViewCellDelegate> delegate;
    // The card's place in the list.
    int index = 0;
    bool linesLimit = false;

    // ---- views
    std::shared_ptr<QV_HBCoreLabel> qv_hcLabel;
    std::shared_ptr<platform::View> qv_imageContent;
    std::shared_ptr<QV_AudioPlayerTool> qv_audioPlayer;
    std::shared_ptr<QV_ZPImageView> qv_imagePlayer;
    std::shared_ptr<QV_HBShowImageControl> qv_imageControl;
    std::shared_ptr<platform::Button> qv_playBtn;
    std::shared_ptr<platform::Label> qv_nameAndTimeLabel;
    std::shared_ptr<platform::Button> qv_delBtn;
    std::shared_ptr<platform::View> qv_fileView;
    std::shared_ptr<platform::Label> qv_fileTitleLabel;
    std::shared_ptr<platform::ImageView> qv_typeView;

private:
    void layoutText();
    void layoutImages();
    void layoutVoice();
    void layoutVideoCover();
    void coverDidLoad();
    void layoutFile();
    // The name-and-time line and the delete button at `y`.
    void placeLine(double y, double lineWidth);
    void makeImageGrid();

    std::shared_ptr<WeiboData> qv_weibo_;
};
