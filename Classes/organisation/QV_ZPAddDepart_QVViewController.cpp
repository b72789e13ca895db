/*
 * Asks for one name, or searches companies by keyword, with the layout picked by the type that is
 * set before init. In a form the text goes from the field through the length limit to
 * confirmAction, and report passes it to the delegate and closes the screen. In the search layout
 * searchAction fills companyArr from the server's answer, and the table methods read their rows
 * from it. init has to run on an object already owned by a shared_ptr, because the handlers keep
 * weak pointers to the controller and buildSearch calls shared_from_this.
 */
#include "QV_ZPAddDepart_QVViewController.h"

#include "AlertController.h"
#include "AppDelegateHooks.h"
#include "Button.h"
#include "Color.h"
#include "Control.h"
#include "Font.h"
#include "Graphemes.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPProgressIndicator.h"
#include "RunLoop.h"
#include "Screen.h"
#include "ScrollView.h"
#include "TableViewCell.h"
#include "TextField.h"
#include "UIFactory.h"
#include "Utf16.h"
#include "ZPServer+Organisation.h"
#include "ZPTableView.h"

#include <algorithm>
#include <utility>

namespace {

// What each form shows: title (empty: the old name), row label, placeholder
// (empty: none), button, the toast of an empty name (empty: any text
// passes) and whether it starts with the old name.
struct AddDepartForm {
    // The texts are localization keys. An absent one is "" and not a null pointer, because the
    // code tests its first character without a null check.
    const char* title;
    const char* label;
    const char* placeholder;
    const char* button;
    const char* emptyToast;
    bool startsWithOldName;
};

// Returns a pointer to a static entry, which stays valid for the life of the program, or null for
// an unknown type. kSearchCompany also gives null, as it has a layout of its own, so init tests
// for it first.
const AddDepartForm* addDepartFormFor(int32_t type) {
    static const AddDepartForm kCreateCompany{"ZPAddDepartVC_AddCompany", "ZPAddDepartVC_CompName",
                                              "ZPAddDepartVC_CompPlacehold", "ZPAddDepartVC_AddCompany",
                                              "ZPAddDepartVC_CompPlacehold", false};
    static const AddDepartForm kAddDepartment{"ZPAddDepartVC_AddDepart", "ZPAddDepartVC_DepartName",
                                              "ZPAddDepartVC_DepartPlacehold", "ZPAddDepartVC_AddDepart",
                                              "ZP_InputRoomName", false};
    static const AddDepartForm kRenameDepartment{"", "ZPAddDepartVC_UpdateDepart", "", "ZPAddDepartVC_UpdateDepart",
                                                 "", true};
    static const AddDepartForm kRenameCompany{"", "ZPAddDepartVC_UpdateCompany", "", "ZPAddDepartVC_UpdateCompany",
                                              "", true};
    static const AddDepartForm kPosition{"", "OrgaVC_ModifyEmployeePosition", "", "OrgaVC_ModifyEmployeePosition", "",
                                         true};
    switch (type) {
    case QV_ZPAddDepart_QVViewController::kCreateCompany: return &kCreateCompany;
    case QV_ZPAddDepart_QVViewController::kAddDepartment: return &kAddDepartment;
    case QV_ZPAddDepart_QVViewController::kRenameDepartment: return &kRenameDepartment;
    case QV_ZPAddDepart_QVViewController::kRenameCompany: return &kRenameCompany;
    case QV_ZPAddDepart_QVViewController::kPosition: return &kPosition;
    default: return nullptr;
    }
}

const platform::Color kAddDepartHairline = platform::Color::rgba(0.9, 0.9, 0.9);

} // namespace

QV_ZPAddDepart_QVViewController::QV_ZPAddDepart_QVViewController() : TGBaseViewController(kScreenDefaults) {}

QV_ZPAddDepart_QVViewController::~QV_ZPAddDepart_QVViewController() = default;

void QV_ZPAddDepart_QVViewController::init() {
    // A second call would add the whole set of views to the body again. The layout is therefore
    // fixed by the type at the first call.
    if (initialised_) return;
    initialised_ = true;
    qv_heightHeader = standardHeaderHeight();
    qv_heightFooter = 0;
    qv_isGotoBack = true;
    if (type == kSearchCompany) {
        setTitle(localized("ZPAddDepart_search"));
    } else if (const auto* form = addDepartFormFor(type)) {
        // The rename and position forms have no title of their own, so the name being changed
        // stands in the header.
        setTitle(*form->title ? localized(form->title) : oldName);
    }
    // The builders below add their views to qv_tableBody without a null check, so the body has to
    // be there before either of them runs.
    createHeadAndFoot();
    wait = QV_ZPProgressIndicator::sharedInstance();
    if (type == kSearchCompany)
        buildSearch();
    else if (addDepartFormFor(type))
        buildForm(type);
    else
        ZPLOG_WARN("name input: form {} is unknown, nothing to show", type);
}

// ---- the form ---------------------------------------------------------------------------------

std::shared_ptr<platform::Control> QV_ZPAddDepart_QVViewController::QV_createNoVekButton(const std::string& title,
                                                                                        bool drawTop, bool drawBottom,
                                                                                        bool must, RowAction click) {
    // The row adds itself to qv_tableBody at the top left; the caller moves it if needed and puts
    // an input field on it. A row with an action also gets an arrow at its right edge.
    const double width = platform::Screen::width();
    auto row = std::make_shared<platform::Control>(platform::Rect(0, 0, width, kRowHeight));
    row->setBackgroundColor(platform::Color::whiteColor());
    if (must) {
        auto mark = std::make_shared<platform::Label>(platform::Rect(10, 5, 20, 45));
        mark->setText("*");
        mark->setTextColor(platform::Color::rgba(1, 0, 0));
        mark->setFont(platform::Font::systemFont(18));
        row->addSubview(mark);
    }
    auto caption = std::make_shared<platform::Label>(platform::Rect(15, 0, 130, kRowHeight));
    // A caption longer than its 130 points takes a second line of the row.
    caption->setNumberOfLines(2);
    caption->setText(title);
    caption->setFont(platform::Font::systemFont(15));
    caption->setTextColor(platform::Color::blackColor());
    row->addSubview(caption);
    // This captures locals by reference, which is fine only because it is called before the method
    // returns.
    const auto hairline = [&](double y) {
        auto line = std::make_shared<platform::View>(platform::Rect(0, y, width, 0.5));
        line->setBackgroundColor(kAddDepartHairline);
        row->addSubview(line);
    };
    if (drawTop) hairline(0);
    // The line is half a point thick, so it starts at 49.5 to end exactly at the row's lower edge
    // of 50.
    if (drawBottom) hairline(kRowHeight - 0.5);
    if (click) {
        auto arrow = std::make_shared<platform::ImageView>(platform::Rect(width - 33, 13, 20, 20));
        arrow->setImage(QV_SkinManage::imageNamed(kRowArrowImage));
        row->addSubview(arrow);
    }
    // The action is moved into the handler here, so the test that decides on the arrow has to come
    // earlier. A row without an action closes the keyboard itself, because it lies above the
    // form's touch area and takes the taps that would otherwise reach it.
    row->addTarget(platform::ControlEvent::TouchUpInside, [click = std::move(click)](platform::Control&) {
        if (click)
            click();
        else
            TGBaseViewController::endEditingInKeyWindow();
    });
    qv_tableBody->addSubview(row);
    return row;
}

std::shared_ptr<platform::TextField> QV_ZPAddDepart_QVViewController::QV_createNoVekTextField(const std::string& text,
                                                                                             const std::string& hint,
                                                                                             bool shortLimit) {
    const double width = platform::Screen::width();
    // From just past the caption to 15 points before the edge, so that a
    // long placeholder or name stands whole beside the caption.
    auto field = std::make_shared<platform::TextField>(platform::Rect(kFieldLeft, 10, width - kFieldLeft - 15, 30));
    field->setEnablesReturnKeyAutomatically(true);
    field->setBorderStyle(platform::TextBorderStyle::None);
    field->setReturnKeyType(platform::ReturnKeyType::Done);
    field->setClearButtonMode(platform::TextFieldViewMode::Always);
    field->setTextAlignment(platform::TextAlignment::Right);
    // The starting text goes in before didChange is set, so a long old name is shown whole and is
    // measured against the limit only once the person edits it.
    field->setText(text);
    field->setPlaceholder(hint);
    field->setFont(platform::Font::systemFont(14));
    // wireField sets the begin and return handlers and didChange is added below on the same
    // delegate, so the two steps must keep to different handlers.
    wireField(*field);
    // The controller owns the field and the field owns this handler; a shared pointer here would
    // close a cycle and keep the screen alive for good.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    field->delegate().didChange = [weak, shortLimit](platform::TextField& changed) {
        auto self = std::static_pointer_cast<QV_ZPAddDepart_QVViewController>(weak.lock());
        if (!self) return;
        if (shortLimit)
            self->textLong12(changed);
        else
            self->textLong32(changed);
    };
    return field;
}

// Serves both the form's name field and the search field. The begin and return handlers therefore
// check at run time which parts of the screen exist.
void QV_ZPAddDepart_QVViewController::wireField(platform::TextField& field) {
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    field.delegate().didBeginEditing = [weak](platform::TextField&) {
        auto self = std::static_pointer_cast<QV_ZPAddDepart_QVViewController>(weak.lock());
        // Starting to type hides the results of the last search; the next array from the server
        // shows the table again. In a form opened directly there is no table, hence the null
        // check.
        if (self && self->searchTableView) self->searchTableView->setHidden(true);
    };
    field.delegate().shouldReturn = [weak](platform::TextField& returned) {
        auto self = std::static_pointer_cast<QV_ZPAddDepart_QVViewController>(weak.lock());
        // The address tells the two fields apart: return in the search field starts the search,
        // while in a form it only closes the keyboard and the confirm button still has to be
        // tapped.
        if (self && &returned == self->_searchCompany.get()) self->searchAction();
        returned.resignFirstResponder();
        return true;
    };
}

std::string QV_ZPAddDepart_QVViewController::cutToCharacters(const std::string& text, size_t limit) {
    // Boundaries are counted in UTF-16 units while substr needs UTF-8 bytes, hence the conversion
    // below. Take the letter a, an emoji of two units and the letter b with a limit of 2: the
    // boundaries are 0, 1, 3 and 4, boundaries[2] is 3, that is byte 1 + 4 = 5, and the cut keeps
    // the letter and the whole emoji.
    const auto boundaries = platform::graphemeBoundaries(text);
    // The boundaries hold 0 and the end: one more than the characters.
    if (boundaries.size() <= limit + 1) return text;
    return text.substr(0, platform::utf8OffsetForUtf16(text, boundaries[limit]));
}

void QV_ZPAddDepart_QVViewController::textLong12(platform::TextField& field) {
    const std::string text = field.text();
    const std::string cut = cutToCharacters(text, kShortLimit);
    // The cut is always a beginning of the text, so equal byte sizes mean that nothing was
    // removed. This also ends the matter if setText below should trigger another change callback,
    // since the shortened text already fits.
    if (cut.size() == text.size()) return;
    field.setText(cut);
    // The person learns why the rest did not go in.
    AppDelegateHooks::shared().showAlert(localized("ZPAddDepartVC_NameLimit"));
}

// Works like textLong12 but with the longer limit, and shortens the text without telling the
// person.
void QV_ZPAddDepart_QVViewController::textLong32(platform::TextField& field) {
    const std::string text = field.text();
    const std::string cut = cutToCharacters(text, kLongLimit);
    if (cut.size() != text.size()) field.setText(cut);
}

void QV_ZPAddDepart_QVViewController::buildForm(int32_t form) {
    const auto* shown = addDepartFormFor(form);
    if (!shown) return;
    // confirmAction takes its rules from form_ and not from type, which stays kSearchCompany when
    // the search layout has opened this form.
    form_ = form;
    const double width = platform::Screen::width();
    // The touch area covers the whole body and has to be added first, so that the row and the
    // button lie above it and get their own taps. A tap anywhere else closes the keyboard.
    touchArea_ = std::make_shared<platform::Control>(qv_tableBody->bounds());
    touchArea_->setAutoresizingMask(platform::kFlexibleWidth | platform::kFlexibleHeight);
    touchArea_->addTarget(platform::ControlEvent::TouchUpInside,
                          [](platform::Control&) { TGBaseViewController::endEditingInKeyWindow(); });
    qv_tableBody->addSubview(touchArea_);

    // With no action given, a tap on the row beside the field closes the keyboard too.
    auto row = QV_createNoVekButton(localized(shown->label), true, true, false, nullptr);
    row->setFrame(platform::Rect(0, 0, width, kRowHeight));
    _roomName = QV_createNoVekTextField(shown->startsWithOldName ? oldName : std::string(),
                                        *shown->placeholder ? localized(shown->placeholder) : std::string(), true);
    row->addSubview(_roomName);

    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    confirm_ = UIFactory::QV_create_QVCommonButton(localized(shown->button), [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPAddDepart_QVViewController>(weak.lock())) self->confirmAction();
    });
    confirm_->setCornerRadius(5);
    confirm_->setClipsToBounds(true);
    // The row ends at 50, so the button runs from 60 to 110, with 10 points free on either side.
    confirm_->setFrame(platform::Rect(10, row->frame().maxY() + 10, width - 20, 50));
    qv_tableBody->addSubview(confirm_);
}

void QV_ZPAddDepart_QVViewController::confirmAction() {
    const auto* shown = addDepartFormFor(form_);
    if (!shown || !_roomName) return;
    const std::string text = _roomName->text();
    // Only a text of length zero is refused, and only where the form has a toast for it; nothing
    // is trimmed, so a single space passes.
    if (text.empty() && *shown->emptyToast) {
        AppDelegateHooks::shared().showAlert(localized(shown->emptyToast));
        return;
    }
    report(text);
}

void QV_ZPAddDepart_QVViewController::report(const std::string& text) {
    // The lock only finds out whether there is a delegate now. The queued call holds it weakly and
    // locks it again, so a delegate that goes away in between is skipped.
    if (auto target = delegate.lock()) {
        // The type and the text are copied into the call, which does not use the controller and so
        // may run after this screen is gone. What is reported is type, not form_.
        platform::RunLoop::main().post([weakTarget = delegate, reported = type, text] {
            if (auto later = weakTarget.lock()) later->inputDelegateType(reported, text);
        });
    }
    // The screen closes whether or not a delegate was there to take the text.
    actionQuit();
}

// ---- the search layout ------------------------------------------------------------------------

void QV_ZPAddDepart_QVViewController::buildSearch() {
    // The parts are stacked 5 points apart: the box from 5 to 36, the create button from 41 to 66
    // and the results from 71 down. Moving one means moving those below it, as each position is a
    // fixed number.
    const double width = platform::Screen::width();
    const double boxWidth = (qv_tableHeader ? qv_tableHeader->bounds().width() : width) - 20;
    seekBackView = std::make_shared<platform::View>(platform::Rect(10, 5, boxWidth, 31));
    seekBackView->setBackgroundColor(platform::Color::white(0.85));
    seekBackView->setCornerRadius(16);
    qv_tableBody->addSubview(seekBackView);

    // In a box 300 wide the field spans 5 to 270 and the search button 270 to 295, so the two meet
    // without overlapping.
    _searchCompany = std::make_shared<platform::TextField>(platform::Rect(5, 1, boxWidth - 35, 29));
    _searchCompany->setPlaceholder(localized("ZP_EnterKeyword"));
    _searchCompany->setTextColor(platform::Color::whiteColor());
    _searchCompany->setFont(platform::Font::systemFont(14));
    _searchCompany->setContentVerticalAlignment(platform::ControlContentVerticalAlignment::Center);
    _searchCompany->setReturnKeyType(platform::ReturnKeyType::Google);
    wireField(*_searchCompany);
    seekBackView->addSubview(_searchCompany);

    // The button handlers hold the controller weakly for the same reason as the field handlers:
    // the controller owns the buttons.
    std::weak_ptr<platform::ViewController> weak = weak_from_this();
    auto find = UIFactory::QV_create_QVButtonWithImageHighlightTargetSelector(kSearchImage, std::nullopt,
                                                                              [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPAddDepart_QVViewController>(weak.lock())) self->searchAction();
    });
    find->setFrame(platform::Rect(boxWidth - 30, 4, 25, 25));
    seekBackView->addSubview(find);

    creatBut = std::make_shared<platform::Button>(platform::Rect((width - 100) / 2, 41, 100, 25));
    creatBut->setTitle(localized("OrgaVC_CreateCompany"));
    creatBut->setTitleColor(QV_SkinManage::sharedInstance().themeColor());
    creatBut->titleLabel()->setFont(platform::Font::systemFont(14));
    creatBut->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<QV_ZPAddDepart_QVViewController>(weak.lock()))
            self->createCompanyInstead();
    });
    qv_tableBody->addSubview(creatBut);

    const double bodyHeight = qv_tableBody->bounds().height();
    // The height is what the body has left below 71, measured once here; a body shorter than that
    // gives 0 instead of a negative height.
    searchTableView = std::make_shared<ZPTableView>(platform::Rect(0, 71, width, std::max(0.0, bodyHeight - 71)));
    searchTableView->setBackgroundColor(platform::Color::white(1, 0.97));
    searchTableView->setSeparatorStyle(platform::TableViewCellSeparatorStyle::None);
    // The table stays hidden until a search brings back an array.
    searchTableView->setHidden(true);
    auto self = std::static_pointer_cast<QV_ZPAddDepart_QVViewController>(shared_from_this());
    searchTableView->setDataSource(self);
    searchTableView->setDelegate(self);
    searchTableView->registerCellClass(kSearchCellIdentifier, [] {
        return std::make_shared<platform::TableViewCell>(platform::TableViewCellStyle::Default, kSearchCellIdentifier);
    });
    qv_tableBody->addSubview(searchTableView);
}

// The search views are hidden, not removed, and the form is built on the same body. Because type
// is left alone, init's title stays as well.
void QV_ZPAddDepart_QVViewController::createCompanyInstead() {
    if (seekBackView) seekBackView->setHidden(true);
    if (creatBut) creatBut->setHidden(true);
    if (searchTableView) searchTableView->setHidden(true);
    buildForm(kCreateCompany);
}

void QV_ZPAddDepart_QVViewController::searchAction() {
    // In a form opened directly there is no search field, and the call does nothing.
    if (!_searchCompany) return;
    const std::string keyword = _searchCompany->text();
    // An empty keyword is answered with an alert and no request is sent.
    if (keyword.empty()) {
        auto alert = platform::AlertController::make("", localized("ZP_ContentEmpty"),
                                                     platform::AlertController::Style::Alert);
        alert->addAction({localized("OK"), platform::AlertActionStyle::Default, nullptr});
        presentViewController(alert, true);
        return;
    }
    auto answer = reply()
                      .onStart([this] { startWaiting(); })
                      .onOk([this](const nlohmann::json&, const nlohmann::json& array) {
                          stopWaiting();
                          // An answer that is not an array counts as nothing found: the person
                          // gets a message, and companyArr and the table keep the previous
                          // results. An empty array is a valid answer and shows a table without
                          // rows.
                          if (array.is_array()) {
                              // The array has to be stored before reloadData, since numberOfRows
                              // and cellForRow read companyArr.
                              companyArr = array;
                              if (searchTableView) {
                                  searchTableView->setHidden(false);
                                  searchTableView->reloadData();
                              }
                          } else {
                              AppDelegateHooks::shared().showAlert(localized("ZPAddDepart_notFind"));
                          }
                      });
    ZPServer::sharedServer().organisation().QV_seachCompanyWithKeywordId(keyword, answer);
}

int QV_ZPAddDepart_QVViewController::numberOfRows(platform::TableView&, int) {
    // companyArr starts as an empty array, so the count is 0 before the first answer.
    return static_cast<int>(companyArr.size());
}

std::shared_ptr<platform::TableViewCell>
QV_ZPAddDepart_QVViewController::cellForRow(platform::TableView& table, const platform::IndexPath& indexPath) {
    auto cell = table.dequeueReusableCell(kSearchCellIdentifier);
    if (!cell) return nullptr;
    std::string name;
    // The range is checked first because operator[] on a non-const JSON array fills it with nulls
    // up to an index past its end, which would change the row count.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int>(companyArr.size())) {
        const auto& company = companyArr[static_cast<size_t>(indexPath.row)];
        if (company.is_object()) {
            // The server's entry is not taken for granted: get would throw on a value that is not
            // a string, so a missing or differently typed name leaves the row blank.
            if (auto it = company.find("companyName"); it != company.end() && it->is_string())
                name = it->get<std::string>();
        }
    }
    // The text is set even when it is empty, as a reused cell would otherwise keep the name of an
    // earlier row.
    if (cell->textLabel()) cell->textLabel()->setText(name);
    return cell;
}

double QV_ZPAddDepart_QVViewController::heightForRow(platform::TableView&, const platform::IndexPath&) {
    return kSearchRowHeight;
}
