#pragma once

// The users who joined with my invitation ("invite/findUserInviteMember",
// a page of 10 at a time by the paging rule of zppromotion::applyPage):
// avatar, nickname, the date they joined and an add-friend button that
// opens the person's profile page; a person already my friend shows a
// disabled "已添加". My friends' ids are read once, into a set, when the
// screen loads.
//
// Create, init(), push. Main thread only.

#include "QV_ZPTableViewController.h"
#include "TableViewCell.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class Label;
} // namespace platform

class QV_ZPHaveInverted_QVCell;

class QV_ZPHaveInverted_QVCellDelegate {
public:
    virtual ~QV_ZPHaveInverted_QVCellDelegate() = default;
    virtual void QV_ZPHaveInverted_QVCellDidClickAddFriendBtn(QV_ZPHaveInverted_QVCell& cell, platform::Button& button,
                                                              const platform::IndexPath& indexPath) = 0;
};

class QV_ZPHaveInverted_QVCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "QV_ZPHaveInverted_QVCell";

    QV_ZPHaveInverted_QVCell();
    // The invited user; `friendIds` tells whether the add button is off.
    void setDataDic(const nlohmann::json& user, const std::set<std::string>& friendIds);

    nlohmann::json dataDic;
    platform::IndexPath indexPath;
    std::weak_ptr<QV_ZPHaveInverted_QVCellDelegate> delegate;
    std::shared_ptr<platform::ImageView> headImgView;
    std::shared_ptr<platform::Label> nickNameL;
    std::shared_ptr<platform::Label> timeL;
    std::shared_ptr<platform::Button> addBtn;
};

class QV_ZPMyInvitationList_QVVC : public QV_ZPTableViewController, public QV_ZPHaveInverted_QVCellDelegate {
public:
    static constexpr double kRowHeight = 55;
    static constexpr double kSectionHeaderHeight = 40;

    QV_ZPMyInvitationList_QVVC();
    ~QV_ZPMyInvitationList_QVVC() override;
    void init();

    std::vector<nlohmann::json> dataArr;
    std::set<std::string> myFriendIdArr;

    void QV_getServerData() override;

    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForHeader(platform::TableView&, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView&, int section) override;

    void QV_ZPHaveInverted_QVCellDidClickAddFriendBtn(QV_ZPHaveInverted_QVCell& cell, platform::Button& button,
                                                      const platform::IndexPath& indexPath) override;

protected:
    void viewDidLoad() override;

private:
    bool initialised_ = false;
};
