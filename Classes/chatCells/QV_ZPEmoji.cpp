#include "QV_ZPEmoji.h"

#include "Screen.h"

#include <cmath>

const char* const QV_ZPEmoji::kWebPattern =
    R"(((http[s]{0,1}|ftp)://[a-zA-Z0-9\.\-]+\.([a-zA-Z0-9]+)(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?)|(([a-zA-Z0-9\-]+\.)+(com|cn|cc|top|xyz|edu|gov|mil|net|org|biz|info|name|museum|us|ca|uk)(:\d+)?(/[a-zA-Z0-9\.\-~!@#$%^&*+?:_/=<>]*)?))";
const char* const QV_ZPEmoji::kMobilePattern =
    R"(((13[0-9])|(14[5,7])|(15[0-3,5-9])|(17[0,3,5-8])|(18[0-9])|166|198|199|(147))\d{8}$)";

platform::Color QV_ZPEmoji::linkColor() { return platform::Color::blueColor(); }
platform::Color QV_ZPEmoji::pressedColor() { return platform::Color::grayColor(); }

std::shared_ptr<QV_ZPEmoji> QV_ZPEmoji::initWithFrame(const platform::Rect& frame) {
    return std::make_shared<QV_ZPEmoji>(frame);
}

QV_ZPEmoji::QV_ZPEmoji(platform::Rect frame) : ZPLabel(frame) {
    maxWidth_ = int32_t(std::trunc(platform::Screen::bounds().width() - kMaxWidthInset));
    setNumberOfLines(0);
    setLineBreakMode(platform::LineBreakMode::WordWrap);
    setTextAlignment(platform::TextAlignment::Left);
    setUserInteractionEnabled(true);
}

QV_ZPEmoji::~QV_ZPEmoji() = default;

void QV_ZPEmoji::setText(std::string text) { ZPLabel::setText(std::move(text)); }

void QV_ZPEmoji::getImageRange(const std::string&, std::vector<std::string>&) {}
void QV_ZPEmoji::setTextWithAttribute(const std::string&, platform::AttributedString&, const std::string&,
                                      platform::TextCheckingType) {}
bool QV_ZPEmoji::isContainsEmoji(const std::string&) { return false; }
std::optional<size_t> QV_ZPEmoji::characterIndexAtPoint(platform::Point) const { return std::nullopt; }
void QV_ZPEmoji::redrawHighlight(std::optional<size_t>) {}
void QV_ZPEmoji::touchesBegan(const std::vector<platform::Touch>&) {}
void QV_ZPEmoji::touchesMoved(const std::vector<platform::Touch>&) {}
void QV_ZPEmoji::touchesEnded(const std::vector<platform::Touch>&) {}
void QV_ZPEmoji::touchesCancelled(const std::vector<platform::Touch>&) {}
void QV_ZPEmoji::actionSheet(QV_ZPActionSheet_QVVC&, int) {}

namespace {
QV_ZPEmoji::CodeLists& zpEmojiCodeListsStore() {
    static QV_ZPEmoji::CodeLists lists;
    return lists;
}
} // namespace

const QV_ZPEmoji::CodeLists& QV_ZPEmoji::codeLists() { return zpEmojiCodeListsStore(); }
void QV_ZPEmoji::resetCodeListsForTesting() { zpEmojiCodeListsStore() = {}; }
void QV_ZPEmoji::showNumberSheet() {}
void QV_ZPEmoji::openLink() {}
std::shared_ptr<QV_EmojiTextAttachment> QV_ZPEmoji::attachmentForCode(const std::string&) const { return nullptr; }

std::shared_ptr<QV_EmojiTextAttachment> QV_EmojiTextAttachment::make(std::string code,
                                                                     std::shared_ptr<const platform::Image> image,
                                                                     platform::Rect bounds) {
    auto attachment = std::make_shared<QV_EmojiTextAttachment>();
    attachment->name = code;
    attachment->emojiTag = std::move(code);
    attachment->image = std::move(image);
    attachment->bounds = bounds;
    return attachment;
}

std::string getPlainString(const platform::AttributedString& text) { return text.string(); }
