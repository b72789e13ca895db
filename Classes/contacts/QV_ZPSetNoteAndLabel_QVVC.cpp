/*
 * Edits a friend's remark name, labels and description on three cards and saves them on Confirm.
 * The label card shows a summary of names; a tap opens the label editor with copies of array and
 * allArray, and QV_refreshLabel takes its lists back. onSave gives the labels to the save chain
 * shared with the editor. The remark and description reach the user record only when the chain
 * calls back in labelsSaved, which then posts didSelect and closes. A phone number in the stored
 * description becomes a link when the screen is built.
 */
#include "QV_ZPSetNoteAndLabel_QVVC.h"

#include "Application.h"
#include "Button.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPLabelObject.h"
#include "QV_ZPSetLabel_QVVC.h"
#include "QV_ZPUserObject.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TextField.h"
#include "TextLayout.h"
#include "TextView.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPHouseStyle.h"
#include "ZPLabel.h"
#include "ZPLabelSaveChain.h"
#include "ZPNavigation.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <regex>

using platform::Color;
using platform::Font;
using platform::Rect;

namespace {

const Color kNoteTitleColor = ZPHouseStyle::kBodyText;   // 58, 64, 76
const Color kNoteTextColor = Color::fromRgb(0x333333);    // 51, 51, 51
const Color kNoteHintColor = Color::fromRgb(0xBAC3D5);    // 186, 195, 213
const Color kNoteConfirmColor = ZPHouseStyle::kHouseRed; // 239, 60, 52
constexpr const char* kNoteFont = "PingFangSC-Regular";
// A card's title starts at 20 and is 60 wide unless its word needs more, so the field begins 10
// points after it.
constexpr double kNoteFieldX = 90;
constexpr double kNoteFieldHeight = 40;
// The Confirm pill: its width for the two characters it is made for, and
// the room a longer word keeps on each side.
constexpr double kNoteConfirmWidth = 43;
constexpr double kNoteConfirmSideRoom = 6;

Font noteFont() { return Font::named(kNoteFont, 15); }

} // namespace

QV_ZPSetNoteAndLabel_QVVC::QV_ZPSetNoteAndLabel_QVVC() : TGBaseViewController(kScreenDefaults) {}

// Used by the label editor too. The label comes without a touch handler or a parent view; the
// caller sets both. A word 50.2 wide needs 51 + 12 = 63 points, so the left edge moves 20 points
// out; a word 28.4 wide gives 41 and the pill keeps its 43.
std::shared_ptr<ZPLabel> QV_ZPSetNoteAndLabel_QVVC::makeConfirmLabel() {
    const double right = platform::Screen::width() - UIFactory::sharedUIFactory().globelEdgeInset;
    const double top = standardHeaderHeight() == kHeaderHeightTall ? 52 : 28;
    auto confirm = std::make_shared<ZPLabel>(Rect(right - kNoteConfirmWidth, top, kNoteConfirmWidth, 28));
    confirm->setText(localized("ZP_Confirm"));
    confirm->setTextColor(Color::whiteColor());
    confirm->setBackgroundColor(kNoteConfirmColor);
    confirm->setFont(Font::systemFont(14));
    // A longer word than the two characters it is made for widens the pill
    // leftwards, its right edge kept.
    const double width =
        std::ceil(platform::TextLayout::measure(confirm->text(), confirm->font(), platform::Screen::width()).width) +
        2 * kNoteConfirmSideRoom;
    if (width > kNoteConfirmWidth) confirm->setFrame(Rect(right - width, top, width, 28));
    confirm->setTextAlignment(platform::TextAlignment::Center);
    confirm->setCornerRadius(14);
    confirm->setClipsToBounds(true);
    return confirm;
}

void QV_ZPSetNoteAndLabel_QVVC::open(const std::shared_ptr<QV_ZPUserObject>& user, std::weak_ptr<void> delegate,
                                     std::function<void(const std::shared_ptr<QV_ZPUserObject>&)> didSelect,
                                     const std::string& titleKey) {
    auto screen = std::make_shared<QV_ZPSetNoteAndLabel_QVVC>();
    screen->setTitle(localized(titleKey));
    screen->delegate = std::move(delegate);
    screen->didSelect = std::move(didSelect);
    screen->user = user;
    // Comes after the fields are set, as it fills the views from user. It also calls
    // shared_from_this, so the screen must already be held by a shared_ptr.
    screen->init();
    ZPNavigation::push(screen);
}
QV_ZPSetNoteAndLabel_QVVC::~QV_ZPSetNoteAndLabel_QVVC() = default;

std::shared_ptr<platform::View> QV_ZPSetNoteAndLabel_QVVC::createCommonViewWithOrginY(double y, double height,
                                                                                     const std::string& key) {
    auto& factory = UIFactory::sharedUIFactory();
    const double inset = factory.globelEdgeInset;
    auto card = std::make_shared<platform::View>(Rect(inset, y, platform::Screen::width() - 2 * inset, height));
    factory.setViewCardStyle(*card);
    card->setBackgroundColor(Color::whiteColor());
    auto title = std::make_shared<platform::Label>(Rect(20, 0, 60, std::min(height, kCardHeight)));
    title->setTextColor(kNoteTitleColor);
    title->setFont(noteFont());
    title->setText(localized(key));
    // 60 points hold the short titles; a longer word of another language
    // gets the room it needs rather than being cut.
    const double fitted = title->sizeThatFits(platform::Size(card->bounds().width(), title->frame().height())).width;
    if (fitted > 60) {
        Rect frame = title->frame();
        // Capped so that 20 points stay free on both sides. On a card 290 wide, 84.3 becomes 85
        // and 400 becomes 250.
        frame.size.width = std::min(std::ceil(fitted), card->bounds().width() - 40);
        title->setFrame(frame);
    }
    card->addSubview(title);
    qv_tableBody->addSubview(card);
    return card;
}

void QV_ZPSetNoteAndLabel_QVVC::init() {
    createHeadAndFoot();
    // One chain serves both Confirms. It must exist before onLabel passes it on and before onSave
    // uses it without a check.
    if (!saveChain) saveChain = ZPLabelSaveChain::make();
    auto self = std::static_pointer_cast<QV_ZPSetNoteAndLabel_QVVC>(shared_from_this());
    auto& factory = UIFactory::sharedUIFactory();
    qv_tableBody->setDelegate(std::static_pointer_cast<platform::ScrollViewDelegate>(
        std::static_pointer_cast<QV_ZPSetNoteAndLabel_QVVC>(shared_from_this())));
    qv_tableBody->setBackgroundColor(factory.globalBgColor);

    confirmLabel = makeConfirmLabel();
    confirmLabel->setDidTouch(ZPSelector<ZPLabel>(self, &QV_ZPSetNoteAndLabel_QVVC::onSave));
    qv_tableHeader->addSubview(confirmLabel);

    // The remark.
    remarkCard = createCommonViewWithOrginY(kCardGap, kCardHeight, "ZP_MemoName");
    const double cardWidth = remarkCard->bounds().width();
    const Rect fieldFrame(kNoteFieldX, (kCardHeight - kNoteFieldHeight) / 2, cardWidth - kNoteFieldX - 12,
                          kNoteFieldHeight);
    name = std::make_shared<platform::TextField>(fieldFrame);
    name->setPlaceholder(localized("ZP_AddRemarkName"));
    name->setFont(noteFont());
    name->setTextColor(kNoteTextColor);
    name->setTextAlignment(platform::TextAlignment::Right);
    name->setReturnKeyType(platform::ReturnKeyType::Done);
    name->setBackgroundColor(Color::whiteColor());
    name->setText(user ? user->remarkName.value_or("") : std::string());
    std::weak_ptr<QV_ZPSetNoteAndLabel_QVVC> weak = self;
    // Set after the stored remark was put in, so the length limit applies to later edits and not
    // to the stored text.
    name->delegate().didChange = [weak](platform::TextField&) {
        if (auto screen = weak.lock()) screen->textFieldEditChanged();
    };
    name->delegate().shouldReturn = [](platform::TextField& field) {
        field.resignFirstResponder();
        return false;
    };
    remarkCard->addSubview(name);

    // The labels.
    labelCard = createCommonViewWithOrginY(remarkCard->frame().maxY() + kCardGap, kCardHeight, "ZP_Label");
    labelButton = std::make_shared<platform::Button>(fieldFrame);
    labelButton->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto screen = weak.lock()) screen->onLabel();
    });
    // The text and the arrow lie inside the button and take no touches, so a tap on them reaches
    // onLabel. In a button 188 wide the text ends at 164 and the arrow runs from 169 to 176.
    labContLab = std::make_shared<platform::Label>(Rect(0, 0, fieldFrame.width() - 24, kNoteFieldHeight));
    labContLab->setTextAlignment(platform::TextAlignment::Right);
    labContLab->setFont(noteFont());
    labContLab->setUserInteractionEnabled(false);
    labelButton->addSubview(labContLab);
    auto arrow = std::make_shared<platform::ImageView>(
        Rect(fieldFrame.width() - 19, (kNoteFieldHeight - 12) / 2, 7, 12));
    arrow->setImage(QV_SkinManage::imageNamed("QV_Back"));
    arrow->setUserInteractionEnabled(false);
    labelButton->addSubview(arrow);
    labelCard->addSubview(labelButton);
    getLab();

    // The description.
    describeView =
        createCommonViewWithOrginY(labelCard->frame().maxY() + kCardGap, kDescribeHeight, "ZP_UserInfoDescribe");
    baseView = std::make_shared<platform::View>(Rect(20, 50, cardWidth - 32, kDescribeHeight - 58));
    describeView->addSubview(baseView);
    detail = std::make_shared<platform::TextView>(baseView->bounds());
    detail->setReturnKeyType(platform::ReturnKeyType::Done);
    detail->setEnablesReturnKeyAutomatically(true);
    detail->setScrollEnabled(false);
    detail->setTextAlignment(platform::TextAlignment::Left);
    detail->setTextColor(kNoteTextColor);
    detail->setBackgroundColor(Color::whiteColor());
    detail->setFont(Font::systemFont(15));
    detail->setText(user ? user->describe.value_or("") : std::string());
    detail->delegate().didChange = [weak](platform::TextView&) {
        if (auto screen = weak.lock()) screen->textViewDidChange();
    };
    baseView->addSubview(detail);
    watermarkLab = std::make_shared<platform::Label>(Rect(3, 6, detail->bounds().width(), 20));
    watermarkLab->setText(localized("ZP_AddMoreComments"));
    watermarkLab->setTextColor(kNoteHintColor);
    watermarkLab->setFont(noteFont());
    watermarkLab->setUserInteractionEnabled(false);
    baseView->addSubview(watermarkLab);
    // The stored text was set before the change handler, so the hint is hidden and the height
    // fitted by this direct call. watermarkLab has to exist by now, as textViewDidChange does not
    // check it.
    if (!detail->text().empty()) textViewDidChange();
    linkPhoneNumber();
}

// ---- the label summary ---------------------------------------------------------------------

std::string QV_ZPSetNoteAndLabel_QVVC::joinedNames(const Labels& labels) {
    // Null labels are skipped. The comma is added only when some text is already there, so Family,
    // null and Work give Family,Work.
    std::string names;
    for (const auto& label : labels) {
        if (!label) continue;
        if (!names.empty()) names += ",";
        names += label->groupName;
    }
    return names;
}

void QV_ZPSetNoteAndLabel_QVVC::showSummary(const std::string& names) {
    if (!labContLab) return;
    labContLab->setText(names.empty() ? localized("ZPLabels_ClassifyHint") : names);
    labContLab->setTextColor(names.empty() ? kNoteHintColor : kNoteTextColor);
}

void QV_ZPSetNoteAndLabel_QVVC::getLab() {
    // Reads the store for display and leaves array as it is. Until the editor has returned,
    // onLabel can thus pass empty lists, and the editor loads its own.
    showSummary(user ? joinedNames(QV_ZPLabelObject::sharedInstance()->fetchLabelsWithUserId(user->userId))
                     : std::string());
}

void QV_ZPSetNoteAndLabel_QVVC::QV_refreshLabel(QV_ZPSetLabel_QVVC& editor) {
    // The editor may cause two calls for one Confirm, at once and after the save; each replaces
    // the lists whole. The flag must be set even when the list is empty: onSave then clears the
    // labels, whereas without the flag it would read the stored ones again.
    array = editor.array;
    allArray = editor.allArray;
    editorReturned = true;
    showSummary(joinedNames(array));
}

void QV_ZPSetNoteAndLabel_QVVC::onLabel() {
    auto editor = std::make_shared<QV_ZPSetLabel_QVVC>();
    editor->setTitle(localized("ZP_SettingLabel"));
    auto self = std::static_pointer_cast<QV_ZPSetNoteAndLabel_QVVC>(shared_from_this());
    editor->delegate = self;
    std::weak_ptr<QV_ZPSetNoteAndLabel_QVVC> weak = self;
    editor->didSelect = [weak](QV_ZPSetLabel_QVVC& from) {
        if (auto screen = weak.lock()) screen->QV_refreshLabel(from);
    };
    // The vectors are copied but the labels in them are shared, so a member list changed in the
    // editor changes here too. Both are set before init, which loads a list that is empty and
    // notes which were filled.
    editor->array = array;
    editor->allArray = allArray;
    editor->shareListsWith = self;
    editor->user = user;
    editor->saveChain = saveChain;
    editor->init();
    ZPNavigation::push(editor);
}

// ---- the remark and the description --------------------------------------------------------

void QV_ZPSetNoteAndLabel_QVVC::textFieldEditChanged() {
    if (name) UIFactory::sharedUIFactory().setTextFieldInputLengthLimit(*name, kRemarkMaxLength);
}

void QV_ZPSetNoteAndLabel_QVVC::textViewDidChange() {
    // The text view grows with its text until it reaches the available height, then scrolls. On a
    // card 200 high 152 are available: a text needing 90 gets 90 without scrolling, one needing
    // 152 or more gets 152 and scrolls.
    if (!detail || !describeView || !baseView) return;
    watermarkLab->setHidden(!detail->text().empty());
    const double available = describeView->bounds().height() - 48;
    const double needed = detail->sizeThatFits(platform::Size(platform::Screen::width() - 14, 0)).height;
    Rect frame = detail->frame();
    frame.size.height = std::min(needed, available);
    detail->setFrame(frame);
    detail->setScrollEnabled(needed >= available);
    baseView->setFrame(Rect(20, baseView->frame().y(), describeView->bounds().width() - 32,
                            describeView->bounds().height() - 48));
}

std::string QV_ZPSetNoteAndLabel_QVVC::getNumber(const std::string& text) {
    // Keeps the last run of exactly 11 digits. Runs are taken whole, so ab12345678901cd123 gives
    // 12345678901, while a run of 12 digits gives nothing rather than its first 11. With no such
    // run the result is empty.
    std::string found;
    std::size_t i = 0;
    while (i < text.size()) {
        // The cast matters for UTF-8 text: bytes above 127 may be negative as char, and
        // std::isdigit is undefined for those.
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
        if (end - i == 11) found = text.substr(i, 11);
        i = end;
    }
    return found;
}

bool QV_ZPSetNoteAndLabel_QVVC::QV_validateCellPhoneNumber(const std::string& text) {
    // Compiled once, on the first call, and kept. Each pattern covers 11 digits, as 1 + 2 + 8 or 1
    // + 3 + 7, and one match is enough. A number starting with 139 passes the first; one starting
    // with 154 or 170 passes none.
    static const std::regex patterns[] = {
        std::regex(R"(^1(3[0-9]|5[0-35-9]|8[025-9])\d{8}$)"),
        std::regex(R"(^1(34[0-8]|(3[5-9]|5[017-9]|8[2478])\d)\d{7}$)"),
        std::regex(R"(^1(3[0-2]|5[256]|7[56]|8[56])\d{8}$)"),
        std::regex(R"(^1((33|53|77|8[09])[0-9]|349)\d{7}$)"),
    };
    return std::any_of(std::begin(patterns), std::end(patterns),
                       [&](const std::regex& pattern) { return std::regex_match(text, pattern); });
}

void QV_ZPSetNoteAndLabel_QVVC::linkPhoneNumber() {
    const std::string text = detail->text();
    const std::string number = getNumber(text);
    if (number.empty() || !QV_validateCellPhoneNumber(number)) return;
    const std::size_t at = text.find(number);
    if (at == std::string::npos) return;
    auto attributed = detail->attributedText();
    platform::TextAttributes link;
    link.link = number;
    link.foregroundColor = Color::redColor();
    // The text is UTF-8 but the range counts UTF-16 units. Behind two Chinese characters of three
    // bytes each, byte offset 6 becomes 2. The length needs no change, as a digit is one unit in
    // both.
    attributed.addAttributes(link, platform::TextRange{platform::utf16OffsetForUtf8(text, at), number.size()});
    detail->setAttributedText(attributed);
}

bool QV_ZPSetNoteAndLabel_QVVC::textViewShouldInteractWithURL(const std::string&) {
    if (detail && QV_validateCellPhoneNumber(detail->text()))
        platform::Application::shared().openURL("tel://" + detail->text());
    return true;
}

// ---- saving ------------------------------------------------------------------------------------

void QV_ZPSetNoteAndLabel_QVVC::onSave() {
    if (!user) return;
    // Before the editor has returned the friend keeps the labels stored
    // for them; an empty list from the editor clears them.
    if (!editorReturned) array = QV_ZPLabelObject::sharedInstance()->fetchLabelsWithUserId(user->userId);
    std::weak_ptr<QV_ZPSetNoteAndLabel_QVVC> weak =
        std::static_pointer_cast<QV_ZPSetNoteAndLabel_QVVC>(shared_from_this());
    // The screen stays open until the chain calls back. If it is gone by then, the remark and
    // description are not written to the user.
    saveChain->save(user->userId, array, allArray, [weak] {
        if (auto screen = weak.lock()) screen->labelsSaved();
    });
}

void QV_ZPSetNoteAndLabel_QVVC::labelsSaved() {
    // Relies on onSave having checked user. This writes into the record the opener passed in,
    // before it is handed back. A cleared field is stored as an empty string, which init shows the
    // same way as no value.
    user->remarkName = name ? name->text() : std::string();
    user->describe = detail ? detail->text() : std::string();
    if (didSelect && !delegate.expired()) {
        // The posted call carries its own copies of the callback and the record, so the screen may
        // be gone when it runs. The locked delegate keeps the receiver alive until then.
        platform::RunLoop::main().post([handBack = didSelect, delegate = delegate.lock(), record = user] {
            (void)delegate;
            handBack(record);
        });
    }
    actionQuit();
}

void QV_ZPSetNoteAndLabel_QVVC::scrollViewDidScroll(platform::ScrollView& scrollView) {
    if (&scrollView == qv_tableBody.get()) endEditingInKeyWindow();
}
