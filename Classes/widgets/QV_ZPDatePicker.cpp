/*
 * Assembles a date panel from plain views and turns its touches into delayed callbacks. A turn of
 * the wheels enters through onDate, confirm through onSelect, and the arrow, the hint line and the
 * back key through onClose; the callbacks all leave through perform, which posts them to the main
 * loop. The hint text is derived from the wheels each time onDate runs. The wheels and the hint
 * label must exist before the panel joins a view, because didMoveToSuperview uses both without a
 * check.
 */
#include "QV_ZPDatePicker.h"

#include "Button.h"
#include "Clock.h"
#include "DateFormatter.h"
#include "DatePicker.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "RunLoop.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "TimeUtil.h"
#include "ZPHouseStyle.h"

namespace {

// The confirm text's red (239, 60, 52).
const platform::Color kDatePanelConfirmColor = ZPHouseStyle::kHouseRed;

// A tap on `view` runs the panel's `action` (the view takes touches).
void datePanelOnTap(platform::View& view, const std::weak_ptr<QV_ZPDatePicker>& weak,
                    void (QV_ZPDatePicker::*action)()) {
    view.setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    // The panel owns the view, the view its recognizer, and the recognizer this closure, so the
    // panel is held weakly to avoid a cycle.
    tap->addTarget([weak, action](platform::GestureRecognizer&) {
        if (auto panel = weak.lock()) (panel.get()->*action)();
    });
    view.addGestureRecognizer(tap);
}

} // namespace

QV_ZPDatePicker::QV_ZPDatePicker(const platform::Rect& frame) : platform::View(frame) {}

QV_ZPDatePicker::~QV_ZPDatePicker() = default;

std::shared_ptr<QV_ZPDatePicker> QV_ZPDatePicker::initWithFrame(const platform::Rect& frame) {
    auto panel = std::make_shared<QV_ZPDatePicker>(frame);
    // build() calls shared_from_this(), which needs an owning shared_ptr, so it cannot run inside
    // the constructor.
    panel->build();
    return panel;
}

std::string QV_ZPDatePicker::localeForLanguage(const std::string& language) {
    if (language == "zh") return "zh_CN";
    if (language == "big5") return "zh_TW";
    if (language == "malay") return "ms_MY";
    if (language == "th") return "th_TH";
    return "en_US";
}

void QV_ZPDatePicker::build() {
    const platform::Rect f = frame();
    const double s = platform::Screen::width();
    // The bar takes 40 points of either height, which leaves the wheels 186 points in the normal
    // panel and 221 in the tall one.
    const double p = platform::Screen::statusBarHeight() > 20 ? kTallPanelHeight : kPanelHeight;
    std::weak_ptr<QV_ZPDatePicker> weak = std::static_pointer_cast<QV_ZPDatePicker>(shared_from_this());

    qv_hint = localized(kHintKey);
    setBackgroundColor(platform::Color::blackColor().withAlpha(kDimAlpha));

    panel_ = std::make_shared<platform::View>(platform::Rect(0, f.height() - p, s, p));
    addSubview(panel_);

    const double now = platform::wallNow();
    qv_datePicker = std::make_shared<platform::DatePicker>(platform::Rect(0, kBarHeight, s, p - kBarHeight));
    qv_datePicker->setMode(platform::DatePickerMode::Date);
    qv_datePicker->setLocale(localeForLanguage(QV_ZPConstant::sharedConstant().sysLanguage()));
    // The wheels' days are those of the zone the hint line is written in.
    qv_datePicker->setTimeZoneOffset(platform::DateFormatter::secondsFromGmt(now));
    qv_datePicker->setBackgroundColor(platform::Color::whiteColor());
    // The limit and the starting date share one reading of the clock, so the start is never past
    // the limit. The limit is set only here and does not move when the panel is added again later.
    qv_datePicker->setMaximumDate(now);
    qv_datePicker->setDate(now);
    // The non-null sender is what tells onDate that the user turned the wheels.
    qv_datePicker->addTarget(platform::ControlEvent::ValueChanged, [weak](platform::Control& control) {
        if (auto panel = weak.lock()) panel->onDate(static_cast<platform::DatePicker*>(&control));
    });
    panel_->addSubview(qv_datePicker);

    bar_ = std::make_shared<platform::View>(platform::Rect(0, 0, panel_->bounds().width(), kBarHeight));
    bar_->setBackgroundColor(platform::Color::whiteColor());
    panel_->addSubview(bar_);

    // The label leaves 40 points free at each end, for the arrow on the left and the confirm
    // button on the right: on a 375 point screen it runs from 40 to 335.
    sel = std::make_shared<platform::Label>(platform::Rect(40, 0, bar_->bounds().width() - 80, kBarHeight));
    sel->setFont(platform::Font::systemFont(kHintFontSize));
    sel->setTextAlignment(platform::TextAlignment::Center);
    sel->setTextColor(platform::Color::grayColor());
    sel->setBackgroundColor(platform::Color::whiteColor());
    datePanelOnTap(*sel, weak, &QV_ZPDatePicker::onClose);
    bar_->addSubview(sel);

    back_ = std::make_shared<platform::ImageView>(platform::Rect(10, 5, 30, 30));
    back_->setImage(QV_SkinManage::imageNamed(kBackImage));
    datePanelOnTap(*back_, weak, &QV_ZPDatePicker::onClose);
    bar_->addSubview(back_);

    // The position comes from the panel's own width while the bar is as wide as the screen, so the
    // button meets the bar's right end only when the two widths agree.
    confirm_ = std::make_shared<platform::Button>(platform::Rect(f.width() - kBarHeight, 0, kBarHeight, kBarHeight));
    confirm_->setBackgroundColor(platform::Color::whiteColor());
    confirm_->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto panel = weak.lock()) panel->onSelect();
    });
    auto confirmText = std::make_shared<platform::Label>(confirm_->bounds());
    confirmText->setText(localized(kConfirmTitle));
    confirmText->setFont(platform::Font::systemFont(kConfirmFontSize));
    confirmText->setTextColor(kDatePanelConfirmColor);
    confirmText->setTextAlignment(platform::TextAlignment::Center);
    confirm_->addSubview(confirmText);
    bar_->addSubview(confirm_);
}

double QV_ZPDatePicker::qv_date() const { return qv_datePicker->date(); }

void QV_ZPDatePicker::setQv_date(std::optional<double> date) {
    if (!date) return;
    qv_datePicker->setDate(*date);
    // A null sender refreshes the text and stops before the callback, so an owner setting the date
    // does not hear its own change.
    onDate(nullptr);
}

void QV_ZPDatePicker::onDate(platform::DatePicker* sender) {
    std::string pattern;
    switch (qv_datePicker->mode()) {
    case platform::DatePickerMode::Time:
        pattern = "HH:mm:ss";
        break;
    case platform::DatePickerMode::Date:
        pattern = "yyyy-MM-dd";
        break;
    case platform::DatePickerMode::DateAndTime:
        pattern = "yyyy-MM-dd HH:mm";
        break;
    }
    sel->setText(qv_hint + ":" + (pattern.empty() ? std::string() : TimeUtil::formatDate(qv_date(), pattern)));
    if (!sender || !qv_didChange) return;
    // The callback is copied and the panel held, so the posted task still works if the owner
    // replaces qv_didChange or lets go of the panel in the meantime.
    auto method = qv_didChange;
    auto self = std::static_pointer_cast<QV_ZPDatePicker>(shared_from_this());
    perform([method, self] { method(*self); });
}

void QV_ZPDatePicker::onSelect() {
    // Taken before the removal, since the superview may be the panel's last owner. The same
    // reference then keeps the panel alive for the callback.
    auto self = std::static_pointer_cast<QV_ZPDatePicker>(shared_from_this());
    removeFromSuperview();
    if (!qv_didSelect) return;
    auto method = qv_didSelect;
    perform([method, self] { method(*self); });
}

void QV_ZPDatePicker::onClose() {
    auto keepAlive = shared_from_this();
    removeFromSuperview();
    // An empty std::function throws when called, so an unset callback is never posted.
    if (qv_didCancel) perform(qv_didCancel);
}

void QV_ZPDatePicker::perform(std::function<void()> method) {
    // The delegate is held until the method has run, as a message sent to
    // the main thread holds its receiver.
    auto delegate = qv_delegate.lock();
    // The delegate is used only as a sign of life and is never called itself. If it is already
    // gone, the callback is dropped; once the task is posted, the task keeps it alive.
    if (!delegate) return;
    platform::RunLoop::main().post([delegate, method = std::move(method)] { method(); });
}

void QV_ZPDatePicker::didMoveToSuperview() {
    platform::View::didMoveToSuperview();
    qv_datePicker->setTag(tag());
    onDate(nullptr);
}
