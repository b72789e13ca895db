/*
 * Edits which labels one friend carries, on two sets of chips whose tags are indexes into array
 * (above) and allArray (below). init loads the lists that came in empty, builds the views and
 * draws both areas. From then on a change to array is followed by createLabels, which rebuilds the
 * upper area, and by keepInStep, which copies shared lists to the remark screen. The lower chips
 * are built once and later only restyled. onSave starts the save, posts the lists back and closes.
 */
#include "QV_ZPSetLabel_QVVC.h"

#include "Button.h"
#include "EditMenu.h"
#include "Font.h"
#include "Label.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPSetNoteAndLabel_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TextField.h"
#include "TextLayout.h"
#include "UIFactory.h"
#include "ZPLabel.h"
#include "ZPLabelMembers.h"
#include "ZPLabelSaveChain.h"

#include <algorithm>
#include <cmath>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

const Color kChipGreen = Color::fromRgb(0x4FC557);      // 79, 197, 87
const Color kChipGreyBorder = Color::fromRgb(0xDCDCDC); // 220, 220, 220
const Color kEditorBackground = Color::fromRgb(0xF0EFF4); // 240, 239, 244

Font chipFont() { return Font::systemFont(15); }

// The bound of 100000 is far wider than a name, so the name is measured unwrapped. The extra 20
// leaves room for the round ends: a name 42.6 wide gives 62.6, which flowChips floors to 62.
double chipWidth(const std::string& name) {
    return platform::TextLayout::measure(name, chipFont(), 100000, 1).width + 20;
}

// A chip of either area: the name in the system font 15, round ends, a
// one-point border, tagged with its index.
std::shared_ptr<platform::Button> makeChip(const Rect& frame, const std::string& name, std::size_t index) {
    auto chip = std::make_shared<platform::Button>(frame);
    chip->setTitle(name);
    chip->titleLabel()->setFont(chipFont());
    chip->setCornerRadius(QV_ZPSetLabel_QVVC::kChipHeight / 2);
    chip->setBorderWidth(1);
    chip->setTag(static_cast<int>(index));
    return chip;
}

// The field of a new label's name: a delete in the empty field is told
// to the editor too (the platform field ignores it).
class SetLabelNameField : public platform::TextField {
public:
    using platform::TextField::TextField;
    std::function<void()> onDeleteWhenEmpty;
    void deleteBackward() override {
        if (text().empty()) {
            if (onDeleteWhenEmpty) onDeleteWhenEmpty();
            return;
        }
        platform::TextField::deleteBackward();
    }
};

} // namespace

QV_ZPSetLabel_QVVC::QV_ZPSetLabel_QVVC() : TGBaseViewController(kScreenDefaults) {}
QV_ZPSetLabel_QVVC::~QV_ZPSetLabel_QVVC() = default;

// On a screen 320 wide, chips 100, 120 and 80 wide start at x 10 and 120; the third would start at
// 250 and need 250 + 80 + 10 = 340, so it goes to x 10, 40 points lower. The result has one frame
// for each name, in order, which lets the callers use one index for names, frames and labels.
std::vector<Rect> QV_ZPSetLabel_QVVC::flowChips(const std::vector<std::string>& names, double top) {
    const double screenWidth = platform::Screen::width();
    std::vector<Rect> frames;
    double x = kChipGap;
    double y = top;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const double width = chipWidth(names[i]);
        if (i > 0) {
            x = frames.back().maxX() + kChipGap;
            y = frames.back().y();
            if (x + width + kChipGap > screenWidth) {
                x = kChipGap;
                y = frames.back().maxY() + kChipGap;
            }
        }
        frames.emplace_back(std::floor(x), std::floor(y), std::floor(width), kChipHeight);
    }
    return frames;
}

void QV_ZPSetLabel_QVVC::init() {
    auto store = QV_ZPLabelObject::sharedInstance();
    // Noted before the empty lists are filled below: a list fetched here is the editor's own, and
    // keepInStep must not copy it to the remark screen. After the fetch the two cases could no
    // longer be told apart.
    sharesArray_ = !array.empty();
    sharesAllArray_ = !allArray.empty();
    if (array.empty() && user) array = store->fetchLabelsWithUserId(user->userId);
    if (allArray.empty()) allArray = store->fetchAllLabelsFromLocal();
    for (const auto& label : array)
        if (label) ZPLabelMembers::prune(*label);

    createHeadAndFoot();
    qv_tableBody->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(
        std::static_pointer_cast<QV_ZPSetLabel_QVVC>(shared_from_this())));
    qv_tableBody->setBackgroundColor(kEditorBackground);
    auto self = std::static_pointer_cast<QV_ZPSetLabel_QVVC>(shared_from_this());
    // The handlers below are stored in views the editor owns, so they hold it weakly; a strong
    // reference would keep both alive.
    std::weak_ptr<QV_ZPSetLabel_QVVC> weak = self;
    const double width = platform::Screen::width();

    confirmLabel = QV_ZPSetNoteAndLabel_QVVC::makeConfirmLabel();
    confirmLabel->setDidTouch(ZPSelector<ZPLabel>(self, &QV_ZPSetLabel_QVVC::onSave));
    qv_tableHeader->addSubview(confirmLabel);

    scrollView = std::make_shared<platform::ScrollView>(Rect(0, 0, width, 50));
    scrollView->setBackgroundColor(Color::whiteColor());
    qv_tableBody->addSubview(scrollView);
    const double bodyHeight = qv_tableBody->bounds().height();
    allScrollView = std::make_shared<platform::ScrollView>(Rect(0, 50, width, bodyHeight - 50));
    allScrollView->setBackgroundColor(Color::clearColor());
    qv_tableBody->addSubview(allScrollView);

    // Not added to a view here: createLabels places the field after the last chip and adds it to
    // scrollView. The field and both scroll views must therefore exist before the first
    // createLabels.
    auto field = std::make_shared<SetLabelNameField>(Rect(kChipGap, kChipGap, width - 2 * kChipGap, kChipHeight));
    field->setPlaceholder(localized("ZP_InputLabel"));
    field->setFont(chipFont());
    field->setReturnKeyType(platform::ReturnKeyType::Done);
    field->onDeleteWhenEmpty = [weak] {
        if (auto editor = weak.lock()) editor->textFieldShouldChangeCharactersInRange(std::string());
    };
    field->delegate().shouldReturn = [weak](platform::TextField&) {
        if (auto editor = weak.lock()) editor->textFieldShouldChangeCharactersInRange("\n");
        return false;
    };
    textField = field;
    createLabels();
    createAllLabels();
}

// ---- the two areas -------------------------------------------------------------------------------

void QV_ZPSetLabel_QVVC::styleUpper(platform::Button& chip, bool selected) {
    // The selected flag is more than looks: deleteAction searches for it, and a delete in the
    // empty field tests it to choose between marking and removing.
    chip.setSelected(selected);
    chip.setTitleColor(selected ? Color::whiteColor() : kChipGreen);
    chip.setBackgroundColor(selected ? kChipGreen : Color::whiteColor());
}

void QV_ZPSetLabel_QVVC::styleLower(platform::Button& chip, bool selected) {
    chip.setSelected(selected);
    chip.setTitleColor(selected ? kChipGreen : Color::blackColor());
    chip.setBackgroundColor(selected ? Color::whiteColor() : Color::clearColor());
    chip.setBorderColor(selected ? kChipGreen : kChipGreyBorder);
}

// Rebuilds the upper area from array, so that chip i stands for array[i] again after an entry was
// added or removed. A null entry gets a chip with an empty title, which keeps the indexes equal.
// Marks are lost, since new chips start unselected.
void QV_ZPSetLabel_QVVC::createLabels() {
    for (const auto& chip : labelsArray) chip->removeFromSuperview();
    labelsArray.clear();
    // Typing goes on in the field after a label was added or taken away.
    const bool typing = textField->isFirstResponder();
    textField->removeFromSuperview();
    std::vector<std::string> names;
    for (const auto& label : array) names.push_back(label ? label->groupName : std::string());
    const auto frames = flowChips(names, kChipGap);
    std::weak_ptr<QV_ZPSetLabel_QVVC> weak = std::static_pointer_cast<QV_ZPSetLabel_QVVC>(shared_from_this());
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto chip = makeChip(frames[i], names[i], i);
        chip->setBorderColor(kChipGreen);
        styleUpper(*chip, false);
        chip->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& sender) {
            if (auto editor = weak.lock()) editor->labelBtnAction(static_cast<platform::Button&>(sender));
        });
        scrollView->addSubview(chip);
        labelsArray.push_back(chip);
    }
    const double width = platform::Screen::width();
    // Only the position is chosen here; the width follows from it. On a screen 320 wide a last
    // chip ending at 250 gives 250 + 10 + 50 + 10 = 320, so the field stays beside it, 50 wide;
    // one ending at 251 sends it to the next line, 300 wide.
    Rect field(kChipGap, kChipGap, 0, kChipHeight);
    if (!frames.empty()) {
        const Rect& last = frames.back();
        if (last.maxX() + kChipGap + kFieldMinWidth + kChipGap > width)
            field = Rect(kChipGap, last.maxY() + kChipGap, 0, kChipHeight);
        else
            field = Rect(last.maxX() + kChipGap, last.y(), 0, kChipHeight);
    }
    field.size.width = width - kChipGap - field.x();
    textField->setFrame(field);
    scrollView->addSubview(textField);
    if (typing) textField->becomeFirstResponder();
    // The area grows with its lines up to kUpperMaxHeight and then scrolls. One line needs 10 + 30
    // + 10 = 50; five need 210, so the area stays at 130 and the offset of 80 shows the bottom,
    // where the field is.
    const double content = field.maxY() + kChipGap;
    const double height = std::min(content, kUpperMaxHeight);
    scrollView->setFrame(Rect(0, 0, width, height));
    scrollView->setContentSize(platform::Size(width, content));
    scrollView->setContentOffset(platform::Point{0, content - height});
    Rect lower = allScrollView->frame();
    lower.origin.y = height;
    lower.size.height = std::max(0.0, qv_tableBody->bounds().height() - height);
    allScrollView->setFrame(lower);
}

// Called once, from init: it appends to allLabelsArray without clearing it, so a second call would
// double the chips. Later changes of choice restyle the chip and leave its tag and place alone.
void QV_ZPSetLabel_QVVC::createAllLabels() {
    const double width = platform::Screen::width();
    auto heading = std::make_shared<platform::Label>(Rect(10, 10, width, 20));
    heading->setText(localized("ZP_AllLabels"));
    heading->setFont(chipFont());
    heading->setTextColor(Color::grayColor());
    allScrollView->addSubview(heading);
    std::vector<std::string> names;
    for (const auto& label : allArray) names.push_back(label ? label->groupName : std::string());
    const auto frames = flowChips(names, heading->frame().maxY() + kChipGap);
    std::weak_ptr<QV_ZPSetLabel_QVVC> weak = std::static_pointer_cast<QV_ZPSetLabel_QVVC>(shared_from_this());
    double bottom = heading->frame().maxY();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        auto chip = makeChip(frames[i], names[i], i);
        const auto& label = allArray[i];
        // Matched by id because the two lists may come from separate fetches and hold different
        // objects for one label. Empty ids, which newly typed labels have, are left out; otherwise
        // two unsaved labels would count as the same.
        const bool chosen = label && std::any_of(array.begin(), array.end(), [&](const LabelRef& mine) {
                                return mine && !mine->groupId.empty() && mine->groupId == label->groupId;
                            });
        styleLower(*chip, chosen);
        chip->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control& sender) {
            if (auto editor = weak.lock()) editor->allLabelAction(static_cast<platform::Button&>(sender));
        });
        allScrollView->addSubview(chip);
        allLabelsArray.push_back(chip);
        bottom = frames[i].maxY();
    }
    // A list longer than the screen scrolls.
    allScrollView->setContentSize(platform::Size(width, bottom + kChipGap));
}

// ---- chips ------------------------------------------------------------------------------------------

void QV_ZPSetLabel_QVVC::labelBtnAction(platform::Button& chip) {
    const bool selected = !chip.isSelected();
    for (const auto& other : labelsArray) styleUpper(*other, other.get() == &chip ? selected : !selected);
    std::weak_ptr<QV_ZPSetLabel_QVVC> weak = std::static_pointer_cast<QV_ZPSetLabel_QVVC>(shared_from_this());
    menu = platform::EditMenu::make({{localized("ZP_Delete"), [weak] {
                                          if (auto editor = weak.lock()) editor->deleteAction();
                                      }}});
    menu->onHidden = [weak] {
        if (auto editor = weak.lock()) editor->menuControllerWillHide();
    };
    menu->showInView(chip, chip.bounds());
}

void QV_ZPSetLabel_QVVC::menuControllerWillHide() {
    for (const auto& chip : labelsArray) styleUpper(*chip, false);
}

// Turns the choice of one lower label over and changes three things together: the chip's look, the
// entry in array and the friend's id in the label's member list. With friend 9 and members 7 and
// 9, dropping the label leaves 7; choosing it again gives 7 and 9. An id already present is not
// added twice, and an empty one is not added.
void QV_ZPSetLabel_QVVC::allLabelAction(platform::Button& chip) {
    const auto index = static_cast<std::size_t>(chip.tag());
    if (index >= allArray.size() || !allArray[index]) return;
    styleLower(chip, !chip.isSelected());
    const LabelRef& label = allArray[index];
    const std::string friendId = user ? user->userId : std::string();
    auto members = ZPLabelMembers::split(label->userIdList);
    auto member = std::find(members.begin(), members.end(), friendId);
    auto chosen = std::find_if(array.begin(), array.end(), [&](const LabelRef& mine) {
        return mine && !mine->groupId.empty() && mine->groupId == label->groupId;
    });
    if (chosen != array.end()) {
        array.erase(chosen);
        if (member != members.end()) members.erase(member);
    } else {
        array.push_back(label);
        if (member == members.end() && !friendId.empty()) members.push_back(friendId);
    }
    label->userIdList = ZPLabelMembers::join(members);
    createLabels();
    keepInStep();
}

// When allArray has a label of the same id, the removal goes through allLabelAction, so that the
// lower highlight and the member list change with it; erasing from array alone would leave both
// behind. Typed labels and labels absent from allArray are just erased. An index past the end does
// nothing.
void QV_ZPSetLabel_QVVC::removeUpper(std::size_t index) {
    if (index >= array.size()) return;
    const LabelRef label = array[index];
    if (label && !label->groupId.empty()) {
        for (const auto& lower : allLabelsArray) {
            const auto at = static_cast<std::size_t>(lower->tag());
            if (at < allArray.size() && allArray[at] && allArray[at]->groupId == label->groupId) {
                allLabelAction(*lower);
                return;
            }
        }
    }
    array.erase(array.begin() + static_cast<std::ptrdiff_t>(index));
    createLabels();
    keepInStep();
}

void QV_ZPSetLabel_QVVC::deleteAction() {
    for (std::size_t i = 0; i < labelsArray.size(); ++i) {
        // Stops after the first marked chip, because removeUpper rebuilds labelsArray and the
        // index would then run over new chips.
        if (!labelsArray[i]->isSelected()) continue;
        removeUpper(i);
        return;
    }
}

bool QV_ZPSetLabel_QVVC::textFieldShouldChangeCharactersInRange(const std::string& replacement) {
    const std::string text = textField->text();
    if (replacement == "\n" && !text.empty()) {
        textField->setText(std::string());
        for (const auto& chip : labelsArray)
            if (chip->title() == text) return true;
        for (const auto& chip : allLabelsArray) {
            if (chip->title() != text) continue;
            if (!chip->isSelected()) allLabelAction(*chip);
            return true;
        }
        // A new label has no id and goes into array only, without a lower chip. Titles are
        // compared exactly, so Work and work are two labels.
        auto typed = std::make_shared<QV_ZPLabelObject>();
        typed->groupName = text;
        array.push_back(typed);
        createLabels();
        keepInStep();
    } else if (replacement.empty() && text.empty() && !labelsArray.empty()) {
        if (labelsArray.back()->isSelected()) deleteAction();
        else styleUpper(*labelsArray.back(), true);
    }
    return true;
}

// ---- handing back and saving ---------------------------------------------------------------

void QV_ZPSetLabel_QVVC::keepInStep() {
    auto remark = shareListsWith.lock();
    if (!remark) return;
    if (sharesArray_) remark->array = array;
    if (sharesAllArray_) remark->allArray = allArray;
}

void QV_ZPSetLabel_QVVC::handBack() {
    // delegate is asked only whether the opener still exists. The posted call holds the editor
    // strongly, so its lists can be read after it has closed, and they are read as they stand when
    // the call runs.
    if (!didSelect || delegate.expired()) return;
    auto self = std::static_pointer_cast<QV_ZPSetLabel_QVVC>(shared_from_this());
    platform::RunLoop::main().post([handBack = didSelect, self] { handBack(*self); });
}

void QV_ZPSetLabel_QVVC::onSave() {
    if (!saveChain) saveChain = ZPLabelSaveChain::make();
    std::weak_ptr<QV_ZPSetLabel_QVVC> weak = std::static_pointer_cast<QV_ZPSetLabel_QVVC>(shared_from_this());
    // The lists are handed back at once by the call below and again when the save calls back, if
    // the editor still exists then. The remark screen replaces its lists each time.
    saveChain->save(user ? user->userId : std::string(), array, allArray, [weak] {
        if (auto editor = weak.lock()) editor->handBack();
    });
    handBack();
    actionQuit();
}

// The parameter hides the member scrollView, so this compares the sender with the outer body. init
// gives the two inner areas no delegate; createLabels moves the upper one's offset, which must not
// end the typing of a name.
void QV_ZPSetLabel_QVVC::scrollViewDidScroll(platform::ScrollView& scrollView) {
    if (&scrollView == qv_tableBody.get()) endEditingInKeyWindow();
}
