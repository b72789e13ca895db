/*
 * Shows a sticker straight from the app's resources, with no download. Each fill makes a fresh
 * image view, turns the message's content into a path through stickerPath, reads and decodes that
 * file on the calling thread, then places the square by the sender's side. The row height is
 * worked out apart from the layout but from the same third of the screen, so a change to the top
 * offset or the side belongs in both.
 */
#include "QV_ZPGif_QVCell.h"

#include "AppInfo.h"
#include "FileSystem.h"
#include "Log.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"

using platform::Rect;

QV_ZPGif_QVCell::QV_ZPGif_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPGif_QVCell::~QV_ZPGif_QVCell() = default;

// With "set/smile.gif" the loop ends with last as "smile.gif", so folders in the name are dropped,
// while "set/../smile.gif" yields nullopt.
std::optional<std::string> QV_ZPGif_QVCell::stickerPath(const std::string& content) {
    // Every component is looked at, not only the last: a name that tries to
    // climb out of a folder is not trusted for its last part either.
    size_t start = 0;
    std::string last;
    // The bound is inclusive so that "set/" still gets a final round with an empty part; otherwise
    // last would stay "set".
    while (start <= content.size()) {
        const size_t slash = content.find('/', start);
        const std::string part = content.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..") {
            ZPLOG_INFO("sticker cell: a sticker name climbing out of its folder refused");
            return std::nullopt;
        }
        last = part;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    if (!platform::FileSystem::isPlainFileName(last)) {
        ZPLOG_INFO("sticker cell: a sticker name that names no plain file refused");
        return std::nullopt;
    }
    return platform::FileSystem::resolveInside(platform::AppInfo::resourcePath(kStickerBundle), last);
}

void QV_ZPGif_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    // Removing the old view before the msg check means a reused cell without a message keeps no
    // earlier sticker.
    if (gif) gif->removeFromSuperview();
    gif = std::make_shared<platform::ImageView>();
    gif->setUserInteractionEnabled(false);
    contentView()->addSubview(gif);
    if (!msg) return;

    if (const auto path = stickerPath(msg->content.value_or(""))) {
        if (const auto bytes = platform::FileSystem::readFile(*path)) {
            if (auto image = platform::Image::decode(*bytes, 1.0)) {
                gif->setImage(std::move(image));
                gif->startAnimating();
            }
        }
    }

    const double W = screenWidth();
    const double side = W / 3;
    const double x = msg->getIsMySend() ? W - kMargin - kAvatarSide - kBubbleGap - side
                                        : headImage->frame().maxX() + kBubbleGap;
    const double y = 20 + (msg->isShowTime ? kTimeLineBand : 0);
    gif->setFrame(Rect(x, y, side, side));
    bubbleBg->setFrame(gif->frame());
}

// On a screen 375 wide without a time line, the row is 125 + 20 = 145, exactly the top offset plus
// the square; one received in a group gets 165.
double QV_ZPGif_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        double height = platform::Screen::width() / 3;
        height += m.getIsGroup() && !m.getIsMySend() ? 40 : 20;
        if (m.isShowTime) height += kTimeLineBand;
        return height;
    });
}
