/*
 * Shows a card with one month's days over a dimmed background and marks the days that have a
 * sign-in record, either for a room or for the current user. Building the views comes first, then
 * the current year and month are set, since the title, the request and the grid all read them.
 * Each change of month retitles the card, asks the server for that month and draws the grid at
 * once. When the reply arrives and its month is still the one on show, its records replace the
 * held list and the grid is drawn again.
 */
#include "LDCalendarView.h"

#include "Button.h"
#include "DateFormatter.h"
#include "Font.h"
#include "ImageView.h"
#include "Label.h"
#include "Log.h"
#include "NSDate+Extend.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "QV_ZPUserObject.h"
#include "Screen.h"
#include "TapGestureRecognizer.h"
#include "ZPReply.h"
#include "ZPServer+Room.h"
#include "ZPServer+User.h"
#include "ZPServer.h"

#include <chrono>
#include <cmath>
#include <cstdio>

using platform::Rect;

namespace {

constexpr double kCalendarCardRadius = 10;
constexpr double kCalendarCloseSide = 29;
constexpr double kCalendarCloseTop = 86;
constexpr double kCalendarTitleTop = 24;
constexpr double kCalendarTitleHeight = 16;
constexpr double kCalendarCountGap = 20;
constexpr double kCalendarCountHeight = 20;
constexpr double kCalendarRingTop = 57;
// The weekday header's keys, Sunday first.
constexpr const char* kCalendarWeekdays[] = {"TimeUtil_Sun", "TimeUtil_Mon", "TimeUtil_Tue", "TimeUtil_Wed",
                                             "TimeUtil_Thu", "TimeUtil_Fri", "TimeUtil_Sat"};

// The cell size: 35 on a 320-wide screen.
double calendarCell() { return platform::Screen::width() * 35 / 320; }

// Nothing is checked here, so the month passed in must be 1 to 12; leftSwitch and rightSwitch keep
// it there by wrapping.
std::chrono::year_month_day calendarDate(int year, int month, int day) {
    return std::chrono::year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                       std::chrono::day{static_cast<unsigned>(day)}};
}

std::shared_ptr<platform::ImageView> calendarPicture(const char* name, const Rect& frame) {
    auto view = std::make_shared<platform::ImageView>(frame);
    view->setImage(QV_SkinManage::imageNamed(name));
    return view;
}

} // namespace

// Builds no subviews, because the handlers need weak_from_this, which is still empty during
// construction. The initWithFrame functions call setup once make_shared has finished.
LDCalendarView::LDCalendarView(const Rect& frame) : View(frame) {}

LDCalendarView::~LDCalendarView() = default;

std::shared_ptr<LDCalendarView> LDCalendarView::initWithFrame(const Rect& frame, const std::string& roomId) {
    auto view = std::make_shared<LDCalendarView>(frame);
    view->setup(true, roomId);
    return view;
}

std::shared_ptr<LDCalendarView> LDCalendarView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<LDCalendarView>(frame);
    view->setup(false, {});
    return view;
}

// The mode and the room must be stored before initData, which sends the first request and picks
// its kind from them.
void LDCalendarView::setup(bool groupMode, const std::string& room) {
    isGroupSignIn = groupMode;
    roomId = room;
    buildViews();
    initData();
}

void LDCalendarView::buildViews() {
    const double k = calendarCell();
    const double cardWidth = kColumns * k;
    auto dim = std::make_shared<platform::View>(bounds());
    dim->setBackgroundColor(platform::Color::rgba(0, 0, 0, 0.7));
    // Taps on the dimming do nothing, and reach nothing under it.
    dim->addGestureRecognizer(std::make_shared<platform::TapGestureRecognizer>());
    addSubview(dim);

    // The card is centred. On a 320-wide screen a cell is 35, so seven columns make a card 245
    // wide with 37.5 left on either side.
    contentBgView = std::make_shared<platform::View>(
        Rect((bounds().width() - cardWidth) / 2, kCardTop, cardWidth, kColumns * k + kHeaderHeight + 10));
    contentBgView->setBackgroundColor(platform::Color::whiteColor());
    contentBgView->setCornerRadius(kCalendarCardRadius);
    contentBgView->setClipsToBounds(true);
    addSubview(contentBgView);

    // Added to this view and not to the card, which clips its subviews. At a width of 320 the
    // button spans x 274 to 303, while the card ends at 282.5.
    closeBtn = std::make_shared<platform::Button>(
        Rect(cardWidth + kCalendarCloseSide, kCalendarCloseTop, kCalendarCloseSide,
             kCalendarCloseSide));
    closeBtn->setImage(QV_SkinManage::imageNamed("QV_CallenderClose"));
    closeBtn->setCornerRadius(kCalendarCloseSide / 2);
    // The handlers hold a weak pointer because this view owns the controls that own them; a strong
    // one would form a cycle and keep the view alive.
    std::weak_ptr<View> weak = weak_from_this();
    closeBtn->addTarget(platform::ControlEvent::TouchUpInside, [weak](platform::Control&) {
        if (auto self = std::static_pointer_cast<LDCalendarView>(weak.lock())) self->closeBtnAction();
    });
    addSubview(closeBtn);

    tipView = std::make_shared<platform::View>(Rect(0, 0, cardWidth, kHeaderHeight));
    tipView->setBackgroundColor(platform::Color::whiteColor());
    contentBgView->addSubview(tipView);
    tipView1 = std::make_shared<platform::View>(Rect(0, 0, cardWidth, kBandHeight));
    tipView1->setBackgroundColor(bandColor());
    tipView->addSubview(tipView1);
    // The arrows are plain pictures without handlers. With a card 245 wide they sit at about 63.7
    // and 171.3, inside the outer thirds that switchMonthTap reacts to on the title label, which
    // spans the full width.
    for (const double x : {cardWidth / 3 - 18, 2 * cardWidth / 3 + 8}) {
        tipView->addSubview(calendarPicture(x < cardWidth / 2 ? "callenderLeftArrow" : "callenderRightArrow",
                                            Rect(x, kCalendarTitleTop + 1.5, 8, 13)));
        tipView->addSubview(calendarPicture("QV_Callender_FK", Rect(x, kCalendarRingTop, 13, 31)));
    }

    titleLab = std::make_shared<platform::Label>(Rect(0, kCalendarTitleTop, cardWidth, kCalendarTitleHeight));
    titleLab->setTextColor(platform::Color::whiteColor());
    titleLab->setFont(platform::Font::systemFont(14));
    titleLab->setTextAlignment(platform::TextAlignment::Center);
    titleLab->setUserInteractionEnabled(true);
    auto tap = std::make_shared<platform::TapGestureRecognizer>();
    tap->addTarget([weak](platform::GestureRecognizer& recognizer) {
        auto self = std::static_pointer_cast<LDCalendarView>(weak.lock());
        if (self) self->switchMonthTap(recognizer.locationInView(self->titleLab.get()).x);
    });
    titleLab->addGestureRecognizer(tap);
    tipView->addSubview(titleLab);

    tipLbl = std::make_shared<platform::Label>(
        Rect(0, kBandHeight + kCalendarCountGap, cardWidth, kCalendarCountHeight));
    tipLbl->setTextColor(bandColor());
    tipLbl->setFont(platform::Font::systemFont(15));
    tipLbl->setTextAlignment(platform::TextAlignment::Center);
    tipView->addSubview(tipLbl);

    // As many rows as columns: one for the weekday names and six for weeks. Six are enough, since
    // 31 days starting on a Saturday fill cells 6 to 36, and cell 36 is in the sixth week.
    dateBgView = std::make_shared<platform::View>(Rect(0, kHeaderHeight, cardWidth, kColumns * k));
    dateBgView->setBackgroundColor(platform::Color::whiteColor());
    dateBgView->setCornerRadius(kCalendarCardRadius);
    contentBgView->addSubview(dateBgView);
}

void LDCalendarView::initData() {
    const double now = platform::wallNow();
    year = NSDate_Extend::year(now);
    month = NSDate_Extend::month(now);
    showCount(0);
    refreshDateTitle();
}

// Just unhides the view; it requests nothing and does not return to the current month.
void LDCalendarView::show() { setHidden(false); }

void LDCalendarView::closeBtnAction() {
    ZPServer::sharedServer().stopConnection(weak_from_this());
    removeFromSuperview();
}

// Worked out on the first call and then kept, so every cell and every redraw compares with the
// same day start. A failed conversion is kept as 0.
double LDCalendarView::today() {
    if (!today_) today_ = NSDate_Extend::dateStartOfDay(platform::wallNow()).value_or(0);
    return *today_;
}

double LDCalendarView::firstDay() const { return localMidnight(year, month, 1); }

// The month has no leading zero, as in "2024-3". The same text is the title, the request's
// argument and the key by which monthReplied recognises a late reply.
std::string LDCalendarView::monthText() const { return std::to_string(year) + "-" + std::to_string(month); }

// The weekday of the 1st with Sunday as 0, which is also the number of blank cells before it. 1
// March 2024 is a Friday, so its index is 5.
int LDCalendarView::calculateStartIndex() const {
    return static_cast<int>(std::chrono::weekday{std::chrono::sys_days{calendarDate(year, month, 1)}}.c_encoding());
}

// The calendar library accounts for leap years: February gives 29 for 2024 and 28 for 2023.
int LDCalendarView::daysInMonth(int year, int month) {
    const std::chrono::year_month_day_last last{std::chrono::year{year},
                                                std::chrono::month_day_last{std::chrono::month{static_cast<unsigned>(month)}}};
    return static_cast<int>(static_cast<unsigned>(last.day()));
}

// Goes through noon because midnight does not exist on days when the clocks go forward at 00:00.
// The start of the day is then taken from that noon, the same way as for today and the records, so
// the results can be compared exactly. Returns 0 when either step fails.
double LDCalendarView::localMidnight(int year, int month, int day) {
    char noon[32];
    std::snprintf(noon, sizeof noon, "%04d-%02d-%02d 12:00", year, month, day);
    const auto midday = platform::DateFormatter::parsed(noon, "yyyy-MM-dd HH:mm", {}, "en_US_POSIX");
    if (!midday) return 0;
    return NSDate_Extend::dateStartOfDay(*midday).value_or(0);
}

// ---- months -----------------------------------------------------------------------------------

void LDCalendarView::refreshDateTitle() {
    const std::string text = monthText();
    titleLab->setText(text);
    requestMonth(text);
    showDateView();
}

// The month's text is copied into the reply handler, because year and month may have moved on by
// the time it runs. Without a logged-in user the request goes out with an empty user id.
void LDCalendarView::requestMonth(const std::string& text) {
    ++monthsAsked;
    std::weak_ptr<View> weak = weak_from_this();
    auto answer = zpreply(weak).onOk([this, text](const nlohmann::json&, const nlohmann::json& array) {
        monthReplied(text, array);
    });
    auto& server = ZPServer::sharedServer();
    if (isGroupSignIn) {
        server.rooms().requestSignInDateWithRoomId(roomId, text, answer);
    } else {
        const std::string me = server.myself ? server.myself->userId : std::string();
        server.users().requestUserSignMothWithUserId(me, text, answer);
    }
}

void LDCalendarView::monthReplied(const std::string& asked, const nlohmann::json& array) {
    // Counted before the month is compared, so a dropped reply counts as answered too.
    ++monthsAnswered;
    // Quick taps can leave several requests out at once. If "2024-3" is answered after the switch
    // to "2024-2", accepting it would put March's count under February's title.
    if (asked != monthText()) {
        ZPLOG_DEBUG("calendar: the reply for {} came after the switch to {}; dropped", asked, monthText());
        return;
    }
    // A reply that is no array still replaces the old records, with an empty list, so the count
    // becomes 0 and the marks disappear.
    std::vector<nlohmann::json> records;
    if (array.is_array())
        records.assign(array.begin(), array.end());
    else
        ZPLOG_WARN("calendar: the sign-ins of {} are no list; none shown", asked);
    dateList = std::move(records);
    showCount(dateList->size());
    showDateView();
}

// The number is that of the records received, including any that isSignature skips for lack of a
// usable date.
void LDCalendarView::showCount(std::size_t count) {
    tipLbl->setText(localized("你已累计签到") + std::to_string(count) + localized("天"));
}

// The left third goes back a month, the right third forward, and the middle does nothing. For a
// width of 245 the limits are about 81.7 and 163.3.
void LDCalendarView::switchMonthTap(double x) {
    const double width = titleLab->bounds().width();
    if (x <= width / 3)
        leftSwitch();
    else if (x >= 2 * width / 3)
        rightSwitch();
}

void LDCalendarView::leftSwitch() {
    // Stepping back from January 2024 makes the month 0, which becomes December 2023.
    if (--month < 1) {
        month = 12;
        --year;
    }
    refreshDateTitle();
}

void LDCalendarView::rightSwitch() {
    // Stepping on from December 2023 makes the month 13, which becomes January 2024. There is no
    // stop at the current month.
    if (++month > 12) {
        month = 1;
        ++year;
    }
    refreshDateTitle();
}

// ---- drawing ----------------------------------------------------------------------------------

void LDCalendarView::showDateView() {
    // Loops over a copy of the list, since removing a view changes the parent's own list during
    // the loop.
    for (const auto& view : std::vector<std::shared_ptr<View>>(dateBgView->subviews())) view->removeFromSuperview();
    // Cells before the 1st are not visited below, so without this reset they would keep the
    // previous month's days and buttons.
    currentMonthDaysArray.fill(0);
    dayButtons.fill(nullptr);
    drawTitleView();
    const double k = calendarCell();
    const int start = calculateStartIndex();
    // The added row leaves room for the weekday names. With cells of 35, index 5 lands at x 175, y
    // 35, and index 7 starts the next week at x 0, y 70.
    for (int i = start; i < kCells; ++i)
        createBtn(i, Rect((i % kColumns) * k, (i / kColumns + 1) * k, k, k));
}

void LDCalendarView::drawTitleView() {
    const double k = calendarCell();
    for (int i = 0; i < kColumns; ++i) {
        auto label = std::make_shared<platform::Label>(Rect(i * k, 0, k, k));
        label->setText(localized(kCalendarWeekdays[i]));
        label->setTextColor(platform::Color::blackColor());
        label->setFont(platform::Font::systemFont(16));
        label->setTextAlignment(platform::TextAlignment::Center);
        label->setBackgroundColor(platform::Color::clearColor());
        dateBgView->addSubview(label);
    }
}

void LDCalendarView::createBtn(int index, const Rect& frame) {
    // The cell's day by the calendar, whatever length its neighbours have.
    const auto date = std::chrono::year_month_day{std::chrono::sys_days{calendarDate(year, month, 1)} +
                                                  std::chrono::days{index - calculateStartIndex()}};
    const int y = static_cast<int>(date.year());
    const int m = static_cast<int>(static_cast<unsigned>(date.month()));
    const int d = static_cast<int>(static_cast<unsigned>(date.day()));
    const double day = localMidnight(y, m, d);
    // Stored even for a cell past the month's end, which then gets no button. In March 2024 index
    // 36 is 31 days after the 1st, so it holds 1 April and stays blank.
    currentMonthDaysArray[static_cast<std::size_t>(index)] = day;
    if (y != year || m != month) return;

    auto button = std::make_shared<platform::Button>(
        Rect(frame.x() + kDayButtonInset, frame.y() + kDayButtonInset, kDayButtonSide, kDayButtonSide));
    button->setCornerRadius(kDayButtonSide / 2);
    button->setUserInteractionEnabled(false);
    button->setBackgroundColor(platform::Color::clearColor());
    button->setTitle(std::to_string(d));
    button->titleLabel()->setFont(platform::Font::systemFont(18));
    const double todayStart = today();
    button->setTitleColor(day <= todayStart ? platform::Color::blackColor() : futureColor());
    if (day == todayStart) {
        button->setBackgroundColor(todayColor());
        button->setTitleColor(platform::Color::whiteColor());
    }
    // Comes after the check for today so that a sign-in wins: today, once signed, shows the signed
    // colour with black text.
    if (isSignature(day)) {
        button->setBackgroundColor(signedColor());
        button->setTitleColor(platform::Color::blackColor());
    }
    dateBgView->addSubview(button);
    dayButtons[static_cast<std::size_t>(index)] = button;
}

// Matches by whole day, so the time of the sign-in does not matter. Before the first reply there
// is no list and no day is marked.
bool LDCalendarView::isSignature(double dayStart) const {
    if (!dateList) return false;
    const char* field = isGroupSignIn ? "signInDate" : "signDate";
    for (const auto& record : *dateList) {
        if (!record.is_object()) continue;
        const auto at = record.find(field);
        // A record without a numeric date is passed over and the search goes on, so one bad entry
        // does not hide the others.
        if (at == record.end() || !at->is_number()) continue;
        // Record times are in milliseconds, while day starts are in seconds: 1709251200000 becomes
        // 1709251200.
        const double seconds = at->get<double>() / 1000;
        if (!std::isfinite(seconds)) continue;
        // If the day start cannot be worked out the result is empty, which equals no number, so
        // that record marks nothing.
        if (NSDate_Extend::dateStartOfDay(seconds) == dayStart) return true;
    }
    return false;
}
