// The emoji panel in the keyboard's place, emoji as pictures in the input
// (each still carrying its code, so what is sent holds the codes), sticker
// sends, and the input's rules for pasted codes and the return key. The
// mention rules of the same input callback are in +Mention.cpp.

#include "QV_ZPChat_QVViewController.h"

#include "Button.h"
#include "emojiViewController.h"
#include "Font.h"
#include "HZAddEmoticonViewController.h"
#include "HZEmoticonManagerViewController.h"
#include "Log.h"
#include "NotificationCenter.h"
#include "QV_EmojiTextAttachment.h"
#include "QV_ZPEmoji.h"
#include "QV_SkinManage.h"
#include "Screen.h"
#include "TextView.h"
#include "ZPChatComposer.h"
#include "ZPChatSendPipeline.h"
#include "ZPImageLoader.h"
#include "ZPNavigation.h"
#include "ZPServer.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace {

// Everything this screen puts into the input is in this size.
constexpr double kZPChatEmojiFontSize = 18;
// An emoji picture sits this far below the baseline.
constexpr double kZPChatEmojiDrop = -4;

// Shared by pictures and text pieces, so both go into the input with the same font.
platform::Font zpChatEmojiFont() { return platform::Font::systemFont(kZPChatEmojiFontSize); }

// The lift of the footer over the panel.
double zpChatEmojiPanelLift() {
    // The lift is negative. A status bar of exactly 20 still takes the ordinary height; only a
    // higher one takes the tall panel's.
    return platform::Screen::statusBarHeight() > 20 ? -QV_ZPChat_QVViewController::kMorePanelHeightTall
                                                    : -QV_ZPChat_QVViewController::kMorePanelHeight;
}

// Tests the shape only: "[]" passes, and the panel's list decides whether it is a real code. The
// length test comes first because front and back need a string that is not empty.
bool zpChatEmojiIsBracketed(const std::string& piece) {
    return piece.size() >= 2 && piece.front() == '[' && piece.back() == ']';
}

// The index of a code in the panel's list of codes.
std::optional<size_t> zpChatEmojiIndexOf(const emojiViewController* panel, const std::string& code) {
    // No panel means no index, so a caller holding an index may use the panel without another null
    // test. The index also serves for imageArray, which callers check separately for its length.
    if (!panel) return std::nullopt;
    const auto& codes = panel->shortNameArrayE;
    const auto it = std::find(codes.begin(), codes.end(), code);
    if (it == codes.end()) return std::nullopt;
    return static_cast<size_t>(it - codes.begin());
}

// Anything but a string under the key, or a record that is no object, gives an empty text, which
// selectFavoritWithString then ignores.
std::string zpChatEmojiText(const nlohmann::json& record, const char* key) {
    if (!record.is_object()) return {};
    const auto it = record.find(key);
    return it != record.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

// Lets codes be looked up before the panel was ever opened here; the shared panel is returned
// without being stored in faceView.
std::shared_ptr<emojiViewController> QV_ZPChat_QVViewController::emojiPanel() const {
    return faceView ? faceView : emojiViewController::sharedPanel();
}

// ---- the panel

void QV_ZPChat_QVViewController::actionFace() {
    if (showDisableSay()) return;
    auto& input = composer().messageText;
    auto& key = composer().btnFace;
    if (!input || !key) return;
    // Drops any custom input view first, so that the input has its standard keyboard again when it
    // next becomes first responder.
    input->setInputView(nullptr);
    input->reloadInputViews();
    // Back from the talk button to the input.
    offRecordBtns();
    // The key's selected state is the toggle: selected means the panel is showing, so this tap
    // brings the keyboard back and takes the panel away.
    if (key->isSelected()) {
        composer().doBeginEdit();
        input->becomeFirstResponder();
        if (faceView) {
            faceView->removeFromSuperview();
            faceView->setHidden(true);
        }
        key->setSelected(false);
        return;
    }
    if (!faceView) faceView = emojiViewController::sharedPanel();
    if (!faceView) {
        ZPLOG_INFO("chat: no emoji panel to show");
        return;
    }
    // Every screen that shows the panel answers it while it shows.
    faceView->delegate = std::static_pointer_cast<emojiViewControllerDelegate>(sharedSelf());
    // The keyboard is dismissed before the panel is added in its place.
    input->resignFirstResponder();
    faceView->setFrame(emojiViewController::standardFrame());
    view()->addSubview(faceView);
    faceView->setHidden(false);
    key->setSelected(true);
    faceView->selectType(0);
    composer().doBeginEdit();
    // The lift is stored before the footer is laid out, the same order as in
    // selectImageNameString.
    deltaHeight = zpChatEmojiPanelLift();
    composer().setTableFooterFrame(*input);
}

// Puts one emoji picture at the cursor, replacing a selection. Called by the panel's choice and,
// for each known code, by the paste handling in textViewShouldChangeTextInRange.
void QV_ZPChat_QVViewController::selectImageNameString(const std::string& imageName, const std::string& shortName,
                                                       bool isSelectImage) {
    auto input = composer().messageText;
    if (!input) return;
    if (!shortName.empty() && composer().isShowingQuote()) composer().clearQuote();
    // The picture is a square as high as a line of the input's current font.
    const double side = input->font().lineHeight();
    auto attachment = QV_EmojiTextAttachment::make(shortName, QV_SkinManage::imageNamed(imageName),
                                                   platform::Rect(0, kZPChatEmojiDrop, side, side));
    platform::TextAttributes attributes;
    attributes.font = zpChatEmojiFont();
    auto text = input->attributedText();
    const auto selected = input->selectedRange();
    // The location stays valid after the deletion, which removes only what follows it. With
    // "hello" and "ell" selected (location 1, length 3), the text becomes "ho", the picture goes
    // in at 1 and the cursor ends at 2.
    const size_t at = selected.location;
    if (selected.length > 0) text.deleteCharacters(selected);
    text.insert(at, platform::AttributedString::withAttachment(attachment, attributes));
    input->setAttributedText(std::move(text));
    // A picture takes one position in the text, however long its code is.
    input->setSelectedRange(platform::TextRange{at + 1, 0});
    input->setFont(zpChatEmojiFont());
    input->scrollRangeToVisible(platform::TextRange{input->attributedText().length(), 0});
    // Pasted codes pass false, so a paste does not raise the footer as if the panel were open.
    if (isSelectImage) deltaHeight = zpChatEmojiPanelLift();
    composer().setTableFooterFrame(*input);
}

void QV_ZPChat_QVViewController::faceViewDeleteAction() {
    // Deletes through the input itself, at its cursor; a picture is one character and goes in one
    // press.
    if (auto& input = composer().messageText) input->deleteBackward();
}

void QV_ZPChat_QVViewController::emojiFaceViewDidClickAddEmoticonButton(emojiViewController&,
                                                                        const std::shared_ptr<platform::Button>&) {
    ZPNavigation::push(std::make_shared<HZAddEmoticonViewController>());
}

void QV_ZPChat_QVViewController::emojiFaceViewDidClickOnGifViewWithZuIndexIndexDataDic(emojiViewController& panel,
                                                                                      int64_t zuIndex, int64_t index,
                                                                                      const nlohmann::json& dataDic) {
    // From tab 2 on, every item is a sticker with its address under "fileUrl". Below that the key
    // is "url" and item 0 opens the manager: tab 1, item 3 sends, tab 1, item 0 does not.
    if (zuIndex >= 2) {
        selectFavoritWithString(zpChatEmojiText(dataDic, "fileUrl"));
        return;
    }
    if (index != 0) {
        selectFavoritWithString(zpChatEmojiText(dataDic, "url"));
        return;
    }
    // The first item of the collected tab is the way to the manager.
    auto manager = std::make_shared<HZEmoticonManagerViewController>();
    // The manager gets a JSON copy of the panel's collected items, set before it is pushed.
    manager->dataArray = nlohmann::json(panel.MyEmotIconDataArray);
    ZPNavigation::push(manager);
}

void QV_ZPChat_QVViewController::selectFavoritWithString(const std::string& url) {
    if (url.empty()) return;
    if (showDisableSay() || sendMsgCheck()) return;
    // The size as the image cache holds it; no download.
    int64_t width = 0, height = 0;
    // An image that is not cached is still sent, with 0 by 0 as its size. A cached one has its
    // fractions cut off, so 119.6 by 80.2 is sent as 119 by 80.
    if (const auto& loader = ZPServer::sharedServer().imageLoader; loader && loader->isImageCached(url)) {
        if (auto image = loader->cachedImage(url)) {
            width = static_cast<int64_t>(std::trunc(image->size().width));
            height = static_cast<int64_t>(std::trunc(image->size().height));
        }
    }
    sendPipeline().sendRemoteImage(url, width, height);
}

void QV_ZPChat_QVViewController::deleteFavoritWithString(const std::string&) {
    // The panel deletes nothing through its host; the manager does it.
    logNotBuilt("deleteFavoritWithString");
}

// ---- the input's text

void QV_ZPChat_QVViewController::getImageRange(const std::string& text, std::vector<std::string>& array) {
    // The same split as the message label's.
    QV_ZPEmoji::splitRuns(text, array);
}

// Appends a text to the input with its known codes turned into pictures. A text that splits into a
// single piece is left to the caller: false is returned and the input is untouched.
bool QV_ZPChat_QVViewController::changeEmjoyText(const std::string& text, platform::Color textColor) {
    auto input = composer().messageText;
    if (!input) return false;
    std::vector<std::string> pieces;
    getImageRange(text, pieces);
    const auto selected = input->selectedRange();
    if (pieces.size() == 1) return false;
    const auto panel = emojiPanel();
    // Counts positions in the input, not characters of the source: pieces "Hi ", "[x]" and " you",
    // with [x] a known code, give 3 + 1 + 4 = 8, though the source has 10.
    size_t count = 0;
    for (const auto& piece : pieces) {
        input->setFont(zpChatEmojiFont());
        // Read again for each piece, since the previous round replaced the input's text.
        auto shown = input->attributedText();
        const auto index = zpChatEmojiIsBracketed(piece) ? zpChatEmojiIndexOf(panel.get(), piece) : std::nullopt;
        if (index) {
            // A code without an entry in imageArray gets an empty image name, but its attachment
            // still carries the code.
            const std::string name = *index < panel->imageArray.size() ? panel->imageArray[*index] : std::string();
            const double side = input->font().lineHeight();
            platform::TextAttributes attributes;
            attributes.font = zpChatEmojiFont();
            shown.append(platform::AttributedString::withAttachment(
                QV_EmojiTextAttachment::make(piece, QV_SkinManage::imageNamed(name),
                                             platform::Rect(0, kZPChatEmojiDrop, side, side)),
                attributes));
            count += 1;
        } else {
            platform::TextAttributes attributes;
            attributes.font = zpChatEmojiFont();
            attributes.foregroundColor = textColor;
            shown.append(piece, attributes);
            count += platform::utf16Length(piece);
        }
        input->setAttributedText(std::move(shown));
        input->scrollRangeToVisible(platform::TextRange{input->attributedText().length(), 0});
    }
    input->setSelectedRange(platform::TextRange{selected.location + count, 0});
    return true;
}

// Decides each edit before it reaches the input: true lets the input apply it, false means it was
// refused or has been carried out here. The order matters, as the quote rules come before
// mentions, sending and pasted codes.
bool QV_ZPChat_QVViewController::textViewShouldChangeTextInRange(platform::TextView& input, platform::TextRange range,
                                                                 const std::string& text) {
    // Read once, before the quote can be cleared. While a quote shows, return is swallowed without
    // sending, and any other typed text removes the quote first.
    const bool quote = composer().isShowingQuote();
    if (text == "\n" && quote) return false;
    if (!text.empty() && quote) composer().clearQuote();
    // An empty text is a deletion. The mention check runs only if the input holds an '@', and when
    // it takes the deletion the input must not delete as well.
    if (text.empty() && input.text().find('@') != std::string::npos && atDeletionTakesMention(range)) return false;
    std::vector<std::string> pieces;
    getImageRange(text, pieces);
    if (pieces.size() < 2) {
        // Return sends the message; false keeps the line break out of the input.
        if (text == "\n") {
            sendPipeline().sendText();
            composer().setTableFooterFrame(input);
            return false;
        }
        // The '@' itself is still inserted by the input, as true follows.
        if (text == "@") atTyped(range);
        return true;
    }
    // Pasted codes become pictures, piece by piece at the cursor.
    const auto panel = emojiPanel();
    // Each piece goes in at the current selection and leaves the cursor behind it, so the pieces
    // keep their order. Only the first can replace selected text.
    for (const auto& piece : pieces) {
        input.setFont(zpChatEmojiFont());
        if (zpChatEmojiIsBracketed(piece)) {
            if (const auto index = zpChatEmojiIndexOf(panel.get(), piece)) {
                selectImageNameString(*index < panel->imageArray.size() ? panel->imageArray[*index] : std::string(),
                                      piece, false);
                continue;
            }
        }
        if (piece.empty()) continue;
        // Text, and a name that is no code, go in as characters; the
        // pictures already in the input keep their codes.
        platform::TextAttributes attributes;
        attributes.font = zpChatEmojiFont();
        attributes.foregroundColor = input.textColor();
        platform::ParagraphStyle wrap;
        wrap.lineBreakMode = platform::LineBreakMode::CharWrap;
        attributes.paragraphStyle = wrap;
        auto shown = input.attributedText();
        const auto selected = input.selectedRange();
        shown.replaceCharacters(selected, platform::AttributedString(piece, attributes));
        input.setAttributedText(std::move(shown));
        // The cursor moves in UTF-16 units, not bytes: after "é" it advances by 1, though the
        // string holds 2 bytes in UTF-8.
        input.setSelectedRange(platform::TextRange{selected.location + platform::utf16Length(piece), 0});
        input.scrollRangeToVisible(platform::TextRange{input.attributedText().length(), 0});
    }
    composer().setTableFooterFrame(input);
    return false;
}

void QV_ZPChat_QVViewController::textViewDidChangeSelection(platform::TextView& input) {
    // The quote stays whole: the cursor keeps to its start.
    if (!composer().isShowingQuote()) return;
    const auto selected = input.selectedRange();
    // The range is set only when it differs from the start, so if setting it calls this method
    // again, the second call ends here.
    if (selected.location != 0 || selected.length != 0) input.setSelectedRange(platform::TextRange{0, 0});
}
