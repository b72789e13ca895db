#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Label;
}
class QV_ZPShareFileObject;

// One file's details, so far in its least form: the header bar with its
// title and back button over the file's name and size. Downloading and
// opening the file come with the file screens. Create it with
// std::make_shared, set `shareFile`, init(), push. Main thread only.
class QV_ZPFileDetail_QVViewController : public TGBaseViewController {
public:
    QV_ZPFileDetail_QVViewController();
    ~QV_ZPFileDetail_QVViewController() override;

    std::shared_ptr<QV_ZPShareFileObject> shareFile;

    void init();
    // A byte count as people read it: "512 B", "1.5 KB", "2.0 MB", "1.2 GB";
    // the text as it stands when it is no count.
    static std::string sizeText(const std::string& bytes);

    std::shared_ptr<platform::Label> nameLabel;
    std::shared_ptr<platform::Label> sizeLabel;
};
