/*
 * Shows a room's shared files as table rows and lets the user open, delete or add one. Server
 * entries that pass groupFileListed become records in dataArray; the table callbacks read them
 * back through rowAt, and a change to that vector is followed by a reload or a row removal. Adding
 * is a chain: the right to upload is checked, a picture is picked and written to a file, the
 * upload service stores it, and the address it answers with is shared in the room. Deleting,
 * uploading and sharing build their replies with waitingReply, whose indicator the success
 * handlers must take down themselves.
 */
#include "QV_ZPFile_QVViewController.h"

#include "Button.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "ImagePicker.h"
#include "Log.h"
#include "QV_RoomData.h"
#include "QV_ZPConstant.h"
#include "QV_ZPFileDetail_QVViewController.h"
#include "QV_ZPProgressIndicator.h"
#include "QV_ZPShareFileObject.h"
#include "QV_ZPShareFile_QVTableViewCell.h"
#include "QV_ZP_DownListView.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "UIFactory.h"
#include "UIView+Frame.h"
#include "ZPMemberRole.h"
#include "ZPNavigation.h"
#include "ZPReply.h"
#include "ZPServer+Avatar.h"
#include "ZPServer+Room.h"
#include "ZPServer+Upload.h"
#include "ZPServer.h"
#include "memberData.h"

#include <nlohmann/json.hpp>

namespace {

// How long the deletion's caption stays.
constexpr double kGroupFileDeletedCaptionSeconds = 1;

// The upload reply's lists and the file kinds they stand for, in the order
// they are read (the last entry found wins).
constexpr std::pair<const char*, int> kGroupFileUploadLists[] = {
    {"audios", 2}, {"images", 1}, {"others", 9}, {"videos", 3}};

// A file of the server's list or of a share's reply, as the list shows it:
// its name as one plain name (the last component of what the server gave),
// or nothing when the entry names no web address or no file, so that no
// row opens a local file or saves one outside the downloads.
std::shared_ptr<QV_ZPShareFileObject> groupFileListed(const nlohmann::json& item) {
    // The entry has to be a JSON object; both callers test that before they call.
    auto file = QV_ZPShareFileObject::shareFileWithDict(item);
    if (!file->hasWebAddress()) {
        ZPLOG_WARN("group files: an entry whose address is no web address is not listed");
        return nullptr;
    }
    // Either kind of slash separates, and the cut comes before the name test. In "a/b\c.pdf" the
    // last separator is at index 3, so "c.pdf" stays; a name without one is left whole.
    const size_t slash = file->fileName.find_last_of("/\\");
    if (slash != std::string::npos) file->fileName.erase(0, slash + 1);
    if (!platform::FileSystem::isPlainFileName(file->fileName)) {
        ZPLOG_WARN("group files: an entry whose name names no file is not listed");
        return nullptr;
    }
    return file;
}

} // namespace

QV_ZPFile_QVViewController::QV_ZPFile_QVViewController() : QV_ZPTableViewController(kScreenDefaults) {}

QV_ZPFile_QVViewController::~QV_ZPFile_QVViewController() = default;

// Empty when there is no signed-in user, so a caller that compares ids must rule out the empty one
// first.
std::string QV_ZPFile_QVViewController::myUserId() const {
    const auto& me = ZPServer::sharedServer().myself;
    return me ? me->userId : std::string();
}

// Needs `room` beforehand, because the last step already asks for the first page. It also needs a
// shared owner: shared_from_this does not work inside the constructor, which is why this setup is
// a call of its own.
void QV_ZPFile_QVViewController::init() {
    isFrom = 0;
    setTitle(localized("Quvo_ZPRoomMember_QuvoVC_ShareFile"));
    setEmptyText("ZPEmpty_GroupFiles", "ZPEmpty_GroupFilesHint");
    QV_createHeadAndFoot();
    setQv_isShowHeaderPull(true);
    setQv_isShowFooterPull(true);
    tableView->setBackgroundColor(UIFactory::sharedUIFactory().globalBgColor);
    tableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    const double width = platform::Screen::width();
    // A status bar higher than 20 points puts the button at 52, otherwise at 28. On a screen 390
    // wide it spans x 352 to 380, leaving 10 points at the right edge.
    const double y = platform::Screen::statusBarHeight() > 20 ? 52 : 28;
    // The screen holds the button, and the button holds this handler; a strong reference here
    // would close the circle and the screen would never be freed.
    std::weak_ptr<QV_ZPFile_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFile_QVViewController>(shared_from_this());
    addFileButton = UIView_Frame::createBtn(platform::Rect(width - 38, y, 28, 28), std::nullopt, std::nullopt,
                                            std::nullopt, std::string("QV_addressbook_add"),
                                            [weak](platform::Control&) {
                                                if (auto self = weak.lock()) self->onAddFile();
                                            });
    if (qv_tableHeader) qv_tableHeader->addSubview(addFileButton);
    _page = 0;
    QV_getServerData();
}

// Asks for the page in _page and merges the answer into the list. Without a room id it returns
// before the loading flag is raised.
void QV_ZPFile_QVViewController::QV_getServerData() {
    if (!room || !room->roomId) return;
    _isLoading = true;
    // Copied so that the answer is judged by the page it was asked for, even if _page has moved on
    // by then.
    const int page = _page;
    ZPServer::sharedServer().rooms().QV_roomShareListRoomIdWithRoomId(
        *room->roomId, std::nullopt, kPageSize, page,
        reply()
            .onOk([this, page](const nlohmann::json&, const nlohmann::json& array) {
                QV_stopLoading();
                // Page 0 replaces the list and later pages are appended. Refused entries are
                // skipped, so a page of 12 with 2 refused adds 10 rows. An answer for page 0 that
                // is no array leaves the list empty.
                if (page == 0) dataArray.clear();
                if (array.is_array())
                    for (const auto& item : array)
                        if (auto file = item.is_object() ? groupFileListed(item) : nullptr) dataArray.push_back(file);
                tableView->reloadData();
            })
            .onFail([this](const nlohmann::json&) {
                QV_stopLoading();
                return 1;
            })
            .onError([this]() {
                QV_stopLoading();
                return 1;
            }));
}

// Gives null for a path outside the list, such as the row -1 that currentIndexpath starts with. A
// path can outlive the row it named, so callers test the result before they read from it.
std::shared_ptr<QV_ZPShareFileObject> QV_ZPFile_QVViewController::rowAt(const platform::IndexPath& indexPath) const {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= dataArray.size()) return nullptr;
    return dataArray[static_cast<size_t>(indexPath.row)];
}

int QV_ZPFile_QVViewController::numberOfRows(platform::TableView&, int) { return static_cast<int>(dataArray.size()); }

double QV_ZPFile_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return QV_ZPShareFile_QVTableViewCell::kRowHeight;
}

std::shared_ptr<platform::TableViewCell> QV_ZPFile_QVViewController::cellForRow(platform::TableView& table,
                                                                              const platform::IndexPath& indexPath) {
    // The cast yields null both when the pool has no cell to offer and when the cell is of another
    // type; either way a new one is made and added to the pool.
    auto cell = std::dynamic_pointer_cast<QV_ZPShareFile_QVTableViewCell>(
        table.dequeueReusableCell(QV_ZPShareFile_QVTableViewCell::kReuseId));
    if (!cell) {
        cell = std::make_shared<QV_ZPShareFile_QVTableViewCell>();
        if (tableView) tableView->QV_addToPool(cell);
    }
    // Pages come by pulling only: a reload after an upload keeps the list.
    cell->setShareQV_FileList_QVCellWith(rowAt(indexPath), indexPath);
    return cell;
}

void QV_ZPFile_QVViewController::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    auto file = rowAt(indexPath);
    if (!file) return;
    auto detail = std::make_shared<QV_ZPFileDetail_QVViewController>();
    // The record has to be in place before init(), which derives the download address from it.
    detail->shareFile = file;
    detail->init();
    ZPNavigation::push(detail);
}

bool QV_ZPFile_QVViewController::canEditRow(platform::TableView&, const platform::IndexPath& indexPath) {
    // Only one's own files offer the delete action.
    auto file = rowAt(indexPath);
    // The test for an empty id matters when nobody is signed in: myUserId() is then empty too, and
    // a file without an owner would otherwise count as the user's own.
    return file && !file->userId.empty() && file->userId == myUserId();
}

std::vector<platform::TableViewRowAction> QV_ZPFile_QVViewController::editActionsForRow(
    platform::TableView& table, const platform::IndexPath& indexPath) {
    if (!canEditRow(table, indexPath)) return {};
    platform::TableViewRowAction action;
    action.title = localized("ZP_Delete");
    std::weak_ptr<QV_ZPFile_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFile_QVViewController>(shared_from_this());
    // The handler uses the path it is given when the action is chosen, not the one this method was
    // called with, and does nothing once the screen is gone.
    action.handler = [weak](const platform::IndexPath& path) {
        if (auto self = weak.lock()) self->deleteFile(path);
    };
    return {action};
}

// Asks the server first and removes the row only after it agrees, so a failed request leaves the
// list as it was. A record without a share id cannot be named to the server and is passed over.
void QV_ZPFile_QVViewController::deleteFile(const platform::IndexPath& indexPath) {
    auto file = rowAt(indexPath);
    if (!file || file->shareId.empty()) return;
    currentIndexpath = indexPath;
    // The id is kept instead of the row number, since a reload or another deletion may shift rows
    // before the answer comes.
    const std::string shareId = file->shareId;
    ZPServer::sharedServer().rooms().QV_roomShareDeleteRoomIdWithRoomId(
        file->roomId.empty() && room && room->roomId ? *room->roomId : file->roomId, shareId,
        waitingReply().onOk([this, shareId]() {
            auto hud = QV_ZPProgressIndicator::sharedInstance();
            // Replaces the wait caption on the same shared indicator, which the timer then hides;
            // the handler holds just the indicator, so it works after the screen closes.
            hud->start(localized("ZPFile_deleteRoomFileSuccess"));
            platform::RunLoop::main().postAfter(kGroupFileDeletedCaptionSeconds, [hud] { hud->stop(); });
            // The row of that file, wherever it is now.
            for (size_t i = 0; i < dataArray.size(); ++i) {
                if (dataArray[i]->shareId != shareId) continue;
                // The record goes before the row, so that numberOfRows already gives the smaller
                // count when the table removes it. If a reload moved the file from row 2 to row 4,
                // row 4 is removed; if it is no longer listed, nothing is.
                dataArray.erase(dataArray.begin() + static_cast<std::ptrdiff_t>(i));
                tableView->deleteRows({platform::IndexPath{0, static_cast<int>(i)}});
                break;
            }
        }));
}

void QV_ZPFile_QVViewController::onAddFile() {
    if (!room) return;
    const auto me = room->getMember(myUserId());
    // A user who is not found among the members gets role 0. Role and room setting are read at
    // each tap, so a change counts from the next one.
    const int role = me ? me->role : 0;
    if (!zpmember::isManager(role) && !room->allowUploadFile) {
        ZPServer::sharedServer().showMsg(localized("ZP_NotUploadSharedFiles"));
        return;
    }
    // Held in a member while it is open; the choice handler lets go of it. Index 0 is the photo
    // entry, the one item offered.
    downList = std::make_shared<QV_ZP_DownListView>(view()->bounds());
    downList->qv_listContents = {localized("ZPFile_uploadPhoto")};
    std::weak_ptr<QV_ZPFile_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFile_QVViewController>(shared_from_this());
    downList->QV_downlistPopOption(
        [weak](int64_t index, const std::string&) {
            auto self = weak.lock();
            if (!self) return;
            self->downList.reset();
            if (index == 0) self->showSelPhoto();
        },
        addFileButton->frameInWindow(), true);
    downList->show();
}

void QV_ZPFile_QVViewController::showSelPhoto() {
    auto picker = platform::ImagePicker::make({.allowsEditing = true});
    std::weak_ptr<QV_ZPFile_QVViewController> weak =
        std::static_pointer_cast<QV_ZPFile_QVViewController>(shared_from_this());
    // The picture as taken, not the square kept in the editor.
    picker->onPick = [weak](const platform::ImagePickerResult& result) {
        if (auto self = weak.lock()) self->didPickImage(result.originalImage);
    };
    picker->present();
}

// Writes the picture to a newly named file and starts its upload. No picture, no file name or a
// failed write ends the chain before anything is sent.
void QV_ZPFile_QVViewController::didPickImage(const std::shared_ptr<const platform::Image>& image) {
    if (!image) return;
    const std::string file = FileInfo::getUUIDFileName("jpg");
    if (file.empty()) return;
    const size_t slash = file.find_last_of('/');
    // The name may carry a folder path, and that folder has to exist before the picture is
    // written.
    if (slash != std::string::npos) platform::FileSystem::createDirectories(file.substr(0, slash));
    if (!ZPServer::Avatars::QV_saveImageToFileWithImage(image, file, false)) {
        ZPLOG_WARN("group files: the chosen picture could not be written");
        return;
    }
    // Measured on the written file, not the picture in memory, and carried through the upload
    // because the share request needs the size.
    const auto byteCount = static_cast<int64_t>(FileInfo::getFileSize(file));
    // The upload reads the file before it sends and holds its reply only
    // weakly meanwhile: the screen keeps it until the answer.
    uploadReply_ = std::make_shared<ZPReplyBuilder>(waitingReply(localized("ZPFile_uploading")));
    uploadReply_->onOk([this, byteCount](const nlohmann::json& dict) {
        // The upload's indicator is hidden before the next step, as uploadFinished may show a
        // message or start an indicator for its own request.
        QV_ZPProgressIndicator::sharedInstance()->stop();
        uploadReply_.reset();
        uploadFinished(dict, byteCount);
    });
    ZPServer::sharedServer().uploads().uploadFileValidTimeMessageIdToView(file, std::string("-1"), std::string(),
                                                                          *uploadReply_);
}

// Reads the stored file's address, name and kind from the upload's answer, then shares them. With
// one file under "images" and one under "others", the second is shared, as kind 9. Lists or
// entries of an unexpected shape are skipped.
void QV_ZPFile_QVViewController::uploadFinished(const nlohmann::json& dict, int64_t byteCount) {
    std::string url, name;
    int type = 0;
    for (const auto& [list, kind] : kGroupFileUploadLists) {
        if (!dict.is_object() || !dict.contains(list) || !dict[list].is_array()) continue;
        for (const auto& entry : dict[list]) {
            if (!entry.is_object()) continue;
            const auto oUrl = entry.find("oUrl");
            if (oUrl == entry.end() || !oUrl->is_string() || oUrl->get<std::string>().empty()) continue;
            url = oUrl->get<std::string>();
            const auto oName = entry.find("oFileName");
            // Set anew with each address, so a file without a name gets an empty one and not the
            // name of an earlier entry.
            name = oName != entry.end() && oName->is_string() ? oName->get<std::string>() : std::string();
            type = kind;
        }
    }
    // A reply that names no stored file shares nothing.
    if (url.empty()) {
        ZPLOG_WARN("group files: the upload's reply holds no file; nothing is shared");
        ZPServer::sharedServer().showMsg(localized("ZPFile_uploadNoFile"));
        return;
    }
    if (!room || !room->roomId) return;
    ZPServer::sharedServer().rooms().QV_roomShareAddRoomId(
        *room->roomId, url, name, byteCount, type, waitingReply().onOk([this](const nlohmann::json& added) {
            QV_ZPProgressIndicator::sharedInstance()->stop();
            // The answer passes the same checks as a listed entry. A file that fails them gets no
            // row here, although the request itself succeeded.
            auto file = added.is_object() ? groupFileListed(added) : nullptr;
            if (!file) return;
            dataArray.push_back(file);
            tableView->reloadData();
        }));
}

// Success is deliberately left open: the caller's onOk must stop the indicator or give it a new
// caption, or it stays on the screen.
ZPReplyBuilder QV_ZPFile_QVViewController::waitingReply(const std::string& caption) {
    auto builder = reply();
    builder
        .onStart([caption] {
            if (caption.empty())
                QV_ZPProgressIndicator::sharedInstance()->start();
            else
                QV_ZPProgressIndicator::sharedInstance()->start(caption);
        })
        .onFail([](const nlohmann::json&) {
            QV_ZPProgressIndicator::sharedInstance()->stop();
            return 1;
        })
        .onError([]() {
            QV_ZPProgressIndicator::sharedInstance()->stop();
            return 1;
        });
    return builder;
}
