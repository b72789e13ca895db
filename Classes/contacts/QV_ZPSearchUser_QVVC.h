#pragma once

#include "TGBaseViewController.h"

#include <memory>
#include <string>

namespace platform {
class Button;
class Label;
class TextField;
class View;
} // namespace platform
class QV_SearchData;

// The search form for public accounts (type 1, the only mode it is opened
// in, from the messages tab's menu): one keyword row and the search
// button. Searching closes the form and opens the result grid, so that
// going back from the results lands on the form's opener. Set `type`,
// init(), push. Main thread only.
class QV_ZPSearchUser_QVVC : public TGBaseViewController {
public:
    static constexpr int kTypePublicAccounts = 1;
    static constexpr double kRowHeight = 44;
    static constexpr double kButtonGap = 30;
    // Taps on the search button closer together than this are dropped.
    static constexpr double kSearchTapInterval = 0.25;

    QV_ZPSearchUser_QVVC();
    ~QV_ZPSearchUser_QVVC() override;

    int type = 0;
    // The filter filled and handed to the results.
    std::shared_ptr<QV_SearchData> job;

    std::shared_ptr<platform::View> keywordRow;
    std::shared_ptr<platform::Label> keywordLabel;
    std::shared_ptr<platform::TextField> name;
    std::shared_ptr<platform::Button> searchButton;

    void init();
    void onSearch();

protected:
    // The keyword field takes the keyboard when the form first shows.
    void viewDidAppear(bool animated) override;

private:
    bool shown_ = false;
};
