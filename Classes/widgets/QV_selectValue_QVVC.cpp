/*
 * Lists names as tappable rows and hands the picked name and code back to the owner. init() builds
 * the rows and derives the first mark from selNumber. A tap goes to onSelect, which moves the
 * mark; onFinish, reached from there in quick mode and from the Finish button otherwise, fills
 * selNumber and selValue before it sends didSelect and closes. The index in selected addresses
 * values, numbers and rows alike, so their order must not change after init(). The screen must
 * already be held by a shared_ptr when init() runs, because the tap handlers take weak references
 * to it.
 */
#include "QV_selectValue_QVVC.h"

#include "Button.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "ZPJsonRead.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The app's button image by name, stretched with 10-point caps.
platform::ImageRef selectValueImage(const std::string& name) {
    platform::ImageRef image = QV_SkinManage::imageNamed(name);
    // A null image is passed on as null instead of being dereferenced.
    return image ? image->stretchable(platform::EdgeInsets{10, 10, 10, 10}) : nullptr;
}

} // namespace

QV_selectValue_QVVC::QV_selectValue_QVVC() : TGBaseViewController(kScreenDefaults) {}

QV_selectValue_QVVC::~QV_selectValue_QVVC() = default;

void QV_selectValue_QVVC::getValuesfromArray(const nlohmann::json& array, const std::string& name) {
    // Clearing comes before the type check, so input that is not an array leaves an empty list,
    // not the previous one.
    values.clear();
    if (!array.is_array()) return;
    // Each record adds exactly one entry, which keeps index i in values equal to record i and lets
    // a parallel list of codes line up.
    for (const auto& record : array) values.push_back(ZPTextOrEmpty(ZPEntry(record, name)));
}

void QV_selectValue_QVVC::init() {
    // Without codes row 0 counts as marked even when values is empty; the range check in onFinish
    // then stops the pick.
    selected = numbers ? -1 : 0;
    if (numbers && selNumber) {
        // Codes are compared as numbers, not as text. One that yields no number cannot equal the
        // wanted value, and with duplicates the first match wins.
        const auto at = std::ranges::find_if(*numbers, [&](const std::string& code) {
            return ZPWholeNumberOfText(code) == std::optional<int64_t>(*selNumber);
        });
        if (at != numbers->end()) selected = static_cast<int32_t>(at - numbers->begin());
    }

    setTitle(localized(kTitleKey));
    createHeadAndFoot();
    qv_tableBody->setBackgroundColor(platform::Color::whiteColor());

    // y is the top of the next item. With three rows of 38 the tops are 9, 47 and 85, the Finish
    // button starts at 123 + 9 = 132, and y ends at 170.
    double y = kMargin;
    for (size_t i = 0; i < values.size(); ++i) {
        // A single row counts as the last one and takes kLastRowImage.
        const bool last = i + 1 == values.size();
        rows.push_back(QV_createNoVekButton(static_cast<int>(i), last ? kLastRowImage : kRowImage, y));
        y += h1;
    }
    y += values.empty() ? 2 * kMargin : kMargin;

    const double rowWidth = std::floor(platform::Screen::width() - 2 * kMargin);
    if (!quickSelect) {
        finishButton = std::make_shared<platform::Button>(platform::Rect(kMargin, y, rowWidth, h1));
        finishButton->setTitle(localized(kFinishKey));
        finishButton->setTitleColor(platform::Color::whiteColor());
        finishButton->titleLabel()->setFont(platform::Font::systemFont(15));
        finishButton->setBackgroundImage(selectValueImage(kFinishImage), platform::ControlState::Normal);
        finishButton->setBackgroundImage(selectValueImage(kFinishPressedImage), platform::ControlState::Highlighted);
        // The screen owns the button and the button owns this handler, so a strong reference here
        // would keep all of them alive forever.
        std::weak_ptr<ViewController> weak = weak_from_this();
        finishButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
            if (auto self = weak.lock()) static_cast<QV_selectValue_QVVC&>(*self).onFinish();
        });
        qv_tableBody->addSubview(finishButton);
        y += h1;
    }
    if (qv_tableBody->bounds().height() < y) qv_tableBody->setContentSize({view()->bounds().width(), y});
}

std::shared_ptr<platform::Button> QV_selectValue_QVVC::QV_createNoVekButton(int index, const std::string& imageName,
                                                                            double y) {
    const double width = platform::Screen::width();
    auto row = std::make_shared<platform::Button>(platform::Rect(kMargin, y, std::floor(width - 2 * kMargin), h1));
    row->setBackgroundImage(selectValueImage(imageName), platform::ControlState::Normal);
    const platform::ImageRef pressed = selectValueImage(imageName + "_press");
    row->setBackgroundImage(pressed, platform::ControlState::Highlighted);
    row->setBackgroundImage(pressed, platform::ControlState::Selected);
    // onSelect reads the tag back as the row's index into values and numbers.
    row->setTag(index);
    std::weak_ptr<ViewController> weak = weak_from_this();
    row->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& control) {
        if (auto self = weak.lock())
            static_cast<QV_selectValue_QVVC&>(*self).onSelect(static_cast<platform::Button&>(control));
    });

    // On a 320-point screen the row is 302 wide: the name covers 8 to 274 and the check mark 277
    // to 297, so the two never overlap.
    auto name = std::make_shared<platform::Label>(platform::Rect(8, 0, width - 54, h1));
    name->setText(values[static_cast<size_t>(index)]);
    name->setFont(platform::Font::systemFont(15));
    name->setTextColor(platform::Color::blackColor());
    row->addSubview(name);
    auto line = std::make_shared<platform::View>(platform::Rect(0, h1 - 0.5, width, 0.5));
    line->setBackgroundColor(platform::Color::rgba(220 / 255.0, 220 / 255.0, 220 / 255.0));
    line->setUserInteractionEnabled(false);
    row->addSubview(line);
    auto check = std::make_shared<platform::ImageView>(platform::Rect(width - 43, 9, 20, 20));
    check->setImage(QV_SkinManage::imageNamed(kCheckImage));
    // Row 0's check gets -1 and row 2's gets -3, while the row tags start at 0 and go up;
    // showCheck can therefore look it up from the row without meeting the row's own tag.
    check->setTag(kCheckTagBase - index);
    check->setHidden(index != selected);
    check->setUserInteractionEnabled(false);
    row->addSubview(check);
    qv_tableBody->addSubview(row);
    return row;
}

void QV_selectValue_QVVC::showCheck(int index, bool shown) {
    // selected can be -1 or lie beyond the rows, for instance 0 with an empty list, so a bad index
    // is ignored here.
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return;
    if (auto check = rows[static_cast<size_t>(index)]->viewWithTag(kCheckTagBase - index)) check->setHidden(!shown);
}

void QV_selectValue_QVVC::onSelect(platform::Button& row) {
    // The old mark is hidden before the new one is shown; in the reverse order, a second tap on
    // the marked row would remove its check.
    if (selected >= 0) showCheck(selected, false);
    selected = row.tag();
    showCheck(selected, true);
    if (quickSelect) onFinish();
}

void QV_selectValue_QVVC::onFinish() {
    if (selected < 0 || static_cast<size_t>(selected) >= values.size()) return;
    const auto index = static_cast<size_t>(selected);
    // The code passed in before init() is dropped first, so a name without a code of its own does
    // not report the old one.
    selNumber.reset();
    if (numbers && index < numbers->size()) {
        // The code is clamped before narrowing: 3000000000 becomes 2147483647 instead of wrapping
        // to a negative number.
        const int64_t code = ZPIntegerOfText((*numbers)[index]);
        selNumber = static_cast<int32_t>(
            std::clamp<int64_t>(code, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    selValue = values[index];
    // This reference keeps the screen alive through the callback and actionQuit(), even if the
    // owner lets go of it meanwhile. Both results are set by now, since the owner reads them from
    // the screen.
    auto self = std::static_pointer_cast<QV_selectValue_QVVC>(shared_from_this());
    if (didSelect.answers()) didSelect.performOnMainThread(self);
    actionQuit();
}
