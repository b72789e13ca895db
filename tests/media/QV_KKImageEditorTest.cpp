// The image editor on a 3000 x 2000 photo: the toolbar built from the tool
// table, the picture fitted and zoom-locked, one tool at a time, apply
// (once while pending, errors shown), discard, and the two ways out.

#include "ImageEditorTestSupport.h"

#include "Button.h"
#include "Label.h"
#include "NotificationCenter.h"
#include "PresentationListItem.h"
#include "QV_KKImageToolBase.h"
#include "QV_SkinManage.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"

#include <optional>
#include <string>

namespace {

// A tool whose result waits until the test hands it over.
class EditorTestPendingTool : public QV_KKImageToolBase {
public:
    using QV_KKImageToolBase::QV_KKImageToolBase;
    void setup() override { ++setups; }
    void cleanup() override { ++cleanups; }
    // Keeps the completion and does not call it, so the editor stays in its applying state until
    // the test calls pending with a picture or an error.
    void executeWithCompletionBlock(Completion completion) override {
        ++runs;
        pending = std::move(completion);
    }
    // Public counters, so that tests can show that each step ran once and not just at all.
    int setups = 0, cleanups = 0, runs = 0;
    Completion pending;
};

// The base's helpers, opened for the test.
class EditorTestOverlayTool : public QV_KKImageToolBase {
public:
    using QV_KKImageToolBase::QV_KKImageToolBase;
    using QV_KKImageToolBase::makePanel;
    using QV_KKImageToolBase::makeWorkingView;
    using QV_KKImageToolBase::renderOverlay;
    using QV_KKImageToolBase::slidePanelIn;
    using QV_KKImageToolBase::slidePanelOut;
};

class QV_KKImageEditorTest : public ImageEditorTest {
protected:
    std::shared_ptr<EditorTestPendingTool> startPendingTool() {
        // The tool is made with the editor's own record and set directly, so no entry in the tool
        // table and no toolbar tap is needed.
        auto tool = std::make_shared<EditorTestPendingTool>(editor, editor->toolInfo);
        editor->setCurrentTool(tool);
        settle();
        return tool;
    }
    static platform::ImageRef solid(platform::Color color, int width, int height) {
        return platform::Image::solidColor(color, platform::Size(width, height), 1.0);
    }
};

TEST_F(QV_KKImageEditorTest, TheToolbarListsTheToolClassesByOrderWithEvenGaps) {
    open();
    const double width = platform::Screen::width();
    // Every tool class of the table, the base included in the count.
    const auto records = QV_KKImageToolInfo::toolsWithToolClass("QV_KKImageToolBase");
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(records.front()->title, "toolTitle");
    const auto& items = editor->toolItems();
    ASSERT_EQ(items.size(), records.size() - 1) << "every tool but the base has a button";
    // The records include the base, so their number is one more than the buttons, which is just
    // the number of gaps. Five buttons on 375 points give (375 - 275) / 6 = 16.7.
    const double gap = (width - 55.0 * static_cast<double>(records.size() - 1)) / static_cast<double>(records.size());
    std::vector<std::string> titles;
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        const platform::Rect frame = items[i]->frame();
        // Button i has i + 1 gaps and i buttons to its left; the second one starts at 2 x 16.7 +
        // 55 = 88.3.
        EXPECT_NEAR(frame.x(), gap * static_cast<double>(i + 1) + 55.0 * static_cast<double>(i), 1e-9);
        EXPECT_EQ(frame.width(), 55);
        EXPECT_EQ(frame.height(), 93) << "a status bar taller than 20 points";
        if (i > 0) {
            // Equal order numbers are allowed next to each other.
            EXPECT_LE(items[i - 1]->imgToolInfo->orderNum, items[i]->imgToolInfo->orderNum);
        }
        titles.push_back(driver->textOf(items[i]));
        EXPECT_TRUE(items[i]->iconView->image()) << items[i]->imgToolInfo->toolName;
    }
    EXPECT_EQ(editor->menuView->frameInWindow(), platform::Rect(0, 812 - 93, width, 93));
    // The toolbar is see-through black over the editor's grey.
    const platform::Color bar = shownAt({1, 812 - 2});
    // The probe point lies in the gap left of the first button. Black at a fifth over grey 50
    // leaves 0.8 x 50 / 255, about 0.157.
    EXPECT_TRUE(PixelProbe::near(bar, platform::Color::white(0.8 * 50 / 255), 0.02)) << PixelProbe::describe(bar);
    driver->writeSnapshot("toolbar");
    // Titles are compared only with five buttons; for a table of another length the general checks
    // above still hold.
    if (items.size() == 5) {
        EXPECT_NEAR(gap, (width - 275) / 6, 1e-9);
        EXPECT_EQ(titles, (std::vector<std::string>{localized("ZP_ImageEditMosaic"), localized("ZP_ImageEditDraw"),
                                                    localized("ZP_ImageEditText"), localized("ZP_ImageEditAddImage"),
                                                    localized("ZP_ImageEditCut")}));
    }
}

// The count includes the base, so 3 means two buttons: (320 - 110) / 3 = 70. On 100 points the two
// do not fit, and the gap stops at 0 and does not go negative. A count of 1 means no buttons, and
// the whole width is the gap.
TEST_F(QV_KKImageEditorTest, TheGapFormulaAndItsFloor) {
    struct Case {
        double width;
        size_t count;
        double gap;
    } cases[] = {{375, 6, (375.0 - 275) / 6}, {320, 3, (320.0 - 110) / 3}, {100, 3, 0}, {110, 3, 0}, {375, 1, 375}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(QV_KKImageEditor_QVViewController::toolbarGap(c.width, c.count), c.gap, 1e-9);
    }
}

TEST_F(QV_KKImageEditorTest, TheFiveToolIconsAreWhiteMarksOnClear) {
    for (const char* name : {"ToolMasaic", "ToolDraw", "ToolText", "ToolEmoicon", "ToolClipping"}) {
        SCOPED_TRACE(name);
        const auto icon = QV_SkinManage::imageNamed(name);
        ASSERT_TRUE(icon);
        EXPECT_EQ(icon->size(), platform::Size(24, 24));
        const PixelProbe probe(icon);
        const platform::Rect all(0, 0, 24, 24);
        // Counts pixels that are mostly opaque and bright in red and blue.
        const int ink = probe.count(all, [](platform::Color c) { return c.alpha > 0.5 && c.red > 0.9 && c.blue > 0.9; });
        // The limits grow with the icon's pixel size, so they hold at any screen scale: for 72 x
        // 72 pixels the mark needs more than 288 and fewer than 3888.
        EXPECT_GT(ink, icon->pixelWidth() * 4) << "a mark";
        EXPECT_LT(ink, icon->pixelWidth() * icon->pixelHeight() * 3 / 4) << "not a filled square";
        EXPECT_EQ(probe.at({0.5, 0.5}).alpha, 0) << "a clear corner";
    }
}

TEST_F(QV_KKImageEditorTest, TheRegistryFindsDerivedClassesAndSortsByOrder) {
    const auto derived = QV_KKClassList::subclassesOfClass("QV_KKImageToolBase");
    for (const auto* row : derived) {
        EXPECT_NE(std::string(row->className), "QV_KKImageToolBase");
        EXPECT_TRUE(QV_KKClassList::isKindOfClass(row->className, "QV_KKImageToolBase"));
    }
    // An unknown class name gives an empty pointer, not an empty record.
    EXPECT_FALSE(QV_KKImageToolInfo::toolInfoForToolClass("NoSuchTool"));
    const auto editorRecord = QV_KKImageToolInfo::toolInfoForToolClass("QV_KKImageEditor_QVViewController");
    ASSERT_TRUE(editorRecord);
    EXPECT_EQ(editorRecord->title, "");
    // The list of derived classes leaves out the base, while the editor's subtools contain it,
    // hence the one extra.
    EXPECT_EQ(editorRecord->subtools.size(), derived.size() + 1);

    std::vector<std::shared_ptr<QV_KKImageToolInfo>> tools;
    for (uint64_t order : {4u, 0u, 2u, 0u}) {
        tools.push_back(std::make_shared<QV_KKImageToolInfo>());
        tools.back()->orderNum = order;
        // Names are the positions in the input, counted from 1, so the sorted names show where
        // each record came from.
        tools.back()->toolName = std::to_string(tools.size());
    }
    const auto sorted = QV_KKImageToolInfo::sortWithTools(tools);
    std::vector<std::string> names;
    for (const auto& t : sorted) names.push_back(t->toolName);
    // The two records of order 0 keep their input order, 2 before 4, so the sort has to be stable.
    EXPECT_EQ(names, (std::vector<std::string>{"2", "4", "3", "1"}));
}

TEST_F(QV_KKImageEditorTest, ThePictureIsFittedZoomLockedAndCentred) {
    open();
    // r = min(375 / 3000, 812 / 2000) = 0.125: 375 x 250, centred.
    EXPECT_EQ(shownFrame(), platform::Rect(0, 281, 375, 250));
    EXPECT_EQ(editor->scrollView->minimumZoomScale(), 1);
    // At the highest zoom one photo pixel fills one point: 3000 / 375 = 8.
    EXPECT_NEAR(editor->scrollView->maximumZoomScale(), 3000.0 / 375, 1e-9);
    // The point lies 2 points inside the picture's corner at (0, 281), which is 2 x 8 = 16 photo
    // pixels.
    EXPECT_TRUE(PixelProbe::near(shownAt({2, 283}), photoColor(16, 16), 0.1)) << PixelProbe::describe(shownAt({2, 283}));

    editor->fixZoomScaleWithAnimated(false);
    EXPECT_EQ(editor->scrollView->zoomScale(), 0.7);
    // With the maximum down at the current zoom, the picture cannot be enlarged while it is
    // locked.
    EXPECT_EQ(editor->scrollView->maximumZoomScale(), 0.7);
    const platform::Rect locked = shownFrame();
    EXPECT_NEAR(locked.width(), 262.5, 1e-9);
    EXPECT_NEAR(locked.height(), 175, 1e-9);
    EXPECT_NEAR(locked.x(), (375 - 262.5) / 2, 1e-9);
    // The smaller picture is centred again: (812 - 175) / 2 = 318.5.
    EXPECT_NEAR(locked.y(), (812 - 175) / 2.0, 1e-9);

    editor->resetZoomScaleWithAnimated(false);
    EXPECT_EQ(shownFrame(), platform::Rect(0, 281, 375, 250));

    // A zero-sized picture leaves the frame as it is.
    editor->imageView->setImage(std::make_shared<platform::Image>(0, 0, 1.0));
    editor->resetImageViewFrame();
    EXPECT_EQ(shownFrame(), platform::Rect(0, 281, 375, 250));
}

TEST_F(QV_KKImageEditorTest, ConfirmingAtOnceHandsAnEqualCopyAfterTheEditorClosed) {
    open();
    EXPECT_EQ(driver->textOf(editor->finishButton), localized("ZP_Finish"));
    EXPECT_EQ(driver->textOf(editor->cancelButton), localized("ZP_Cencal"));
    ASSERT_TRUE(tapFinish());
    // The delegate hears of the result after the closing animation, so it can present something
    // itself without meeting the editor still on screen.
    EXPECT_TRUE(told->images.empty()) << "only once the editor has gone";
    settle();
    EXPECT_FALSE(home->presentedViewController());
    ASSERT_EQ(told->images.size(), 1u);
    // The pointers differ while the pixels are equal, even though nothing was edited.
    EXPECT_NE(told->images[0], photo()) << "a copy";
    EXPECT_TRUE(PixelProbe::samePicture(told->images[0], photo()));
}

TEST_F(QV_KKImageEditorTest, CancellingNeverTellsTheDelegate) {
    open();
    ASSERT_TRUE(tapCancel());
    settle();
    EXPECT_FALSE(home->presentedViewController());
    EXPECT_TRUE(told->images.empty());
}

TEST_F(QV_KKImageEditorTest, ASecondApplyWhilePendingIsIgnoredAndTouchesWait) {
    open();
    auto tool = startPendingTool();
    EXPECT_EQ(tool->setups, 1);
    EXPECT_EQ(driver->textOf(editor->finishButton), localized("ZP_Finish"));
    // The toolbar leaves by moving down its full height, 93 points.
    EXPECT_EQ(editor->menuView->transform(), platform::AffineTransform::translation(0, 93)) << "slid out";

    ASSERT_TRUE(tapFinish());
    EXPECT_TRUE(editor->isApplying());
    EXPECT_FALSE(editor->view()->isUserInteractionEnabled());
    // Touches are off by now, so the handler is called directly; this reaches the editor's own
    // check for a pending apply, which a tap could not.
    editor->pushedDoneBtn();
    EXPECT_EQ(tool->runs, 1) << "the second apply is dropped";

    const auto red = solid(platform::Color::redColor(), 300, 200);
    // The result is handed over by hand. The checks up to the next settle() show that the editor's
    // state changes within this call and only the sliding toolbar takes time.
    tool->pending(red, std::nullopt, nullptr);
    EXPECT_FALSE(editor->isApplying());
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
    // The tool's picture becomes the original as the same object, unlike the copy made when the
    // editor finishes.
    EXPECT_EQ(editor->originalImage, red);
    EXPECT_EQ(editor->imageView->image(), red);
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(tool->cleanups, 1);
    settle();
    EXPECT_EQ(editor->menuView->transform(), platform::AffineTransform::identity());
    EXPECT_EQ(driver->textOf(editor->finishButton), localized("ZP_Finish"));
    EXPECT_TRUE(PixelProbe::near(shownAt(shownFrame().center()), platform::Color::redColor()));
}

TEST_F(QV_KKImageEditorTest, AnErrorIsShownAndTheToolStays) {
    open();
    auto tool = startPendingTool();
    editor->pushedDoneBtn();
    // No picture and a message: the editor has to show the message and must not replace its photo
    // with null.
    tool->pending(nullptr, std::string("no room"), nullptr);
    settle();
    auto alert = driver->topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), localized("Error"));
    EXPECT_EQ(alert->message(), "no room");
    // The tool stays current and touches come back, so the user can try again or cancel with the
    // work still there.
    EXPECT_EQ(editor->currentTool(), tool);
    EXPECT_EQ(editor->originalImage->pixelWidth(), kPhotoWidth);
    EXPECT_TRUE(editor->view()->isUserInteractionEnabled());
    EXPECT_TRUE(driver->answerAlert(localized("OK")));
}

TEST_F(QV_KKImageEditorTest, DiscardRestoresThePictureBeforeTheTool) {
    open();
    auto tool = startPendingTool();
    // Plays a tool that changes the shown picture while it works; originalImage is not touched,
    // and that is what makes discarding possible.
    editor->imageView->setImage(solid(platform::Color::blueColor(), 30, 20));
    ASSERT_TRUE(tapCancel());
    EXPECT_FALSE(editor->currentTool());
    EXPECT_EQ(tool->cleanups, 1);
    EXPECT_EQ(editor->imageView->image(), editor->originalImage);
    EXPECT_EQ(shownFrame(), platform::Rect(0, 281, 375, 250));
    settle();
    EXPECT_TRUE(PixelProbe::near(shownAt({2, 283}), photoColor(16, 16), 0.1));
    // Back at the editor level: the left button closes without a result.
    EXPECT_EQ(driver->textOf(editor->cancelButton), localized("ZP_Cencal"));
    // The same button now does something else: with a tool current it discarded the tool, with
    // none it closes the editor.
    ASSERT_TRUE(tapCancel());
    settle();
    EXPECT_TRUE(told->images.empty());
}

TEST_F(QV_KKImageEditorTest, ATapWhileAToolIsCurrentStartsNoOther) {
    open();
    auto tool = startPendingTool();
    for (const auto& item : editor->toolItems()) {
        // Calls the handler directly, as the toolbar has slid out and its buttons are off the
        // screen.
        editor->tappedToolMenuItem(*item);
        EXPECT_EQ(editor->currentTool(), tool);
        EXPECT_EQ(item->alpha(), 1) << "faded to 0.2, animated back to 1";
    }
}

TEST_F(QV_KKImageEditorTest, TheTextEntrysEndPutsTheToolButtonsBack) {
    open();
    startPendingTool();
    // Puts another button in the place of the finish button, as text entry does.
    editor->setRightBarButtonItem(platform::BarButtonItem::initWithCustomView(
        QV_KKImageEditor_QVViewController::barButton("typing", [] {})));
    platform::NotificationCenter::defaultCenter().post(QV_KKImageEditor_QVViewController::kEditDoneNotification);
    EXPECT_EQ(driver->textOf(editor->rightBarButtonItem()->customView()), localized("ZP_Finish"));
    // The editor's existing button comes back, not a new one with the same title.
    EXPECT_EQ(editor->rightBarButtonItem()->customView(), editor->finishButton);
}

TEST_F(QV_KKImageEditorTest, PanelsSlideAndOverlaysAreDrawnAtThePicturesSize) {
    open();
    // This tool is never made the current one, so the editor runs no cleanup for it and the test
    // has to remove what it adds.
    auto tool = std::make_shared<EditorTestOverlayTool>(editor, editor->toolInfo);
    auto panel = tool->makePanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->frame(), platform::Rect(0, 812 - 93, 375, 93));
    tool->slidePanelIn(panel);
    EXPECT_EQ(panel->superview(), editor->view());
    // The presentation transform is what is on screen during the animation; it starts one panel
    // height down and reaches the panel's place by 0.31 seconds.
    EXPECT_EQ(panel->presentationTransform(), platform::AffineTransform::translation(0, 93)) << "starts below";
    advance(0.31);
    EXPECT_EQ(panel->presentationTransform(), platform::AffineTransform::identity());
    tool->slidePanelOut(panel);
    advance(0.31);
    // The panel leaves its parent only when the slide is over, so remaining work has to run before
    // the check.
    driver->settle();
    EXPECT_FALSE(panel->superview());

    // A red square over the picture's top-left 10 x 10 points (80 pixels).
    auto working = tool->makeWorkingView();
    ASSERT_TRUE(working);
    // The working view covers the picture exactly, so a point in it maps to the photo by scale
    // alone.
    EXPECT_EQ(working->frameInWindow(), platform::Rect(0, 281, 375, 250));
    auto mark = std::make_shared<platform::View>(platform::Rect(0, 0, 10, 10));
    mark->setBackgroundColor(platform::Color::redColor());
    working->addSubview(mark);
    const auto result = tool->renderOverlay(photo(), *working);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->pixelWidth(), kPhotoWidth);
    EXPECT_EQ(result->pixelHeight(), kPhotoHeight);
    const PixelProbe probe(result);
    // The mark covers 10 x 8 = 80 pixels, numbered 0 to 79. 79.5 is the centre of the last red
    // pixel and 80.5 that of the first one left as it was, so an error of one pixel in scale or
    // position shows.
    EXPECT_TRUE(PixelProbe::near(probe.at({79.5, 79.5}), platform::Color::redColor(), 0.01));
    EXPECT_TRUE(PixelProbe::near(probe.at({80.5, 80.5}), photoColor(80, 80), 0.01));
    EXPECT_TRUE(PixelProbe::near(probe.at({2999.5, 1999.5}), photoColor(2999, 1999), 0.01));
    working->removeFromSuperview();
}

// A phone whose status bar is 20 points: the short toolbar.
class QV_KKImageEditorShortBarTest : public QV_KKImageEditorTest {
protected:
    // Only the screen changes; the editor and the fixture's helpers are the same as in the tests
    // above.
    platform::ScreenProfile screenProfile() const override { return platform::ScreenProfile::phone47(); }
};

TEST_F(QV_KKImageEditorShortBarTest, TheToolbarIs59PointsHigh) {
    open();
    EXPECT_EQ(editor->menuView->frameInWindow(), platform::Rect(0, 667 - 59, 375, 59));
    for (const auto& item : editor->toolItems()) EXPECT_EQ(item->frame().height(), 59);
    // The picture is centred on the whole screen and not in the room above the toolbar: (667 -
    // 250) / 2 = 208.5.
    EXPECT_EQ(shownFrame(), platform::Rect(0, (667 - 250) / 2.0, 375, 250));
}

} // namespace
