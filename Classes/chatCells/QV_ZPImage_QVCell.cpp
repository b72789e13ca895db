/*
 * Shows a picture message and keeps its bubble in step with whatever picture is currently in the
 * view. Each fill lays out a placeholder, then takes one of three routes: a local file decoded on
 * a worker, the animated loader, or the download cache. All three end in pictureArrived, which
 * measures the picture and lays the bubble out again. A ticket renewed on each fill lets late
 * results recognise that they are stale. Read-once pictures also run a countdown, started from a
 * fill or from the sent and read updates, which ends in deleteReadMsg.
 */
#include "QV_ZPImage_QVCell.h"

#include "Clock.h"
#include "FileInfo.h"
#include "FileSystem.h"
#include "Font.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPImageView.h"
#include "QV_ZPMessageObject.h"
#include "Screen.h"
#include "UIImageView+ZIDadaCache.h"
#include "WorkerPool.h"
#include "ZPChatMediaProgress.h"
#include "ZIDadaOperationDelegate.h"
#include "ZPChatCellNotifications.h"

#include <cctype>
#include <cmath>
#include <cstdio>

using platform::Rect;
using platform::Size;

namespace {

// What a URL query may hold as it is (letters, digits and
// "-._~!$&'()*+,;=:@/?"); an existing "%XX" escape is kept, so an address
// that came encoded is not encoded twice.
bool imageCellQueryAllowed(unsigned char c) {
    if (std::isalnum(c)) return true;
    switch (c) {
    case '-': case '.': case '_': case '~': case '!': case '$': case '&': case '\'': case '(': case ')':
    case '*': case '+': case ',': case ';': case '=': case ':': case '@': case '/': case '?':
        return true;
    default:
        return false;
    }
}

// Works byte by byte, so a multi-byte UTF-8 character becomes several escapes. "a b%20c" gives
// "a%20b%20c": the space is encoded and the existing escape is kept.
std::string imageCellEncodeForQuery(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Both digits must exist within the text, so a lone percent is encoded: "100%" becomes
        // "100%25".
        const bool escape = c == '%' && i + 2 < text.size() &&
                            std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(text[i + 2]));
        // For an escape only the percent sign is copied here; its two hex digits pass as ordinary
        // letters or digits in the next rounds.
        if (imageCellQueryAllowed(c) || escape) {
            out.push_back(static_cast<char>(c));
        } else {
            // Room for the percent sign, two digits and the terminating zero. The byte is
            // unsigned, so values from 0x80 up also print as exactly two digits.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", c);
            out += hex;
        }
    }
    return out;
}

constexpr const char* kImageCellFileScheme = "file://";

} // namespace

QV_ZPImage_QVCell::QV_ZPImage_QVCell(std::string reuseIdentifier) : QV_ZPBaseChat_QVCell(std::move(reuseIdentifier)) {}

QV_ZPImage_QVCell::~QV_ZPImage_QVCell() = default;

// Needs the cell to be owned by a shared_ptr already, because shared_from_this is used below; it
// cannot be called from the constructor.
void QV_ZPImage_QVCell::creatUI() {
    chatImage = std::make_shared<platform::ImageView>();
    chatImage->setBackgroundColor(platform::Color::clearColor());
    bubbleBg->addSubview(chatImage);

    imageProgress = zpchatmedia::makeProgressRing();
    chatImage->addSubview(imageProgress);

    bubbleBg->setBackgroundColor(platform::Color::clearColor());
    bubbleBg->setCornerRadius(2);

    // Once per cell: the browser's close concerns whichever message the
    // cell shows then.
    std::weak_ptr<QV_ZPImage_QVCell> weak = std::static_pointer_cast<QV_ZPImage_QVCell>(shared_from_this());
    touchEndObserver_ = platform::observe(zpchatcells::kImageDidTouchEndNotification, [weak](const MsgRef& shown) {
        if (auto cell = weak.lock()) (void)cell->imageDidTouchEnd(shown);
    });
}

void QV_ZPImage_QVCell::setCellData() {
    QV_ZPBaseChat_QVCell::setCellData();
    setUIFrame();
}

std::string QV_ZPImage_QVCell::encodeForQuery(const std::string& text) { return imageCellEncodeForQuery(text); }

bool QV_ZPImage_QVCell::isAnimatedAddress(const std::string& url) { return url.find(kAnimatedMark) != std::string::npos; }

// A leading slash is what tells a local path from a web address. The encoded result serves to pick
// the route in setUIFrame; the file itself is read by its unencoded path.
std::string QV_ZPImage_QVCell::pictureSource() const {
    if (!msg) return {};
    const std::string source = FileInfo::messageMediaSource(msg->fileName(), msg->content, msg->getIsMySend());
    if (source.empty() && !msg->content.value_or("").empty())
        ZPLOG_INFO("picture cell: the picture is neither a web address nor a file of mine; not loaded");
    return source.starts_with('/') ? kImageCellFileScheme + imageCellEncodeForQuery(source)
                                   : imageCellEncodeForQuery(source);
}

void QV_ZPImage_QVCell::setUIFrame() {
    if (!msg) return;
    const double W = screenWidth();
    // The member holds the only strong reference, so replacing it expires the weak tickets of
    // earlier fills. This must come before any new load starts, since each callback captures the
    // new ticket.
    loadTicket_ = std::make_shared<int>(0);
    std::weak_ptr<int> ticket = loadTicket_;
    std::weak_ptr<QV_ZPImage_QVCell> weak = std::static_pointer_cast<QV_ZPImage_QVCell>(shared_from_this());

    // What the cell showed for the last message goes.
    UIImageView_ZIDadaCache::cancel(chatImage);
    chatImage->stopAnimating();
    imageProgress->setHidden(true);
    imageProgress->setText("0%");

    // The placeholder's layout.
    setCellSubViewFrame(Size{kPlaceholderWidth, W / 3});
    const auto placeholder = QV_SkinManage::imageNamed(kPlaceholderImage);
    chatImage->setImage(placeholder);

    const std::string source = pictureSource();
    const bool animated = isAnimatedAddress(source);
    if (source.rfind(kImageCellFileScheme, 0) == 0) {
        // A picture file of mine on this device.
        const std::string path = FileInfo::messageMediaSource(msg->fileName(), msg->content, msg->getIsMySend());
        // The job captures just the path and the pixel bound, which is taken here before the work
        // is handed over, and never touches the cell. The raw path is used because an encoded one
        // would name a different file when it holds, say, a space.
        platform::WorkerPool::shared().submit<platform::ImageRef>(
            [path, bound = platform::Screen::pixelBound()]() -> platform::ImageRef {
                const auto bytes = platform::FileSystem::readFile(path);
                return bytes ? platform::Image::decode(*bytes, 1.0, bound) : nullptr;
            },
            [weak, ticket, animated](platform::ImageRef image) {
                auto cell = weak.lock();
                if (!cell || ticket.expired()) return;
                if (!image) ZPLOG_INFO("picture cell: my picture file does not decode");
                // Also called without an image when reading or decoding fails: the placeholder
                // then stays and the bubble is laid out for it. Animation needs both the mark in
                // the address and decoded frames.
                cell->pictureArrived(image, animated && image && !image->frames().empty());
            });
    } else if (animated) {
        loadAnimatedImageWithURL(source, [weak, ticket](platform::ImageRef image) {
            auto cell = weak.lock();
            // A failed animated load leaves the placeholder and its layout from the start of the
            // fill.
            if (!cell || ticket.expired() || !image) return;
            cell->pictureArrived(image, true);
        });
    } else {
        UIImageView_ZIDadaCache::setImageWithURLLayoutPlaceholderImageProcessComplete(
            chatImage, source, HBImageLayoutNormal, placeholder, nullptr,
            [weak, ticket](const platform::ImageRef&, const std::string&, const std::optional<ZIDadaError>&, bool) {
                auto cell = weak.lock();
                if (!cell || ticket.expired()) return;
                // No image is passed because this route loads into chatImage itself;
                // pictureArrived measures what the view holds by then.
                cell->pictureArrived(nullptr, false);
            });
    }

    // A read-once message that was already sent or read before this fill gets its countdown here,
    // without a new time stamp. Only drawIsSend and drawIsRead stamp the time.
    if (isBurnMessage(*msg)) {
        if (isDelAfterReadingOffered()) {
            const bool mine = msg->getIsMySend();
            if ((mine && msg->isSend.value_or(0) == 1) || (!mine && msg->isRead.value_or(0) == 1)) restartCountdown();
        }
    } else {
        // Undoes the fade a burned picture may have left on a reused cell.
        chatImage->setAlpha(1);
    }
}

// The image is set first because the size is then read back from the view, whichever route filled
// it. Without any image the placeholder's size is used.
void QV_ZPImage_QVCell::pictureArrived(const platform::ImageRef& image, bool animated) {
    if (image) chatImage->setImage(image);
    const auto shown = chatImage->image();
    setCellSubViewFrame(shown ? shown->size() : Size{kPlaceholderWidth, screenWidth() / 3});
    if (animated) chatImage->startAnimating();
    setBackgroundImage();
}

void QV_ZPImage_QVCell::loadAnimatedImageWithURL(const std::string& url, ZPAnimatedImageLoader::Completion completion) {
    ZPAnimatedImageLoader::loadAnimatedImageWithURL(url, std::move(completion));
}

// Scales the picture to a height of L and derives the width from its shape. On a screen 375 wide,
// L is 125, so a 300 by 200 picture gives m = 300 * 125 / 200 = 187.5; my bubble is then 197.5 by
// 131, a received one 192.5 by 135.
Rect QV_ZPImage_QVCell::bubbleFrameForPicture(Size size, bool mine, bool group, double avatarRight) {
    const double W = platform::Screen::width();
    const double L = std::trunc(W / 3);
    double w = size.width * W / 375;
    double h = size.height;
    // Written as a negated comparison so that NaN is caught along with zero and negative sizes;
    // the result is a square of side L, and the division below stays valid.
    if (!(w > 0) || !(h > 0)) w = h = L;
    double m = static_cast<float>(w * L / h);
    // Caps very wide pictures. At width 375, a 1000 by 200 picture gives m = 625; 635 is over the
    // limit of 295, so m becomes 375 - 125 - 10 = 240.
    if (m + 10 > W - 80) m = W - L - 10;
    if (mine) return Rect(W - kMargin - kAvatarSide - kBubbleGap - (m + 10), kMargin, m + 10, L + 6);
    return Rect(avatarRight + kBubbleGap, group ? kGroupBubbleTop : kMargin, m + 5, L + 10);
}

void QV_ZPImage_QVCell::setCellSubViewFrame(Size size) {
    if (!msg) return;
    Rect frame = bubbleFrameForPicture(size, msg->getIsMySend(), msg->getIsGroup(), headImage->frame().maxX());
    if (msg->isShowTime) frame.origin.y += kTimeLineBand;
    bubbleBg->setFrame(frame);
    // The picture, the ring and the mask follow the bubble's new size, so they are updated after
    // its frame. The ring is centred in the picture's own bounds because it is a subview of the
    // picture.
    chatImage->setFrame(bubbleBg->bounds());
    imageProgress->setCenter(platform::Point{chatImage->bounds().midX(), chatImage->bounds().midY()});
    setMaskLayer(*chatImage);
}

// At width 375, my picture without a time line takes 125 + 20 + 20 = 165. A received group message
// adds 20 more, a time line another 20, and a read-once picture kBurnExtra when that feature is
// offered.
double QV_ZPImage_QVCell::getChatCellHeight(Msg& m) {
    return cachedChatCellHeight(m, [&m] {
        double height = platform::Screen::width() / 3;
        height += m.getIsGroup() && !m.getIsMySend() ? 40 : 20;
        height += m.isShowTime ? 40 : 20;
        if (isDelAfterReadingOffered() && isBurnMessage(m)) height += kBurnExtra;
        return height;
    });
}

// The post carries the row's index rather than the message. The receipt follows only for a
// received read-once picture; others leave this method without one.
void QV_ZPImage_QVCell::didTouch(platform::Button&) {
    platform::post(zpchatcells::kImageNotification, indexNum);
    if (!msg || msg->getIsMySend() || !isBurnMessage(*msg)) return;
    msg->QV_sendAlreadyRead_QVMsg();
    chatImage->setAlpha(1);
}

void QV_ZPImage_QVCell::drawIsSend() {
    QV_ZPBaseChat_QVCell::drawIsSend();
    if (!msg || !msg->getIsMySend() || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    if (msg->isSend.value_or(0) != 1) return;
    // Stamped before the countdown starts, so the time runs from the moment the message is
    // reported sent.
    msg->setTimeSend(platform::wallNow());
    restartCountdown();
}

void QV_ZPImage_QVCell::drawIsRead() {
    QV_ZPBaseChat_QVCell::drawIsRead();
    if (!msg || msg->getIsMySend() || !isBurnMessage(*msg) || !isDelAfterReadingOffered()) return;
    if (msg->isRead.value_or(0) != 1) return;
    msg->readTime = platform::wallNow();
    restartCountdown();
}

// The callback holds the cell weakly, so a running countdown does not keep it alive. It acts on
// the message it is handed, as the cell may show a different one by then.
void QV_ZPImage_QVCell::restartCountdown() {
    std::weak_ptr<QV_ZPImage_QVCell> weak = std::static_pointer_cast<QV_ZPImage_QVCell>(shared_from_this());
    startTimeer([weak](const MsgRef& message) {
        if (auto cell = weak.lock()) cell->deleteReadMsg(message);
    });
}

void QV_ZPImage_QVCell::deleteReadMsg(const MsgRef& message) {
    // The countdown has announced the burn; the picture and its marks fade.
    if (!message || !isBurnMessage(*message)) return;
    fadeOutBurnedMessage(message, {chatImage, readImage, burnImage});
}

void QV_ZPImage_QVCell::updateFileLoadProgress() {
    // Progress that belongs to another message is ignored, so a reused cell does not show a
    // foreign percentage.
    if (!msg || !msg->messageId || fileDict != *msg->messageId) return;
    imageProgress->setHidden(false);
    imageProgress->setText(zpchatmedia::progressText(loadProgress));
}

void QV_ZPImage_QVCell::sendMessageToUser() {
    imageProgress->setText("100%");
    imageProgress->setHidden(true);
}

// The cell's own id is checked for presence first; otherwise two messages that both lack an id
// would compare as equal.
bool QV_ZPImage_QVCell::imageDidTouchEnd(const MsgRef& shown) const {
    if (!shown || !msg || !msg->messageId || shown->messageId != msg->messageId) return false;
    if (!isBurnMessage(*msg) || msg->getIsMySend()) return false;
    return delegate.lock() && static_cast<bool>(readDele);
}
