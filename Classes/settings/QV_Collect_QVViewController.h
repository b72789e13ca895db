#pragma once

#include "AppDelegateHooks.h"
#include "QV_Collect_QVTableViewCell.h"
#include "TGBaseViewController.h"
#include "TableView.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <string>
#include <vector>

class QV_Collect_QVViewController;
class QV_ZPVideoPlayer;
class QV_webpage_QVVC;
class WeiboData;

// Told the favourite the user chose to send.
class QV_Collect_QVViewControllerDelegate {
public:
    virtual ~QV_Collect_QVViewControllerDelegate() = default;
    virtual void collectVC(QV_Collect_QVViewController& list, const std::shared_ptr<WeiboData>& data) = 0;
};

// The user's favourites ("user/collection/list", the first 1000), each made
// into a post record so that it lays out and plays as a friend-circle post,
// one card a section. Browse mode (from the me tab): a card plays its video
// or voice, opens its file's web page and deletes the favourite
// ("user/emoji/delete"). Pick mode (the chat's favourites button: isSend and
// the delegate set): no delete buttons; a tap asks whether to send the
// favourite and on confirmation hands its record to the delegate and closes.
// Create, set the delegate and isSend, init(), push. Main thread only.
class QV_Collect_QVViewController : public TGBaseViewController,
                                    public platform::TableViewDataSource,
                                    public platform::TableViewDelegate,
                                    public QV_Collect_QVTableViewCellDelegate,
                                    public AppAlertDelegate {
public:
    // The alert asking whether to send a favourite; its confirm button.
    static constexpr long kSendAlertTag = 2457;
    static constexpr long kSendConfirmIndex = 1;
    static constexpr int kListPageSize = 1000;
    static constexpr double kSectionGap = 12;
    // Row heights: a single picture and a video; what a grid of pictures
    // and any other card take off the content height.
    static constexpr double kSingleMediaRowHeight = 135;
    static constexpr double kGridRowTrim = 40;
    static constexpr double kRowTrim = 20;
    // What a card without a voice adds for its media line.
    static constexpr double kNoVoiceExtra = 80;
    // How long the "deleted" notice stays.
    static constexpr double kDeletedNoticeSeconds = 1.3;

    QV_Collect_QVViewController();

    // ---- set by the opener
    std::weak_ptr<QV_Collect_QVViewControllerDelegate> delegate;
    bool isSend = false;

    void init();

    // ---- the records
    // One favourite of the list's reply as a post record of the signed-in
    // user (`userId`, `userNickName`, whose full-size avatar is `avatarUrl`).
    static std::shared_ptr<WeiboData> recordFromFavourite(const nlohmann::json& item, const std::string& userId,
                                                          const std::string& userNickName,
                                                          const std::string& avatarUrl);
    // The records of a reply's data list (entries that are no object are
    // dropped), their layouts prepared.
    static std::vector<std::shared_ptr<WeiboData>> recordsFromReply(const nlohmann::json& array);
    // A new text layout and the heights the card uses.
    static void prepareLayout(WeiboData& record);
    // The record's content height and its row height.
    static double contentHeight(const WeiboData& record);
    static double rowHeight(const WeiboData& record);
    // A file opens in the web page only from an http(s) address.
    static bool opensInWebPage(const std::string& url);

    // ---- state
    std::shared_ptr<platform::TableView> qv_listTable;
    std::vector<std::shared_ptr<WeiboData>> qv_listArray;
    int page = 0;
    std::shared_ptr<WeiboData> qv_currentData;
    std::shared_ptr<QV_ZPVideoPlayer> qv_videoPlayer;
    int qv_videoIndex = -1;
    // The file's web page while it shows.
    std::shared_ptr<QV_webpage_QVVC> qv_webPage;
    // The alert of the last tap in pick mode while it shows.
    std::shared_ptr<AppAlert> qv_sendAlert;

    // Fetches the list again.
    void loadList();
    // The list reply's data list.
    void listArrived(const nlohmann::json& array);

    // ---- table
    int numberOfSections(platform::TableView& tableView) override;
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;
    double heightForHeader(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::View> viewForHeader(platform::TableView& tableView, int section) override;
    void didSelectRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    // ---- cards
    void QV_WeiboCellClickVideoWithIndex(QV_Collect_QVTableViewCell& cell, int index) override;
    void collectDelect(const std::shared_ptr<WeiboData>& data) override;
    void fileAction(const std::shared_ptr<WeiboData>& data) override;

    void alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) override;
    void viewWillDisappear(bool animated) override;

private:
    bool videoOpened_ = false;
};
