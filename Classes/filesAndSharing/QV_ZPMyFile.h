#pragma once

#include "QV_ZPTableViewController.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The local file picker: the plain files directly in the user's temporary
// folder (regular files only: no folder, no hidden file, no link), one
// 60-point row each (QV_FileList_QVCell: its type's icon, its name, its
// extension), in name order; a pull-down reads the folder again. A tap
// hands the file's path to didSelect (on a later turn of the main loop)
// and closes the picker; without didSelect it just closes. Create, set
// didSelect, init(), push. Main thread only.
class QV_ZPMyFile : public QV_ZPTableViewController {
public:
    static constexpr double kRowHeight = 60;

    QV_ZPMyFile();
    ~QV_ZPMyFile() override;

    // A row's icon: pictures, sounds and videos by their type's icon; an
    // archive (zip, rar, tar and the compressed tars) its own; any other
    // file a document's.
    static const char* iconName(const std::string& path);

    void init();
    // Reads the folder again and shows it.
    void refresh();
    // Reads the folder into `files`.
    void getArrayData();

    std::function<void(const std::string& path)> didSelect;
    // The paths listed, in row order.
    std::vector<std::string> files;
    // How often the folder was read again.
    int refreshCount = 0;

    void QV_scrollToPageUp() override;
    int numberOfRows(platform::TableView&, int section) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView& table, const platform::IndexPath& indexPath) override;
};
