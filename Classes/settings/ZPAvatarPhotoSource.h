#pragma once

// What the personal-data page and the avatar chooser share: the photo
// sheet with the camera and the library behind it, and the upload of the
// signed-in user's avatar. Main thread only.

#include "Image.h"
#include "ZPReply.h"

#include <functional>
#include <memory>

class QV_SetGroupHeads_QVView;
class QV_ZPCamera_QVVCDelegate;

namespace zpavatar {

// The sheet's height: 215 under a status bar taller than 20 points, else 191.
double photoSheetHeight();

// Shows the photo sheet ("ZP_TakePhoto", "ZP_ChoosePhoto", "ZP_Cencal")
// from the bottom over a 0.5 mask; `chose` hears the button's index.
std::shared_ptr<QV_SetGroupHeads_QVView> showPhotoSheet(std::function<void(int index)> chose);

// The sheet's choice: 0 pushes the camera (photos only) telling `camera`,
// 1 presents the library picker with the square crop, whose photo goes to
// `picked`; then the sheet hides (any index).
void openPhotoSource(int index, const std::shared_ptr<QV_SetGroupHeads_QVView>& sheet,
                     std::weak_ptr<QV_ZPCamera_QVVCDelegate> camera,
                     std::function<void(const platform::ImageRef& photo)> picked);

// Uploads `image` as the signed-in user's avatar (whatever record a screen
// shows), through OBSHanderTool. `stored` runs on a later turn of the main
// loop once the object store holds both pictures, `failed` likewise when
// the tool reports a failure; the upload service's reply (storage off, or
// after the thumbnail's refusal) reaches `servlet`, which the blocks keep
// until then.
void uploadMyAvatar(const platform::ImageRef& image, const ZPReplyBuilder& servlet, std::function<void()> stored,
                    std::function<void()> failed);

// Drops my cached avatars, so that the new one is fetched again.
void forgetMyCachedAvatars();

} // namespace zpavatar
