/*
 * Shows an alert or sheet in one of two ways and takes it away to match. show() puts the view over
 * the key window and runs the appearance transition itself, while a presented controller enters
 * the list from viewWillAppear. Taps and the back key end in answer, which hands the chosen
 * handler to takeAway to run after removal. The panel copies title, message, actions and fields
 * when the view loads.
 */
#include "AlertController.h"

#include "TextField.h"
#include "Window.h"

namespace platform {

std::shared_ptr<AlertController> AlertController::make(std::string title, std::string message, Style style) {
    return std::make_shared<AlertController>(std::move(title), std::move(message), style);
}

AlertController::AlertController(std::string title, std::string message, Style style)
    : alertTitle_(std::move(title)), message_(std::move(message)), style_(style) {
    setTitle(alertTitle_);
}

AlertController::~AlertController() {
    if (panel_) panel_->onButton = nullptr;
}

std::shared_ptr<AlertController> AlertController::self() {
    return std::static_pointer_cast<AlertController>(shared_from_this());
}

void AlertController::addAction(AlertAction action) { actions_.push_back(std::move(action)); }

void AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    // For a sheet nothing is added and `configure` is not called.
    if (style_ != Style::Alert) return;
    auto field = std::make_shared<TextField>();
    if (configure) configure(*field);
    fields_.push_back(std::move(field));
}

PresentationKind AlertController::kind() const {
    return style_ == Style::Alert ? PresentationKind::Alert : PresentationKind::ActionSheet;
}

std::vector<std::string> AlertController::buttonTitles() const {
    std::vector<std::string> titles;
    titles.reserve(actions_.size());
    for (const auto& action : actions_) titles.push_back(action.title);
    return titles;
}

void AlertController::loadView() {
    std::vector<AlertViewPanelButton> buttons;
    for (const auto& action : actions_) buttons.push_back({action.title, action.style});
    panel_ = AlertViewPanel::make(
        style_ == Style::Alert ? AlertViewPanel::Layout::Alert : AlertViewPanel::Layout::Sheet, alertTitle_,
        message_, std::move(buttons), fields_);
    // The callback holds a plain `this`, which is why the destructor clears it.
    panel_->onButton = [this](size_t index) { answer(index); };
    setView(panel_);
}

void AlertController::show() {
    if (isShown() || presentingViewController()) return;
    shownAlone_ = true;
    answered_ = false;
    std::shared_ptr<View> root = view();
    // Listed before the transition starts, so that viewWillAppear finds the alert shown and does
    // not list it again.
    enterList(self(), root, Window::keyWindow());
    beginAppearanceTransition(true, false);
    endAppearanceTransition();
}

void AlertController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    if (!isShown()) {
        // Lets a controller that was answered before be presented and answered again.
        answered_ = false;
        enterListOnly(self(), view());
    }
}

void AlertController::viewDidDisappear(bool animated) {
    ViewController::viewDidDisappear(animated);
    // Also covers a presented alert that goes away without an answer, which must not stay listed.
    leaveList();
}

bool AlertController::answer(size_t index) {
    if (answered_ || !isShown() || index >= actions_.size()) return false;
    // Set before the removal, which may finish later, so a second tap meanwhile is refused.
    answered_ = true;
    takeAway(actions_[index].handler);
    return true;
}

std::optional<size_t> AlertController::backActionIndex() const {
    // The set index is not checked against the actions here; answer refuses one out of range, and
    // handleBack then returns false.
    if (backAction_) return backAction_;
    for (size_t i = 0; i < actions_.size(); ++i) {
        if (actions_[i].style == AlertActionStyle::Cancel) return i;
    }
    return std::nullopt;
}

bool AlertController::handleBack() {
    const std::optional<size_t> index = backActionIndex();
    return index && answer(*index);
}

void AlertController::dismiss() {
    if (!isShown() || answered_) return;
    answered_ = true;
    takeAway({});
}

void AlertController::takeAway(std::function<void()> then) {
    // Holds the controller while it leaves the list, which may own the last reference.
    auto keep = self();
    if (shownAlone_) {
        shownAlone_ = false;
        beginAppearanceTransition(false, false);
        leaveList();
        endAppearanceTransition();
        if (then) then();
    } else if (presentingViewController()) {
        // The completion holds `keep` too, so the controller lives until the dismissal has called
        // back.
        dismissViewController(false, [keep, then = std::move(then)] {
            keep->leaveList();
            if (then) then();
        });
    } else {
        leaveList();
        if (then) then();
    }
}

} // namespace platform
