#pragma once

#include "QV_WeiboCell.h"
#include "QV_ZPTableViewController.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Button;
class ImageView;
class View;
} // namespace platform
class QV_ZPImageView;
class QV_ZPUserObject;
class WeiboData;
class WeiboReplyData;
class ZPBlogRemind;
class ZPLabel;
class ZPTextView;

// The friend-circle screen. In list mode it shows the friend circle of the
// signed-in user, newest first, 12 posts a page, under the cover picture
// with the avatar, the name, the unread-reminder button and the camera
// button; in detail mode it shows one post fetched by its id. Every row is a
// post cell that calls back here for every action.
//
// Create, set `user` (and `isDetail` with `qv_detailMsgId` for detail mode,
// `isNotShowRemind` for one user's feed), then init() and push. Main thread
// only.
class QV_WeiboViewControlle : public QV_ZPTableViewController, public QV_WeiboCellDelegate, public ZPServerResult {
public:
    // Posts a page of the friend circle holds.
    static constexpr int kPageSize = 12;

    QV_WeiboViewControlle();
    ~QV_WeiboViewControlle() override;
    void init();

    // ---- set before init()
    std::shared_ptr<QV_ZPUserObject> user;
    bool isDetail = false;
    std::string qv_detailMsgId;
    bool isNotShowRemind = false;

    // ---- state
    std::vector<std::shared_ptr<WeiboData>> datas;
    std::vector<std::shared_ptr<ZPBlogRemind>> remindArray;
    std::string topImageUrl;
    bool isFirstGoin = false;
    // What the actions work on.
    std::shared_ptr<WeiboData> qv_selectWeiboData;
    std::shared_ptr<QV_WeiboCell> qv_selectQV_WeiboCell;
    std::shared_ptr<QV_WeiboCell> lastCell;
    std::shared_ptr<WeiboReplyData> qv_replyDataTemp;

    // ---- paging
    void QV_getServerData() override;
    // The id of the last shown post for a page after the first, else "".
    std::string getLastMessageId() const;
    // Lays out every post of `posts` (layouts, heights) for its row.
    void loadWeboData(const std::vector<std::shared_ptr<WeiboData>>& posts);

    // ---- what the post cell calls
    void btnReplyActionWithCell(platform::Button& button, QV_WeiboCell& cell);
    void delBtnAction(const std::shared_ptr<WeiboData>& post);
    void fileAction(const std::shared_ptr<WeiboData>& post);
    // Opens the comment input (placeholder: the default one when empty).
    void QV_doShowAddMyCustomComment(const std::optional<std::string>& placeholder);
    // A row loaded more comments: the table grows by `height` and reloads it.
    void setupTableViewHeight(float height, int row);
    void QV_WeiboCellShareUrlActionWithUrl(QV_WeiboCell& cell, const std::string& url,
                                           const std::string& title) override;
    void QV_WeiboCellClickVideoWithIndex(QV_WeiboCell& cell, int index) override;

    // ---- the table
    int numberOfRows(platform::TableView& tableView, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView& tableView,
                                                        const platform::IndexPath& indexPath) override;
    double heightForRow(platform::TableView& tableView, const platform::IndexPath& indexPath) override;

    // ---- replies
    void QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>& aDownload, const nlohmann::json& dict,
                                     const nlohmann::json& array) override;
};
