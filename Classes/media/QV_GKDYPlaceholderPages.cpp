/*
 * Gives the two placeholder pages their whole view, one full-screen picture each, built by a
 * shared helper.
 */
#include "QV_GKDYPersonal_QVViewController.h"
#include "QV_GKDYSearch_QVViewController.h"

#include "ImageView.h"
#include "QV_SkinManage.h"
#include "Screen.h"

namespace {

// The picture is stretched to the screen's bounds without keeping its proportions.
std::shared_ptr<platform::ImageView> gkdyPlaceholderPicture(const char* name) {
    auto picture = std::make_shared<platform::ImageView>(platform::Screen::bounds());
    picture->setImage(QV_SkinManage::imageNamed(name));
    picture->setContentMode(platform::ImageContentMode::ScaleToFill);
    return picture;
}

} // namespace

void QV_GKDYSearch_QVViewController::loadView() { setView(gkdyPlaceholderPicture(kPicture)); }

void QV_GKDYPersonal_QVViewController::loadView() { setView(gkdyPlaceholderPicture(kPicture)); }
