#pragma once

#include "TGBaseViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class Label;
}
class addMsgVC;

// Told when the composer closes after a post.
class addMsgVCDelegate {
public:
    virtual ~addMsgVCDelegate() = default;
    virtual void addMsgVCDidPost(addMsgVC& composer) { (void)composer; }
};

// The friend-circle post composer, so far in its least form: under the
// header bar (title and back button) it shows what it would post: the kind
// of post and each field it was given; posting itself is not in this app
// yet, and a line under the fields says so. Set the fields, then push it;
// the view is built when it is shown. Main thread only.
class addMsgVC : public TGBaseViewController {
public:
    // The kinds of post data (dataType).
    static constexpr int kDataText = 2; // a text, or pictures (qv_shareUr)
    static constexpr int kDataAudio = 3;
    static constexpr int kDataVideo = 4;
    static constexpr int kDataFile = 5;
    static constexpr int kDataLink = 6;

    addMsgVC();
    ~addMsgVC() override;

    // Called once the post went out.
    std::function<void()> block;
    // A shared picture, video or file (path or address), or a link's address.
    std::string qv_shareUr;
    std::string qv_shareTitle;
    std::string qv_shareIcon;
    // A shared text, or a shared link's address.
    std::string qv_urlShare;
    std::string qv_audioFile;
    int dataType = 0;
    std::weak_ptr<addMsgVCDelegate> delegate;

    // The lines the screen shows: the kind, then one line per field set.
    std::string summaryText() const;

    std::shared_ptr<platform::Label> summaryLabel;
    std::shared_ptr<platform::Label> noticeLabel;

protected:
    void viewDidLoad() override;
};
