/*
 * Lists the regular files found in one folder and hands the path of the tapped row to a callback.
 * getArrayData rebuilds `files`, and the table's row methods index straight into that vector, so a
 * rebuild is followed by reloadData to keep rows and paths in step. A pull-down goes through
 * refresh; a tap posts the path to the main loop and closes the screen.
 */
#include "QV_ZPMyFile.h"

#include "FileInfo.h"
#include "FileSystem.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_FileList_QVCell.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPSearchFileLog_QVVC.h"
#include "RunLoop.h"
#include "UIImageView+QV_FileType.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>

namespace {

std::string myFileName(const std::string& path) {
    // A path without a slash is already a name; "a/b.txt" gives "b.txt", and a path ending in a
    // slash gives "", which getArrayData skips.
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The name's extension after its last dot; "" without one (a hidden
// file's leading dot starts no extension).
std::string myFileExtension(const std::string& path) {
    const std::string name = myFileName(path);
    // Only the last dot counts: "a.tar.gz" gives "gz", and "a." gives "" because nothing follows
    // the dot.
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? std::string() : name.substr(dot + 1);
}

constexpr const char* kMyFileArchives[] = {"zip", "rar", "tar", "gz", "tgz", "bz2", "xz", "7z"};

} // namespace

const char* QV_ZPMyFile::iconName(const std::string& path) {
    const int type = QV_ZPSearchFileLog_QVCell::fileTypeWithExt(path);
    if (type >= 1 && type <= 3) return UIImageView_QV_FileType::fileTypeImage(type);
    std::string ext = myFileExtension(path);
    // Lowered so that "ZIP" matches "zip" in the table; the unsigned char parameter matters
    // because tolower is undefined for negative values.
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const char* archive : kMyFileArchives)
        if (ext == archive) return "QV_file_archive";
    return "QV_file_document";
}

QV_ZPMyFile::QV_ZPMyFile() : QV_ZPTableViewController(kScreenDefaults) {}
QV_ZPMyFile::~QV_ZPMyFile() = default;

void QV_ZPMyFile::init() {
    isFrom = 2;
    setTitle(localized("Quvo_ZPMyFileVC_SelFile"));
    setEmptyText("ZPEmpty_MyFiles", "ZPEmpty_MyFilesHint");
    QV_createHeadAndFoot();
    setQv_isShowFooterPull(false);
    setQv_isShowHeaderPull(true);
    getArrayData();
    tableView->reloadData();
}

void QV_ZPMyFile::getArrayData() {
    // Emptied before the folder is asked for, so a missing folder leaves no rows instead of the
    // old ones.
    files.clear();
    const std::string folder = FileInfo::temporaryMediaFolder();
    if (folder.empty()) return;
    for (const auto& path : FileInfo::getFiles(folder)) {
        const std::string name = myFileName(path);
        // lstat describes a link itself, so S_ISREG is false for it where stat would follow it; a
        // file gone since the listing fails lstat and is skipped too.
        struct stat info {};
        // A link is left out: what it names need not be the user's.
        if (name.empty() || name[0] == '.' || ::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        files.push_back(path);
    }
}

void QV_ZPMyFile::refresh() {
    ++refreshCount;
    getArrayData();
    // The table may not exist yet when refresh is called before init.
    if (tableView) tableView->reloadData();
}

void QV_ZPMyFile::QV_scrollToPageUp() {
    QV_ZPTableViewController::QV_scrollToPageUp();
    refresh();
    QV_stopLoading();
}

int QV_ZPMyFile::numberOfRows(platform::TableView&, int) { return static_cast<int>(files.size()); }

double QV_ZPMyFile::heightForRow(platform::TableView&, const platform::IndexPath&) { return kRowHeight; }

std::shared_ptr<platform::TableViewCell> QV_ZPMyFile::cellForRow(platform::TableView& table,
                                                                const platform::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<QV_FileList_QVCell>(table.dequeueReusableCell(QV_FileList_QVCell::kReuseId));
    if (!cell) {
        cell = std::make_shared<QV_FileList_QVCell>();
        // Kept by the table's pool until it is shown.
        if (tableView) tableView->QV_addToPool(cell);
    }
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= files.size()) return cell;
    const std::string& path = files[static_cast<size_t>(indexPath.row)];
    cell->title->setText(platform::FileSystem::displayFileName(myFileName(path)));
    cell->subtitle->setText(platform::FileSystem::displayFileName(myFileExtension(path)));
    cell->headImage->setImage(QV_SkinManage::imageNamed(iconName(path)));
    return cell;
}

void QV_ZPMyFile::didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    QV_ZPTableViewController::didSelectRow(table, indexPath);
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= files.size()) return;
    // Copied, as is the callback in the posted lambda, so neither depends on this screen or on
    // `files` once the later turn runs.
    const std::string path = files[static_cast<size_t>(indexPath.row)];
    if (didSelect) platform::RunLoop::main().post([select = didSelect, path] { select(path); });
    actionQuit();
}
