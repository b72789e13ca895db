/*
 * Takes a keyword and opens the result grid for it. init() builds the row with the text field and
 * the search button; onSearch() reads the field, writes the filter into `job`, closes the form and
 * pushes the results with both. An empty keyword stops there with a toast. `type` picks the title
 * in init(), so it has to be set before.
 */
#include "QV_ZPSearchUser_QVVC.h"

#include "Button.h"
#include "AppDelegateHooks.h"
#include "Label.h"
#include "QV_SearchData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSearchUserList_QVVC.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TapGestureRecognizer.h"
#include "TextField.h"
#include "UIControl+QV_Custom.h"
#include "UIFactory.h"
#include "ZPHouseStyle.h"
#include "ZPNavigation.h"

using platform::Rect;

QV_ZPSearchUser_QVVC::QV_ZPSearchUser_QVVC() : TGBaseViewController(kScreenDefaults) {
    // Made here because onSearch() writes through `job` without testing it; a filter put in its
    // place must not be null.
    job = std::make_shared<QV_SearchData>();
    job->sex = QV_SearchData::kAnySex;
}

QV_ZPSearchUser_QVVC::~QV_ZPSearchUser_QVVC() = default;

void QV_ZPSearchUser_QVVC::init() {
    setTitle(localized(type == kTypePublicAccounts ? "ZP_SearchPublicNumber" : "ZP_AddFriends"));
    createHeadAndFoot();
    const double width = platform::Screen::width();

    keywordRow = std::make_shared<platform::View>(Rect(0, 0, width, kRowHeight));
    keywordRow->setBackgroundColor(platform::Color::whiteColor());
    keywordRow->setUserInteractionEnabled(true);
    // A tap on the row beside the field closes the keyboard.
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([](platform::GestureRecognizer&) { TGBaseViewController::endEditingInKeyWindow(); });
    keywordRow->addGestureRecognizer(tap);
    qv_tableBody->addSubview(keywordRow);

    // On a width of 320 the label runs from 20 to 140 and the field from 160 to 300.
    keywordLabel = std::make_shared<platform::Label>(Rect(20, 0, width / 2 - 40, kRowHeight));
    keywordLabel->setFont(platform::Font::systemFont(16));
    keywordLabel->setTextColor(platform::Color::blackColor());
    keywordLabel->setText(localized("ZP_PublicNumber"));
    keywordRow->addSubview(keywordLabel);
    auto line = std::make_shared<platform::View>(Rect(0, kRowHeight - 0.5, width, 0.5));
    line->setBackgroundColor(ZPHouseStyle::kRowLine);
    keywordRow->addSubview(line);

    // The right half of the row, ending as far inside its right edge as the
    // label starts inside the left one (a field reaching past the edge ran
    // its right-aligned text and clear button off the screen).
    name = std::make_shared<platform::TextField>(Rect(width / 2, 10, width / 2 - 20, 24));
    name->setFont(platform::Font::systemFont(16));
    name->setTextAlignment(platform::TextAlignment::Right);
    name->setBorderStyle(platform::TextBorderStyle::None);
    name->setClearButtonMode(platform::TextFieldViewMode::Always);
    name->setReturnKeyType(platform::ReturnKeyType::Done);
    name->setEnablesReturnKeyAutomatically(true);
    // A name already in `job` when init() runs is shown as the starting text.
    name->setText(job && job->name ? *job->name : std::string());
    name->setPlaceholder(localized("ZP_PleaseEnterThe") + localized("ZP_PublicNumber"));
    // The return key only closes the keyboard and does not start the search.
    name->delegate().shouldReturn = [](platform::TextField&) {
        TGBaseViewController::endEditingInKeyWindow();
        return true;
    };
    keywordRow->addSubview(name);

    searchButton = UIFactory::QV_create_QVCommonButton(localized("ZP_Seach"), [this](platform::Control&) { onSearch(); });
    // Starts at 44 + 30 = 74, below the keyword row.
    searchButton->setFrame(Rect(10, kRowHeight + kButtonGap, width - 20, kRowHeight));
    UIControl_QV_Custom::setCustom_acceptEventInterval(*searchButton, kSearchTapInterval);
    qv_tableBody->addSubview(searchButton);
}

void QV_ZPSearchUser_QVVC::viewDidAppear(bool animated) {
    TGBaseViewController::viewDidAppear(animated);
    // Later appearances leave the keyboard alone. Before init() there is no field, and `shown_`
    // stays false so that a later appearance can still focus it.
    if (shown_ || !name) return;
    shown_ = true;
    name->becomeFirstResponder();
}

void QV_ZPSearchUser_QVVC::onSearch() {
    const std::string text = name ? name->text() : std::string();
    // Only a wholly empty text is turned away; spaces count as a keyword.
    if (text.empty()) {
        AppDelegateHooks::shared().showAlert(localized("ZP_PleaseEnterTheServerNo."));
        return;
    }
    job->name = text;
    job->minAge = 0;
    job->maxAge = 0;
    // Closing the form may drop the last outside reference to it, and `job` is still read below.
    auto keep = shared_from_this();
    actionQuit();
    auto results = std::make_shared<QV_ZPSearchUserList_QVVC>();
    // init() sends no request; the search starts when the grid's view loads. A keyword set after
    // init() is therefore in time, but it must be there before the push.
    results->init();
    results->isUserSearch = false;
    results->keyWorld = text;
    // The results share this filter object with the form; it is not copied.
    results->search = job;
    ZPNavigation::push(results);
}
