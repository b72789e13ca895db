#pragma once

// The promotion screen and its parts: my invitation code with a copy
// button and the number of people invited (the header view
// ZPPromotionView), my pass cards (QV_ZPPromotion_QVCell: valid ones with a
// copy button) and a button that clears the used ones. A tap on the
// invited count opens the invitation list (QV_ZPMyInvitationList_QVVC).
//
// Page 0 asks "invite/getUserInvite" (the code and the first page of pass
// cards), later pages "invite/findUserPassCard". Every list reply follows
// the paging rule of zppromotion::applyPage.
//
// Create, init(), push. Main thread only.

#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace platform {
class Button;
class Label;
class View;
} // namespace platform

namespace zppromotion {

// A page reply ({"pageIndex", "pageCount", "pageData"}) into `list`: page 0
// replaces the list; a later page is appended when "pageCount" is at least
// its "pageIndex", and ignored otherwise. Entries that are no objects are
// dropped. Returns whether the list changed.
bool applyPage(std::vector<nlohmann::json>& list, const nlohmann::json& page);

// A text or number of a reply entry as text ("" for anything else).
std::string textOf(const nlohmann::json& entry, const char* key);

} // namespace zppromotion

class ZPPromotionView;

class ZPPromotionViewDelegate {
public:
    virtual ~ZPPromotionViewDelegate() = default;
    virtual void ZPPromotionViewDidClickMyInvertNumBtn(ZPPromotionView& view, platform::Button& button) = 0;
};

// The header: my code, its copy button and the invited count.
class ZPPromotionView : public platform::View {
public:
    static constexpr double kHeight = 408;

    ZPPromotionView();
    void setDataDic(const nlohmann::json& dict);

    nlohmann::json dataDic;
    std::weak_ptr<ZPPromotionViewDelegate> delegate;
    std::shared_ptr<platform::View> mainContentView;
    std::shared_ptr<platform::Label> contentLabel;
    std::shared_ptr<platform::Button> fuzhiBtn;
    std::shared_ptr<platform::Button> haveInvertNum;

    void copyBtnClick();
    void haveInvertNumBtn();
};

class QV_ZPPromotion_QVCell;

class QV_ZPPromotion_QVCellDelegate {
public:
    virtual ~QV_ZPPromotion_QVCellDelegate() = default;
    virtual void QV_ZPPromotion_QVCellDidSelCopyBtn(QV_ZPPromotion_QVCell& cell, platform::Button& button,
                                                    const platform::IndexPath& indexPath) = 0;
};

// One pass card: its code, "有效" or "已使用", a copy button for a valid one.
class QV_ZPPromotion_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPPromotion_QVCell";
    static constexpr double kHeight = 60;

    QV_ZPPromotion_QVCell();
    void setDataDic(const nlohmann::json& card);

    nlohmann::json dataDic;
    platform::IndexPath indexPath;
    std::weak_ptr<QV_ZPPromotion_QVCellDelegate> delegate;
    std::shared_ptr<platform::Label> inventCodeL;
    std::shared_ptr<platform::Label> isAvalueL;
    std::shared_ptr<platform::Button> fuzhiContentBtn;
};

class QV_ZPMyPromotion_QVVC : public QV_ZPTableViewController,
                              public ZPPromotionViewDelegate,
                              public QV_ZPPromotion_QVCellDelegate {
public:
    QV_ZPMyPromotion_QVVC();
    ~QV_ZPMyPromotion_QVVC() override;
    void init();

    std::vector<nlohmann::json> dataArr;
    nlohmann::json dataDic;
    std::shared_ptr<platform::Button> clearButton;
    std::shared_ptr<ZPPromotionView> promotionView;

    void QV_getServerData() override;
    void clearUsedCards();
    // The reply of page 0 ("invite/getUserInvite").
    void inviteArrived(const nlohmann::json& dict);

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;

    void ZPPromotionViewDidClickMyInvertNumBtn(ZPPromotionView& view, platform::Button& button) override;
    void QV_ZPPromotion_QVCellDidSelCopyBtn(QV_ZPPromotion_QVCell& cell, platform::Button& button,
                                            const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    bool initialised_ = false;
};
