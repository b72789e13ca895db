/*
 * Builds one row of the music chooser and links its use button and preview player to the rest of
 * the app. A row is made in two steps, construction and then build, and setQv_model may run only
 * after both, since it writes to views and a player that build creates. The track goes in through
 * setQv_model; it comes out again through the use button, which passes it to the delegate. The
 * player reports back to the cell, and those reports drive the two buttons.
 */
#include "ZPSelectMusicCell.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSelectMusicModel.h"
#include "Screen.h"
#include "UIImageView+ZIDadaCache.h"

#include <utility>

std::shared_ptr<ZPSelectMusicCell> ZPSelectMusicCell::initWithStyle(platform::TableViewCellStyle style,
                                                                    const std::string& reuseIdentifier) {
    // build calls shared_from_this for the button's handler and the player's delegate, which works
    // only once a shared_ptr owns the cell, so it can't run in the constructor.
    auto cell = std::make_shared<ZPSelectMusicCell>(style, reuseIdentifier);
    cell->build();
    return cell;
}

ZPSelectMusicCell::ZPSelectMusicCell(platform::TableViewCellStyle style, const std::string& reuseIdentifier)
    : platform::TableViewCell(style, reuseIdentifier) {}

ZPSelectMusicCell::~ZPSelectMusicCell() {
    // The player is null when the cell was constructed without build, hence the check.
    if (qv_audioPlayer) qv_audioPlayer->qv_stop();
}

void ZPSelectMusicCell::build() {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const auto& content = contentView();

    icon = std::make_shared<platform::ImageView>(platform::Rect(10, 10, 50, 50));
    icon->setUserInteractionEnabled(true);
    content->addSubview(icon);

    // Centred on the cover: (50 - 20) / 2 = 15 on both axes. The coordinates are the cover's, not
    // the row's.
    qv_playBtn = std::make_shared<platform::Button>(platform::Rect(15, 15, 20, 20));
    qv_playBtn->setImage(QV_SkinManage::imageNamed(kPlayImage));
    qv_playBtn->setImage(QV_SkinManage::imageNamed(kPlayingImage), platform::ControlState::Selected);
    icon->addSubview(qv_playBtn);

    name = std::make_shared<platform::Label>(platform::Rect(70, 10, 200, 20));
    name->setFont(platform::Font::boldSystemFont(16));
    content->addSubview(name);
    nickName = std::make_shared<platform::Label>(platform::Rect(70, 40, 200, 20));
    nickName->setFont(platform::Font::systemFont(14));
    content->addSubview(nickName);

    // Ends 30 points before the screen's right edge: on a width of 375 it runs from 285 to 345.
    qv_selectBtn = std::make_shared<platform::Button>(platform::Rect(platform::Screen::width() - 90, 23, 60, 25));
    qv_selectBtn->setBackgroundColor(platform::Color::fromRgb(kUseButtonColor));
    qv_selectBtn->setTitle(localized("ZP_SelectMusicUse"));
    qv_selectBtn->setTitleColor(platform::Color::whiteColor());
    qv_selectBtn->titleLabel()->setFont(platform::Font::systemFont(15));
    qv_selectBtn->setHidden(true);
    // The cell owns the button and the button owns its handler, so a strong pointer here would
    // keep the cell alive for good.
    std::weak_ptr<ZPSelectMusicCell> weak = std::static_pointer_cast<ZPSelectMusicCell>(shared_from_this());
    qv_selectBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = weak.lock()) self->QV_select_QVBtnAction();
    });
    content->addSubview(qv_selectBtn);

    // The preview: a player of no size on the cell, so it tells its end.
    qv_audioPlayer = QV_AudioPlayerTool::initWithParentFrameIsLeft(content, platform::Rect(), true);
    qv_audioPlayer->setQv_isOpenProximityMonitoring(false);
    qv_audioPlayer->delegate = std::static_pointer_cast<ZPSelectMusicCell>(shared_from_this());
}

void ZPSelectMusicCell::setQv_model(std::shared_ptr<QV_ZPSelectMusicModel> model) {
    model_ = std::move(model);
    // With null the row keeps its cover and texts, but model_ is already empty, so the use button
    // reports nothing.
    if (!model_) return;
    UIImageView_ZIDadaCache::setImageWithURL(icon, model_->cover);
    name->setText(model_->name);
    nickName->setText(model_->nikeName);
    qv_audioPlayer->setQv_audioFile(model_->audioAddress());
}

void ZPSelectMusicCell::QV_select_QVBtnAction() {
    // The locked pointer keeps the listener alive for the length of the call.
    auto listener = delegate.lock();
    if (listener && model_) listener->selectMusicCell(*this, model_);
}

void ZPSelectMusicCell::didAudioPlayBegin() { qv_selectBtn->setHidden(false); }

// Leaving the selected state brings kPlayImage back in place of kPlayingImage.
void ZPSelectMusicCell::didAudioPlayEnd() { qv_playBtn->setSelected(false); }
