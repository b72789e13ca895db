// The favourites list: the reply made into post records, the cards and
// their heights, the video player, the file page, deleting, and pick mode's
// confirmation.
#include "QV_Collect_QVViewController.h"

#include "QV_HBShowImageControl.h"
#include "QV_WeiboCellLayout.h"
#include "WeiboData.h"

#include "Application.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "QV_ZPVideoPlayer.h"
#include "QV_webpage_QVVC.h"
#include "RunLoop.h"
#include "Screen.h"
#include "UIFactory.h"
#include "ZPChatNotifications.h"
#include "ZPJsonRead.h"
#include "ZPNavigation.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Emoticon.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>

namespace {

// The collect types of the server's favourites.
enum CollectType { kCollectImages = 1, kCollectVideo = 2, kCollectFile = 3, kCollectVoice = 4, kCollectText = 5 };

constexpr const char* kCollectPictureMime = "image/pic";

// Used for both the small and the large list, so a favourite's picture has one address for
// thumbnail and full view.
ObjUrlData collectPicture(std::string url) {
    ObjUrlData item;
    item.url = std::move(url);
    item.mime = kCollectPictureMime;
    return item;
}

// The last path component of an address or path.
std::string collectLastComponent(const std::string& text) {
    // The address is wrapped in a record without a name, so that the title is worked out by the
    // same helper as on the cards.
    ObjUrlData file;
    file.url = text;
    return weibocell::fileCardTitle(file);
}

bool collectStartsWithNoCase(const std::string& text, const std::string& prefix) {
    // The length test comes first, because the loop reads text at every index of the prefix.
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

} // namespace

QV_Collect_QVViewController::QV_Collect_QVViewController() : TGBaseViewController(kScreenDefaults) {}

// ---- the records -------------------------------------------------------------------------------

std::shared_ptr<WeiboData> QV_Collect_QVViewController::recordFromFavourite(const nlohmann::json& item,
                                                                           const std::string& userId,
                                                                           const std::string& userNickName,
                                                                           const std::string& avatarUrl) {
    // Null tells recordsFromReply() to drop the entry. Fields missing from an object do not reject
    // it.
    if (!item.is_object()) return nullptr;
    auto record = std::make_shared<WeiboData>();
    WeiboData& r = *record;
    r.createTime = ZPReal(ZPEntry(item, "createTime"));
    // The favourite's id on the server, which deletes it.
    r.messageId = ZPTextOrEmpty(ZPEntry(item, "emojiId"));
    // The id may come as a number instead of text; 57 then becomes "57". collectDelect() sends
    // this text to the server.
    if (r.messageId.empty()) r.messageId = ZPIntegerText(ZPEntry(item, "emojiId"));
    // A start value: a text favourite replaces it with msg below.
    r.content = ZPTextOrEmpty(ZPEntry(item, "collectContent"));
    r.userId = userId;
    r.userNickName = userNickName;
    const std::string msg = ZPTextOrEmpty(ZPEntry(item, "msg"));
    const std::string url = ZPTextOrEmpty(ZPEntry(item, "url"));
    const nlohmann::json fileSize = ZPScalar(ZPEntry(item, "fileSize"));
    const double length = static_cast<double>(ZPInteger(ZPValueIn(item, "fileLength")));
    // Builds the item for a video, file or voice. The callers differ in where the address is: msg
    // for video and file, url for voice.
    const auto media = [&](const std::string& address) {
        ObjUrlData m;
        m.url = address;
        m.fileSize = fileSize;
        m.timeLen = length;
        return m;
    };
    switch (ZPInteger(ZPValueIn(item, "type"))) {
    case kCollectImages: {
        r.type = WeiboData::kTypeImages;
        size_t start = 0;
        // Splits the comma-separated addresses. For "a,b" the first pass takes "a" and moves start
        // to 2; the second finds no comma, so min() turns npos into the size, 3, takes "b" and
        // sets start to 4, which ends the loop. The test for empty stops an empty url from adding
        // a blank picture.
        while (start <= url.size() && !url.empty()) {
            const size_t end = std::min(url.find(',', start), url.size());
            const auto picture = collectPicture(url.substr(start, end - start));
            // Both lists are filled together: smalls gives the grid's height in prepareLayout(),
            // larges decides the card's layout and the row height.
            r.smalls.push_back(picture);
            r.larges.push_back(picture);
            start = end + 1;
        }
        break;
    }
    case kCollectVideo:
        r.type = WeiboData::kTypeVideo;
        r.videos.push_back(media(msg));
        break;
    case kCollectFile: {
        r.type = WeiboData::kTypeFile;
        ObjUrlData file = media(msg);
        // A file has no playing time, so the length that media() filled in is cleared.
        file.timeLen = 0;
        file.type = "4";
        const std::string fileName = ZPTextOrEmpty(ZPEntry(item, "fileName"));
        // The given name is preferred and the address stands in when it is empty. Either way just
        // the last component is kept, so "docs/a.pdf" shows as "a.pdf".
        file.name = collectLastComponent(fileName.empty() ? msg : fileName);
        r.files.push_back(std::move(file));
        break;
    }
    case kCollectVoice:
        r.type = WeiboData::kTypeVoice;
        r.audios.push_back(media(url));
        break;
    case kCollectText:
        r.type = WeiboData::kTypeText;
        r.content = msg;
        break;
    // An unknown type still gives a record: its card shows the name line and can be deleted.
    default: r.type = 0; break;
    }
    // A voice or video card's thumbnail is the owner's avatar.
    if (r.type == WeiboData::kTypeVoice || r.type == WeiboData::kTypeVideo) r.smalls.push_back(collectPicture(avatarUrl));
    return record;
}

std::vector<std::shared_ptr<WeiboData>> QV_Collect_QVViewController::recordsFromReply(const nlohmann::json& array) {
    std::vector<std::shared_ptr<WeiboData>> records;
    // A reply that is not an array counts as an empty list.
    if (!array.is_array()) return records;
    // The favourites belong to the signed-in user, so name and avatar are looked up once and
    // shared by the whole reply.
    const auto& me = *QV_ZPUserObject::sharedUserInstance();
    const std::string avatar = ZPServer::sharedServer().avatars().QV_getHeadImageOUrlWithUserId(me.userId);
    records.reserve(array.size());
    for (const auto& item : array) {
        auto record = recordFromFavourite(item, me.userId, me.userNickname, avatar);
        if (!record) {
            ZPLOG_INFO("favourites: an entry that is no object; dropped");
            continue;
        }
        records.push_back(std::move(record));
    }
    // Measures the records here, before the table asks for heights, so that rowHeight() merely
    // adds up stored numbers.
    for (const auto& record : records) prepareLayout(*record);
    return records;
}

// Fills in the sizes that rowHeight() and the card both read. A record must pass through here
// before it is shown, or the row and its content are laid out from unset heights.
void QV_Collect_QVViewController::prepareLayout(WeiboData& record) {
    // The null match clears what was there before setMatch() makes a new one.
    record.setMatch(nullptr);
    record.setMatch();
    // Turns the line limit off, so contentHeight() and the card's layoutText() both take the full
    // text height.
    record.linesLimit = false;
    // Measured from smalls, which also holds the avatar of a voice or video. Those records
    // therefore get a picture height although they show no grid.
    record.imageHeight = QV_HBShowImageControl::QV_heightForFileStr(record.smalls);
    record.replyHeight = static_cast<float>(record.heightForReply());
    // Files alone get a box height here; contentHeight() adds it to the sum.
    if (record.type == WeiboData::kTypeFile) record.fileHeight = WeiboData::kFileBoxHeight;
}

// Adds up the parts of a record: text, a line of 15 for a location, pictures, file box and share
// box, then an extra when there is no voice. A text of height 40 with no other part gives 40 +
// kNoVoiceExtra.
double QV_Collect_QVViewController::contentHeight(const WeiboData& r) {
    double h = r.shouldExtend && r.linesLimit ? r.heightOflimit : r.height;
    if (!r.location.empty()) h += 15;
    h += r.imageHeight + r.fileHeight + r.shareHeight;
    if (r.audios.empty()) h += kNoVoiceExtra;
    return h;
}

// Must fit what the card lays out, so a change to a layout in the card needs a look here. The sum
// is trimmed by one amount for a grid and by another for text, voice and files.
double QV_Collect_QVViewController::rowHeight(const WeiboData& r) {
    const double h = contentHeight(r);
    if (r.type == WeiboData::kTypeImages && r.larges.size() >= 2) return h - kGridRowTrim;
    // One picture or a video cover is a fixed square of 68 whatever was measured, so the row
    // height is fixed as well and the sum is not used. An image record without pictures falls
    // through to the last line.
    if ((r.type == WeiboData::kTypeImages && r.larges.size() == 1) || r.type == WeiboData::kTypeVideo)
        return kSingleMediaRowHeight;
    return h - kRowTrim;
}

bool QV_Collect_QVViewController::opensInWebPage(const std::string& url) {
    return (collectStartsWithNoCase(url, "http://") || collectStartsWithNoCase(url, "https://")) &&
           url.find_first_of(" \t\r\n") == std::string::npos;
}

// ---- the screen -----------------------------------------------------------------------------------

void QV_Collect_QVViewController::init() {
    // Heights, back flag and title are set before createHeadAndFoot() makes the header and footer.
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    setTitle(localized("ZP_Collection"));
    createHeadAndFoot();
    const auto& factory = UIFactory::sharedUIFactory();
    qv_tableBody->setBackgroundColor(factory.globalBgColor);

    const double inset = factory.globelEdgeInset;
    // The table is narrower than the screen by the inset on both sides. The cards take off the
    // same 2 * inset in their own widths, so the two must change together: a screen of 375 with an
    // inset of 10 gives 355.
    qv_listTable = std::make_shared<platform::TableView>(
        platform::Rect(inset, 0, platform::Screen::width() - 2 * inset, qv_tableBody->frame().height()),
        platform::TableViewStyle::Plain);
    qv_listTable->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    qv_listTable->setBackgroundColor(factory.globalBgColor);
    // Needs an owning shared_ptr, so this work cannot be done in the constructor.
    auto self = std::static_pointer_cast<QV_Collect_QVViewController>(shared_from_this());
    qv_listTable->setDataSource(self);
    qv_listTable->setDelegate(self);
    qv_tableBody->addSubview(qv_listTable);
    // Comes last, because the reply reloads the table made above.
    loadList();
}

void QV_Collect_QVViewController::loadList() {
    startWaiting();
    // The favourites come in the second value of the reply; the first is ignored.
    ZPServer::sharedServer().emoticons().QV_userCollectionListWithType(
        0, page, reply().onOk([this](const nlohmann::json&, const nlohmann::json& array) {
            stopWaiting();
            listArrived(array);
        }));
}

void QV_Collect_QVViewController::listArrived(const nlohmann::json& array) {
    // The first page replaces the list, later pages are added to its end. The clearing happens
    // even when the reply turns out to be empty.
    if (page == 0) qv_listArray.clear();
    auto records = recordsFromReply(array);
    if (!records.empty()) {
        qv_listArray.insert(qv_listArray.end(), records.begin(), records.end());
        // The posted reload runs in a later turn of the loop, when the screen may have gone. The
        // weak pointer then gives null and nothing is reloaded.
        std::weak_ptr<platform::ViewController> weak = weak_from_this();
        platform::RunLoop::main().post([weak] {
            if (auto self = std::static_pointer_cast<QV_Collect_QVViewController>(weak.lock()))
                self->qv_listTable->reloadData();
        });
    }
    // Also runs when no record came, so a first page without entries empties the table on screen.
    qv_listTable->reloadData();
}

void QV_Collect_QVViewController::viewWillDisappear(bool animated) {
    TGBaseViewController::viewWillDisappear(animated);
    // The cancel notice goes out only if a video was opened from here. Clearing the flag keeps the
    // next disappearance from sending it again.
    if (videoOpened_) {
        platform::post(zpchat::kCancelVideoPlayNotification);
        videoOpened_ = false;
    }
    platform::Application::shared().setStatusBarStyle(platform::StatusBarStyle::Default);
}

// ---- table ----------------------------------------------------------------------------------------

int QV_Collect_QVViewController::numberOfSections(platform::TableView&) {
    // Each record is a section with a single row, so that the section headers form the gaps
    // between cards. The section number is therefore the index into qv_listArray everywhere below.
    return static_cast<int>(qv_listArray.size());
}

int QV_Collect_QVViewController::numberOfRows(platform::TableView&, int) { return 1; }

std::shared_ptr<platform::TableViewCell> QV_Collect_QVViewController::cellForRow(platform::TableView& table,
                                                                                const platform::IndexPath& indexPath) {
    // Takes the card already standing at this place, if there is one, and makes a new one
    // otherwise. A card can thus be filled again with another record, which setQv_weibo() has to
    // cope with.
    auto cell = std::dynamic_pointer_cast<QV_Collect_QVTableViewCell>(table.cellForRowAtIndexPath(indexPath));
    if (!cell) {
        cell = std::make_shared<QV_Collect_QVTableViewCell>();
        // Called here because the card is now held by the shared_ptr that init() relies on.
        cell->init();
    }
    const auto& factory = UIFactory::sharedUIFactory();
    // The card holds its delegate weakly, so list and card do not keep each other alive.
    cell->delegate = std::static_pointer_cast<QV_Collect_QVViewController>(shared_from_this());
    cell->setBackgroundColor(platform::Color::whiteColor());
    cell->contentView()->setBackgroundColor(platform::Color::whiteColor());
    cell->setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    cell->setCornerRadius(factory.cardCornerRadius);
    cell->setClipsToBounds(true);
    cell->setBorderColor(factory.cardBorderColor);
    cell->setBorderWidth(factory.cardBorderWithd);
    cell->qv_delBtn->setHidden(isSend);
    // Set on every fill, since a deletion moves the later cards up. The play button reports this
    // number.
    cell->index = indexPath.section;
    // A section out of range returns a styled card without touching its record.
    if (indexPath.section >= 0 && indexPath.section < static_cast<int>(qv_listArray.size()))
        cell->setQv_weibo(qv_listArray[static_cast<size_t>(indexPath.section)]);
    return cell;
}

double QV_Collect_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // Table and list can differ for a moment; a place outside the list gets no height.
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(qv_listArray.size())) return 0;
    const auto& record = qv_listArray[static_cast<size_t>(indexPath.section)];
    return record ? rowHeight(*record) : 0;
}

double QV_Collect_QVViewController::heightForHeader(platform::TableView&, int) { return kSectionGap; }

std::shared_ptr<platform::View> QV_Collect_QVViewController::viewForHeader(platform::TableView& table, int) {
    // As high as heightForHeader() says and in the page's colour, so it looks like space between
    // the cards.
    auto gap = std::make_shared<platform::View>(platform::Rect(0, 0, table.frame().width(), kSectionGap));
    gap->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    return gap;
}

void QV_Collect_QVViewController::didSelectRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // Without a listener the list is just for viewing, and a tap on a row does nothing.
    if (!delegate.lock()) return;
    if (indexPath.section < 0 || indexPath.section >= static_cast<int>(qv_listArray.size())) return;
    // Kept until the alert is answered, because the answer brings a button number but no record.
    qv_currentData = qv_listArray[static_cast<size_t>(indexPath.section)];
    qv_sendAlert = AppDelegateHooks::shared().showAlertDelegateTagOnlyConfirm(
        localized("ZPWantSendCollectionMessage"), std::static_pointer_cast<QV_Collect_QVViewController>(shared_from_this()),
        kSendAlertTag, false);
}

void QV_Collect_QVViewController::alertView(const std::shared_ptr<AppAlert>& alert, long buttonIndex) {
    // Answers to alerts with another tag are ignored and leave the pending choice alone.
    if (!alert || alert->tag != kSendAlertTag) return;
    qv_sendAlert.reset();
    // Any button but the confirming one leaves the list open and sends nothing.
    if (buttonIndex != kSendConfirmIndex || !qv_currentData) return;
    // The listener or actionQuit() may let go of the last pointer to this screen; this one keeps
    // it alive to the end of the method.
    auto keep = shared_from_this();
    // The choice is reported before the screen closes, while both it and the record are still
    // there.
    if (auto listener = delegate.lock()) listener->collectVC(*this, qv_currentData);
    actionQuit();
}

// ---- cards ----------------------------------------------------------------------------------------

void QV_Collect_QVViewController::QV_WeiboCellClickVideoWithIndex(QV_Collect_QVTableViewCell&, int index) {
    // The index comes from a card and may be older than the list, so range and record are checked
    // first.
    if (index < 0 || index >= static_cast<int>(qv_listArray.size()) || !qv_listArray[static_cast<size_t>(index)]) return;
    const auto address = qv_listArray[static_cast<size_t>(index)]->getMediaURL();
    // The address may be missing altogether, so that is tested before it is read.
    if (!address || !opensInWebPage(*address)) {
        ZPLOG_INFO("favourites: a video without a web address; not played");
        return;
    }
    qv_videoIndex = index;
    // Replaces the player of an earlier video; this screen holds one at a time.
    qv_videoPlayer = std::make_shared<QV_ZPVideoPlayer>();
    qv_videoPlayer->setVideoFile(*address);
    qv_videoPlayer->type = 1;
    qv_videoPlayer->isShowHide = true;
    // The address, the flags and the delegate are set before the player is put into the view.
    qv_videoPlayer->delegate = weak_from_this();
    // The end of playback changes nothing here: no play-end callback.
    qv_videoPlayer->initWithParent(view());
    // Tells viewWillDisappear() that there is a video to cancel.
    videoOpened_ = true;
    qv_videoPlayer->switchAfterStartDelay();
}

void QV_Collect_QVViewController::fileAction(const std::shared_ptr<WeiboData>& data) {
    if (!data || data->files.empty()) return;
    const ObjUrlData& file = data->files.front();
    // Only a web address opens: a favourite's address came from a peer.
    if (!opensInWebPage(file.url)) {
        ZPLOG_INFO("favourites: a file without a web address; not opened");
        return;
    }
    const auto navigation = ZPNavigation::appNavigator();
    // Without a navigator there is nowhere to show the page, so none is made.
    if (!navigation) return;
    auto webPage = std::make_shared<QV_webpage_QVVC>();
    webPage->qv_isGotoBack = true;
    webPage->isSend = true;
    webPage->titleString = weibocell::fileCardTitle(file);
    webPage->url = file.url;
    // The title, address and flags are filled in before init() builds the page, and its view is
    // added after that.
    webPage->init();
    navigation->navigationView()->addSubview(webPage->view());
    // Adding the view does not keep its controller. Without this member the page object would be
    // destroyed when the method returns.
    qv_webPage = webPage;
}

void QV_Collect_QVViewController::collectDelect(const std::shared_ptr<WeiboData>& data) {
    if (!data) return;
    // Each request deletes the row of its own favourite when the server took it.
    std::weak_ptr<WeiboData> weakData = data;
    ZPServer::sharedServer().emoticons().QV_userEmojiDeleteWithId(
        data->messageId, reply().onOk([this, weakData] {
            // The notice is shown even if the record has left the list meanwhile, since the server
            // did delete it.
            ZPServer::sharedServer().showMsgDelay(localized("ZPAlert_DeleteOK"), kDeletedNoticeSeconds);
            const auto deleted = weakData.lock();
            if (!deleted) return;
            // Finds the row by the record itself, not by a stored index, so overlapping requests
            // do not disturb each other. With A, B and C in the list, deleting A moves C from 2 to
            // 1, and a second reply for C still removes C.
            qv_listArray.erase(std::remove(qv_listArray.begin(), qv_listArray.end(), deleted), qv_listArray.end());
            qv_listTable->reloadData();
        }));
}
