#include "QV_HBShowImageControl.h"

#include "HBImageViewList.h"
#include "ImageView.h"
#include "NSImageUtil.h"

QV_HBShowImageControl::QV_HBShowImageControl(const platform::Rect& frame) : platform::View(frame) {}
QV_HBShowImageControl::~QV_HBShowImageControl() = default;

void QV_HBShowImageControl::QV_setImagesFileStr(const std::vector<ObjUrlData>& files) {
    if (!files.empty()) QV_setImagesWithFiles(files);
}
void QV_HBShowImageControl::QV_setImagesWithFiles(const std::vector<ObjUrlData>&) {}
float QV_HBShowImageControl::QV_heightForFileStr(const std::vector<ObjUrlData>& files) {
    return files.empty() ? 0 : QV_heightForFiles(files);
}
float QV_HBShowImageControl::QV_heightForFiles(const std::vector<ObjUrlData>&) { return 0; }
double QV_HBShowImageControl::tileSide(double screenWidth) { return (screenWidth - 80) / 3; }
void QV_HBShowImageControl::openTile(size_t) {}
void QV_HBShowImageControl::QV_dismissImageAction(platform::View&) {}
void QV_HBShowImageControl::layoutImages() {}
