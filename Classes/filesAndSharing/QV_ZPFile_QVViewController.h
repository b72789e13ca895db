#pragma once

#include "QV_ZPTableViewController.h"
#include "ZPReply.h"

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <vector>

namespace platform {
class Button;
class Image;
} // namespace platform
class QV_RoomData;
class QV_ZPShareFileObject;
class QV_ZP_DownListView;

// A group's shared files, twelve to a page ("room/share/find"): pull down
// for the first page again, pull up for the next. A row opens the file
// screen; the user's own files offer the delete action ("room/share/
// delete"). The add button (owners and administrators always, others when
// the room allows uploads) offers a photo, sent to the upload service and
// then shared with "room/add/share". Create it with std::make_shared, set
// `room`, init(), push. Main thread only.
class QV_ZPFile_QVViewController : public QV_ZPTableViewController {
public:
    static constexpr int kPageSize = 12;

    QV_ZPFile_QVViewController();
    ~QV_ZPFile_QVViewController() override;

    std::shared_ptr<QV_RoomData> room;
    std::vector<std::shared_ptr<QV_ZPShareFileObject>> dataArray;
    // The row whose deletion is in flight.
    platform::IndexPath currentIndexpath{0, -1};
    std::shared_ptr<platform::Button> addFileButton;
    std::shared_ptr<QV_ZP_DownListView> downList;

    void init();
    void QV_getServerData() override;
    // The add button: the right to upload, then the drop-down.
    void onAddFile();
    // Opens the photo library picker.
    void showSelPhoto();
    // A picture chosen in the picker: saved as JPEG and uploaded.
    void didPickImage(const std::shared_ptr<const platform::Image>& image);
    // The upload service's answer: the stored file shared in the room.
    void uploadFinished(const nlohmann::json& dict, int64_t byteCount);
    void deleteFile(const platform::IndexPath& indexPath);

    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath&) override;
    bool canEditRow(platform::TableView&, const platform::IndexPath&) override;
    std::vector<platform::TableViewRowAction> editActionsForRow(platform::TableView&, const platform::IndexPath&) override;

private:
    std::shared_ptr<QV_ZPShareFileObject> rowAt(const platform::IndexPath& indexPath) const;
    std::string myUserId() const;
    // A reply whose request shows the wait indicator (with the caption)
    // until it ends; failures hide it and let the standard alerts show.
    ZPReplyBuilder waitingReply(const std::string& caption = {});
    std::shared_ptr<ZPReplyBuilder> uploadReply_;
};
