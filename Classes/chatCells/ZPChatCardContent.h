#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Geometry.h"

class QV_ZPBaseChat_QVCell;

namespace platform {
class ImageView;
class View;
}

// What the article, link and share bubbles share: the JSON their message
// carries as text, read with the store's readers, and the white card they
// draw inside the bubble. Main thread only.
namespace zpchatcard {

// The JSON value the text holds; null for no text, text that is no JSON
// or nests too deep (logged, without the text).
nlohmann::json parse(const std::optional<std::string>& text);
// The entry as text (numbers in decimal); empty when absent or not a
// scalar, or when `dict` is no object.
std::string text(const nlohmann::json& dict, std::string_view key);
// Whether the object has the entry (of any value).
bool has(const nlohmann::json& dict, std::string_view key);
// The white card of radius 6, clipped, that fills the bubble.
std::shared_ptr<platform::ImageView> makeWhiteCard();
// Shows the address's picture in the view through the shared loader, with
// the placeholder meanwhile (and when it fails); an empty address shows
// the placeholder and forgets any load the view waited for.
void loadPicture(const std::shared_ptr<platform::ImageView>& view, const std::string& url,
                 const std::string& placeholderName);
// Where these cards' bubble starts: at `ownX` for my message; for a
// received one `receivedGap` right of the avatar's edge, below the name in
// a group; lower by the time line's band when it shows.
platform::Point bubbleOrigin(const QV_ZPBaseChat_QVCell& cell, double ownX, double receivedGap);

} // namespace zpchatcard
