#pragma once

#include "View.h"
#include "ZPSelector.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QV_ZPImageView;

// The receiver of taps on the member images of a QV_ZPAutoSizeImageView:
// each image view's tap selector is clickUser, sent with the tapped image
// view (its index in images() is the member's index in users()).
class QV_ZPAutoSizeImageViewDelegate : public ZPSelectorTarget {
public:
    virtual void clickUser(QV_ZPImageView& sender) = 0;
};

// A view that keeps a list of member user ids and lays their large avatars
// out in a grid whose shape follows the member count, animating each
// change over kShowSeconds (ease in, ease out, on the run loop's clock).
//
// At most kMaxImages members have an image view (a QV_ZPImageView with a
// thin yellow border, the tap selector clickUser and the view's delegate);
// further ids are kept in users() without one. images() is index-aligned
// with the first members: whenever a member with a view leaves, the first
// member without one gets a view, so the grid shows as many as it can.
// Avatars load through ZPServer::sharedServer() (no user name). Main
// thread only.
class QV_ZPAutoSizeImageView : public platform::View {
public:
    static constexpr size_t kMaxImages = 16;
    static constexpr double kShowSeconds = 1;
    static constexpr double kBorderWidth = 0.5;

    static std::shared_ptr<QV_ZPAutoSizeImageView> initWithFrame(const platform::Rect& frame);
    explicit QV_ZPAutoSizeImageView(platform::Rect frame = {});
    ~QV_ZPAutoSizeImageView() override;
    std::string className() const override { return "QV_ZPAutoSizeImageView"; }

    // The member ids in the order they were added.
    const std::vector<std::string>& users() const { return users_; }
    // The members' image views, index-aligned with users().
    const std::vector<std::shared_ptr<QV_ZPImageView>>& images() const { return images_; }
    // Given to each image view when it is made or taken for a member; a
    // QV_ZPAutoSizeImageViewDelegate answers the taps.
    std::weak_ptr<ZPSelectorTarget> delegate;

    // Appends a new member (an id already a member is ignored), gives it an
    // image view while there are at most kMaxImages members, loads its
    // large avatar and shows the new grid.
    void add(const std::string& userId);
    // Removes a member and its image view, gives the first member without
    // a view one, and shows the new grid; nothing for an id that is not a
    // member.
    void deleteUser(const std::string& userId);
    // Removes every image view and member at once.
    void clear();
    bool isMember(const std::string& userId) const;
    // adjust() inside an animation of kShowSeconds.
    void show();
    // Lays the members with an image view out by their count n in the
    // view's W x H, cells cut to whole points, filling rows from the top
    // left: 13 to 16 in W/4 x H/4 cells four a row, 10 to 12 in W/4 x H/3,
    // 7 to 9 in W/3 x H/3, 5 and 6 in W/3 x H/2, 4 in W/2 x H/2; three as
    // two W/2 x H/2 cells on top and one centred below them; two W/2 x H
    // side by side; one W/2 x H in the middle.
    void adjust();
    // Loads the large avatar of the member at `index` into its image view
    // and sets that view's frame; an index without an image view is
    // ignored with a log line.
    void setImage(int32_t index, int x, int y, int w, int h);

private:
    // Makes image views for the first members without one, up to
    // kMaxImages in all.
    void giveViewsToMembersWithout();
    // Gives users_[images_.size()] an image view of its own.
    void addImageViewForNextMember();
    void loadAvatar(size_t index);

    std::vector<std::string> users_;
    std::vector<std::shared_ptr<QV_ZPImageView>> images_;
};
