#pragma once

#include "AlertViewPanel.h"
#include "PresentationListItem.h"
#include "ViewController.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class TextField;

// One choice of an alert or sheet.
struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::Default;
    std::function<void()> handler;
};

// An alert (centred) or an action sheet (at the bottom) built from actions,
// shown as a presented controller (presentViewController) or on its own over
// the key window (show()). Choosing an action, by a tap or by answer(),
// takes the alert away and then runs that action's handler once.
class AlertController : public ViewController, public PresentationListItem {
public:
    enum class Style { Alert, ActionSheet };

    static std::shared_ptr<AlertController> make(std::string title, std::string message,
                                                 Style style = Style::Alert);
    AlertController(std::string title, std::string message, Style style);
    ~AlertController() override;

    Style preferredStyle() const { return style_; }
    std::string title() const override { return alertTitle_; }
    std::string message() const override { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }

    // Actions are shown in the order added; add them before showing.
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    // The action the back key chooses: the one set here (by its index),
    // else the first of the Cancel style; with neither the alert keeps the
    // key.
    void setBackActionIndex(std::optional<size_t> index) { backAction_ = index; }
    std::optional<size_t> backActionIndex() const;
    // Adds a text field (alerts only) and lets `configure` set it up.
    void addTextField(const std::function<void(TextField&)>& configure = {});
    std::vector<std::shared_ptr<TextField>> textFields() const override { return fields_; }

    // Shows the alert over the key window, above everything there, without
    // a presenting controller.
    void show();

    // ---- PresentationListItem
    PresentationKind kind() const override;
    std::vector<std::string> buttonTitles() const override;
    using PresentationListItem::answer;
    bool answer(size_t index) override;
    void dismiss() override;
    // Both the presented controller and the listed item: the back action.
    bool handleBack() override;

    void loadView() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // The drawn panel (null before the view loads).
    std::shared_ptr<AlertViewPanel> panelView() const { return panel_; }

private:
    std::shared_ptr<AlertController> self();
    void takeAway(std::function<void()> then);

    std::string alertTitle_;
    std::string message_;
    Style style_;
    std::vector<AlertAction> actions_;
    std::vector<std::shared_ptr<TextField>> fields_;
    std::shared_ptr<AlertViewPanel> panel_;
    bool shownAlone_ = false;
    bool answered_ = false;
    std::optional<size_t> backAction_;
};

using AlertControllerRef = std::shared_ptr<AlertController>;

} // namespace platform
