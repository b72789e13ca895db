/*
 * Draws a course row and passes taps on its round button to the list screen. The screen holds the
 * selection; the cell only shows a number, kept in the button's title. For each row the screen
 * sets vc, indexNum and isMultiselect and then calls setData, which reads the mode and the screen
 * to choose between arrow and button.
 */
#include "QV_ZPCourseList_QVCell.h"

#include "Button.h"
#include "Color.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPCourseList_QVVC.h"
#include "TimeUtil.h"
#include "ZPHouseStyle.h"
#include "ZPJsonRead.h"

namespace {

constexpr double kCourseCellInset = 15;
constexpr double kCourseNextSide = 14;

} // namespace

QV_ZPCourseList_QVCell::QV_ZPCourseList_QVCell(platform::TableViewCellStyle style, std::string reuseIdentifier)
    : platform::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(platform::TableViewCellSelectionStyle::None);
    const auto& content = contentView();
    nameLabel = std::make_shared<platform::Label>();
    nameLabel->setFont(platform::Font::systemFont(16));
    nameLabel->setTextColor(platform::Color::blackColor());
    content->addSubview(nameLabel);
    timeLabel = std::make_shared<platform::Label>();
    timeLabel->setFont(platform::Font::systemFont(15));
    timeLabel->setTextColor(platform::Color::grayColor());
    content->addSubview(timeLabel);
    nextImage = std::make_shared<platform::ImageView>();
    nextImage->setImage(QV_SkinManage::imageNamed(kNextImage));
    content->addSubview(nextImage);
    multiselectBtn = std::make_shared<platform::Button>();
    multiselectBtn->setCornerRadius(kButtonSide / 2);
    multiselectBtn->setBorderWidth(1);
    multiselectBtn->setBorderColor(platform::Color::lightGrayColor());
    multiselectBtn->setTitleColor(platform::Color::whiteColor());
    multiselectBtn->setHidden(true);
    // The closure holds a bare pointer to the cell, which is why the destructor removes the
    // targets: the button is shared and could outlive the cell.
    multiselectBtn->addTarget(platform::ControlEvent::TouchUpInside, [this](platform::Control&) { btnAction(); });
    content->addSubview(multiselectBtn);
    line_ = std::make_shared<platform::View>();
    line_->setBackgroundColor(ZPHouseStyle::kCardLine);
    content->addSubview(line_);
}

QV_ZPCourseList_QVCell::~QV_ZPCourseList_QVCell() {
    if (multiselectBtn) multiselectBtn->removeTargets();
}

void QV_ZPCourseList_QVCell::layoutSubviews() {
    platform::TableViewCell::layoutSubviews();
    const platform::Rect b = contentView()->bounds();
    const double right = b.width() - kCourseCellInset;
    // The labels stop short of the button. In a row 375 wide, right is 360, the label is 360 - 24
    // - 30 = 306 wide and ends at 321, and the button starts at 336, a gap of 15.
    nameLabel->setFrame(platform::Rect(kCourseCellInset, 10, right - kButtonSide - 2 * kCourseCellInset, 25));
    timeLabel->setFrame(platform::Rect(kCourseCellInset, 38, right - kButtonSide - 2 * kCourseCellInset, 22));
    nextImage->setFrame(platform::Rect(right - kCourseNextSide, (b.height() - kCourseNextSide) / 2, kCourseNextSide,
                                       kCourseNextSide));
    // Shares its place with the arrow; setData hides one of the two, so they never overlap on
    // show.
    multiselectBtn->setFrame(platform::Rect(right - kButtonSide, (b.height() - kButtonSide) / 2, kButtonSide, kButtonSide));
    line_->setFrame(platform::Rect(0, b.height() - 0.5, b.width(), 0.5));
}

void QV_ZPCourseList_QVCell::setData(const nlohmann::json& course) {
    multiselectBtn->setHidden(!isMultiselect);
    nextImage->setHidden(isMultiselect);
    const auto screen = vc.lock();
    // The number is looked up by course id on every fill, so a cell used again doesn't keep a
    // number from its earlier content. Outside multi-select, or once the screen has gone, it is 0.
    setSelectionNumber(isMultiselect && screen ? screen->selectionNumberOf(ZPIdText(ZPEntry(course, "courseId")).value_or("")) : 0);
    size_t count = 0;
    // A course without a "messageIds" array shows a count of 0.
    if (course.is_object())
        if (auto ids = course.find("messageIds"); ids != course.end() && ids->is_array()) count = ids->size();
    nameLabel->setText(localized("ZP_CourseName") + "：" + ZPTextOrEmpty(ZPEntry(course, "courseName")) + " (" +
                       std::to_string(count) + ")");
    const int64_t created = course.is_object() && course.contains("createTime") ? ZPInteger(course["createTime"]) : 0;
    timeLabel->setText(localized("ZP_RecordingTime") + "：" +
                       TimeUtil::formatDate(static_cast<double>(created), "MM-dd HH:mm"));
}

// The title is the only place the cell stores the number, so setSelectionNumber must go on writing
// plain digits.
int QV_ZPCourseList_QVCell::selectionNumber() const {
    return static_cast<int>(ZPIntegerOfText(multiselectBtn->title()));
}

void QV_ZPCourseList_QVCell::setSelectionNumber(int number) {
    multiselectBtn->setTitle(number > 0 ? std::to_string(number) : std::string());
    multiselectBtn->setBackgroundColor(number > 0 ? QV_SkinManage::sharedInstance().themeColor()
                                                  : platform::Color::clearColor());
}

// The screen decides from the number now shown: a button showing 2 is deselected and gets 0 back,
// an empty one gets the lowest free number. If the screen has gone, the button stays as it is.
void QV_ZPCourseList_QVCell::btnAction() {
    if (auto screen = vc.lock()) setSelectionNumber(screen->getSelNum(selectionNumber(), indexNum));
}
