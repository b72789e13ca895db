#pragma once

#include "QV_ZPTableViewController.h"

#include <memory>

class QV_ZPSelectMusicModel;
class QV_ZPSelectMusic_QVVC;

// Told the track the person chose to use; the chooser closes right after.
class ZPSelectMusicVCDelegate {
public:
    virtual ~ZPSelectMusicVCDelegate() = default;
    virtual void selectMusicVC(QV_ZPSelectMusic_QVVC& chooser, const std::shared_ptr<QV_ZPSelectMusicModel>& music) = 0;
};

// The background-music chooser: the server's music list grouped by the
// pinyin initial of each track's nikeName, searched as the person types and
// paged on pull-up; each row previews its track (one at a time) and shows
// its use button once the preview has begun. Create with std::make_shared,
// set delegate, init(), push. Main thread only.
class QV_ZPSelectMusic_QVVC : public QV_ZPTableViewController {
public:
    QV_ZPSelectMusic_QVVC();
    ~QV_ZPSelectMusic_QVVC() override;

    std::weak_ptr<ZPSelectMusicVCDelegate> delegate;

    void init();
};
