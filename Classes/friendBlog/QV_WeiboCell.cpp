#include "QV_WeiboCell.h"

#include "WeiboData.h"
#include "WeiboReplyData.h"

QV_WeiboCell::QV_WeiboCell(std::string reuseIdentifier)
    : platform::TableViewCell(platform::TableViewCellStyle::Default, std::move(reuseIdentifier)) {}
QV_WeiboCell::~QV_WeiboCell() = default;

void QV_WeiboCell::init() {}
void QV_WeiboCell::setWeibo(const std::shared_ptr<WeiboData>& post) { weibo_ = post; }
void QV_WeiboCell::setupData() {}
void QV_WeiboCell::setIsPraise(bool praise) { isPraise_ = praise; }
void QV_WeiboCell::setIsCollect(bool collect) { isCollect_ = collect; }
void QV_WeiboCell::refresh() {}
float QV_WeiboCell::getHeightByContent(const WeiboData&) { return 0; }
std::string QV_WeiboCell::getMaxValue(int count) { return count >= 100 ? "99+" : std::to_string(count); }
int QV_WeiboCell::fileTypeWithExt(const std::string&) { return 9; }
std::string QV_WeiboCell::getLabelText(WeiboReplyData&) const { return {}; }
void QV_WeiboCell::fileUrlCopy() {}
void QV_WeiboCell::delBtnAction() {}
void QV_WeiboCell::qv_btnReplyTapped(platform::Button&) {}
void QV_WeiboCell::shareUrlAction() {}
void QV_WeiboCell::showTheVideo() {}
void QV_WeiboCell::startAudioPlay() {}
void QV_WeiboCell::limitAction() {}
void QV_WeiboCell::actionUser() {}
void QV_WeiboCell::getMoreData() {}
void QV_WeiboCell::didSelectCommentRow(int) {}
int QV_WeiboCell::numberOfRows(platform::TableView&, int) { return 0; }
std::shared_ptr<platform::TableViewCell> QV_WeiboCell::cellForRow(platform::TableView&, const platform::IndexPath&) {
    return nullptr;
}
double QV_WeiboCell::heightForRow(platform::TableView&, const platform::IndexPath&) { return 0; }
void QV_WeiboCell::didSelectRow(platform::TableView&, const platform::IndexPath&) {}
void QV_WeiboCell::coreLabelLinkClick(QV_HBCoreLabel&, const std::string&) {}
void QV_WeiboCell::coreLabelPhoneClick(QV_HBCoreLabel&, const std::string&) {}
void QV_WeiboCell::QV_showImageControlFinishLoad(QV_HBShowImageControl&) {}
void QV_WeiboCell::QV_didServerResult_QVSucces(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&,
                                               const nlohmann::json&) {}
int QV_WeiboCell::QV_didServerResult_QVFailed(const std::shared_ptr<QV_ZPConnection>&, const nlohmann::json&) {
    return 1;
}
int QV_WeiboCell::QV_didServerConnect_QVError(const std::shared_ptr<QV_ZPConnection>&, const ZPConnectionError&) {
    return 1;
}
void QV_WeiboCell::QV_didServerConnect_QVStart(const std::shared_ptr<QV_ZPConnection>&) {}
