#include "QV_WeiboViewControlle.h"

#include "QV_ZPConstant.h"
#include "WeiboData.h"
#include "WeiboReplyData.h"
#include "ZPBlogRemind.h"

QV_WeiboViewControlle::QV_WeiboViewControlle() : QV_ZPTableViewController(kScreenDefaults) {}
QV_WeiboViewControlle::~QV_WeiboViewControlle() = default;

void QV_WeiboViewControlle::init() {
    setTitle(localized("ZPPush_FeedTitle"));
    QV_createHeadAndFoot();
}

void QV_WeiboViewControlle::QV_getServerData() {}
std::string QV_WeiboViewControlle::getLastMessageId() const { return {}; }
void QV_WeiboViewControlle::loadWeboData(const std::vector<std::shared_ptr<WeiboData>>&) {}
void QV_WeiboViewControlle::btnReplyActionWithCell(platform::Button&, QV_WeiboCell&) {}
void QV_WeiboViewControlle::delBtnAction(const std::shared_ptr<WeiboData>&) {}
void QV_WeiboViewControlle::fileAction(const std::shared_ptr<WeiboData>&) {}
void QV_WeiboViewControlle::QV_doShowAddMyCustomComment(const std::optional<std::string>&) {}
void QV_WeiboViewControlle::setupTableViewHeight(float, int) {}
void QV_WeiboViewControlle::QV_WeiboCellShareUrlActionWithUrl(QV_WeiboCell&, const std::string&, const std::string&) {}
void QV_WeiboViewControlle::QV_WeiboCellClickVideoWithIndex(QV_WeiboCell&, int) {}
int QV_WeiboViewControlle::numberOfRows(platform::TableView&, int) { return static_cast<int>(datas.size()); }
std::shared_ptr<platform::TableViewCell> QV_WeiboViewControlle::cellForRow(platform::TableView& tableView,
                                                                           const platform::IndexPath& indexPath) {
    return QV_ZPTableViewController::cellForRow(tableView, indexPath);
}
double QV_WeiboViewControlle::heightForRow(platform::TableView&, const platform::IndexPath&) { return 44; }
void QV_WeiboViewControlle::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&,
                                                        const nlohmann::json&, const nlohmann::json&) {}
