#include "addMsgVC.h"

#include "Label.h"
#include "Log.h"
#include "QV_ZPConstant.h"
#include "Screen.h"
#include "ScrollView.h"
#include "UIView+Frame.h"

addMsgVC::addMsgVC() : TGBaseViewController(kScreenDefaults) {}

addMsgVC::~addMsgVC() = default;

namespace {

const char* addMsgKindKey(int dataType) {
    switch (dataType) {
    case addMsgVC::kDataText: return "ZPAddMsg_KindText";
    case addMsgVC::kDataAudio: return "ZPAddMsg_KindAudio";
    case addMsgVC::kDataVideo: return "ZPAddMsg_KindVideo";
    case addMsgVC::kDataFile: return "ZPAddMsg_KindFile";
    case addMsgVC::kDataLink: return "ZPAddMsg_KindLink";
    default: return "ZPAddMsg_KindNone";
    }
}

} // namespace

std::string addMsgVC::summaryText() const {
    std::string text = localized(addMsgKindKey(dataType));
    for (const std::string* field : {&qv_urlShare, &qv_shareTitle, &qv_shareUr, &qv_shareIcon, &qv_audioFile})
        if (!field->empty()) text += "\n" + *field;
    return text;
}

void addMsgVC::viewDidLoad() {
    TGBaseViewController::viewDidLoad();
    setTitle(localized("ZP_ShareLifeCircle"));
    createHeadAndFoot();
    const double width = platform::Screen::width();
    summaryLabel = UIView_Frame::createLab(platform::Rect(15, 15, width - 30, 120), platform::Font::systemFont(15),
                                           platform::Color::blackColor(), summaryText());
    summaryLabel->setNumberOfLines(0);
    qv_tableBody->addSubview(summaryLabel);
    noticeLabel = UIView_Frame::createLab(platform::Rect(15, 145, width - 30, 40), platform::Font::systemFont(13),
                                          platform::Color::darkGrayColor(), localized("ZPAddMsg_NotAvailable"));
    noticeLabel->setNumberOfLines(2);
    qv_tableBody->addSubview(noticeLabel);
    ZPLOG_INFO("friend circle: the composer shows a post of kind {}; posting is not built", dataType);
}
