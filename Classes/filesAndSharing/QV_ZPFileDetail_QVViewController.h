#pragma once

#include "TGBaseViewController.h"

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Button;
class ImageView;
class Label;
class ProgressView;
class View;
} // namespace platform
class QV_ZPShareFileObject;
class QV_webpage_QVVC;

// One file on a server: its type icon, name, the online preview line and
// the button that downloads it, follows the download (the received label,
// the progress bar and the stop button) and then opens the copy on this
// device. Downloads belong to the user's download manager (ZPDownloads): a
// download goes on when the screen closes, and a screen opened for the same
// address follows it again. Create it with std::make_shared, set
// `shareFile`, init(), push. Main thread only.
class QV_ZPFileDetail_QVViewController : public TGBaseViewController {
public:
    QV_ZPFileDetail_QVViewController();
    ~QV_ZPFileDetail_QVViewController() override;

    std::shared_ptr<QV_ZPShareFileObject> shareFile;
    // The address downloaded: the record's, percent-encoded once when it
    // holds Chinese characters (set by init()).
    std::string shareFieldUrl;

    void init();
    void viewWillAppear(bool animated) override;

    // Redraws from the receipt of `shareFieldUrl`; the counts are not
    // shown (the receipt's are).
    void QV_setViewDataWith(int64_t received, int64_t expectedSize, double speed);
    void downloadBtnAction();
    void openFileAction();
    void stopDownloadFile();
    void retryDownload();
    void previewMethod();
    // Clears the open button's guard.
    void delayClick();

    // The texts of the download button by the file's size, and of the
    // received label by the record's size and the counts.
    static std::string downloadTitle(const std::string& sizeText);
    static std::string receivedText(const std::string& sizeText, int64_t received, int64_t total);
    // Whether the app's own page shows a file of this name (texts, web
    // pages, pictures, PDF); other kinds are kept and handed to the desktop.
    static bool showsInside(const std::string& fileName);
    // Where a finished download was kept, as the screen says it.
    static std::string savedText(const std::string& filePath);
    // A byte count as people read it: "512 B", "1.5 KB", "2.0 MB", "1.2 GB";
    // the text as it stands when it is no count.
    static std::string sizeText(const std::string& bytes);

    std::shared_ptr<platform::ImageView> typeView;
    std::shared_ptr<platform::Label> fileTitleLabel;
    std::shared_ptr<platform::Button> preBtn;
    std::shared_ptr<platform::Button> downloadBtn;
    std::shared_ptr<platform::View> downloadingView;
    std::shared_ptr<platform::Label> receivedLabel;
    std::shared_ptr<platform::ProgressView> progressView;
    std::shared_ptr<platform::Button> stopButton;
    // Under the button once the file is here: where it was kept.
    std::shared_ptr<platform::Label> savedLabel;
    // The 0.4 s guard of the open button.
    bool dalay = false;
    // The page that shows the file or its preview, laid over the screens.
    std::shared_ptr<QV_webpage_QVVC> webPage;

private:
    enum class ButtonAction { None, Download, Open, Retry };
    void setButtonAction(ButtonAction action);
    void startDownload();
    void showPage(const std::string& address, bool isFile);
    void openOnDesktop(const std::string& filePath);
    ButtonAction buttonAction_ = ButtonAction::None;
    int buttonTarget_ = 0;
};
