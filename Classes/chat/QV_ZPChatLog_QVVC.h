#pragma once

#include "NotificationCenter.h"
#include "QV_ZPTableViewController.h"
#include "ZPSelector.h"

#include <memory>
#include <vector>

class ImageBrowserVCDelegate;
class QV_ZPBaseChat_QVCell;
class QV_ZPMessageObject;

// A fixed list of chat messages shown as bubbles, read-only: no input, no
// paging, no pull controls, no actions on a row (the records of a merged
// forward). Every message is drawn on the incoming side, as read and never
// burning: the log sends no receipts and deletes nothing. Texts, pictures,
// locations, GIFs and videos get their bubbles; every other kind a bare
// bubble cell. A tap on a picture opens the image browser over the log's
// own pictures: the log handles the taps of its bubbles, the screens
// under it do not (the chat screen acts on its cells' taps only while it
// is on top).
//
// Create it with std::make_shared, set `array` and the title (and the
// delegate QR codes read in its pictures go to), push it. Main thread only.
class QV_ZPChatLog_QVVC : public QV_ZPTableViewController, public ZPSelectorTarget {
public:
    using MsgRef = std::shared_ptr<QV_ZPMessageObject>;
    static constexpr uint32_t kBackgroundRgb = 0xD0D0D0;

    QV_ZPChatLog_QVVC();
    ~QV_ZPChatLog_QVVC() override;

    // The messages in display order; the screen never changes the list.
    std::vector<MsgRef> array;
    std::weak_ptr<ImageBrowserVCDelegate> codeDelegate;

    void viewDidLoad() override;

    int numberOfRows(platform::TableView&, int section) override;
    double heightForRow(platform::TableView&, const platform::IndexPath&) override;
    std::shared_ptr<platform::TableViewCell> cellForRow(platform::TableView&, const platform::IndexPath&) override;
    void didSelectRow(platform::TableView&, const platform::IndexPath&) override {}

    // The bubble cell of a message by its type, dequeued or made.
    std::shared_ptr<QV_ZPBaseChat_QVCell> getCell(platform::TableView& table, const MsgRef& msg);
    // A cell of that class, dequeued under the class's name or made.
    std::shared_ptr<QV_ZPBaseChat_QVCell> QV_creat_QVMessageCell(platform::TableView& table);
    std::shared_ptr<QV_ZPBaseChat_QVCell> QV_creat_QVImageCell(platform::TableView& table);
    std::shared_ptr<QV_ZPBaseChat_QVCell> QV_creat_QVVideoCell(platform::TableView& table);
    std::shared_ptr<QV_ZPBaseChat_QVCell> QV_creat_QVLocationCell(platform::TableView& table);
    std::shared_ptr<QV_ZPBaseChat_QVCell> QV_creat_QVGifCell(platform::TableView& table);
    // A tap on a picture bubble (its row in this list).
    void QV_onDidImage(int row);
};
