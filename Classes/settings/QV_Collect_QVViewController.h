#pragma once

#include "ZPPickerScreen.h"

#include <memory>
#include <vector>

class QV_Collect_QVViewController;
class WeiboData;

// Told the favourite the user chose to send.
class QV_Collect_QVViewControllerDelegate {
public:
    virtual ~QV_Collect_QVViewControllerDelegate() = default;
    virtual void collectVC(QV_Collect_QVViewController& list, const std::shared_ptr<WeiboData>& data) = 0;
};

// The user's favourites, one row each (a text by its text, media by its
// kind). With isSend a tap tells the delegate of the item and closes the
// list. The items are given by whoever holds them (setItems). Create, set
// the delegate and isSend, init(), push.
class QV_Collect_QVViewController : public ZPPickerScreen {
public:
    void init();

    std::weak_ptr<QV_Collect_QVViewControllerDelegate> delegate;
    bool isSend = false;
    std::vector<std::shared_ptr<WeiboData>> items;

    void setItems(std::vector<std::shared_ptr<WeiboData>> list);

protected:
    void didTapRow(std::size_t index) override;
};
