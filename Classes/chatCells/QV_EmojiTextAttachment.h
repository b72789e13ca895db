#pragma once

#include "AttributedString.h"

#include <memory>
#include <string>

// An emoji picture standing in a text for its bracketed code ("[smile]"):
// the chat input puts one in place of each emoji the user picks, and the
// code comes back out when the text is sent (getPlainString). The code is
// also the attachment's name, which is what text copied out of a view
// shows.
struct QV_EmojiTextAttachment : platform::TextAttachment {
    std::string emojiTag;

    // An attachment for `code` drawing `image` at `bounds`.
    static std::shared_ptr<QV_EmojiTextAttachment> make(std::string code,
                                                        std::shared_ptr<const platform::Image> image,
                                                        platform::Rect bounds);
};

// The text with every emoji attachment replaced by its code; other
// attachments stay as their placeholder character (U+FFFC).
std::string getPlainString(const platform::AttributedString& text);
