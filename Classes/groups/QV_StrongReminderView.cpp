#include "QV_StrongReminderView.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Window.h"
#include "ZPImageLoader.h"
#include "ZPJsonRead.h"
#include "ZPServer.h"

namespace {

std::shared_ptr<platform::Button> makeReminderButton(const std::string& title, int tag, const platform::Rect& frame,
                                                     platform::Color background) {
    auto button = std::make_shared<platform::Button>(frame);
    button->setTitle(title);
    button->setTitleColor(platform::Color::whiteColor());
    button->setBackgroundColor(background);
    button->setCornerRadius(frame.size.height / 2);
    button->setTag(tag);
    return button;
}

} // namespace

QV_StrongReminderView::QV_StrongReminderView(const platform::Rect& frame) : View(frame) {}

QV_StrongReminderView::~QV_StrongReminderView() {
    if (vibrationTimer_) vibrationTimer_->invalidate();
    if (sound_) platform::SystemSound::dispose(*sound_);
}

void QV_StrongReminderView::setupUI() {
    const platform::Size size = bounds().size;
    setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.75));
    const double cardWidth = size.width - 60;
    auto card = std::make_shared<platform::View>(platform::Rect(30, size.height / 2 - 170, cardWidth, 340));
    card->setBackgroundColor(platform::Color::whiteColor());
    card->setCornerRadius(10);
    addSubview(card);

    headView = std::make_shared<platform::ImageView>(platform::Rect((cardWidth - 60) / 2, 24, 60, 60));
    headView->setCornerRadius(30);
    headView->setClipsToBounds(true);
    headView->setImage(QV_SkinManage::imageNamed("avatar_normal"));
    if (auto loader = ZPServer::sharedServer().imageLoader; loader && !qv_headUrl.empty())
        loader->setImageWithUrl(headView, qv_headUrl, headView->image(), ZPImageLoader::None, {});
    card->addSubview(headView);

    nameLabel = std::make_shared<platform::Label>(platform::Rect(10, 92, cardWidth - 20, 22));
    nameLabel->setText(qv_name);
    nameLabel->setFont(platform::Font::boldSystemFont(16));
    nameLabel->setTextAlignment(platform::TextAlignment::Center);
    card->addSubview(nameLabel);

    auto title = std::make_shared<platform::Label>(platform::Rect(10, 120, cardWidth - 20, 18));
    title->setText(localized("ZPShell_GroupNotice"));
    title->setFont(platform::Font::systemFont(13));
    title->setTextColor(platform::Color::grayColor());
    title->setTextAlignment(platform::TextAlignment::Center);
    card->addSubview(title);

    noticeLabel = std::make_shared<platform::Label>(platform::Rect(20, 146, cardWidth - 40, 110));
    noticeLabel->setText(ZPTextOrJson(ZPValueIn(qv_notice, "text")));
    noticeLabel->setFont(platform::Font::systemFont(15));
    noticeLabel->setNumberOfLines(0);
    card->addSubview(noticeLabel);

    const double buttonWidth = (cardWidth - 60) / 2;
    enterButton = makeReminderButton(localized("ZPShell_EnterGroup"), kEnterButtonTag,
                                     platform::Rect(20, 276, buttonWidth, 40), platform::Color::fromRgb(0xEF3C34));
    closeButton = makeReminderButton(localized("ZPShell_Close"), kCloseButtonTag,
                                     platform::Rect(40 + buttonWidth, 276, buttonWidth, 40),
                                     platform::Color::fromRgb(0xBAC3D5));
    std::weak_ptr<View> weak = weak_from_this();
    enterButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        auto self = std::static_pointer_cast<QV_StrongReminderView>(weak.lock());
        if (!self) return;
        if (self->entryGroupCallback) self->entryGroupCallback(*self);
        self->qv_close();
    });
    closeButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_StrongReminderView>(weak.lock())) self->qv_close();
    });
    card->addSubview(enterButton);
    card->addSubview(closeButton);
}

void QV_StrongReminderView::qv_show() {
    platform::Window* window = platform::Window::keyWindow();
    if (!window) {
        ZPLOG_WARN("strong reminder: no key window to show it on");
        return;
    }
    window->addSubview(shared_from_this());
    alerting_ = true;
    std::string error;
    sound_ = platform::SystemSound::create(kSoundPath, &error);
    if (sound_)
        platform::SystemSound::play(*sound_);
    else
        ZPLOG_INFO("strong reminder: no sound ({})", error);
    platform::SystemSound::play(platform::kSystemSoundVibrate);
    vibrateAgainLater();
}

void QV_StrongReminderView::vibrateAgainLater() {
    std::weak_ptr<View> weak = weak_from_this();
    vibrationTimer_ = platform::RunLoop::main().scheduleTimer(kVibrationInterval, true, [weak] {
        auto self = weak.lock();
        if (self && static_cast<QV_StrongReminderView&>(*self).alerting_)
            platform::SystemSound::play(platform::kSystemSoundVibrate);
    });
}

void QV_StrongReminderView::qv_close() {
    alerting_ = false;
    if (vibrationTimer_) vibrationTimer_->invalidate();
    vibrationTimer_.reset();
    if (sound_) platform::SystemSound::dispose(*sound_);
    sound_.reset();
    removeFromSuperview();
}
