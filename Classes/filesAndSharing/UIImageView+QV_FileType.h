#pragma once

namespace platform {
class ImageView;
}

// The icon of a file-type number on any image view.
namespace UIImageView_QV_FileType {

// "picturefile" (1 pictures), "music" (2 sounds), "video" (3 videos),
// "QV_file_dir" (any other number).
const char* fileTypeImage(int type);
void setFileType(platform::ImageView& view, int type);

} // namespace UIImageView_QV_FileType
