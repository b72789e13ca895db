/*
 * Lists one conversation's files, links or trades from the stored messages and opens the one
 * tapped. A single value, type, steers the whole path: it selects the message types to fetch, the
 * title, the way a row is filled and what a tap opens, so a new kind has to be added in all of
 * these places. The view loads its list as soon as it is created, which means type and user must
 * be set first. Rows get their type from the screen and then their message. Red packets are the
 * one kind whose tap asks the server before a screen is pushed; a transfer's detail can call back
 * to send a reminder.
 */
#include "QV_ZPSearchFileLog_QVVC.h"

#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPMessageObject.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPTransferDeatil_QVVC.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPredPacketDetail_QVVC.h"
#include "Screen.h"
#include "TimeUtil.h"
#include "UIImageView+ZIDadaCache.h"
#include "ZPChatTapRoutes.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Wallet.h"
#include "ZPXMPP.h"
#include "UIImageView+QV_FileType.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace {

using ZPFileLogMsg = QV_ZPMessageObject;

// Returns the whole text when it has no slash, and an empty string when it ends in one.
std::string zpFileLogLastComponent(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folders are cut off first, so that a dot in a folder name is not taken for the start of an
// extension. "a.b/readme" gives an empty string, "x/report.final.docx" gives "docx", and a name
// whose only dot comes first, like ".notes", has no extension.
std::string zpFileLogExtension(const std::string& path) {
    const std::string name = zpFileLogLastComponent(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

// Both packet types are shown and opened alike. Within the trades list, whatever fails this test
// is handled as a transfer.
bool zpFileLogIsRedPacket(const ZPFileLogMsg& m) {
    return m.typeValue() == ZPFileLogMsg::kTypeRedPacket || m.typeValue() == ZPFileLogMsg::kTypeExclusiveRedPacket;
}

void zpFileLogLoadIcon(const std::shared_ptr<platform::ImageView>& view, const std::string& url) {
    UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImage(
        view, url, HBImageLayoutNormal, QV_SkinManage::imageNamed(QV_ZPSearchFileLog_QVCell::kLinkPlaceholder));
}

std::shared_ptr<platform::Label> zpFileLogLabel(const platform::Rect& frame, double size, platform::Color color) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setFont(platform::Font::systemFont(size));
    label->setTextColor(color);
    return label;
}

} // namespace

// ---- the row ------------------------------------------------------------------------------------

QV_ZPSearchFileLog_QVCell::QV_ZPSearchFileLog_QVCell()
    : platform::TableViewCell(platform::TableViewCellStyle::Default, kReuseId) {}

QV_ZPSearchFileLog_QVCell::~QV_ZPSearchFileLog_QVCell() = default;

void QV_ZPSearchFileLog_QVCell::buildViews() {
    if (headImageView) return;
    const double width = platform::Screen::width();
    auto& content = contentView();
    headImageView = std::make_shared<platform::ImageView>(platform::Rect(15, 15, 30, 30));
    headImageView->setCornerRadius(2);
    headImageView->setClipsToBounds(true);
    content->addSubview(headImageView);
    userName = zpFileLogLabel(platform::Rect(55, 15, 200, 30), 16, platform::Color::lightGrayColor());
    content->addSubview(userName);
    sendTime = zpFileLogLabel(platform::Rect(width - 215, 15, 200, 30), 14, platform::Color::lightGrayColor());
    sendTime->setTextAlignment(platform::TextAlignment::Right);
    content->addSubview(sendTime);
    box = std::make_shared<platform::View>(platform::Rect(15, 55, width - 30, 80));
    box->setBackgroundColor(ZPHouseStyle::kCardLine);
    content->addSubview(box);
    const double boxWidth = box->frame().width();
    fileImageView = std::make_shared<platform::ImageView>(platform::Rect(15, 15, 50, 50));
    box->addSubview(fileImageView);
    fileName = zpFileLogLabel(platform::Rect(75, 15, boxWidth - 90, 25), 16, platform::Color::blackColor());
    box->addSubview(fileName);
    tip = zpFileLogLabel(platform::Rect(75, 40, boxWidth - 90, 25), 14, platform::Color::blackColor());
    box->addSubview(tip);
    line = std::make_shared<platform::View>(platform::Rect(15, kHeight - 0.5, width - 15, 0.5));
    line->setBackgroundColor(platform::Color::white(0.9));
    content->addSubview(line);
}

int QV_ZPSearchFileLog_QVCell::fileTypeWithExt(const std::string& path) {
    // The numbers are the kinds that fileTypeImage and setFileType are called with, so they cannot
    // be renumbered here alone. 9 is absent from the table because it is the result for a name
    // that matches nothing, including one without an extension.
    static const std::vector<std::pair<int, std::vector<std::string>>> kKinds = {
        {1, {"jpg", "jpeg", "png", "gif", "bmp"}},
        {2, {"amr", "mp3", "wav"}},
        {3, {"mp4", "mov"}},
        {4, {"ppt", "pptx"}},
        {5, {"xls", "xlsx"}},
        {6, {"doc", "docx"}},
        {7, {"zip", "rar"}},
        {8, {"txt"}},
        {10, {"pdf"}},
    };
    const std::string ext = zpFileLogExtension(path);
    for (const auto& [kind, extensions] : kKinds)
        for (const auto& e : extensions)
            if (ext == e) return kind;
    return 9;
}

const char* QV_ZPSearchFileLog_QVCell::fileTypeImage(int kind) { return UIImageView_QV_FileType::fileTypeImage(kind); }

void QV_ZPSearchFileLog_QVCell::setFileType(platform::ImageView& view, int kind) {
    UIImageView_QV_FileType::setFileType(view, kind);
}

// Counts 1000 bytes to a KB and never moves to a larger unit: 1536 gives "1.54KB", 0 gives
// "0.00KB" and 2500000 gives "2500.00KB".
std::string QV_ZPSearchFileLog_QVCell::sizeText(int64_t bytes) {
    char text[48];
    std::snprintf(text, sizeof text, "%.02fKB", static_cast<double>(bytes) / 1000);
    return text;
}

// The row's type has to be set before this call, because the switch below reads it to decide which
// message fields to show; cellForRow does it in that order.
void QV_ZPSearchFileLog_QVCell::setMsg(const std::shared_ptr<QV_ZPMessageObject>& message) {
    buildViews();
    msg = message;
    if (!message) return;
    const ZPFileLogMsg& m = *message;
    userName->setText(m.fromUserName.value_or(""));
    ZPServer::sharedServer().avatars().QV_getHeadImageLargeWithUserId(m.fromUserId.value_or(""), m.fromUserName.value_or(""),
                                                             headImageView);
    sendTime->setText(TimeUtil::getTimeStrStyle1(static_cast<int64_t>(m.timeSend.value_or(0))));
    // A reused row may still be waiting for the icon of its former link. Unless that load is
    // cancelled, it could arrive late and replace the image set below, which for files and trades
    // comes straight from the app's own images.
    UIImageView_ZIDadaCache::cancel(fileImageView);
    const std::string content = m.content.value_or("");
    switch (type) {
    case QV_ZPSearchFileLog_QVVC::kTypeFiles:
        fileName->setText(zpFileLogLastComponent(content));
        tip->setText(sizeText(m.fileSize.value_or(0)));
        setFileType(*fileImageView, fileTypeWithExt(content));
        break;
    case QV_ZPSearchFileLog_QVVC::kTypeLinks: {
        // The two link types keep their card in different places: a shared link in objectId with
        // the picture under "imageUrl", a plain link in content with the picture under "img". Only
        // the shared one has a second line, so the plain one clears it.
        const bool shared = m.typeValue() == ZPFileLogMsg::kTypeShareLink;
        const nlohmann::json card = ZPChatTapRoutes::objectOfText(shared ? m.objectId : m.content);
        fileName->setText(ZPChatTapRoutes::textOf(card, "title"));
        tip->setText(shared ? ZPChatTapRoutes::textOf(card, "subTitle") : std::string());
        zpFileLogLoadIcon(fileImageView, ZPChatTapRoutes::textOf(card, shared ? "imageUrl" : "img"));
        break;
    }
    case QV_ZPSearchFileLog_QVVC::kTypeTrades:
        // A packet shows its content as it stands and clears the second line, which a reused row
        // may still hold from a transfer. A transfer puts a prefix before its content and uses
        // fileName() for the second line.
        if (zpFileLogIsRedPacket(m)) {
            fileName->setText(content);
            tip->setText(std::string());
            fileImageView->setImage(QV_SkinManage::imageNamed(kRedPacketImage));
        } else {
            fileName->setText("\xEF\xBF\xA5 " + content);
            tip->setText(m.fileName().value_or(""));
            fileImageView->setImage(QV_SkinManage::imageNamed(kTransferImage));
        }
        break;
    default:
        break;
    }
}

// ---- the screen ---------------------------------------------------------------------------------

QV_ZPSearchFileLog_QVVC::QV_ZPSearchFileLog_QVVC() : QV_ZPTableViewController(kScreenDefaults) {
    isFrom = 3; // no pull controls
}

QV_ZPSearchFileLog_QVVC::~QV_ZPSearchFileLog_QVVC() = default;

std::shared_ptr<QV_ZPSearchFileLog_QVVC> QV_ZPSearchFileLog_QVVC::open(const std::shared_ptr<QV_ZPUserObject>& user,
                                                                       uint32_t type, bool isGroup) {
    const auto navigation = ZPNavigation::appNavigator();
    if (!user || !navigation) {
        ZPLOG_INFO("file history: no conversation or no navigation stack; not opened");
        return nullptr;
    }
    auto screen = std::make_shared<QV_ZPSearchFileLog_QVVC>();
    // These fields go in before the push because viewDidLoad fetches at once, using both type and
    // user.
    screen->type = type;
    screen->user = user;
    screen->isGroup = isGroup;
    ZPNavigation::push(screen);
    return screen;
}

// An empty result means the type is unknown, and QV_getServerData then fetches nothing and leaves
// the title alone.
std::vector<int> QV_ZPSearchFileLog_QVVC::typesOf(uint32_t type) {
    switch (type) {
    case kTypeFiles: return {ZPFileLogMsg::kTypeFile};
    case kTypeLinks: return {ZPFileLogMsg::kTypeLink, ZPFileLogMsg::kTypeShareLink};
    case kTypeTrades:
        return {ZPFileLogMsg::kTypeRedPacket, ZPFileLogMsg::kTypeExclusiveRedPacket, ZPFileLogMsg::kTypeTransfer};
    default: return {};
    }
}

void QV_ZPSearchFileLog_QVVC::viewDidLoad() {
    QV_ZPTableViewController::viewDidLoad();
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(false);
    setQv_isShowFooterPull(false);
    QV_getServerData();
}

// Despite its name, this reads the stored messages and makes no request.
void QV_ZPSearchFileLog_QVVC::QV_getServerData() {
    static constexpr const char* kTitles[] = {"ZP_File", "ZPLink", "ZP_Trading"};
    array.clear();
    const auto types = typesOf(type);
    if (!types.empty() && user) {
        // The type is used directly as an index into kTitles. The test for a non-empty typesOf
        // result keeps an unknown type from reading past the end, so each type added to typesOf
        // also needs a title at its own index.
        setTitle(localized(kTitles[type]));
        if (auto found = ZPFileLogMsg::sharedInstance()->fetchAllMessageListWithUserWithTypes(user->userId, types))
            array = std::move(*found);
    }
    // Reloads even when nothing was fetched, because the array was emptied above and the table
    // must not go on counting the old rows.
    if (tableView) tableView->reloadData();
}

int QV_ZPSearchFileLog_QVVC::numberOfRows(platform::TableView&, int) { return static_cast<int>(array.size()); }

double QV_ZPSearchFileLog_QVVC::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_ZPSearchFileLog_QVCell::kHeight;
}

std::shared_ptr<platform::TableViewCell> QV_ZPSearchFileLog_QVVC::cellForRow(platform::TableView& table,
                                                                            const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_ZPSearchFileLog_QVCell>(
        table.dequeueReusableCell(QV_ZPSearchFileLog_QVCell::kReuseId));
    if (!cell) cell = std::make_shared<QV_ZPSearchFileLog_QVCell>();
    cell->type = type;
    if (indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < array.size())
        cell->setMsg(array[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void QV_ZPSearchFileLog_QVVC::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    table.deselectRow(indexPath, true);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= array.size()) return;
    openItem(array[static_cast<size_t>(indexPath.row)]);
}

void QV_ZPSearchFileLog_QVVC::openItem(const MsgRef& message) {
    if (!message) return;
    const ZPFileLogMsg& m = *message;
    switch (type) {
    case kTypeFiles:
        ZPChatTapRoutes::openFileDetail(m);
        return;
    case kTypeLinks:
        if (m.typeValue() == ZPFileLogMsg::kTypeShareLink) {
            // An app link opens only once the person has confirmed it.
            ZPChatTapRoutes::openShareCard(m, ZPChatTapRoutes::PageKind::History);
        } else {
            const nlohmann::json link = ZPChatTapRoutes::objectOfText(m.content);
            ZPChatTapRoutes::openWebPage(ZPChatTapRoutes::PageKind::Article, ZPChatTapRoutes::textOf(link, "url"),
                                         ZPChatTapRoutes::textOf(link, "title"));
        }
        return;
    case kTypeTrades:
        if (zpFileLogIsRedPacket(m)) {
            // Every ending of the request has to take this indicator away again: an accepted or
            // refused reply does so in openRedPacketDetail, an error in its own handler, which has
            // no details to show.
            QV_ZPProgressIndicator::sharedInstance()->start();
            // The list shows the packet's details, also those a refusal
            // gives (the packet is opened in its chat).
            const auto details = [this](const nlohmann::json& dict) {
                openRedPacketDetail(dict);
                return 0;
            };
            // The handlers hold a plain this and the builder gets a weak pointer, so a request
            // still under way does not keep a closed screen alive.
            ZPServer::sharedServer().wallet().QV_getRedPacketWithMsg(m.objectId.value_or(""),
                                                            zpreply(weak_from_this())
                                                                .onOk(details)
                                                                .onFail(details)
                                                                .onError([] {
                                                                    QV_ZPProgressIndicator::sharedInstance()->stop();
                                                                    return 0;
                                                                }));
        } else {
            auto detail = std::make_shared<QV_ZPTransferDeatil_QVVC>();
            detail->qv_msg = message;
            // The method pointer and the delegate belong together: one names what to call, the
            // other the object to call it on. Both are set before init() and the push.
            detail->onResend = &QV_ZPSearchFileLog_QVVC::QV_onResend;
            detail->delegate = std::static_pointer_cast<ZPSelectorTarget>(
                std::static_pointer_cast<QV_ZPSearchFileLog_QVVC>(shared_from_this()));
            detail->init();
            ZPNavigation::push(detail);
        }
        return;
    default:
        return;
    }
}

// Any one of three signs marks a group: the isGroup flag, a positive roomFlag or a non-empty
// roomId. A screen opened with isGroup left false therefore still sends no reminder into a room.
void QV_ZPSearchFileLog_QVVC::QV_onResend(const MsgRef& message) {
    if (!message || !user) return;
    // A reminder goes to the one-to-one partner only, as mine.
    if (isGroup || ZPInteger(user->roomFlag) > 0 || (user->roomId && !user->roomId->empty())) {
        ZPLOG_WARN("file history: a transfer reminder in a group is not sent");
        return;
    }
    auto reminder = QV_ZPTransferDeatil_QVVC::reminderOf(*message, user->userId);
    // Inserted before it is sent, so the reminder is on record whatever becomes of the sending.
    // The list on screen is not fetched again here.
    reminder->insert(std::nullopt);
    ZPXMPP::sharedInstance().sendMessage(reminder, std::nullopt);
}

// Serves accepted and refused replies alike, so the reply is passed on whole and its outcome is
// not examined here.
void QV_ZPSearchFileLog_QVVC::openRedPacketDetail(const nlohmann::json& reply) {
    QV_ZPProgressIndicator::sharedInstance()->stop();
    auto detail = std::make_shared<QV_ZPredPacketDetail_QVVC>();
    detail->qv_dataDict = reply;
    detail->isGroup = isGroup;
    detail->init();
    ZPNavigation::push(detail);
}
