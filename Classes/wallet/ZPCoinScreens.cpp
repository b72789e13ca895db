#include "ZPCoinScreens.h"

#include "Label.h"
#include "TextField.h"
#include "View.h"
#include "ZPReviewWithdrawal.h"

namespace zpcoin {

std::string filled(std::string text, const std::string& value) {
    const auto at = text.find("%@");
    if (at != std::string::npos) text.replace(at, 2, value);
    return text;
}

std::shared_ptr<platform::Label> addLabel(platform::View& parent, platform::Rect frame, const std::string& text,
                                          const platform::Font& font, platform::Color color) {
    auto label = std::make_shared<platform::Label>(frame);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(color);
    parent.addSubview(label);
    return label;
}

void doneEndsEditing(platform::TextField& field) {
    field.setReturnKeyType(platform::ReturnKeyType::Done);
    zpreviewwithdrawal::returnEndsEditing(field);
}

} // namespace zpcoin
