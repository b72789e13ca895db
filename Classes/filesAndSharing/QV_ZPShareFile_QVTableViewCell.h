#pragma once

#include "DownloadManager.h"
#include "TableView.h"

#include <memory>

namespace platform {
class Button;
class ImageView;
class Label;
class ProgressView;
class View;
} // namespace platform
class QV_ZPShareFileObject;

// A row of a group's shared files: type icon, name, size, uploader and
// date, and the file's download as the user's download manager reports it
// (a bar and a state button while it runs, a done mark once complete).
// Binding a record follows its address's receipt until the next binding or
// the cell's end. Main thread only.
class QV_ZPShareFile_QVTableViewCell : public platform::TableViewCell {
public:
    static constexpr const char* kReuseId = "QV_ZPShareFile_QVTableViewCell";
    static constexpr double kRowHeight = 64;

    QV_ZPShareFile_QVTableViewCell();
    ~QV_ZPShareFile_QVTableViewCell() override;
    std::string className() const override { return "QV_ZPShareFile_QVTableViewCell"; }

    std::shared_ptr<QV_ZPShareFileObject> shareFile;
    void setShareQV_FileList_QVCellWith(const std::shared_ptr<QV_ZPShareFileObject>& file, const platform::IndexPath&);
    // Stores the record and follows its receipt.
    void setShareFile(const std::shared_ptr<QV_ZPShareFileObject>& file);
    // "%.02fMB" of size / 1048576 from one megabyte up, else "%.02fKB".
    static std::string sizeText(const std::string& bytes);
    // By the receipt's state: 1 or 2 cancel, 5 download again, 0 start.
    void stateButtonAction();

    std::shared_ptr<platform::View> topStrip;
    std::shared_ptr<platform::ImageView> typeView;
    std::shared_ptr<platform::View> lineView;
    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> sizeLabel;
    std::shared_ptr<platform::Label> fromLabel;
    std::shared_ptr<platform::Label> userLabel;
    std::shared_ptr<platform::Label> dateLabel;
    std::shared_ptr<platform::ImageView> doneView;
    std::shared_ptr<platform::ProgressView> progressView;
    std::shared_ptr<platform::Button> stateButton;

    void layoutSubviews() override;

private:
    void follow(const std::string& url);
    void startDownload();
    platform::DownloadManager::ListenerId listener_ = 0;
};
