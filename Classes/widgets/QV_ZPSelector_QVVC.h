#pragma once

#include "TGBaseViewController.h"
#include "TableView.h"
#include "ZPSelector.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
}
class QV_ZPSelector_QVVC;

// The main receiver of a single-choice screen's confirmation.
class QV_ZPSelector_QVVCDelegate {
public:
    virtual ~QV_ZPSelector_QVVCDelegate() = default;
    // The choice confirmed (the index carrying the check mark).
    virtual void selector(QV_ZPSelector_QVVC& selector, int64_t index) = 0;
};

// The single-choice screen: the choices as separate cards, a check mark on
// the current one, and a red confirm button in the header. A tap on a card
// moves the mark; confirming tells qv_selectorDelegate at once, then sends
// qv_didSelected from the main run loop, and closes the screen. The back
// button closes it without a report.
//
// The caller sets the title, QV_array, QV_selectIndex and its receivers,
// then pushes the screen; the view builds itself when it loads. Main thread
// only.
class QV_ZPSelector_QVVC : public TGBaseViewController,
                           public platform::TableViewDataSource,
                           public platform::TableViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "SelectorCell";
    static constexpr int kCheckTag = 1000;
    static constexpr const char* kCheckImage = "newicon_duihao";
    static constexpr const char* kConfirmKey = "ZP_Confirm";
    static constexpr const char* kFontName = "PingFangSC-Regular";
    static constexpr double kRowHeight = 55;
    // The gap above each card.
    static constexpr double kGapHeight = 12;
    static constexpr double kConfirmTapInterval = 1;

    QV_ZPSelector_QVVC();
    ~QV_ZPSelector_QVVC() override;

    // ---- set by the caller
    // The choices, one card each.
    std::vector<std::string> QV_array;
    // The choice carrying the check mark (none when out of range).
    int64_t QV_selectIndex = 0;
    // The second receiver and its method, sent with the screen.
    ZPSelector<QV_ZPSelector_QVVC> qv_didSelected;
    // The main receiver (held weakly).
    std::weak_ptr<QV_ZPSelector_QVVCDelegate> qv_selectorDelegate;

    // ---- built with the view
    std::shared_ptr<platform::TableView> QV_tableView;
    std::shared_ptr<platform::Button> confirmButton;

    void viewDidLoad() override;
    // Reports QV_selectIndex (the protocol first, then the selector) and
    // closes the screen.
    void QV_confirmBtnAction();

    // ---- the cards
    int numberOfSections(platform::TableView&) override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& table,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override { return kRowHeight; }
    double heightForHeader(platform::TableView&, int) override { return kGapHeight; }
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;
    // The mark moves to the tapped card.
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
};
