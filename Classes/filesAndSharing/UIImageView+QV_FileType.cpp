/*
 * Turns a file-type number into an icon name and sets the skin manager's image of that name on a
 * view, with one default icon.
 */
#include "UIImageView+QV_FileType.h"

#include "ImageView.h"
#include "QV_SkinManage.h"

namespace UIImageView_QV_FileType {

const char* fileTypeImage(int type) {
    switch (type) {
    case 1: return "picturefile";
    case 2: return "music";
    case 3: return "video";
    default: return "QV_file_dir";
    }
}

void setFileType(platform::ImageView& view, int type) { view.setImage(QV_SkinManage::imageNamed(fileTypeImage(type))); }

} // namespace UIImageView_QV_FileType
